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

bool TPreviewPages::Current(const TRenderContext &ctx, int dpi, double zoom) const
{
    return job && this->dpi == dpi && this->zoom == zoom && printer.width == ctx.printer.width &&
           printer.height == ctx.printer.height && printer.dpi == ctx.printer.dpi && used == *ctx.settings;
}

TPrintJob *TPreviewPages::Job(const TRenderContext &ctx, int dpi, double zoom)
{
    const QSize size = PageSize(ctx.printer, dpi, zoom);
    if (size.isEmpty())
        return nullptr;
    if (!Current(ctx, dpi, zoom)) {
        job.reset();
        measure = MakeCanvasImage(1, 1, dpi);
        job = std::make_unique<TPrintJob>(ctx, &measure, dpi, size.width(), size.height(), zoom, false);
        used = *ctx.settings;
        printer = ctx.printer;
        this->dpi = dpi;
        this->zoom = zoom;
        ++passes;
    }
    return job.get();
}

int TPreviewPages::PageCount(const TRenderContext &ctx, int dpi, double zoom)
{
    const TPrintJob *current = Job(ctx, dpi, zoom);
    return current ? current->PageCount() : 0;
}

const TPlacedElement *TPreviewPages::ElementAt(const TRenderContext &ctx, int dpi, double zoom, int page,
                                              const QPoint &point)
{
    const TPrintJob *current = Job(ctx, dpi, zoom);
    return current ? ::ElementAt(current->Layout(), page, QPointF(point)) : nullptr;
}

QImage TPreviewPages::DrawPart(const TRenderContext &ctx, int dpi, double zoom, int page, const QRect &part)
{
    if (part.isEmpty())
        return QImage();
    TPrintJob *current = Job(ctx, dpi, zoom);
    if (!current)
        return QImage();
    QImage image = MakeCanvasImage(part.width(), part.height(), dpi);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.translate(-part.x(), -part.y());
    current->DrawPage(painter, page);
    painter.end();
    return image;
}

void TPreviewPages::Invalidate() { job.reset(); }
