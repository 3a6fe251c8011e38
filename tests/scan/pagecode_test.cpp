// The readable print: the page code's text, where the marks and the code go,
// that a scan of a printed page gives the code back, margins too narrow for
// them, and the form's fingerprint.

#include "tests/layout/layoutfixture.h"

#include "core/projectfile.h"
#include "layout/fingerprint.h"
#include "layout/pagepictures.h"
#include "scan/pagecode.h"
#include "scan/scanprint.h"
#include "tests/scan/printedpages.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

QPageLayout Paper(const char *name)
{
    QPageLayout paper;
    EXPECT_TRUE(PaperLayout(QString::fromLatin1(name), &paper)) << name;
    return paper;
}

// The sample form shipped with the program, with its logo.
struct TSample {
    TTestForm form;
    TPagePictures pictures;
    TSample()
    {
        TError error;
        EXPECT_TRUE(OpenFileWithName(QStringLiteral(FORMIDEX_DATA_DIR "/test.fdx"), form.doc, form.settings, &error));
        pictures.Load(form.settings, form.doc.afilename);
        EXPECT_TRUE(HasPicture(pictures.di3)) << "the sample's logo";
        form.pictures = &pictures;
    }
};

// The layout of a print into a PDF on `paper` at dpi, from a job as the
// print loop makes it.
TPageLayout PdfLayout(const TTestForm &f, const QPageLayout &paper, int dpi)
{
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("measure.pdf")));
    writer.setResolution(dpi);
    writer.setPageLayout(paper);
    TRenderContext ctx = f.Context();
    ctx.printer = PrinterPageOf(writer);
    TPrintJob job(ctx, &writer, ctx.printer.dpi, ctx.printer.width, ctx.printer.height, 100);
    return job.TakeLayout();
}

// Mean grey of an area of a grey image.
double MeanGrey(const QImage &grey, const QRect &area)
{
    const QRect r = area.intersected(grey.rect());
    if (r.isEmpty())
        return -1;
    double sum = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            sum += grey.constScanLine(y)[x];
    return sum / (double(r.width()) * r.height());
}

QRect Scaled(const QRectF &r, double scale)
{
    return QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale).toAlignedRect();
}

TEST(PageCode, TextRoundTrip)
{
    const TPageCode codes[] = {
        {QStringLiteral("0123456789abcdef"), 1, 1, 0, {4958, 7017, 600}},
        {QStringLiteral("a1b2c3d4e5f60718"), 7, 12, 3, {2480, 3508, 300}},
        // The largest values a code may carry.
        {QStringLiteral("ffffffffffffffff"), 100000, 100000, 100000, {200000, 200000, 9600}},
    };
    EXPECT_EQ(PageCodeText(codes[0]), QStringLiteral("FDX1;0123456789abcdef;1;1;0;4958;7017;600"));
    for (const TPageCode &code : codes) {
        const QString text = PageCodeText(code);
        const std::optional<TPageCode> back = ParsePageCode(text);
        ASSERT_TRUE(back.has_value()) << text.toStdString();
        EXPECT_EQ(back->fingerprint, code.fingerprint);
        EXPECT_EQ(back->page, code.page);
        EXPECT_EQ(back->pages, code.pages);
        EXPECT_EQ(back->copy, code.copy);
        EXPECT_EQ(back->printer.width, code.printer.width);
        EXPECT_EQ(back->printer.height, code.printer.height);
        EXPECT_EQ(back->printer.dpi, code.printer.dpi);
        EXPECT_EQ(PageCodeText(*back), text);
    }
}

