// The print loop: paper sizes and PDF pages.

#include "tests/layout/layoutfixture.h"

#include "core/projectfile.h"
#include "language/errortext.h"
#include "layout/pagepictures.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPageRanges>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace {

// PaperPage, which is computed from the paper layout and dpi, must agree with what PrinterPageOf
// reads back from a PDF printer set up the same way. The width is the whole sheet in points (1/72
// inch) converted to pixels: A4 is about 595.3 pt, which at 600 dpi gives about 4961 px, within
// the 1.5 px tolerance.
TEST(Paper, PageMatchesThePdfPrinter)
{
    struct Case {
        const char *paper;
        int dpi;
    };
    // The lower-case "a5" must be accepted as well, and 96 dpi runs the same check at screen
    // resolution.
    const Case cases[] = {{"A4", 600}, {"a5", 600}, {"Letter", 300}, {"A4", 96}};
    for (const Case &c : cases) {
        QPageLayout paper;
        ASSERT_TRUE(PaperLayout(QString::fromLatin1(c.paper), &paper)) << c.paper;
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdfPrinter(printer, paper, c.dpi);
        const TPrinterPage page = PaperPage(paper, c.dpi);
        const TPrinterPage fromPrinter = PrinterPageOf(printer);
        EXPECT_EQ(page.width, fromPrinter.width) << c.paper << " " << c.dpi;
        EXPECT_EQ(page.height, fromPrinter.height) << c.paper << " " << c.dpi;
        EXPECT_EQ(page.dpi, fromPrinter.dpi);
        // The whole sheet is the printable page.
        EXPECT_NEAR(page.width, paper.fullRectPoints().width() * c.dpi / 72.0, 1.5);
    }
    QPageLayout paper;
    TError error;
    // An unknown paper name fails, and the error carries that name as its only argument.
    EXPECT_FALSE(PaperLayout(QStringLiteral("B5"), &paper, &error));
    EXPECT_EQ(error.reason.args, QStringList{QStringLiteral("B5")});
    // The preview of A4 at 600 dpi at 96 dpi screen resolution.
    TTestForm f;
    // A4 is 210 × 297 mm, which at 96 dpi is 793.7 × 1122.5 px; the preview size drops the
    // fractions instead of rounding them.
    EXPECT_EQ(f.PW(), 793);
    EXPECT_EQ(f.PH(), 1122);
}

// Each test gets a fresh temporary folder for its output PDFs; the folder goes away with the
// fixture.
class PrintTest : public testing::Test {
protected:
    QTemporaryDir dir;
};

// PrintForm returns the number of pages it printed and sets the printer's document name to the
// given title; PdfPages then counts the pages in the file that was written.
TEST_F(PrintTest, PrintLoopPrintsEveryPage)
{
    struct Case {
        bool threePages;
        int pages;
    };
    // TallFieldPages spreads the form over three pages; the untouched form fits on one.
    for (const Case &c : {Case{true, 3}, Case{false, 1}}) {
        TTestForm f;
        if (c.threePages)
            TallFieldPages(f);
        QPageLayout paper;
        PaperLayout(QStringLiteral("A4"), &paper);
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdfPrinter(printer, paper, 300);
        // The file name includes the expected page count, so the two cases never read each other's
        // output.
        const QString out = dir.filePath(QStringLiteral("print%1.pdf").arg(c.pages));
        printer.setOutputFileName(out);
        EXPECT_EQ(PrintForm(printer, f.Context(), QStringLiteral("Formular drucken")), c.pages);
        EXPECT_EQ(printer.docName(), QStringLiteral("Formular drucken"));
        EXPECT_EQ(PdfPages(out), c.pages);
    }
}

// Which form page each printed page shows: "Feld n" stands alone on page n.
QStringList PrintedFields(const QString &pdf)
{
    QStringList fields;
    // The pattern takes a single digit, which is enough for forms of up to nine fields. A page
    // without a match adds an empty string, so each entry stays at the index of its page.
    static const QRegularExpression label(QStringLiteral("Feld \\d"));
    for (const QString &text : PdfPageTexts(pdf))
        fields << label.match(text).captured();
    return fields;
}

