// Printing through the print system: the window prints into a CUPS queue
// whose PDF printer writes each job into a folder, and the PDFs it wrote
// are read back. Run by cupsprint.sh, which starts the private CUPS server
// and names its queue and output folder in FORMIDEX_CUPS_QUEUE and
// FORMIDEX_CUPS_OUT.

#include "tests/gui/main/windowfixture.h"
#include "tests/testfiles.h"

#include "core/document.h"

#include <QDir>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// The PDFs in the queue's output folder.
QStringList PrintedFiles()
{
    const QDir out(qEnvironmentVariable("FORMIDEX_CUPS_OUT"));
    QStringList files;
    for (const QString &name : out.entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        files << out.filePath(name);
    return files;
}

// True while the server still holds jobs that are not done.
bool JobsPending()
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o")});
    return !lpstat.waitForFinished(10000) || !lpstat.readAllStandardOutput().trimmed().isEmpty();
}

// Waits until the queue has written a PDF more than `before` and has no job
// left; returns the new one, or an empty string after a minute.
QString WaitForPrintedFile(const QStringList &before)
{
    QString printed;
    const bool written = QTest::qWaitFor(
        [&] {
            if (JobsPending())
                return false;
            for (const QString &file : PrintedFiles())
                if (!before.contains(file))
                    printed = file;
            return !printed.isEmpty();
        },
        60000);
    return written ? printed : QString();
}

// The pages of a PDF drawn in grey at a low resolution (pdftoppm).
QList<QImage> PageImages(const QString &pdf)
{
    QTemporaryDir dir;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-q"), QStringLiteral("-gray"), QStringLiteral("-r"),
                                         QStringLiteral("24"), pdf, dir.filePath(QStringLiteral("p"))});
    QList<QImage> pages;
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return pages;
    for (const QString &name : QDir(dir.path()).entryList({QStringLiteral("p-*.pgm")}, QDir::Files, QDir::Name))
        pages << QImage(dir.filePath(name)).convertToFormat(QImage::Format_Grayscale8);
    return pages;
}

// The mean difference of two page pictures of one size, 0 (equal) to 255.
double Difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
    return sum / (double(a.width()) * a.height());
}

// For each printed page, the page of `form` (1-based) it shows: the one it
// differs least from, when it differs from every other page at least twice
// as much; 0 when no page stands out. The print system draws text and
// colours anew, so pages are compared as pictures and not for equality.
QList<int> PagesShown(const QString &printed, const QString &form)
{
    const QList<QImage> expected = PageImages(form);
    QList<int> shown;
    for (const QImage &page : PageImages(printed)) {
        QList<std::pair<double, int>> differences;
        for (int i = 0; i < expected.size(); ++i)
            differences.append({Difference(page, expected[i]), i + 1});
        std::sort(differences.begin(), differences.end());
        const bool standsOut =
            !differences.isEmpty() && (differences.size() == 1 || 2 * differences[0].first < differences[1].first);
        shown << (standsOut ? differences[0].second : 0);
    }
    return shown;
}

// The window's own PDF export of its form, through "Als PDF exportieren...".
QString ExportedPdf(TWindowFixture &f)
{
    const QString exported = f.Path(QStringLiteral("exported.pdf"));
    TModalScript script;
    script.Then(ChooseFile(exported));
    Ctl<QAction>(f.Window(), "AlsPDFexportieren1")->trigger();
    WaitFor(script);
    return exported;
}

} // namespace

class CupsPrintTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void printButtonPrintsEveryPage();
    void printDialogPrintsTheRangeChosen();
};

void CupsPrintTest::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("FORMIDEX_CUPS_OUT"), "run by cupsprint.sh");
    // The window finds the server's queue as the desktop's default printer.
    QCOMPARE(QPrinterInfo::defaultPrinterName(), qEnvironmentVariable("FORMIDEX_CUPS_QUEUE"));
}

void CupsPrintTest::printButtonPrintsEveryPage()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    QVERIFY(w.OpenFileWithName(f.SampleCopy()));
    const QString exported = ExportedPdf(f);
    QCOMPARE(PdfPages(exported), 2);

    const QStringList before = PrintedFiles();
    TModalScript none;
    Ctl<QPushButton>(w, "DruckenBtn")->click();
    QCOMPARE(none.Unexpected(), 0);
    const QString printed = WaitForPrintedFile(before);
    QVERIFY2(!printed.isEmpty(), "the queue wrote no PDF");
    QCOMPARE(PagesShown(printed, exported), (QList<int>{1, 2}));
}

void CupsPrintTest::printDialogPrintsTheRangeChosen()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    // Six pages of one field each, every box a little taller than the one
    // before, so each page looks different.
    TFormDocument &doc = w.Session().Doc();
    doc.AddKat(QStringLiteral("Seiten"));
    for (int i = 1; i <= 6; ++i)
        doc.AddProd(QStringLiteral("Feld %1").arg(i), fkText, 18, 12 + i);
    emit w.Session().documentChanged();
    emit w.Session().documentReplaced();
    const QString exported = ExportedPdf(f);
    QCOMPARE(PdfPages(exported), 6);

    const QStringList before = PrintedFiles();
    TModalScript script;
    script.Then([](QWidget *dialog) {
        auto *print = qobject_cast<QPrintDialog *>(dialog);
        QVERIFY(print);
        QCOMPARE(print->objectName(), QStringLiteral("PrintDialog1"));
        // Pages 2 to 4, as a user sets them in the dialog's own controls.
        auto *range = dialog->findChild<QRadioButton *>(QStringLiteral("printRange"));
        auto *from = dialog->findChild<QSpinBox *>(QStringLiteral("from"));
        auto *to = dialog->findChild<QSpinBox *>(QStringLiteral("to"));
        QVERIFY(range && from && to);
        QCOMPARE(to->maximum(), 6);
        range->click();
        from->setValue(2);
        to->setValue(4);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    Ctl<QAction>(w, "Drucken1")->trigger();
    WaitFor(script);
    QCOMPARE(script.Unexpected(), 0);
    const QString printed = WaitForPrintedFile(before);
    QVERIFY2(!printed.isEmpty(), "the queue wrote no PDF");
    QCOMPARE(PagesShown(printed, exported), (QList<int>{2, 3, 4}));
}

QTEST_MAIN(CupsPrintTest)
#include "cupsprint_test.moc"