TEST(PageCode, RejectsTextThatIsNoPageCodeOfThisProgram)
{
    const char *texts[] = {
        "",
        "FDX1",
        "FDX2;0123456789abcdef;1;1;0;4958;7017;600",
        "fdx1;0123456789abcdef;1;1;0;4958;7017;600",
        "FDX1;0123456789ABCDEF;1;1;0;4958;7017;600", // not as FormFingerprint writes it
        "FDX1;0123456789abcde;1;1;0;4958;7017;600",
        "FDX1;0123456789abcdef0;1;1;0;4958;7017;600",
        "FDX1;0123456789abcdeg;1;1;0;4958;7017;600",
        "FDX1;0123456789abcdef;0;1;0;4958;7017;600",      // page 0
        "FDX1;0123456789abcdef;3;2;0;4958;7017;600",      // page after the last
        "FDX1;0123456789abcdef;1;100001;0;4958;7017;600", // more pages than any form
        "FDX1;0123456789abcdef;1;1;-1;4958;7017;600",
        "FDX1;0123456789abcdef;1;1;100001;4958;7017;600",
        "FDX1;0123456789abcdef;+1;1;0;4958;7017;600",
        "FDX1;0123456789abcdef;01;1;0;4958;7017;600",
        "FDX1;0123456789abcdef; 1;1;0;4958;7017;600",
        "FDX1;0123456789abcdef;1.5;2;0;4958;7017;600",
        "FDX1;0123456789abcdef;99999999999;1;0;4958;7017;600",
        "FDX1;0123456789abcdef;1;1;0;0;7017;600",      // no width
        "FDX1;0123456789abcdef;1;1;0;4958;200001;600", // absurd height
        "FDX1;0123456789abcdef;1;1;0;4958;7017;10",    // absurd resolutions
        "FDX1;0123456789abcdef;1;1;0;4958;7017;20000",
        "FDX1;0123456789abcdef;1;1;0;4958;7017",      // a field short
        "FDX1;0123456789abcdef;1;1;0;4958;7017;600;", // one more
        "FDX1;0123456789abcdef;1;1;0;4958;7017;600\n",
        "FDX1;0123456789abcdef;1;1;0;4958;7017;6OO",
    };
    for (const char *text : texts)
        EXPECT_FALSE(ParsePageCode(QString::fromLatin1(text)).has_value()) << text;
    EXPECT_FALSE(ParsePageCode(QString(1 << 20, QLatin1Char(';'))).has_value());
}

// Whether two rectangles share any area.
bool Overlap(const QRectF &a, const QRectF &b) { return a.intersects(b); }

// The four white zones and the code of a placement.
std::vector<QRectF> Zones(const TScanMarks &marks)
{
    std::vector<QRectF> zones(marks.markZones.begin(), marks.markZones.end());
    zones.push_back(marks.code);
    return zones;
}

// The areas of the elements of a page (0: of every page): a heading's name
// to the right margin, a field with its label.
std::vector<QRectF> ElementAreas(const TPageLayout &layout, int page = 0)
{
    const TPageGeometry &g = layout.geometry;
    std::vector<QRectF> areas;
    for (const TPlacedElement &e : layout.elements) {
        if (page && e.page != page)
            continue;
        QRectF area(e.x, e.y, e.w, e.h);
        if (e.type == TElementType::Heading)
            area = QRectF(QPointF(e.x, e.y), QPointF(g.PW - g.right, e.y + 2 * e.T));
        else if (e.type == TElementType::Field && e.kind == fkRadio)
            area.setWidth(e.w + g.gap + e.labelW);
        else if (e.type == TElementType::Field && e.kind == fkCheck)
            area.setRight(std::max(area.right(), double(g.PW - g.right)));
        areas.push_back(area);
    }
    return areas;
}

