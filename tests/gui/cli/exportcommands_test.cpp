// The export modes of the command line: PDF pages, PNG pages equal to the
// preview, the layout JSON, and errors that name the file.

#include "tests/layout/layoutfixture.h"

#include "core/projectfile.h"
#include "gui/cli/exportcommands.h"
#include "language/errortext.h"
#include "scan/pagecode.h"
#include "tests/scan/printedpages.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder. Save writes a form into it and returns the path.
class ExportModes : public testing::Test {
protected:
    QTemporaryDir dir;
    QString Save(TTestForm &f, const QString &name) { return f.SaveAs(dir.filePath(name)); }
};

TEST_F(ExportModes, ExportPdf)
{
    TTestForm f;
    // Fills the form so that its layout spans three pages on the default paper, as the page counts
    // below expect.
    TallFieldPages(f);
    const QString fdx = Save(f, "form.fdx");
    const QString out = dir.filePath("out.pdf");
    testing::internal::CaptureStdout();
    // Arguments are the output, then the project, then options. Success prints "OUT: N pages" on
    // stdout.
    const int rc = CmdExportPdf({out, fdx, "--printer-dpi", "300"});
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(printed, (out + QStringLiteral(": 3 pages\n")).toStdString());
    EXPECT_EQ(PdfPages(out), 3);
    // The document title, as the PDF writer stores it: UTF-16BE after a
    // byte order mark.
    QByteArray title("\xFE\xFF");
    // Builds the expected title: each UTF-16 unit high byte first. "form" gives FE FF 00 66 00 6F
    // 00 72 00 6D.
    for (const QChar c : QStringLiteral("form")) {
        title += char(c.unicode() >> 8);
        title += char(c.unicode() & 0xFF);
    }
    // The title comes from the project's file name without its extension.
    EXPECT_TRUE(ReadFileBytes(out).contains("/Title (" + title + ")")) << "the PDF is titled with the form's name";

    // A5 is smaller: the tall field no longer fits on the second page either.
    const QString a5 = dir.filePath("a5.pdf");
    testing::internal::CaptureStdout();
    EXPECT_EQ(CmdExportPdf({a5, fdx, "--paper", "A5"}), 0);
    // Read only to end the capture.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(PdfPages(a5), 3);
}