TEST_F(PrintTest, PrintLoopPrintsTheRangeAndCopiesOfTheDialog)
{
    TTestForm f;
    f.Kat("A");
    // Each field is tall enough to need a page of its own, so field n identifies form page n in
    // the output.
    for (int i = 1; i <= 5; ++i)
        f.Text(QStringLiteral("Feld %1").arg(i), 18, 20);
    struct Case {
        const char *pages; // as typed in the print dialog; "" for all
        int copies;
        bool collated;
        bool reversed;
        QStringList printed;
    };
    // Collated copies repeat the whole range (2,3,2,3), uncollated copies repeat each page in turn
    // (2,2,3,3), and LastPageFirst reverses the order.
    const Case cases[] = {
        {"", 1, true, false, {"Feld 1", "Feld 2", "Feld 3", "Feld 4", "Feld 5"}},
        {"2-4", 1, true, false, {"Feld 2", "Feld 3", "Feld 4"}},
        {"1,3,5", 1, true, false, {"Feld 1", "Feld 3", "Feld 5"}},
        {"2-3", 2, true, false, {"Feld 2", "Feld 3", "Feld 2", "Feld 3"}},
        {"2-3", 2, false, false, {"Feld 2", "Feld 2", "Feld 3", "Feld 3"}},
        {"", 1, true, true, {"Feld 5", "Feld 4", "Feld 3", "Feld 2", "Feld 1"}},
        // A range past the form is cut to it; one wholly past it prints nothing.
        {"4-9", 1, true, false, {"Feld 4", "Feld 5"}},
        {"7-9", 1, true, false, {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        QPageLayout paper;
        PaperLayout(QStringLiteral("A4"), &paper);
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdfPrinter(printer, paper, 300);
        const QString out = dir.filePath(QStringLiteral("range%1.pdf").arg(++n));
        printer.setOutputFileName(out);
        // An empty string leaves the printer on its default range, which is the whole form;
        // *c.pages tests only the first character.
        if (*c.pages) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setPageRanges(QPageRanges::fromString(QString::fromLatin1(c.pages)));
        }
        printer.setPageOrder(c.reversed ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        printer.setCopyCount(c.copies);
        printer.setCollateCopies(c.collated);
        // The return value counts every sheet printed, including copies: "2-3" with two copies
        // returns 4.
        EXPECT_EQ(PrintForm(printer, f.Context(), QStringLiteral("Formular drucken")), c.printed.size()) << n;
        // When nothing is printed, no file is created at all, so the absence of the file is
        // checked instead of its text.
        if (c.printed.isEmpty())
            EXPECT_FALSE(QFile::exists(out)) << n;
        else
            EXPECT_EQ(PrintedFields(out).join(u',').toStdString(), c.printed.join(u',').toStdString()) << n;
    }
}

TEST_F(PrintTest, OverlayDrawsOverEveryPageOfCopiesOneAfterTheOther)
{
    TTestForm f;
    f.Kat("A");
    for (int i = 1; i <= 3; ++i)
        f.Text(QStringLiteral("Feld %1").arg(i), 18, 20);
    // With copies set on the overlay, the whole form is printed that many times over. prepare runs
    // once before the first page, and draw runs for every page of every copy.
    TPrintOverlay overlay;
    overlay.copies = 2;
    TPrinterPage prepared;
    int preparedPages = 0;
    // Records what prepare was given, so the test can check that it saw the form's layout and the
    // target page size.
    overlay.prepare = [&](const TPageLayout &layout, const TPrinterPage &printer, TError *) {
        preparedPages = layout.pages;
        prepared = printer;
        return true;
    };
    // Each page is stamped with its copy and page number, so the order of pages shows up in the
    // PDF text.
    overlay.draw = [](QPainter &painter, int page, int copy) {
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        painter.drawText(QPoint(100, 100), QStringLiteral("Kopie %1 Seite %2").arg(copy).arg(page));
    };
    static const QRegularExpression stamp(QStringLiteral("Kopie \\d Seite \\d"));
    // Pairs each page's stamp with the field printed on the same page. PrintedFields is parsed
    // again for every page, and found.size() serves as the page index.
    const auto stamps = [](const QString &pdf) {
        QStringList found;
        for (const QString &text : PdfPageTexts(pdf))
            found << stamp.match(text).captured() + QLatin1Char('/') + PrintedFields(pdf).value(found.size());
        return found;
    };
    // Into a PDF file: every page of the first copy, then of the second.
    QPageLayout paper;
    PaperLayout(QStringLiteral("A4"), &paper);
    const QString out = dir.filePath(QStringLiteral("overlay.pdf"));
    TError error;
    // Three form pages times two overlay copies gives 6 pages.
    ASSERT_EQ(PrintPdfFile(out, f.Context(), paper, 300, TPdfKind::Plain, &error, &overlay), 6);
    // prepare sees the layout's 3 pages, not the 6 sheets that are output.
    EXPECT_EQ(preparedPages, 3);
    EXPECT_EQ(prepared.dpi, 300);
    // The printer page given to prepare has the same width as PaperPage at the requested dpi.
    EXPECT_EQ(prepared.width, PaperPage(paper, 300).width);
    EXPECT_EQ(stamps(out).join(u',').toStdString(),
              "Kopie 1 Seite 1/Feld 1,Kopie 1 Seite 2/Feld 2,Kopie 1 Seite 3/Feld 3,"
              "Kopie 2 Seite 1/Feld 1,Kopie 2 Seite 2/Feld 2,Kopie 2 Seite 3/Feld 3");
    // Through a printer: the dialog's range and order within each copy.
    QPrinter printer(QPrinter::HighResolution);
    SetUpPdfPrinter(printer, paper, 300);
    const QString printed = dir.filePath(QStringLiteral("overlay-printer.pdf"));
    printer.setOutputFileName(printed);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setPageRanges(QPageRanges::fromString(QStringLiteral("2-3")));
    printer.setPageOrder(QPrinter::LastPageFirst);
    // Range 2-3 in reverse order, repeated once for each overlay copy, gives 4 sheets; the copy
    // count comes from the overlay and not from the printer.
    EXPECT_EQ(PrintForm(printer, f.Context(), QStringLiteral("Formular drucken"), nullptr, &overlay, &error), 4);
    EXPECT_EQ(stamps(printed).join(u',').toStdString(),
              "Kopie 1 Seite 3/Feld 3,Kopie 1 Seite 2/Feld 2,Kopie 2 Seite 3/Feld 3,Kopie 2 Seite 2/Feld 2");

    // A refusal before the first page: no file, no printer job, its reason.
    overlay.prepare = [](const TPageLayout &, const TPrinterPage &, TError *refusal) {
        *refusal = FileError(QString(), Tx("Auf der Seite ist kein Platz für die Scanmarken"));
        // Returning false refuses the job before anything is drawn: PrintPdfFile returns 0, passes
        // the refusal's reason back through error, and writes no file.
        return false;
    };
    const QString refused = dir.filePath(QStringLiteral("refused.pdf"));
    // The error is reset so the checks below see only the result of this call.
    error = TError();
    EXPECT_EQ(PrintPdfFile(refused, f.Context(), paper, 300, TPdfKind::Plain, &error, &overlay), 0);
    EXPECT_EQ(error.reason.source, QStringLiteral("Auf der Seite ist kein Platz für die Scanmarken"));
    EXPECT_FALSE(QFile::exists(refused));
    const QString refusedPrint = dir.filePath(QStringLiteral("refused-printer.pdf"));
    printer.setOutputFileName(refusedPrint);
    // The printer is reused with a new output name. The refusal must again leave no file, and this
    // time the result is checked only as a failure.
    error = TError();
    EXPECT_EQ(PrintForm(printer, f.Context(), QStringLiteral("Formular drucken"), nullptr, &overlay, &error), 0);
    EXPECT_TRUE(error.Failed());
    EXPECT_FALSE(QFile::exists(refusedPrint));
}

TEST_F(PrintTest, BackgroundAndLogoGoIntoThePdfOnce)
{
    TTestForm f;
    f.settings = PlainSettings();
    f.settings.KopfEd = QStringLiteral("Kopf");
    // A red 10 × 10 tile and a blue 20 × 10 logo; both must load before the form uses them.
    f.settings.FilenameEdit2 = SolidPng(dir, "tile.png", 10, 10, Qt::red);
    f.settings.BreitEd2 = 5;
    f.settings.FilenameEdit1 = SolidPng(dir, "logo.png", 20, 10, Qt::blue);
    TPagePictures pictures;
    pictures.Load(f.settings, f.doc.afilename);
    ASSERT_TRUE(HasPicture(pictures.di2));
    ASSERT_TRUE(HasPicture(pictures.di3));
    f.pictures = &pictures;
    f.Kat("A");
    for (int i = 1; i <= 5; ++i)
        f.Text(QStringLiteral("Feld %1").arg(i), 18, 20);
    QPageLayout paper;
    PaperLayout(QStringLiteral("A4"), &paper);
    const QString out = dir.filePath(QStringLiteral("pictures.pdf"));
    TError error;
    // The five one-field pages each draw the tile repeatedly, plus the logo in the header.
    ASSERT_EQ(PrintPdfFile(out, f.Context(), paper, 300, TPdfKind::Plain, &error), 5);
    // Every page and every tile draws them; the file holds each once.
    static const QRegularExpression image(QStringLiteral("/Subtype\\s*/Image"));
    EXPECT_EQ(QString::fromLatin1(ReadFileBytes(out)).count(image), 2);
}

TEST_F(PrintTest, PdfWithoutATemporaryFolderNamesTheFileAskedFor)
{
    TTestForm f;
    f.Kat("A");
    f.Text("a", 6, 1.25);
    QPageLayout paper;
    ASSERT_TRUE(PaperLayout(QStringLiteral("A4"), &paper));
    const QString out = dir.filePath("x.pdf");
    // A file where the temporary folder should be: no folder can be made in it.
    ASSERT_TRUE(WriteFileBytes(dir.filePath("plain"), "a file"));
    // qgetenv returns a null array when TMPDIR is unset, so isNull tells "unset" apart from "set
    // but empty", and the restore below puts back exactly the earlier state.
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.filePath("plain").toLocal8Bit());
    TError error;
    // TMPDIR is restored right after the call and before the checks, so the rest of the process
    // sees its original value.
    const int pages = PrintPdfFile(out, f.Context(), paper, 300, TPdfKind::Plain, &error);
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    EXPECT_EQ(pages, 0);
    // The error names the requested output file, and its reason is the message template with its
    // %1 still in place. Nothing may appear at the output path.
    EXPECT_EQ(error.file, out);
    EXPECT_EQ(error.reason.source, QStringLiteral("Der temporäre Ordner kann nicht angelegt werden: %1"));
    EXPECT_FALSE(QFile::exists(out));
}

// The document information of a PDF as pdfinfo reads it: "Title" → "…".
QMap<QString, QString> PdfInfo(const QString &pdf)
{
    QProcess p;
    // Asking pdfinfo for UTF-8 output keeps umlauts and ß in the title intact.
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf});
    QMap<QString, QString> info;
    // A timeout after 60 s, a crash or a non-zero exit all yield an empty map, which the test
    // reports as "pdfinfo cannot read".
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return info;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // The key is the text before the first colon, and colon > 0 skips lines without a key. The
        // value is trimmed of the padding pdfinfo uses to align columns, so "Title:
        // Kundenfragebogen" becomes "Title" → "Kundenfragebogen".
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}

