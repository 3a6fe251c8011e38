// --read-scans from end to end: scans of the tests' own making in every
// file format, put together into copies, and the two tables it writes.

#include "gui/cli/arguments.h"
#include "gui/cli/readscans.h"
#include "layout/printjob.h"
#include "scan/answertable.h"
#include "scanfixture.h"
#include "tests/testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Runs --read-scans with standard output and standard error into files.
struct TRun {
    int code = -1;
    QString out;
    QString err;
};

TRun ReadScansRun(const QTemporaryDir &dir, const QStringList &args)
{
    const QString errPath = dir.filePath(QStringLiteral("stderr.txt"));
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    FILE *err = std::fopen(errPath.toLocal8Bit().constData(), "wb");
    dup2(fileno(err), STDERR_FILENO);
    TRun run;
    run.code = RunWithStdoutTo(dir.filePath(QStringLiteral("stdout.txt")), CmdReadScans, args);
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::fclose(err);
    run.out = QString::fromUtf8(ReadFileBytes(dir.filePath(QStringLiteral("stdout.txt"))));
    run.err = QString::fromUtf8(ReadFileBytes(errPath));
    return run;
}

QString Save(const QImage &image, const QString &path, const char *format, int quality = -1)
{
    EXPECT_TRUE(image.save(path, format, quality)) << path.toStdString();
    return path;
}

// The pages as one TIFF file, one directory each, 8-bit grey.
QString SaveTiff(const std::vector<QImage> &pages, const QString &path)
{
    TIFF *tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    for (const QImage &page : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(page.width()));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(page.height()));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
        for (int y = 0; y < page.height(); ++y)
            TIFFWriteScanline(tif, const_cast<uchar *>(page.constScanLine(y)), uint32_t(y), 0);
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return path;
}

// The pages as a PDF of scanned images, one image a page.
QString SavePdf(const std::vector<QImage> &pages, const QString &path)
{
    QPdfWriter pdf(path);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(300);
    QPainter painter(&pdf);
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            pdf.newPage();
        painter.drawImage(QRect(0, 0, pdf.width(), pdf.height()), pages[i]);
    }
    painter.end();
    return path;
}

class ReadScans : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QuestionnaireForm(form);
        formPath = form.SaveAs(dir.filePath(QStringLiteral("form.fdx")));
    }
    int Column(const TPrintedForm &printed, const QString &name)
    {
        for (size_t c = 0; c < printed.Columns().size(); ++c)
            if (printed.Columns()[c].name == name)
                return int(c);
        ADD_FAILURE() << "no column " << name.toStdString();
        return 0;
    }
    QString Path(const char *name) const { return dir.filePath(QLatin1String(name)); }

    QTemporaryDir dir;
    TTestForm form;
    QString formPath;
};

