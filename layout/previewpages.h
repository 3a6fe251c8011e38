#pragma once
// The preview's drawing: the form is laid out once at the printer's
// resolution and paper, as the print loop lays it out, and every zoom draws
// that one layout scaled to the screen. So the preview shows the printed
// pages, with the same breaks, at any zoom. The layout is kept across paints
// until the document, a setting or the printer page changes; each paint draws
// only the tiles of the page under the part that is to be shown, so memory
// stays bounded by the visible area at any zoom.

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
    // The layout the pages are drawn from: the print loop's, at the
    // printer's resolution and zoom 100.
    const TPageLayout &Layout(const TRenderContext &ctx);
    // The number of pages, as printed.
    int PageCount(const TRenderContext &ctx) { return Layout(ctx).pages; }
    // The field or heading of page `page` under `point`, in pixels of the
    // preview page at dpi and zoom; nullptr for none.
    const TPlacedElement *ElementAt(const TRenderContext &ctx, int dpi, double zoom, int page, const QPoint &point);

    // The document changed: the next drawing lays the form out again.
    void Invalidate();
    // Layout passes run so far.
    int Passes() const { return passes; }

private:
    bool Current(const TRenderContext &ctx) const;
    TPrintJob &Job(const TRenderContext &ctx);

    std::unique_ptr<TPrintJob> job;
    QImage measure;
    TLayoutSettings used;
    TPrinterPage printer;
    int passes = 0;
};
