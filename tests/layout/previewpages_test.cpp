// The preview's kept layout: any part of a page comes out with the pixels a
// fresh full pass and whole-page drawing give there, and the layout is made
// again exactly when what it was made from changes.

#include "layout/previewpages.h"
#include "tests/layout/layoutfixture.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>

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
    const QImage whole = f.Paint(c.page, false, 96, c.zoom).convertToFormat(QImage::Format_RGB32);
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

    draw();
    draw(100, 2);
    preview.DrawPart(f.Context(), 96, 100, 1, QRect(0, 0, 50, 50));
    EXPECT_EQ(preview.Passes(), 1) << "page and part changes keep the layout";

    f.settings.LinksEd = 40;
    const QImage moved = draw();
    EXPECT_EQ(preview.Passes(), 2) << "a setting";
    EXPECT_EQ(moved, f.Paint(1).copy(part).convertToFormat(QImage::Format_RGB32));

    draw(200);
    EXPECT_EQ(preview.Passes(), 3) << "the zoom";
    preview.DrawPart(f.Context(), 120, 200, 1, part);
    EXPECT_EQ(preview.Passes(), 4) << "the resolution";
    f.printer.width -= 600;
    draw(200);
    EXPECT_EQ(preview.Passes(), 5) << "the printer page";
    draw(200);
    EXPECT_EQ(preview.Passes(), 5);

    f.Text(QStringLiteral("Neu"), 18, 20);
    preview.Invalidate();
    const QImage grown = draw(100, 3);
    EXPECT_EQ(preview.Passes(), 6) << "the document";
    EXPECT_EQ(grown, f.Paint(3).copy(part).convertToFormat(QImage::Format_RGB32));
}

TEST(PreviewPages, PageSizeFollowsThePrinterPageAtScreenResolutionAndZoom)
{
    const TPrinterPage a4{4960, 7016, 600};
    EXPECT_EQ(TPreviewPages::PageSize(a4, 96, 100), QSize(793, 1122));
    EXPECT_EQ(TPreviewPages::PageSize(a4, 96, 400), QSize(3174, 4490));
    EXPECT_EQ(TPreviewPages::PageSize(a4, 96, 1), QSize(7, 11));
    EXPECT_TRUE(TPreviewPages::PageSize(TPrinterPage{4960, 7016, 0}, 96, 100).isEmpty());
}

} // namespace