// Two copies numbered on their pages, one of them without its second page,
// one page turned upside down, and a page of another form among them: the
// table holds the two copies, the review list the several answers, the
// missing page and the foreign page.
TEST_F(ReadScans, PutsNumberedPagesIntoCopiesAndListsWhatToCheck)
{
    const TPrintedForm printed(form.Context());
    const int member = Column(printed, QStringLiteral("Person.Mitglied"));
    const int news = Column(printed, QStringLiteral("Person.Newsletter"));
    const int choice = Column(printed, QStringLiteral("Person.Auswahl"));
    const int name = Column(printed, QStringLiteral("Person.Name"));
    const int again = Column(printed, QStringLiteral("Besuch.wieder"));
    const int choice2 = Column(printed, QStringLiteral("Besuch.Auswahl"));

    QImage c1p1 = printed.Page(1, 1, 300);
    printed.Fill(c1p1, 300, member, 0, TPen::Tick);
    printed.Fill(c1p1, 300, choice, 1, TPen::Cross);
    printed.Fill(c1p1, 300, name, 0, TPen::Scribble);
    QImage c1p2 = printed.Page(2, 1, 200);
    printed.Fill(c1p2, 200, again, 0, TPen::Cross);
    printed.Fill(c1p2, 200, choice2, 0, TPen::Tick);
    printed.Fill(c1p2, 200, choice2, 1, TPen::Solid);
    QImage c2p1 = printed.Page(1, 2, 300);
    printed.Fill(c2p1, 300, news, 0, TPen::Tick);
    printed.Fill(c2p1, 300, choice, 0, TPen::Cross);
    printed.Fill(c2p1, 300, choice, 1, TPen::Cross);

    TTestForm other;
    QuestionnaireForm(other);
    other.Check(QStringLiteral("noch eins"), 0.5);
    const QImage foreign = TPrintedForm(other.Context()).Page(1, 1, 300);

    const TRun run = ReadScansRun(
        dir, {Path("out.csv"), formPath, Save(c2p1, Path("c2p1.png"), "PNG"), Save(foreign, Path("foreign.png"), "PNG"),
              Save(Turned(c1p2, 180), Path("c1p2.jpg"), "JPEG", 75), Save(c1p1, Path("c1p1.png"), "PNG")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.toStdString(), "");
    EXPECT_EQ(run.out.toStdString(),
              SayText(Tx("%1 Seiten, %2 Kopien, %3 Antworten zu prüfen", {"4", "2", "3"})).toStdString() + "\n");
    EXPECT_EQ(ReadFileBytes(Path("out.csv")).toStdString(),
              "Kopie,Person.Mitglied,Person.Newsletter,Person.Auswahl,Person.Name,Besuch.Anmerkung,Besuch.wieder,"
              "Besuch.Auswahl\r\n"
              "1,1,0,nein,out-bilder/Kopie1-Person.Name.png,,1,gut\r\n"
              "2,0,1,ja | nein,,,,\r\n");
    QImage picture(Path("out-bilder/Kopie1-Person.Name.png"));
    EXPECT_FALSE(picture.isNull());
    // The field's box at the working resolution, with its border.
    EXPECT_NEAR(picture.width(), 8 / 2.54 * 200, 12);

    const auto reason = [](TReviewReason r) { return SayText(ReviewReasonText(r)).toStdString(); };
    const QStringList review = QString::fromUtf8(ReadFileBytes(Path("out.pruefen.csv"))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(review.size(), 5) << review.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(review[1].startsWith(QStringLiteral(",,,,0.00,"))) << review[1].toStdString();
    EXPECT_TRUE(review[1].contains(QString::fromStdString(reason(TReviewReason::ForeignPage))));
    EXPECT_TRUE(review[1].endsWith(QStringLiteral("foreign.png")));
    EXPECT_TRUE(review[2].startsWith(QStringLiteral("2,1,Person.Auswahl,ja | nein,"))) << review[2].toStdString();
    EXPECT_TRUE(review[2].contains(QString::fromStdString(reason(TReviewReason::SeveralAnswers))));
    EXPECT_EQ(review[3].toStdString(), "2,2,,,0.00," + reason(TReviewReason::PageMissing) + ",");
    EXPECT_EQ(review[4], QString());
}

// Pages printed without copy numbers, as a TIFF of two pages and a PDF of
// four: each run of pages 1 and 2 is a copy, in the order read; a second
// page 1 in a row starts the next copy and leaves the second page missing.
TEST_F(ReadScans, MakesCopiesOfRunsFromTiffAndPdfPages)
{
    const TPrintedForm printed(form.Context());
    const int member = Column(printed, QStringLiteral("Person.Mitglied"));
    const int again = Column(printed, QStringLiteral("Besuch.wieder"));
    std::vector<QImage> pages;
    for (int copy = 0; copy < 3; ++copy) {
        QImage p1 = printed.Page(1, 0, 200);
        if (copy != 1)
            printed.Fill(p1, 200, member, 0, TPen::Tick);
        QImage p2 = printed.Page(2, 0, 200);
        if (copy != 2)
            printed.Fill(p2, 200, again, 0, TPen::Cross);
        pages.push_back(p1);
        pages.push_back(p2);
    }
    const QString tiff = SaveTiff({pages[0], pages[1]}, Path("scans.tif"));
    // The second copy's first page, then the third copy whole.
    const QString pdf = SavePdf({pages[2], pages[4], Turned(pages[5], 180)}, Path("scans.pdf"));
    const TRun run = ReadScansRun(dir, {Path("out.csv"), formPath, tiff, pdf});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.toStdString(),
              SayText(Tx("%1 Seiten, %2 Kopien, %3 Antworten zu prüfen", {"5", "3", "1"})).toStdString() + "\n");
    const QStringList rows = QString::fromUtf8(ReadFileBytes(Path("out.csv"))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[1].toStdString(), "1,1,0,,,,1,");
    EXPECT_EQ(rows[2].toStdString(), "2,0,0,,,,,");
    EXPECT_EQ(rows[3].toStdString(), "3,1,0,,,,0,");
    const QStringList review = QString::fromUtf8(ReadFileBytes(Path("out.pruefen.csv"))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(review.size(), 3);
    EXPECT_EQ(review[1].toStdString(),
              "2,2,,,0.00," + SayText(ReviewReasonText(TReviewReason::PageMissing)).toStdString() + ",");
}

// A JPEG whose header declares a picture of 60000 × 60000 pixels.
QByteArray HugeJpeg(const QImage &page)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", 50);
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    if (sof < 0)
        return QByteArray();
    // After the marker: length (2), precision (1), height (2), width (2).
    for (int i : {5, 7}) {
        bytes[sof + i] = char(0xea);
        bytes[sof + i + 1] = char(0x60);
    }
    return bytes;
}

// Every file that cannot be read is named with its reason and the exit
// code is 1; the pages that can be read still are. Nothing crashes and
// nothing the files only declare is allocated.
TEST_F(ReadScans, NamesEveryFileThatCannotBeRead)
{
    const TPrintedForm printed(form.Context());
    const QImage page = printed.Page(1, 0, 150);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        page.save(&buffer, "JPEG", 60);
    }
    const QByteArray pdf = ReadFileBytes(SavePdf({page}, Path("whole.pdf")));
    const QByteArray tiff = ReadFileBytes(SaveTiff({page}, Path("whole.tif")));
    struct TBad {
        const char *name;
        QByteArray bytes;
    };
    const std::vector<TBad> bad{
        {"truncated.jpg", jpeg.left(jpeg.size() / 3)},
        {"garbage.png", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(5000, 'x')},
        {"text.png", QByteArray("no picture at all")},
        {"truncated.pdf", pdf.left(pdf.size() / 2)},
        {"garbage.pdf", QByteArray("%PDF-1.4\n") + QByteArray(3000, '\x01')},
        {"truncated.tif", tiff.left(400)},
        {"huge.jpg", HugeJpeg(page)},
    };
    QStringList args{Path("out.csv"), formPath};
    for (const TBad &b : bad) {
        ASSERT_TRUE(WriteFileBytes(Path(b.name), b.bytes));
        args << Path(b.name);
    }
    args << Save(page, Path("good.png"), "PNG");
    const TRun run = ReadScansRun(dir, args);
    EXPECT_EQ(run.code, 1);
    for (const TBad &b : bad)
        EXPECT_TRUE(run.err.contains(Path(b.name))) << b.name << "\n" << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("60000"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("good.png")));
    const QStringList rows = QString::fromUtf8(ReadFileBytes(Path("out.csv"))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].toStdString(), "1,0,0,,,,,");
}

