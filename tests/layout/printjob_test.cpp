// The print loop: paper sizes and PDF pages.

#include "tests/layout/layoutfixture.h"

#include "core/projectfile.h"
#include "language/errortext.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QRegularExpression>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace {

TEST(Paper, PageMatchesThePdfPrinter)
{
    struct Case {
        const char *paper;
        int dpi;
    };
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
    EXPECT_FALSE(PaperLayout(QStringLiteral("B5"), &paper, &error));
    EXPECT_EQ(error.reason.args, QStringList{QStringLiteral("B5")});
    // The preview of A4 at 600 dpi at 96 dpi screen resolution.
    TTestForm f;
    EXPECT_EQ(f.PW(), 793);
    EXPECT_EQ(f.PH(), 1122);
}

class PrintTest : public testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(PrintTest, PrintLoopPrintsEveryPage)
{
    struct Case {
        bool threePages;
        int pages;
    };
    for (const Case &c : {Case{true, 3}, Case{false, 1}}) {
        TTestForm f;
        if (c.threePages)
            TallFieldPages(f);
        QPageLayout paper;
        PaperLayout(QStringLiteral("A4"), &paper);
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdfPrinter(printer, paper, 300);
        const QString out = dir.filePath(QStringLiteral("print%1.pdf").arg(c.pages));
        printer.setOutputFileName(out);
        EXPECT_EQ(PrintForm(printer, f.Context(), QStringLiteral("Formular drucken")), c.pages);
        EXPECT_EQ(printer.docName(), QStringLiteral("Formular drucken"));
        EXPECT_EQ(PdfPages(out), c.pages);
    }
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
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.filePath("plain").toLocal8Bit());
    TError error;
    const int pages = PrintPdfFile(out, f.Context(), paper, 300, QStringLiteral("Formular"), TPdfKind::Plain, &error);
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(error.file, out);
    EXPECT_EQ(error.reason.source, QStringLiteral("Der temporäre Ordner kann nicht angelegt werden: %1"));
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
