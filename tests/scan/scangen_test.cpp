// The scan generator itself: its boxes must sit where the print put them,
// its marks must land in the boxes its truth names and nowhere else, and its
// comparison must count a silent error as one.

#include "tests/scan/scangen.h"

#include "core/document.h"
#include "core/formjson.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "layout/pagepictures.h"
#include "layout/printjob.h"
#include "tests/layout/layoutfixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The survey of the accuracy report as a project file and its plain print.
class ScanGen : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        TFormDocument doc;
        TLayoutSettings settings;
        TError error;
        ASSERT_TRUE(OpenJsonForm(QStringLiteral(FORMIDEX_SURVEY_JSON), doc, settings, &error));
        const QString fdx = dir->filePath(QStringLiteral("survey.fdx"));
        QFile file(fdx);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(WriteProject(file, doc, settings, &error));
        file.close();
        form = new TScanForm;
        QString reason;
        ASSERT_TRUE(LoadScanForm(fdx, form, &reason)) << reason.toStdString();
        TFormDocument loaded;
        TLayoutSettings loadedSettings;
        ASSERT_TRUE(OpenFileWithName(fdx, loaded, loadedSettings, &error));
        TPagePictures pictures;
        pictures.Load(loadedSettings, fdx);
        QPageLayout paper;
        PaperLayout(QStringLiteral("A4"), &paper);
        pdf = dir->filePath(QStringLiteral("survey.pdf"));
        ASSERT_GT(PrintPdfFile(pdf, TRenderContext{&loaded, &loadedSettings, &pictures, A4At600()}, paper, 600,
                               TPdfKind::Plain, &error),
                  0);
    }
    static void TearDownTestSuite()
    {
        delete form;
        delete dir;
    }
    static QRect BoxAt(const TAnswerBox &box, int dpi)
    {
        const double k = double(dpi) / form->printerDpi;
        return QRectF(box.rect.x() * k, box.rect.y() * k, box.rect.width() * k, box.rect.height() * k).toRect();
    }
    static QTemporaryDir *dir;
    static TScanForm *form;
    static QString pdf;
};
QTemporaryDir *ScanGen::dir = nullptr;
TScanForm *ScanGen::form = nullptr;
QString ScanGen::pdf;