// A wrong command line is exit code 2 and writes nothing.
TEST_F(ReadScans, WrongCommandLineIsCodeTwo)
{
    for (const QStringList &args :
         {QStringList{Path("out.csv"), formPath},
          QStringList{Path("out.csv"), formPath, Path("x.png"), QStringLiteral("--threads"), QStringLiteral("0")},
          QStringList{Path("out.csv"), formPath, Path("x.png"), QStringLiteral("--fillable")}}) {
        EXPECT_EQ(ReadScansRun(dir, args).code, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(QFile::exists(Path("out.csv")));
    }
}

// The form exported as a fillable PDF, as --export-pdf --fillable writes it.
QString ExportFillable(const TTestForm &f, const QString &path)
{
    QPageLayout paper;
    PaperLayout(QStringLiteral("A4"), &paper);
    TError error;
    EXPECT_GT(PrintPdfFile(path, f.Context(), paper, 600, TPdfKind::Fillable, &error), 0);
    return path;
}

// Fillable PDFs among the scans are read from their fields, a copy each
// after the copies on paper; one of another form is listed as foreign.
TEST_F(ReadScans, ReadsFillablePdfsFromTheirFields)
{
    const TPrintedForm printed(form.Context());
    QImage page = printed.Page(1, 0, 200);
    printed.Fill(page, 200, Column(printed, QStringLiteral("Person.Newsletter")), 0, TPen::Cross);
    TTestForm other;
    QuestionnaireForm(other);
    other.Check(QStringLiteral("noch eins"), 0.5);
    const TRun run = ReadScansRun(dir, {Path("out.csv"), formPath, ExportFillable(form, Path("filled.pdf")),
                                        ExportFillable(other, Path("other.pdf")), Save(page, Path("scan.png"), "PNG")});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList rows = QString::fromUtf8(ReadFileBytes(Path("out.csv"))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1].toStdString(), "1,0,1,,,,,");
    EXPECT_EQ(rows[2].toStdString(), "2,0,0,,,,0,");
    const QStringList review = QString::fromUtf8(ReadFileBytes(Path("out.pruefen.csv"))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(review.size(), 4) << review.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(review[1].toStdString(), ",,,,0.00," +
                                           SayText(ReviewReasonText(TReviewReason::ForeignPage)).toStdString() + "," +
                                           Path("other.pdf").toStdString());
    EXPECT_EQ(review[2].toStdString(),
              "1,2,,,0.00," + SayText(ReviewReasonText(TReviewReason::PageMissing)).toStdString() + ",");
}

} // namespace
