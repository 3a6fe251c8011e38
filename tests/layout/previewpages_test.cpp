// The preview's kept layout: it is the print loop's layout, so the preview
// has the printed pages at every zoom; any part of a page comes out with the
// pixels the whole page drawn at once gives there; and the layout is made
// again exactly when what it was made from changes.

#include "layout/previewpages.h"
#include "tests/layout/layoutfixture.h"

#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// A form of three pages with every kind of element and the page decoration on.
void FillForm(TTestForm &f)
{
    f.settings.RahmenCheck = true;
    for (int k = 0; k < 6; ++k) {
        f.Kat(QStringLiteral("Kategorie %1").arg(k));
        for (int j = 0; j < 6; ++j) {
            f.Text(QStringLiteral("Feld %1.%2").arg(k).arg(j), 4 + j, 1.2);
            f.Check(QStringLiteral("Ankreuzen %1").arg(j), 0.8);
            f.Radio(QStringLiteral("ja"), 0.6);
        }
    }
}

// The page assembled from parts of the given sizes, drawn one after another.
QImage FromParts(TPreviewPages &preview, const TRenderContext &ctx, int dpi, double zoom, int page, QSize part)
{
    const QSize size = TPreviewPages::PageSize(ctx.printer, dpi, zoom);
    QImage whole(size, QImage::Format_RGB32);
    whole.fill(Qt::magenta);
    QPainter painter(&whole);
    for (int y = 0; y < size.height(); y += part.height())
        for (int x = 0; x < size.width(); x += part.width()) {
            const QRect r = QRect(QPoint(x, y), part) & QRect(QPoint(0, 0), size);
            painter.drawImage(r.topLeft(), preview.DrawPart(ctx, dpi, zoom, page, r));
        }
    return whole;
}

struct PartCase {
    double zoom;
    int page;
    QSize part;
};

class PreviewPartsTest : public testing::TestWithParam<PartCase> {};

TEST_P(PreviewPartsTest, PartsGiveThePixelsOfTheWholePage)
{
    const PartCase c = GetParam();
    TTestForm f;
    FillForm(f);
    TPreviewPages preview;
    const QImage parts = FromParts(preview, f.Context(), 96, c.zoom, c.page, c.part);
    const QImage whole = f.Preview(c.page, 96, c.zoom);
    ASSERT_EQ(parts.size(), whole.size());
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            ASSERT_EQ(parts.pixel(x, y), whole.pixel(x, y)) << "pixel " << x << ", " << y;
    EXPECT_EQ(preview.Passes(), 1);
}

INSTANTIATE_TEST_SUITE_P(Zooms, PreviewPartsTest,
                         testing::Values(PartCase{100, 1, QSize(333, 257)}, PartCase{100, 2, QSize(64, 1200)},
                                         PartCase{400, 1, QSize(701, 533)}, PartCase{400, 3, QSize(1500, 97)},
                                         PartCase{37, 1, QSize(50, 50)}, PartCase{100, 9, QSize(400, 400)}));

TEST(PreviewPages, LayoutIsMadeAgainOnlyWhenItsInputsChange)
{
    TTestForm f;
    FillForm(f);
    TPreviewPages preview;
    const QRect part(100, 100, 200, 150);
    auto draw = [&](double zoom = 100, int page = 1) { return preview.DrawPart(f.Context(), 96, zoom, page, part); };

    const QImage before = draw();
    draw(100, 2);
    preview.DrawPart(f.Context(), 96, 100, 1, QRect(0, 0, 50, 50));
    draw(200);
    draw(25, 3);
    preview.DrawPart(f.Context(), 120, 200, 1, part);
    EXPECT_EQ(preview.Passes(), 1) << "page, part, zoom and screen resolution keep the layout";

    f.settings.LinksEd = 40;
    const QImage moved = draw();
    EXPECT_EQ(preview.Passes(), 2) << "a setting";
    EXPECT_NE(moved, before);
    EXPECT_EQ(moved, f.Preview(1).copy(part));

    f.printer.width -= 600;
    draw(200);
    EXPECT_EQ(preview.Passes(), 3) << "the printer page";
    draw(200);
    EXPECT_EQ(preview.Passes(), 3);

    f.Text(QStringLiteral("Neu"), 18, 20);
    preview.Invalidate();
    const QImage grown = draw(100, 3);
    EXPECT_EQ(preview.Passes(), 4) << "the document";
    EXPECT_EQ(grown, f.Preview(3).copy(part));
}