// Checks a placement against the layout it was made for: on the page, ink
// at least 3 mm from its edge, each mark in its corner's quarter, inside its
// zone, nothing on the column of the elements, on an element, on the
// header, the footer or the frame, nor on each other.
void ExpectClear(const TPageLayout &layout, const TScanMarks &marks, const std::string &what)
{
    const TPageGeometry &g = layout.geometry;
    const double mm = g.dpi / kMmPerInch;
    const QRectF page(0, 0, g.PW, g.PH);
    const QRectF inkArea = page.adjusted(3 * mm - 0.5, 3 * mm - 0.5, -3 * mm + 0.5, -3 * mm + 0.5);
    const QRectF column(QPointF(g.left, g.CT), QPointF(g.PW - g.right, g.CL));
    for (int corner = 0; corner < 4; ++corner) {
        const QRectF &mark = marks.marks[size_t(corner)];
        const QRectF &zone = marks.markZones[size_t(corner)];
        EXPECT_NEAR(mark.width(), 5 * mm, 1) << what;
        EXPECT_NEAR(mark.height(), 5 * mm, 1) << what;
        EXPECT_TRUE(zone.contains(mark.adjusted(-1 * mm, -1 * mm, 1 * mm, 1 * mm))) << what << " corner " << corner;
        EXPECT_TRUE(inkArea.contains(mark)) << what << " corner " << corner;
        const QPointF c = mark.center();
        EXPECT_EQ(c.x() > g.PW / 2.0, corner == 1 || corner == 2) << what << " corner " << corner;
        EXPECT_EQ(c.y() > g.PH / 2.0, corner >= 2) << what << " corner " << corner;
    }
    // The code's quiet zone is 4 of its 29 or more modules wide.
    const double quiet = marks.code.width() * 4 / 37;
    EXPECT_TRUE(inkArea.contains(marks.code.adjusted(quiet, quiet, -quiet, -quiet))) << what;
    EXPECT_GE(marks.code.width(), 12 * mm) << what;
    const std::vector<QRectF> zones = Zones(marks);
    for (size_t i = 0; i < zones.size(); ++i) {
        EXPECT_TRUE(page.contains(zones[i])) << what << " zone " << i;
        EXPECT_FALSE(Overlap(zones[i], column)) << what << " zone " << i << " on the column of the elements";
        for (size_t j = i + 1; j < zones.size(); ++j)
            EXPECT_FALSE(Overlap(zones[i], zones[j])) << what << " zones " << i << " and " << j;
        for (const QRectF &area : ElementAreas(layout))
            EXPECT_FALSE(Overlap(zones[i], area)) << what << " zone " << i << " on an element";
        for (const QRect &drawn : layout.decoration.drawn)
            EXPECT_FALSE(Overlap(zones[i], QRectF(drawn))) << what << " zone " << i << " on the header or footer";
    }
}

TEST(ScanMarks, TheSampleIsPrintedReadableAndItsCodeReadsBackAt150And300Dpi)
{
    TSample sample;
    const QPageLayout paper = Paper("A4");
    const TPageLayout layout = PdfLayout(sample.form, paper, 600);
    ASSERT_EQ(layout.pages, 2);
    TScanMarks marks;
    TError error;
    ASSERT_TRUE(ScanMarksFor(layout, &marks, &error)) << error.reason.source.toStdString();
    ExpectClear(layout, marks, "sample");
    const QString fingerprint = FormFingerprint(sample.form.doc, layout);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sample.pdf"));
    const TPrintOverlay overlay = ScannableOverlay(sample.form.doc, 0);
    ASSERT_EQ(PrintPdfFile(pdf, sample.form.Context(), paper, 600, TPdfKind::Plain, &error, &overlay), 2)
        << error.reason.source.toStdString();
    for (int dpi : {150, 300}) {
        const std::vector<QImage> pages = RenderPdf(pdf, dpi);
        ASSERT_EQ(pages.size(), 2u) << dpi;
        const double scale = dpi / 600.0;
        for (int page = 1; page <= 2; ++page) {
            const QImage &image = pages[size_t(page) - 1];
            const TPageCode expected{fingerprint, page, 2, 0, {layout.geometry.PW, layout.geometry.PH, 600}};
            EXPECT_EQ(ReadCode(image), PageCodeText(expected)) << dpi << " dpi, page " << page;
            // Each mark solid black on white: its middle dark, the ring
            // around it light, whatever the sample draws below them.
            for (int corner = 0; corner < 4; ++corner) {
                const QRectF &mark = marks.marks[size_t(corner)];
                const QRectF middle =
                    mark.adjusted(mark.width() / 5, mark.height() / 5, -mark.width() / 5, -mark.height() / 5);
                EXPECT_LT(MeanGrey(image, Scaled(middle, scale)), 40) << dpi << " dpi, corner " << corner;
                const QRectF &zone = marks.markZones[size_t(corner)];
                const double ring = (zone.width() - mark.width()) / 2;
                const QRectF left(zone.left() + ring / 4, zone.top() + ring, ring / 2, mark.height());
                EXPECT_GT(MeanGrey(image, Scaled(left, scale)), 215) << dpi << " dpi, corner " << corner;
            }
        }
    }
}