TEST_F(ExportModes, ScannableCopiesComeOneAfterTheOtherWithTheirNumbersInTheCode)
{
    // A sample form that prints on two pages.
    const QString sample = QStringLiteral(FORMIDEX_DATA_DIR "/test.fdx");
    struct Case {
        QStringList options;
        std::vector<int> copies; // of each page printed
        int dpi;
    };
    // copies gives the copy number expected on each printed page. With --copies 3, the pages come
    // as copy 1 page 1, copy 1 page 2, copy 2 page 1, and so on: six pages. Without --copies there
    // is one print, numbered 0. Scannable output defaults to 600 dpi.
    const Case cases[] = {
        {{"--scannable", "--copies", "3"}, {1, 1, 2, 2, 3, 3}, 600},
        {{"--scannable"}, {0, 0}, 600},
        {{"--scannable", "--printer-dpi", "300"}, {0, 0}, 300},
    };
    QString fingerprint;
    int n = 0;
    for (const Case &c : cases) {
        const QString out = dir.filePath(QStringLiteral("scannable%1.pdf").arg(++n));
        testing::internal::CaptureStdout();
        EXPECT_EQ(CmdExportPdf(QStringList{out, sample} + c.options), 0) << n;
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  QStringLiteral("%1: %2 pages\n").arg(out).arg(c.copies.size()).toStdString());
        // Each page is rendered at 150 dpi and its page code read back from the image.
        const std::vector<QImage> pages = RenderPdf(out, 150);
        ASSERT_EQ(pages.size(), c.copies.size()) << n;
        for (size_t i = 0; i < pages.size(); ++i) {
            const QString text = ReadCode(pages[i]);
            const std::optional<TPageCode> code = ParsePageCode(text);
            ASSERT_TRUE(code.has_value()) << n << ", page " << i + 1 << ": " << text.toStdString();
            // Pages alternate 1, 2, 1, 2 across copies, since copies follow one another whole.
            EXPECT_EQ(code->page, int(i % 2) + 1) << n;
            EXPECT_EQ(code->pages, 2) << n;
            EXPECT_EQ(code->copy, c.copies[i]) << n << ", page " << i + 1;
            EXPECT_EQ(code->printer.dpi, c.dpi) << n;
            // The printer page the pass laid the boxes out on.
            QPageLayout a4;
            // The code stores the printer page size at the print's dpi, which PaperPage computes
            // from the A4 layout.
            PaperLayout(QStringLiteral("A4"), &a4);
            EXPECT_EQ(code->printer.width, PaperPage(a4, c.dpi).width) << n;
            EXPECT_EQ(code->printer.height, PaperPage(a4, c.dpi).height) << n;
            // Copies and pages of one print carry one fingerprint.
            if (fingerprint.isEmpty())
                fingerprint = code->fingerprint;
            // The first page seen sets the fingerprint. Both 600-dpi runs, with and without
            // copies, must match it, and the 300-dpi run must differ.
            if (c.dpi == 600)
                EXPECT_EQ(code->fingerprint, fingerprint) << n;
            else
                EXPECT_NE(code->fingerprint, fingerprint) << "another printer page lays the boxes out anew";
        }
    }

    // Margins too narrow: no file, and the margin and millimetres it needs.
    TTestForm f;
    // Plain settings with one check field leave a bottom margin too small for the page code. The
    // export fails with exit 1, writes no file, and names the 18 mm it needs.
    f.settings = PlainSettings();
    f.Kat(QStringLiteral("Fragen"));
    f.Check(QStringLiteral("Frage"), 0.5);
    const QString narrow = Save(f, "narrow.fdx");
    const QString out = dir.filePath(QStringLiteral("narrow.pdf"));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(CmdExportPdf({out, narrow, "--scannable"}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(testing::internal::GetCapturedStdout().empty());
    EXPECT_NE(err.find("der untere Rand zu schmal: nötig sind mindestens 18 mm"), std::string::npos) << err;
    EXPECT_FALSE(QFile::exists(out));
    // Copy numbers without the page code that carries them.
    testing::internal::CaptureStderr();
    // --copies without --scannable is a command-line error: exit 2 and no file.
    EXPECT_EQ(CmdExportPdf({out, sample, "--copies", "2"}), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--copies gilt nur mit --scannable"), std::string::npos);
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(ExportModes, ErrorsNameTheFileAndFail)
{
    TTestForm f;
    const QString fdx = Save(f, "ok.fdx");
    QFile garbage(dir.filePath("garbage.fdx"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // Bytes that are not a project file, for the damaged-file case.
    garbage.write("\xff\xff\xff\x7f garbage");
    garbage.close();
    const QString missing = dir.filePath("missing.fdx");
    const QString out = dir.filePath("x.pdf");
    // Exit code 2 for a wrong command line, 1 for a file that failed; the
    // texts are German, as no translation table is loaded here.
    struct Case {
        const char *what;
        std::function<int()> run;
        QString mentions;
        int code;
    };
    // Each case gives the call, a text stderr must contain, and the exit code: 2 for a wrong
    // command line, 1 for a file that failed.
    const Case cases[] = {
        {"missing file",
         [&] {
             return CmdExportPdf({out, missing});
         },
         missing, 1},
        {"damaged file", [&] { return CmdLayoutJson({garbage.fileName()}); }, garbage.fileName(), 1},
        {"unknown paper",
         [&] {
             return CmdExportPdf({out, fdx, "--paper", "B5"});
         },
         "Unbekanntes Papierformat „B5“ (A4, A5 oder Letter)", 2},
        {"unknown paper of a missing file",
         [&] {
             // The paper is refused before the missing file is looked at, so this is exit 2 and
             // not 1.
             return CmdExportPng({out, missing, "--paper", "A3"});
         },
         "„A3“ (A4, A5 oder Letter)", 2},
        {"page beyond the form",
         [&] {
             // The form is read and has one page, yet a page number beyond it still counts as a
             // command-line error.
             return CmdExportPng({dir.filePath("p"), fdx, "--page", "9"});
         },
         "--page 9: das Formular hat nur 1 Seite", 2},
        {"unknown option",
         [&] {
             return CmdExportPng({out, fdx, "--colour"});
         },
         "--colour", 2},
        {"zoom out of range",
         [&] {
             return CmdExportPng({out, fdx, "--zoom", "0"});
         },
         "--zoom", 2},
        {"missing file name", [&] { return CmdLayoutJson({}); }, "Dateinamen", 2},
        {"unwritable output",
         [&] {
             // The output folder does not exist: exit 1, and the message names the file.
             return CmdExportPdf({dir.filePath("no/such/dir/x.pdf"), fdx});
         },
         "x.pdf", 1},
        {"unwritable page",
         [&] {
             return CmdExportPng({dir.filePath("no/such/dir/p"), fdx});
         },
         dir.filePath("no/such/dir/p-1.png") + ": Die Datei kann nicht geschrieben werden: No such file or directory",
         1},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        // Each run must print nothing on stdout, even when it fails.
        const int rc = c.run();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, c.code) << c.what;
        EXPECT_NE(err.find(c.mentions.toStdString()), std::string::npos) << c.what << ": " << err;
        EXPECT_TRUE(printed.empty()) << c.what;
    }
}

TEST_F(ExportModes, ExportPngGivesThePreviewPages)
{
    TTestForm f;
    TallFieldPages(f);
    const QString fdx = Save(f, "form.fdx");
    const QString prefix = dir.filePath("page");
    testing::internal::CaptureStdout();
    // Without --page, every page is written as PREFIX-1.png to PREFIX-3.png and printed.
    EXPECT_EQ(CmdExportPng({prefix, fdx}), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    for (int page = 1; page <= 3; ++page) {
        const QString name = QStringLiteral("%1-%2.png").arg(prefix).arg(page);
        EXPECT_NE(printed.find(name.toStdString()), std::string::npos);
        QImage png(name);
        ASSERT_FALSE(png.isNull()) << page;
        // Compared pixel for pixel with the preview after converting to the preview's format.
        EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), f.Preview(page)) << page;
    }
    // The print layout at 600 dpi also has three pages, and no fourth PNG exists.
    EXPECT_EQ(f.Layout(600).pages, 3) << "as many pages as the print loop lays out";
    EXPECT_FALSE(QFile::exists(prefix + "-4.png"));

    const QString one = dir.filePath("one");
    testing::internal::CaptureStdout();
    // Only page 2 is written. Its size is the page size at 120 dpi and 50 % zoom.
    EXPECT_EQ(CmdExportPng({one, fdx, "--page", "2", "--zoom", "50", "--dpi", "120"}), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(QFile::exists(one + "-1.png"));
    QImage png(one + "-2.png");
    EXPECT_EQ(png.width(), f.PW(120, 50));
    EXPECT_EQ(png.height(), f.PH(120, 50));
    EXPECT_EQ(png.convertToFormat(QImage::Format_RGB32), f.Preview(2, 120, 50));
}

TEST_F(ExportModes, LayoutJsonHoldsEveryPosition)
{
    TTestForm f;
    f.Kat("A");
    f.Text("a", 6, 1.25);
    f.Radio("Ja", 1);
    f.Check("c", 1);
    f.Kat("B");
    TallFieldPages(f);
    const QString fdx = Save(f, "form.fdx");
    // The JSON's default dpi is 96, so the fixture's layout at 96 dpi and the same zoom is the
    // expected one.
    for (int zoom : {100, 200}) {
        testing::internal::CaptureStdout();
        ASSERT_EQ(CmdLayoutJson({fdx, "--zoom", QString::number(zoom)}), 0);
        const QByteArray printed = QByteArray::fromStdString(testing::internal::GetCapturedStdout());
        QJsonParseError parse;
        const QJsonObject j = QJsonDocument::fromJson(printed, &parse).object();
        ASSERT_EQ(parse.error, QJsonParseError::NoError) << printed.constData();
        const TPageLayout l = f.Layout(96, zoom);
        const TPageGeometry &g = l.geometry;
        EXPECT_EQ(j["dpi"].toInt(), 96);
        EXPECT_EQ(j["zoom"].toDouble(), zoom);
        const std::pair<const char *, int> members[] = {
            {"PW", g.PW},   {"PH", g.PH}, {"left", g.left}, {"top", g.top}, {"right", g.right}, {"bottom", g.bottom},
            {"gap", g.gap}, {"HH", g.HH}, {"FH", g.FH},     {"CT", g.CT},   {"CL", g.CL},       {"pages", l.pages}};
        // toInt(-1) turns a missing key into -1, so absence cannot pass for a zero value.
        for (const auto &m : members)
            EXPECT_EQ(j[m.first].toInt(-1), m.second) << m.first;
        const QJsonObject lh = j["lineHeights"].toObject();
        EXPECT_EQ(lh["header"].toInt(), l.fonts.headerTH);
        EXPECT_EQ(lh["footer"].toInt(), l.fonts.footerTH);
        EXPECT_EQ(lh["heading"].toInt(), l.fonts.headingTH);
        EXPECT_EQ(lh["headingNoFields"].toInt(), l.fonts.headingNoFieldsTH);
        EXPECT_EQ(lh["intro"].toInt(), l.fonts.introTH);
        EXPECT_EQ(lh["textLabel"].toInt(), l.fonts.textLabelTH);
        EXPECT_EQ(lh["checkLabel"].toInt(), l.fonts.checkLabelTH);
        const QJsonArray elements = j["elements"].toArray();
        ASSERT_EQ(elements.size(), qsizetype(l.elements.size()));
        for (qsizetype i = 0; i < elements.size(); ++i) {
            const QJsonObject e = elements[i].toObject();
            const TPlacedElement &want = l.elements[size_t(i)];
            EXPECT_EQ(e["category"].toInt(), want.category);
            EXPECT_EQ(e["page"].toInt(), want.page);
            EXPECT_EQ(e["x"].toDouble(), want.x);
            EXPECT_EQ(e["y"].toInt(), want.y);
            if (want.type == TElementType::Heading) {
                EXPECT_EQ(e["type"].toString(), "heading");
                EXPECT_EQ(e["T"].toInt(), want.T);
            } else {
                EXPECT_EQ(e["type"].toString(), "field");
                EXPECT_EQ(e["field"].toInt(), want.field);
                EXPECT_EQ(e["kind"].toInt(), want.kind);
                EXPECT_EQ(e["w"].toDouble(), want.w) << "fractional widths print exactly";
                EXPECT_EQ(e["h"].toDouble(), want.h);
                // labelW appears only on radio fields.
                EXPECT_EQ(e.contains("labelW"), want.kind == fkRadio);
                if (want.kind == fkRadio) {
                    EXPECT_EQ(e["labelW"].toInt(), want.labelW);
                }
            }
        }
    }
}

TEST_F(ExportModes, LayoutJsonNamesPicturesAndIntroductions)
{
    TTestForm f;
    // Category A has a picture and an introduction text, and category B has only a picture. Their
    // placements differ.
    f.KatWithPicture("A", SolidPng(dir, "p.png", 40, 30, Qt::red), 3, 1, false, "Einleitung");
    f.KatWithPicture("B", SolidPng(dir, "q.png", 40, 30, Qt::red), 1, 0, false);
    const QString fdx = Save(f, "pics.fdx");
    testing::internal::CaptureStdout();
    ASSERT_EQ(CmdLayoutJson({fdx}), 0);
    const QJsonArray elements =
        QJsonDocument::fromJson(QByteArray::fromStdString(testing::internal::GetCapturedStdout()))
            .object()["elements"]
            .toArray();
    QStringList seen;
    for (const QJsonValue &v : elements) {
        const QJsonObject e = v.toObject();
        seen << e["type"].toString() + QLatin1Char('/') + e["placement"].toString();
        if (e["type"] == QLatin1String("picture") || e["type"] == QLatin1String("intro")) {
            EXPECT_GT(e["w"].toInt(), 0);
            EXPECT_GT(e["h"].toInt(), 0);
        }
    }
    // Heading entries carry no placement member, so their string is empty. A's picture sits below
    // the heading with the intro after it, and B's picture comes before.
    EXPECT_EQ(seen, QStringList({"heading/", "picture/below", "intro/", "heading/", "picture/before"}));
}

TEST_F(ExportModes, LayoutJsonKeepsIntegersWholeAndFractionsExact)
{
    TTestForm f;
    f.Kat("A");
    f.Text("Name", 6, 1.25);
    f.Check("c", 0.77);
    f.Radio("Ja", 0.5);
    const QString fdx = Save(f, "types.fdx");
    testing::internal::CaptureStdout();
    ASSERT_EQ(CmdLayoutJson({fdx}), 0);
    const QJsonObject j =
        QJsonDocument::fromJson(QByteArray::fromStdString(testing::internal::GetCapturedStdout())).object();
    // A JSON number parsed without a fraction is held as a 64-bit integer, so a LongLong variant
    // shows that the value was written as a whole number.
    const auto isInteger = [](const QJsonValue &v) { return v.toVariant().typeId() == QMetaType::LongLong; };
    for (const char *name : {"dpi", "PW", "PH", "left", "CT", "CL", "pages"})
        EXPECT_TRUE(isInteger(j[name])) << name;
    EXPECT_TRUE(isInteger(j["lineHeights"].toObject()["checkLabel"]));
    const TPageLayout l = f.Layout();
    const std::vector<TPlacedElement> want = Fields(l);
    QJsonArray fields;
    for (const QJsonValue &v : j["elements"].toArray())
        if (v.toObject()["type"] == QLatin1String("field"))
            fields.append(v);
    ASSERT_EQ(fields.size(), 3);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QJsonObject e = fields[i].toObject();
        EXPECT_TRUE(isInteger(e["y"]));
        EXPECT_TRUE(isInteger(e["page"]));
        // Only text fields have a rounded, whole-number height. Check and radio heights keep their
        // fraction.
        EXPECT_EQ(isInteger(e["h"]), want[size_t(i)].kind == fkText) << "text fields have a rounded height";
        EXPECT_EQ(e["w"].toDouble(), want[size_t(i)].w);
        EXPECT_EQ(e["x"].toDouble(), want[size_t(i)].x);
    }
    // The text field's width 1.25 leaves a fraction, which must not be cut off.
    EXPECT_NE(fields[0].toObject()["w"].toDouble(), std::trunc(want[0].w)) << "a fractional width keeps its fraction";
    EXPECT_TRUE(isInteger(fields[2].toObject()["labelW"]));
}

TEST_F(ExportModes, ASavedFormFindsItsPicturesWhateverFolderIsCurrent)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath("project"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("elsewhere"));
    const QColor blue(0, 0, 255), red(255, 0, 0);
    SolidPng(dir, "project/logo.png", 20, 10, blue);
    SolidPng(dir, "project/cat.png", 40, 30, red);
    TTestForm f;
    f.settings = PlainSettings();
    f.settings.KopfEd = QStringLiteral("Kopf");
    f.settings.FarbRechtKopfCheck = false;
    // The logo and the category picture are named relative to the project folder, not to the
    // current folder.
    f.settings.FilenameEdit1 = QStringLiteral("logo.png");
    f.KatWithPicture("A", "cat.png", 3, 1, false);
    f.Text("Name", 6, 1);
    const QString fdx = Save(f, "project/form.fdx");
    // TCurrentFolder makes another folder current while it lives. The relative output prefix
    // "page" therefore lands there, while the pictures must still be found beside the form.
    const TCurrentFolder current(dir.filePath("elsewhere"));
    ASSERT_TRUE(current.Entered());
    testing::internal::CaptureStdout();
    ASSERT_EQ(CmdExportPng({"page", fdx}), 0);
    testing::internal::GetCapturedStdout();
    const QImage page(dir.filePath("elsewhere/page-1.png"));
    ASSERT_FALSE(page.isNull());
    const TPageGeometry g = f.Layout().geometry;
    // Blue counted only in the header strip above CT, and red only below it.
    EXPECT_GT(CountColor(page, QRect(0, 0, page.width(), g.CT), blue), 0) << "the logo in the header";
    EXPECT_GT(CountColor(page, QRect(0, g.CT, page.width(), page.height()), red), 0) << "the category picture";
}

TEST_F(ExportModes, FillableFailuresNameTheFileAndLeaveNoPdf)
{
    TTestForm f;
    f.Kat("A");
    f.Text("Name", 6, 1);
    const QString fdx = Save(f, "form.fdx");
    const QString previous = dir.filePath("previous.pdf");
    ASSERT_TRUE(WriteFileBytes(previous, "the previous file"));
    QFile damaged(dir.filePath("damaged.fdx"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("no project file");
    damaged.close();
    struct Case {
        const char *what;
        QStringList args;
        QString mentions;
        QString untouched; // the output file: as it was before, or absent
    };
    const QString missingFolder = dir.filePath("no/such/dir/x.pdf");
    // untouched set to previous means the old content must survive. A path means that path must
    // not exist, and an empty string means there is nothing to check.
    const Case cases[] = {
        {"damaged project file", {previous, damaged.fileName(), "--fillable"}, damaged.fileName(), previous},
        {"missing project file", {previous, dir.filePath("missing.fdx"), "--fillable"}, "missing.fdx", previous},
        {"output in a missing folder", {missingFolder, fdx, "--fillable"}, "x.pdf", missingFolder},
        {"output is a folder", {dir.path(), fdx, "--fillable"}, dir.path(), QString()},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int rc = CmdExportPdf(c.args);
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, 1) << c.what;
        EXPECT_NE(err.find(c.mentions.toStdString()), std::string::npos) << c.what << ": " << err;
        // "file: reason"
        EXPECT_NE(err.find(c.mentions.toStdString() + ": "), std::string::npos) << c.what << ": " << err;
        EXPECT_TRUE(printed.empty()) << c.what;
        if (c.untouched == previous) {
            EXPECT_EQ(ReadFileBytes(previous), QByteArray("the previous file")) << c.what;
        } else if (!c.untouched.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.untouched)) << c.what;
        }
    }
    // Only the three files made above remain: no partial or temporary PDF is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"damaged.fdx", "form.fdx", "previous.pdf"}))
        << "no temporary file stays behind";
}

// The layout JSON fails when its output cannot be written, rather than
// report a cut-off document as done.
TEST_F(ExportModes, LayoutJsonIntoAFullOutputIsAFailure)
{
    // Every write to /dev/full fails with a full-disk error, which gives an output that can never
    // be written.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    TTestForm f;
    TallFieldPages(f);
    const QString fdx = Save(f, "form.fdx");
    testing::internal::CaptureStderr();
    // stdout is redirected to /dev/full for the call. The failed write must give exit 1 and a
    // message that names standard output in German.
    EXPECT_EQ(RunWithStdoutTo(QStringLiteral("/dev/full"), CmdLayoutJson, {fdx}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Standardausgabe"), std::string::npos) << err;
}

} // namespace
