#include "layout/previewpages.h"

#include "layout/printjob.h"

#include <QPainter>

TPreviewPages::TPreviewPages() = default;
TPreviewPages::~TPreviewPages() = default;

QSize TPreviewPages::PageSize(const TPrinterPage &printer, int dpi, double zoom)
{
    if (printer.dpi <= 0)
        return QSize();
    const double scaled = double(int64_t(printer.width) * dpi) / printer.dpi;
    const double scaledH = double(int64_t(printer.height) * dpi) / printer.dpi;
    return QSize(TruncPx(scaled * zoom / 100), TruncPx(scaledH * zoom / 100));
}

bool TPreviewPages::Current(const TRenderContext &ctx) const
{
    return job && printer.width == ctx.printer.width && printer.height == ctx.printer.height &&
           printer.dpi == ctx.printer.dpi && used == *ctx.settings;
}

TPrintJob &TPreviewPages::Job(const TRenderContext &ctx)
{
    if (!Current(ctx)) {
        job.reset();
        // Text is measured as on the printer: fonts take their pixel sizes
        // from the resolution alone.
        measure = MakeCanvasImage(1, 1, ctx.printer.dpi);
        job = std::make_unique<TPrintJob>(ctx, &measure, ctx.printer.dpi, ctx.printer.width, ctx.printer.height, 100);
        used = *ctx.settings;
        printer = ctx.printer;
        ++passes;
    }
    return *job;
}

const TPageLayout &TPreviewPages::Layout(const TRenderContext &ctx) { return Job(ctx).Layout(); }

const TPlacedElement *TPreviewPages::ElementAt(const TRenderContext &ctx, int dpi, double zoom, int page,
                                               const QPoint &point)
{
    const double scale = double(dpi) / ctx.printer.dpi * zoom / 100;
    if (scale <= 0)
        return nullptr;
    return ::ElementAt(Layout(ctx), page, QPointF(point) / scale);
}

namespace {

// Page pixels are drawn in tiles of this size on a fixed grid: large enough
// that a paint draws the page's elements a few times only.
constexpr int kTile = 1024;

int TileStart(int v) { return v - ((v % kTile) + kTile) % kTile; }

} // namespace

QImage TPreviewPages::DrawPart(const TRenderContext &ctx, int dpi, double zoom, int page, const QRect &part)
{
    const QSize size = PageSize(ctx.printer, dpi, zoom);
    if (size.isEmpty() || part.isEmpty())
        return QImage();
    TPrintJob &pages = Job(ctx);
    QImage image = MakeCanvasImage(part.width(), part.height(), dpi);
    // The painter sizes fonts for its device: a tile of the printer's
    // resolution gives them the printer's pixel sizes, which the scale below
    // brings to the screen as text, not as a shrunk bitmap.
    QImage tile = MakeCanvasImage(kTile, kTile, ctx.printer.dpi);
    if (image.isNull() || tile.isNull())
        return QImage();
    const double scale = double(dpi) / ctx.printer.dpi * zoom / 100;
    QPainter painter(&image);
    // Blended edges come out a little differently where the drawing is cut
    // off; drawn in the same tiles whatever part is asked for, parts drawn
    // apart join into exactly the page drawn whole.
    for (int y = TileStart(part.top()); y <= part.bottom(); y += kTile)
        for (int x = TileStart(part.left()); x <= part.right(); x += kTile) {
            tile.fill(Qt::white);
            QPainter p(&tile);
            p.translate(-x, -y);
            p.scale(scale, scale);
            pages.DrawPage(p, page);
            p.end();
            painter.drawImage(QPoint(x - part.x(), y - part.y()), tile);
        }
    // The white sheet (the tiles' ground) gets its outline in screen pixels,
    // one pixel wide at any zoom.
    painter.translate(-part.x(), -part.y());
    OutlineRect(painter, 0, 0, size.width(), size.height(), Qt::black, 1);
    painter.end();
    return image;
}

void TPreviewPages::Invalidate() { job.reset(); }