// The settings of the sample without any colour under the page's drawing, so
// that every pixel that is not white is something drawn.
void NoFills(TLayoutSettings &s)
{
    s.BackgroundColorCheck = false;
    s.FarbRechtKopfCheck = false;
    s.FarbrechtFussCheck = false;
    s.KatBereichUnterCheck = false;
}

TEST(ScanMarks, StayClearOfEverythingEveryPageDraws)
{
    struct Case {
        const char *what;
        void (*change)(TLayoutSettings &s);
        void (*add)(TTestForm &f) = nullptr;
    };
    const Case cases[] = {
        {"sample", [](TLayoutSettings &) {}},
        {"frame",
         [](TLayoutSettings &s) {
             s.RahmenCheck = true;
             s.ObenEd = s.UntenEd = 35;
         }},
        {"footer from the right on odd pages, numbers from 98",
         [](TLayoutSettings &s) {
             s.xchangecheck = true;
             s.FirstPageNr = 98;
         }},
        {"centred footer, logo of its own height",
         [](TLayoutSettings &s) {
             s.ZentrFussCheck = true;
             s.sverhlogo = false;
             s.HochEd3 = 2.5;
         }},
        {"no header or footer, wide margins",
         [](TLayoutSettings &s) {
             s.KopfEd.clear();
             s.FussEd.clear();
             s.FussEd2.clear();
             s.ObenEd = s.UntenEd = s.LinksEd = s.RechtsEd = 20;
         }},
        // Texts too long for the column run on into the right margin, on the
        // last page, where the bottom marks are.
        {"a heading and a label past the right margin", [](TLayoutSettings &) {},
         [](TTestForm &f) {
             f.Kat(QStringLiteral("Eine Überschrift, die viel zu lang für die Breite der Seite ist"));
             for (int i = 0; i < 6; ++i)
                 f.Check(QStringLiteral("Frage %1").arg(i), 0.5);
             f.Check(QStringLiteral("Ein Kästchen mit einer Beschriftung, die über den rechten Rand hinaus reicht, "
                                    "bis an die Kante"),
                     0.5);
         }},
    };
    for (const Case &c : cases) {
        TSample sample;
        NoFills(sample.form.settings);
        c.change(sample.form.settings);
        if (c.add)
            c.add(sample.form);
        // A canvas of the printer's resolution as the print job's device.
        const QPageLayout paper = Paper("A4");
        TRenderContext ctx = sample.form.Context();
        ctx.printer = PaperPage(paper, 300);
        QImage measure = MakeCanvasImage(ctx.printer.width, ctx.printer.height, 300);
        TPrintJob job(ctx, &measure, 300, ctx.printer.width, ctx.printer.height, 100);
        const TPageLayout &layout = job.Layout();
        TScanMarks marks;
        TError error;
        ASSERT_TRUE(ScanMarksFor(layout, &marks, &error)) << c.what << ": " << error.reason.source.toStdString();
        ExpectClear(layout, marks, c.what);
        // Not one pixel of any page under the marks or the code.
        for (int page = 1; page <= layout.pages; ++page) {
            QImage image = MakeCanvasImage(ctx.printer.width, ctx.printer.height, 300);
            {
                QPainter painter(&image);
                job.DrawPage(painter, page);
            }
            for (const QRectF &zone : Zones(marks)) {
                const QRect r = zone.toAlignedRect();
                EXPECT_EQ(r.width() * r.height() - CountColor(image, r, Qt::white), 0)
                    << c.what << ", page " << page << ": drawn under " << zone.x() << "," << zone.y();
            }
            // What the marks are kept from holds every pixel drawn: the
            // column of the elements, the elements and the decoration.
            QImage known(image.size(), QImage::Format_Grayscale8);
            known.fill(0);
            {
                QPainter painter(&known);
                const TPageGeometry &g = layout.geometry;
                painter.fillRect(QRectF(QPointF(g.left, g.CT), QPointF(g.PW - g.right, g.CL)), Qt::white);
                const double bleed = layout.decoration.bleed;
                for (const QRectF &area : ElementAreas(layout, page))
                    painter.fillRect(area.adjusted(-bleed, -bleed, bleed, bleed), Qt::white);
                for (const QRect &drawn : layout.decoration.drawn)
                    painter.fillRect(drawn, Qt::white);
            }
            int unknown = 0;
            QPoint first;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixel(x, y) != qRgb(255, 255, 255) && known.constScanLine(y)[x] == 0 && unknown++ == 0)
                        first = QPoint(x, y);
            EXPECT_EQ(unknown, 0) << c.what << ", page " << page << ": drawn outside what the layout knows, first at "
                                  << first.x() << "," << first.y();
            // The code drawn on the canvas itself reads back.
            const TPageCode code{QStringLiteral("0123456789abcdef"), page, layout.pages, 4, ctx.printer};
            {
                QPainter painter(&image);
                DrawScanMarks(painter, marks, code);
            }
            EXPECT_EQ(ReadCode(image), PageCodeText(code)) << c.what << ", page " << page;
        }
    }
}