// The title is the form file's name without ".fdx", also when the name is not ASCII, and
// "unbenannt" when the form has no file; this must hold for both plain and fillable PDFs.
TEST_F(PrintTest, PdfIsTitledWithTheFormsNameAndMadeByFormidex)
{
    struct Case {
        const char *fileName; // empty: untitled
        TPdfKind kind;
        const char *title;
    };
    const Case cases[] = {
        {"Kundenfragebogen.fdx", TPdfKind::Plain, "Kundenfragebogen"},
        {"Kundenfragebogen.fdx", TPdfKind::Fillable, "Kundenfragebogen"},
        {"Größe und Gewicht.fdx", TPdfKind::Plain, "Größe und Gewicht"},
        {"Größe und Gewicht.fdx", TPdfKind::Fillable, "Größe und Gewicht"},
        {"", TPdfKind::Plain, "unbenannt"},
        {"", TPdfKind::Fillable, "unbenannt"},
    };
    QPageLayout paper;
    ASSERT_TRUE(PaperLayout(QStringLiteral("A4"), &paper));
    int n = 0;
    for (const Case &c : cases) {
        TTestForm f;
        f.Kat("A");
        f.Text("Name", 6, 1.25);
        f.Check("Ja", 0.5);
        // fromUtf8 is needed because the names in the cases contain umlauts and ß.
        const QString name = QString::fromUtf8(c.fileName);
        // An empty name leaves the form without a file name, which is the untitled case.
        if (!name.isEmpty())
            f.doc.afilename = dir.filePath(name);
        const QString out = dir.filePath(QStringLiteral("out%1.pdf").arg(n++));
        TError error;
        // If printing fails, the readable error text is shown next to the failed assertion.
        ASSERT_EQ(PrintPdfFile(out, f.Context(), paper, 300, c.kind, &error), 1)
            << ErrorText(error, nullptr).toStdString();
        const QMap<QString, QString> info = PdfInfo(out);
        const std::string what = (name + (c.kind == TPdfKind::Fillable ? " fillable" : " plain")).toStdString();
        ASSERT_FALSE(info.isEmpty()) << what << ": pdfinfo cannot read " << out.toStdString();
        EXPECT_EQ(info.value(QStringLiteral("Title")).toStdString(), c.title) << what;
        EXPECT_EQ(info.value(QStringLiteral("Creator")).toStdString(), "Formidex 1.0") << what;
    }
}

} // namespace