// A form of `categories` categories of ten fields each: text fields of
// several widths and heights, a label of two lines among them, check boxes
// and rows of single-answer check boxes, every field with a label; every
// seventh category is preceded by a section heading without fields. Laid
// out at the screen resolution times the zoom, its page breaks would fall
// differently from the print's at every zoom.
void MixedForm(TTestForm &f, int categories)
{
    for (int k = 0; k < categories; ++k) {
        if (k % 7 == 6)
            f.Kat(QStringLiteral("Abschnitt %1").arg(k / 7 + 1));
        f.Kat(QStringLiteral("Kategorie %1").arg(k));
        for (int j = 0; j < 10; ++j) {
            switch (j) {
            case 0:
            case 1: f.Text(QStringLiteral("Name %1.%2").arg(k).arg(j), 5 + (k + j) % 4, 1.13 + 0.07 * (k % 3)); break;
            case 2: f.Text(QStringLiteral("Anschrift\r\nzweite Zeile"), 12, 1.57); break;
            case 3:
            case 4: f.Check(QStringLiteral("Ich bestätige Punkt %1 von Kategorie %2").arg(j).arg(k), 0.53); break;
            case 9: f.Text(QStringLiteral("Bemerkung"), 17, 0.9 + 0.3 * (k % 2)); break;
            default: f.Radio(j % 2 ? QStringLiteral("ja") : QStringLiteral("nein, danke"), 0.47); break;
            }
        }
    }
}

// Page by page, the first and the last field standing on it as (category,
// field); (-1, -1) twice for a page without fields.
using TFieldAt = std::pair<int, int>;
std::vector<std::pair<TFieldAt, TFieldAt>> FieldsByPage(const TPageLayout &layout)
{
    std::vector<std::pair<TFieldAt, TFieldAt>> pages(size_t(layout.pages), {{-1, -1}, {-1, -1}});
    for (const TPlacedElement &e : Fields(layout)) {
        auto &page = pages.at(size_t(e.page) - 1);
        if (page.first.first < 0)
            page.first = {e.category, e.field};
        page.second = {e.category, e.field};
    }
    return pages;
}

// The part of a preview page at 96 dpi and `zoom` that shows an element
// of a layout at the printer's resolution, with a pixel to spare around it.
QRect OnScreen(const TPlacedElement &e, const TPrinterPage &printer, double zoom)
{
    const double scale = 96.0 / printer.dpi * zoom / 100;
    const int l = int(std::floor(e.x * scale)) - 1, t = int(std::floor(e.y * scale)) - 1;
    const int r = int(std::ceil((e.x + e.w) * scale)) + 1, b = int(std::ceil((e.y + e.h) * scale)) + 1;
    return QRect(QPoint(l, t), QPoint(r, b)) & QRect(QPoint(0, 0), TPreviewPages::PageSize(printer, 96, zoom));
}

class PreviewPaginationTest : public testing::TestWithParam<int> {};

TEST_P(PreviewPaginationTest, EveryZoomShowsThePrintedPages)
{
    TTestForm f;
    MixedForm(f, GetParam() / 10);
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    QPageLayout a4;
    ASSERT_TRUE(PaperLayout(QStringLiteral("A4"), &a4));
    SetUpPdfPrinter(printer, a4, 600);
    printer.setOutputFileName(dir.filePath(QStringLiteral("form.pdf")));
    TPageLayout printed;
    const int printedPages = PrintForm(printer, f.Context(), QStringLiteral("Formular drucken"), &printed);
    ASSERT_EQ(printedPages, printed.pages);
    ASSERT_EQ(PrinterPageOf(printer).width, f.printer.width);
    ASSERT_EQ(PrinterPageOf(printer).height, f.printer.height);
    const auto printedFields = FieldsByPage(printed);
    const TPlacedElement last = Fields(printed).back();
    ASSERT_EQ(last.page, printedPages);

    TPreviewPages preview;
    const TRenderContext ctx = f.Context();
    for (double zoom : {25.0, 50.0, 100.0, 200.0, 400.0}) {
        const QRect box = OnScreen(last, f.printer, zoom);
        ASSERT_FALSE(box.isEmpty()) << "zoom " << zoom;
        const QImage lastPage = preview.DrawPart(ctx, 96, zoom, printedPages, box);
        const QImage beyond = preview.DrawPart(ctx, 96, zoom, printedPages + 1, box);
        const TPageLayout &shown = preview.Layout(ctx);
        EXPECT_EQ(shown.pages, printedPages) << "zoom " << zoom;
        EXPECT_EQ(FieldsByPage(shown), printedFields) << "zoom " << zoom;
        const int area = box.width() * box.height();
        EXPECT_LT(CountColor(lastPage, lastPage.rect(), Qt::white), area)
            << "the last field stands on the last printed page at zoom " << zoom;
        EXPECT_EQ(CountColor(beyond, beyond.rect(), Qt::white), area)
            << "no page follows the last printed one at zoom " << zoom;
    }
    EXPECT_EQ(preview.Passes(), 1) << "one layout for every zoom";
}

INSTANTIATE_TEST_SUITE_P(Fields, PreviewPaginationTest, testing::Values(100, 1000, 3000));

TEST(PreviewPages, PageSizeFollowsThePrinterPageAtScreenResolutionAndZoom)
{
    const TPrinterPage a4{4960, 7016, 600};
    EXPECT_EQ(TPreviewPages::PageSize(a4, 96, 100), QSize(793, 1122));
    EXPECT_EQ(TPreviewPages::PageSize(a4, 96, 400), QSize(3174, 4490));
    EXPECT_EQ(TPreviewPages::PageSize(a4, 96, 1), QSize(7, 11));
    EXPECT_TRUE(TPreviewPages::PageSize(TPrinterPage{4960, 7016, 0}, 96, 100).isEmpty());
}

} // namespace