int Darkest(const QImage &image, const QRect &area)
{
    int darkest = 255;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

// Pixels of `area` that differ from the blank page by more than `by`.
int Changed(const QImage &blank, const QImage &marked, const QRect &area, int by = 40)
{
    int n = 0;
    const QRect r = area.intersected(blank.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(blank.pixel(x, y)) - qGray(marked.pixel(x, y)) > by;
    return n;
}

TEST_F(ScanGen, SurveyHasEveryKindOfAnswerOnSeveralPages)
{
    int kinds[3] = {0, 0, 0};
    for (const TAnswerColumn &column : form->columns)
        ++kinds[int(column.kind)];
    EXPECT_GE(kinds[int(TAnswerKind::Check)], 20);
    EXPECT_GE(kinds[int(TAnswerKind::Choice)], 5);
    EXPECT_GE(kinds[int(TAnswerKind::Text)], 5);
    EXPECT_EQ(TPdfPages(pdf).Count(), form->layout.pages);
    EXPECT_GE(form->layout.pages, 2);
}

// Every box's frame is printed on the rectangle the generator marks, at
// every resolution it renders: the frame's edges are dark, the inside is
// paper.
TEST_F(ScanGen, BoxesSitOnTheirPrintedFrames)
{
    const TPdfPages pages(pdf);
    for (int dpi : {150, 200, 300, 600}) {
        for (int page = 1; page <= form->layout.pages; ++page) {
            const QImage image = pages.Render(page - 1, dpi);
            ASSERT_FALSE(image.isNull());
            for (const TAnswerColumn &column : form->columns)
                for (const TAnswerBox &box : column.boxes) {
                    if (box.page != page)
                        continue;
                    const QRect r = BoxAt(box, dpi);
                    const QString where = QStringLiteral("%1 at %2 dpi").arg(column.name).arg(dpi);
                    // Each edge, a band of ±1 pixel, dark along its middle half.
                    const int qw = r.width() / 4, qh = r.height() / 4;
                    EXPECT_LT(Darkest(image, QRect(r.left() - 1, r.top() + qh, 3, 1)), 160) << where.toStdString();
                    EXPECT_LT(Darkest(image, QRect(r.right() - 1, r.top() + qh, 3, 1)), 160) << where.toStdString();
                    // A text field's label sits inside its frame, above the box one writes in.
                    if (column.kind != TAnswerKind::Text) {
                        EXPECT_LT(Darkest(image, QRect(r.left() + qw, r.top() - 1, 1, 3)), 160) << where.toStdString();
                    }
                    EXPECT_LT(Darkest(image, QRect(r.left() + qw, r.bottom() - 1, 1, 3)), 160) << where.toStdString();
                    EXPECT_GT(
                        Darkest(image, r.adjusted(r.width() / 5, r.height() / 5, -r.width() / 5, -r.height() / 5)), 230)
                        << where.toStdString();
                }
        }
    }
}

// What the truth says is what the page shows: a box left empty has not one
// pixel changed (no stray mark, no neighbour's stroke reaches it), a mark
// inks its box, a box taken back is filled almost solid.
TEST_F(ScanGen, MarksLandInTheBoxesTheTruthNames)
{
    const TPdfPages pages(pdf);
    for (int dpi : {150, 300}) {
        for (int page = 1; page <= form->layout.pages; ++page) {
            const QImage blank = pages.Render(page - 1, dpi);
            for (unsigned seed = 1; seed <= 6; ++seed) {
                std::mt19937 rng(seed);
                const TCopyTruth truth = ChooseTruth(form->columns, 1, rng);
                QImage marked = blank.copy();
                DrawMarks(marked, dpi, *form, page, truth, rng);
                for (size_t c = 0; c < form->columns.size(); ++c)
                    for (size_t b = 0; b < form->columns[c].boxes.size(); ++b) {
                        const TAnswerBox &box = form->columns[c].boxes[b];
                        if (box.page != page)
                            continue;
                        const TBoxTruth &expected = truth.boxes[c][b];
                        const QRect r = BoxAt(box, dpi);
                        const QRect inside = r.adjusted(2, 2, -2, -2);
                        const int changed = Changed(blank, marked, inside);
                        const int area = inside.width() * inside.height();
                        const std::string where = QStringLiteral("%1 #%2 at %3 dpi, seed %4: %5")
                                                      .arg(form->columns[c].name)
                                                      .arg(b)
                                                      .arg(dpi)
                                                      .arg(seed)
                                                      .arg(expected.how)
                                                      .toStdString();
                        if (expected.how == QLatin1String("nothing"))
                            EXPECT_EQ(Changed(blank, marked, r.adjusted(-2, -2, 2, 2), 0), 0) << where;
                        else if (expected.how.startsWith(QLatin1String("filled solid")))
                            EXPECT_GT(changed, area * 85 / 100) << where;
                        else
                            EXPECT_GT(changed, area / 100) << where;
                        EXPECT_EQ(expected.marked, !expected.how.startsWith(QLatin1String("filled solid")) &&
                                                       expected.how != QLatin1String("nothing"))
                            << where;
                    }
            }
        }
    }
}

// A page turned over comes out with its top left corner at the bottom
// right; a rotated one on a scanner bed larger than the sheet.
TEST(ScanDegrade, TurnsAndPlacesThePage)
{
    QImage page(300, 400, QImage::Format_Grayscale8);
    page.fill(255);
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 40; ++x)
            page.scanLine(y)[x] = 0;
    std::mt19937 rng(3);
    TScanCondition turned;
    turned.dpi = 100;
    turned.upsideDown = 1;
    bool wasTurned = false;
    const QImage over = Degrade(page, turned, rng, &wasTurned);
    EXPECT_TRUE(wasTurned);
    ASSERT_EQ(over.size(), page.size());
    EXPECT_EQ(qGray(over.pixel(300 - 25, 400 - 25)), 0);
    EXPECT_EQ(qGray(over.pixel(25, 25)), 255);
    TScanCondition rotated;
    rotated.dpi = 100;
    rotated.rotation = 3;
    const QImage bed = Degrade(page, rotated, rng);
    EXPECT_GT(bed.width(), page.width());
    EXPECT_GT(bed.height(), page.height());
    EXPECT_EQ(qRound(bed.dotsPerMeterX() * 0.0254), 100);
}

// A small form of one check box, a run of two choices and a text field on
// page 1, a check box on page 2.
std::vector<TAnswerColumn> SmallColumns()
{
    const auto box = [](int page, const QString &label = QString()) {
        return TAnswerBox{page, QRectF(10, 10, 50, 50), label};
    };
    return {TAnswerColumn{TAnswerKind::Check, QStringLiteral("K.a"), {box(1)}},
            TAnswerColumn{TAnswerKind::Choice,
                          QStringLiteral("K.b"),
                          {box(1, QStringLiteral("ja")), box(1, QStringLiteral("nein, \"danke\""))}},
            TAnswerColumn{TAnswerKind::Text, QStringLiteral("K.c"), {box(1)}},
            TAnswerColumn{TAnswerKind::Check, QStringLiteral("L.d"), {box(2)}}};
}

TCopyTruth SmallTruth(int copy, bool a, bool ja, bool nein, bool c, bool d)
{
    const auto t = [](bool marked) {
        return TBoxTruth{marked, marked ? QStringLiteral("tick") : QStringLiteral("nothing")};
    };
    return TCopyTruth{copy, {{t(a)}, {t(ja), t(nein)}, {t(c)}, {t(d)}}};
}

// The truth's table reads back through the CSV parser, quotes and all, and
// a reading is scored box by box: right, flagged, or wrong and silent.
TEST(ScanCompare, CountsRightFlaggedAndSilentErrors)
{
    const std::vector<TAnswerColumn> columns = SmallColumns();
    const std::vector<TCopyTruth> truths{SmallTruth(1, true, false, true, true, false),
                                         SmallTruth(2, false, true, true, false, true)};
    const QByteArray truth = TruthCsv(columns, truths);
    const std::vector<QStringList> rows = ParseCsv(truth);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], QStringList({"Kopie", "K.a", "K.b", "K.c", "L.d"}));
    EXPECT_EQ(rows[1], QStringList({"1", "1", "nein, \"danke\"", kWritten, "0"}));
    EXPECT_EQ(rows[2], QStringList({"2", "0", "ja | nein, \"danke\"", "", "1"}));

    const QByteArray header = "Kopie,K.a,K.b,K.c,L.d\n";
    const QByteArray right1 = "1,1,\"nein, \"\"danke\"\"\",OUT-bilder/1-K.c.png,0\n";
    const QByteArray right2 = "2,0,\"ja | nein, \"\"danke\"\"\",,1\n";
    struct TCase {
        const char *what;
        QByteArray out, review;
        int right, flagged, silent;
    };
    const TCase cases[] = {
        {"all right", header + right1 + right2, "", 10, 0, 0},
        {"columns in another order",
         "L.d,K.c,Kopie,K.b,K.a\n0,x,1,\"nein, \"\"danke\"\"\",1\n1,,2,\"ja | nein, \"\"danke\"\"\",0\n", "", 10, 0, 0},
        {"a check box missed", header + "1,0,\"nein, \"\"danke\"\"\",p.png,0\n" + right2, "", 9, 0, 1},
        {"the same, listed for review", header + "1,0,\"nein, \"\"danke\"\"\",p.png,0\n" + right2,
         "Kopie,Seite,Spalte,Wert,Sicherheit,Grund\n1,1,K.a,0,0.4,unsicher\n", 9, 1, 0},
        {"a second choice seen", header + right1 + "2,0,ja | nein,,1\n", "", 9, 0, 1},
        {"page 1 of copy 1 missing, listed", header + "1,,,,0\n" + right2, "1,1,,,0,Seite fehlt\n", 5 + 1, 4, 0},
        {"page 1 of copy 1 missing, not listed", header + "1,,,,0\n" + right2, "", 5 + 2, 0, 3},
        {"copy 2 not in the table", header + right1, "", 5, 0, 5},
        {"copy 2 not in the table, a stray page listed", header + right1, "0,0,,,0,unlesbar\n", 5, 5, 0},
        {"the same, the stray page without a copy number", header + right1, "Kopie,Seite\n,,,,0,unlesbar\n", 5, 5, 0},
    };
    for (const TCase &c : cases) {
        const TScore score = CompareReading(columns, truths, c.out, c.review);
        EXPECT_EQ(score.boxes, 10) << c.what;
        EXPECT_EQ(score.right, c.right) << c.what;
        EXPECT_EQ(score.flagged, c.flagged) << c.what;
        EXPECT_EQ(score.wrongUnflagged, c.silent) << c.what;
    }
}

} // namespace