TEST(ScanMarks, MarginsTooNarrowAreRefusedWithTheMillimetresTheyNeed)
{
    const QString top = QStringLiteral(
        "Für die Scanmarken ist der obere Rand zu schmal: nötig sind mindestens %1 mm (eingestellt %2 mm)");
    const QString bottom = QStringLiteral(
        "Für die Scanmarken ist der untere Rand zu schmal: nötig sind mindestens %1 mm (eingestellt %2 mm)");
    const QString both =
        QStringLiteral("Für die Scanmarken sind der obere und der untere Rand zu schmal: nötig sind oben mindestens "
                       "%1 mm und unten %2 mm (eingestellt %3 mm und %4 mm)");
    struct Case {
        const char *what;
        double top, bottom, side;
        bool frame;
        QString reason;
        QStringList args;
    };
    const Case cases[] = {
        // The marks find room in the 12 mm side margins; the code does not.
        {"side margins for the marks only", 2, 5, 12, false, bottom, {"18", "5.0"}},
        {"no room anywhere", 2, 5, 5, false, both, {"11", "18", "2.0", "5.0"}},
        // The code goes to the top; the bottom marks still have no room.
        {"room at the top only", 30, 5, 5, false, bottom, {"11", "5.0"}},
        {"room at the bottom only", 4, 30, 5, false, top, {"11", "4.0"}},
        // The frame runs through the middle of the margins.
        {"frame", 12, 12, 12, true, both, {"23", "36", "12.0", "12.0"}},
    };
    for (const Case &c : cases) {
        TTestForm f;
        f.settings = PlainSettings();
        f.settings.ObenEd = c.top;
        f.settings.UntenEd = c.bottom;
        f.settings.LinksEd = f.settings.RechtsEd = c.side;
        f.settings.RahmenCheck = c.frame;
        f.Kat(QStringLiteral("Fragen"));
        for (int i = 1; i <= 30; ++i)
            f.Check(QStringLiteral("Frage %1").arg(i), 0.5);
        TScanMarks marks;
        TError error;
        EXPECT_FALSE(ScanMarksFor(PdfLayout(f, Paper("A4"), 600), &marks, &error)) << c.what;
        EXPECT_EQ(error.reason.source, c.reason) << c.what;
        EXPECT_EQ(error.reason.args, c.args) << c.what;
        // The millimetres named are enough.
        const bool topNamed = c.reason != bottom, bottomNamed = c.reason != top;
        if (topNamed)
            f.settings.ObenEd = c.args[0].toDouble();
        if (bottomNamed)
            f.settings.UntenEd = c.args[topNamed ? 1 : 0].toDouble();
        EXPECT_TRUE(ScanMarksFor(PdfLayout(f, Paper("A4"), 600), &marks, &error))
            << c.what << " with the margins named";
    }

    // A print refused writes nothing and says why.
    TTestForm f;
    f.settings = PlainSettings();
    f.Kat(QStringLiteral("Fragen"));
    f.Check(QStringLiteral("Frage"), 0.5);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("refused.pdf"));
    const TPrintOverlay overlay = ScannableOverlay(f.doc, 3);
    TError error;
    EXPECT_EQ(PrintPdfFile(pdf, f.Context(), Paper("A4"), 600, TPdfKind::Plain, &error, &overlay), 0);
    EXPECT_EQ(error.reason.source, bottom);
    EXPECT_FALSE(QFile::exists(pdf));
}

