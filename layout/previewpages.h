#pragma once
// The preview's drawing: the form is laid out once and the layout is kept
// across paints until the document, a setting, the resolution, the zoom or
// the printer page changes; each paint draws only the part of the page that
// is to be shown, so memory stays bounded by the visible area at any zoom.

#include "core/settings.h"
#include "layout/renderer.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>

class TPrintJob;

class TPreviewPages {
public:
    TPreviewPages();
    ~TPreviewPages();
    TPreviewPages(const TPreviewPages &) = delete;
    TPreviewPages &operator=(const TPreviewPages &) = delete;

    // W × H of the preview page: the printer page at the screen resolution
    // and zoom, truncated.
    static QSize PageSize(const TPrinterPage &printer, int dpi, double zoom);

    // The pixels `part` (page coordinates) of page `page` as the whole page
    // drawn at once would show them there; an image of part's size at dpi,
    // null when there is no memory for it.
    QImage DrawPart(const TRenderContext &ctx, int dpi, double zoom, int page, const QRect &part);

    // The number of pages the preview shows, laying the form out when it
    // is not current.
    int PageCount(const TRenderContext &ctx, int dpi, double zoom);

    // The field or heading of page `page` under `point` (preview pixels).
    const TPlacedElement *ElementAt(const TRenderContext &ctx, int dpi, double zoom, int page, const QPoint &point);

    // The document changed: the next drawing lays the form out again.
    void Invalidate();
    // Layout passes run so far.
    int Passes() const { return passes; }

private:
    bool Current(const TRenderContext &ctx, int dpi, double zoom) const;
    // The job of the current layout, laid out anew when needed; null for an
    // empty page.
    TPrintJob *Job(const TRenderContext &ctx, int dpi, double zoom);

    std::unique_ptr<TPrintJob> job;
    QImage measure;
    TLayoutSettings used;
    TPrinterPage printer;
    int dpi = 0;
    double zoom = 0;
    int passes = 0;
};
