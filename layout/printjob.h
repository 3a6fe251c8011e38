#pragma once
// Printing and the headless exports: a job lays the form out once and draws
// each page from that one layout, so n pages cost about n pages of drawing.
// The preview draws the same job's pages, scaled to the screen.

#include "core/error.h"
#include "layout/layoutpass.h"
#include "layout/picturecache.h"
#include "layout/renderer.h"

#include <QImage>
#include <QPageLayout>
#include <QString>

#include <functional>
#include <utility>

class QPaintDevice;
class QPainter;
class QPrinter;

class TPrintJob {
public:
    // Lays the form out once, measuring text on `device` (the printer, or an
    // image of the printer's resolution) at dpi and Zoom. Width and Height
    // are the size of the canvases the pages are drawn on. The pages come out
    // as the printer receives them, without the preview's sheet.
    TPrintJob(const TRenderContext &ctx, QPaintDevice *device, int dpi, int Width, int Height, double Zoom);
    int PageCount() const { return layout.pages; }
    const TPageLayout &Layout() const { return layout; }
    // Hands the layout over without a copy; the job draws no page after it.
    TPageLayout TakeLayout() { return std::move(layout); }
    // Draws page `Page` exactly as PaintToCanvas draws it after its own full
    // pass; true when more pages follow.
    bool DrawPage(QPainter &canvas, int Page);
    // Category picture opens of the job so far.
    int PictureOpens() const { return pictures.Opens(); }

private:
    TRenderContext ctx;
    TTextMeasurer measurer;
    TPictureCache pictures;
    TPageLayout layout;
    TPageRenderer renderer;
};

// The printable page of a printer (or a PDF writer) in device pixels and its
// horizontal resolution.
TPrinterPage PrinterPageOf(const QPaintDevice &device);

// What a print adds to the form: `copies` copies of the chosen pages one
// after the other (every page of the first, then of the second, ...) and,
// when set, `draw` over every page drawn (copy from 1). `prepare`, when set,
// sees the job's layout and printer page before anything is printed; false
// stops the print with *error.
struct TPrintOverlay {
    int copies = 1;
    std::function<bool(const TPageLayout &layout, const TPrinterPage &printer, TError *error)> prepare;
    std::function<void(QPainter &painter, int page, int copy)> draw;
};

// The print loop: the job is titled `title` (for a printer message 21,
// "Formular drucken", in the interface language; a PDF printer writes it as
// the file's Title) and the form is laid out once at the printer's
// resolution and zoom 100; the pages the printer's range names (all of them,
// or its page ranges such as "2-4,7", cut to the form's pages), last page
// first when the printer's page order says so, are drawn with a new printer
// page between them. The printer page replaces ctx.printer. A printer that makes
// no copies itself (a PDF file) gets its copyCount copies drawn, collated or
// page by page as it says. Returns the number of pages drawn, or 0 when the
// range holds none of the form's pages or the job could not be started. The
// layout the pages were drawn from goes to *laidOut when given. With an
// overlay, its copies and drawing are added (see TPrintOverlay); when its
// prepare refuses, nothing is printed, 0 is returned and *error says why.
int PrintForm(QPrinter &printer, const TRenderContext &ctx, const QString &title, TPageLayout *laidOut = nullptr,
              const TPrintOverlay *overlay = nullptr, TError *error = nullptr);

// The paper of the command line ("A4", "A5", "Letter", any letter case),
// portrait, with zero margins: the printable area of the PDF output is the
// whole sheet. False with *error for an unknown paper.
bool PaperLayout(const QString &paper, QPageLayout *layout, TError *error = nullptr);
// The printable page of that paper at a printer resolution, as a PDF printer
// set up with it reports it; --layout-json and --export-png take their page
// from here, so they match the PDF.
TPrinterPage PaperPage(const QPageLayout &layout, int dpi);
// A printer writing a PDF file with that paper at `dpi`, made by
// "Formidex 1.0" as the file's Creator says.
void SetUpPdfPrinter(QPrinter &printer, const QPageLayout &layout, int dpi);

enum class TPdfKind { Plain, Fillable };

// Prints the form through the print loop into a PDF on `paper` at `dpi` —
// the fillable kind with a form field on every field's box — and writes it
// to `path` through a temporary file renamed over it, so a failure leaves an
// earlier file whole. The PDF's Title is the form's name (FormName). Returns
// the number of pages, or 0 with *error naming the file and the reason.
// With an overlay, as PrintForm: a refusal of its prepare writes no file and
// is the error.
int PrintPdfFile(const QString &path, const TRenderContext &ctx, const QPageLayout &paper, int dpi, TPdfKind kind,
                 TError *error, const TPrintOverlay *overlay = nullptr);

// Writes `image` as a PNG file to `path` through a temporary file renamed
// over it, as --export-png does with each page. False with *error naming
// the file and the reason.
bool WritePngFile(const QString &path, const QImage &image, TError *error);

// An image for a canvas of that size whose resolution is dpi, white.
QImage MakeCanvasImage(int width, int height, int dpi);

// The layout as the JSON object of --layout-json.
QByteArray LayoutJson(const TPageLayout &layout);