// The form the fingerprint table changes one thing of.
void FingerprintForm(TTestForm &f, double nameWidth = 8, const char *nameLabel = "Name")
{
    f.settings = PlainSettings();
    f.Kat(QStringLiteral("Kunde"));
    f.Text(QString::fromUtf8(nameLabel), nameWidth, 1);
    f.Check(QStringLiteral("Stammkunde"), 0.5);
    f.Kat(QStringLiteral("Zufriedenheit"));
    for (const char *label : {"gut", "mittel", "schlecht"})
        f.Radio(QString::fromLatin1(label), 0.5);
}

QString Fingerprint(const TTestForm &f, const char *paper = "A4")
{
    return FormFingerprint(f.doc, PdfLayout(f, Paper(paper), 600));
}

TEST(Fingerprint, ChangesWithWhatMovesABoxOrNamesAnAnswer)
{
    TTestForm form;
    FingerprintForm(form);
    const QString base = Fingerprint(form);
    ASSERT_EQ(base.size(), 16);
    // The same form built again, and saved and opened again.
    TTestForm again;
    FingerprintForm(again);
    EXPECT_EQ(Fingerprint(again), base);
    QTemporaryDir dir;
    TTestForm opened;
    TError error;
    ASSERT_TRUE(
        OpenFileWithName(form.SaveAs(dir.filePath(QStringLiteral("form.fdx"))), opened.doc, opened.settings, &error));
    EXPECT_EQ(Fingerprint(opened), base);

    struct Case {
        const char *what;
        double nameWidth;
        const char *nameLabel;
        void (*change)(TLayoutSettings &s);
        const char *paper;
    };
    const auto same = [](TLayoutSettings &) {};
    const Case cases[] = {
        // Inside its box the label moves nothing, but answers are stored
        // under it.
        {"a field's label", 8, "Vorname", same, "A4"},
        {"a field's size", 9, "Name", same, "A4"},
        {"the heading font", 8, "Name", [](TLayoutSettings &s) { s.FontDialog2.size += 4; }, "A4"},
        {"the font of check box labels", 8, "Name", [](TLayoutSettings &s) { s.FontDialog3.size += 2; }, "A4"},
        {"the left margin", 8, "Name", [](TLayoutSettings &s) { s.LinksEd += 3; }, "A4"},
        {"the space between boxes", 8, "Name", [](TLayoutSettings &s) { s.RandBildEd += 1; }, "A4"},
        {"the paper", 8, "Name", same, "A5"},
    };
    for (const Case &c : cases) {
        TTestForm f;
        FingerprintForm(f, c.nameWidth, c.nameLabel);
        c.change(f.settings);
        EXPECT_NE(Fingerprint(f, c.paper), base) << c.what;
    }
}

} // namespace
