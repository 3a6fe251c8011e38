#include "layout/printjob.h"

#include "core/document.h"
#include "core/settings.h"
#include "pictures/picproc.h"

#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPrinter>

#include <cmath>
#include <cstdio>

TPrintJob::TPrintJob(const TRenderContext &ctx, QPaintDevice *device, int dpi, int Width, int Height, double Zoom,
                     bool Printing)
    : ctx(ctx), measurer(device), pictures(ctx.doc->afilename),
      layout(LayoutForm(*ctx.doc, *ctx.settings, TLayoutInput{ctx.printer, dpi, Zoom}, measurer, pictures)),
      renderer(this->ctx, layout, pictures, Width, Height, Printing)
{
}

bool TPrintJob::DrawPage(QPainter &canvas, int Page) { return renderer.DrawPage(canvas, Page); }

TPrinterPage PrinterPageOf(const QPrinter &printer)
{
    TPrinterPage page;
    page.width = printer.width();
    page.height = printer.height();
    page.dpi = printer.logicalDpiX();
    return page;
}

int PrintForm(QPrinter &printer, const TRenderContext &ctx, const QString &title)
{
    TRenderContext job = ctx;
    job.printer = PrinterPageOf(printer);
    printer.setDocName(title);
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    TPrintJob pages(job, &printer, job.printer.dpi, job.printer.width, job.printer.height, 100, true);
    int page = 1;
    while (pages.DrawPage(painter, page)) {
        printer.newPage();
        ++page;
    }
    painter.end();
    return page;
}

bool PaperLayout(const QString &paper, QPageLayout *layout, TError *error)
{
    QPageSize::PageSizeId id;
    if (paper.compare(QLatin1String("A4"), Qt::CaseInsensitive) == 0)
        id = QPageSize::A4;
    else if (paper.compare(QLatin1String("A5"), Qt::CaseInsensitive) == 0)
        id = QPageSize::A5;
    else if (paper.compare(QLatin1String("Letter"), Qt::CaseInsensitive) == 0)
        id = QPageSize::Letter;
    else {
        if (error)
            *error = FileError(QString(), Tx("Unbekanntes Papierformat „%1“ (A4, A5 oder Letter)", {paper}));
        return false;
    }
    *layout = QPageLayout(QPageSize(id), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter,
                          QMarginsF(0, 0, 0, 0));
    return true;
}

TPrinterPage PaperPage(const QPageLayout &layout, int dpi)
{
    const QRect page = layout.paintRectPixels(dpi);
    return TPrinterPage{page.width(), page.height(), dpi};
}

void SetUpPdfPrinter(QPrinter &printer, const QPageLayout &layout, int dpi)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(dpi);
    printer.setPageLayout(layout);
}

QImage MakeCanvasImage(int width, int height, int dpi)
{
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    return image;
}

namespace {

QByteArray Real(double v)
{
    if (v == std::trunc(v) && std::fabs(v) < 1e15)
        return QByteArray::number(v, 'f', 1);
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

QByteArray Int(double v) { return QByteArray::number(qint64(v)); }

} // namespace

QByteArray LayoutJson(const TPageLayout &layout)
{
    const TPageGeometry &g = layout.geometry;
    const TPassFonts &f = layout.fonts;
    QByteArray j;
    auto member = [&j](const char *name, const QByteArray &value, bool comma = true) {
        j += '"';
        j += name;
        j += "\": ";
        j += value;
        if (comma)
            j += ", ";
    };
    j += "{ ";
    member("dpi", QByteArray::number(g.dpi));
    member("zoom", QByteArray::number(g.zoom, 'g', QLocale::FloatingPointShortest));
    member("PW", QByteArray::number(g.PW));
    member("PH", QByteArray::number(g.PH));
    j += "\n  ";
    member("left", QByteArray::number(g.left));
    member("top", QByteArray::number(g.top));
    member("right", QByteArray::number(g.right));
    member("bottom", QByteArray::number(g.bottom));
    member("gap", QByteArray::number(g.gap));
    member("HH", QByteArray::number(g.HH));
    member("FH", QByteArray::number(g.FH));
    member("CT", QByteArray::number(g.CT));
    member("CL", QByteArray::number(g.CL));
    j += "\n  \"lineHeights\": { ";
    member("header", QByteArray::number(f.headerTH));
    member("footer", QByteArray::number(f.footerTH));
    member("heading", QByteArray::number(f.headingTH));
    member("headingNoFields", QByteArray::number(f.headingNoFieldsTH));
    member("intro", QByteArray::number(f.introTH));
    member("textLabel", QByteArray::number(f.textLabelTH));
    member("checkLabel", QByteArray::number(f.checkLabelTH), false);
    j += " },\n  ";
    member("pages", QByteArray::number(layout.pages));
    j += "\n  \"elements\": [";
    for (size_t i = 0; i < layout.elements.size(); ++i) {
        const TPlacedElement &e = layout.elements[i];
        j += i == 0 ? "\n    { " : ",\n    { ";
        switch (e.type) {
        case TElementType::Heading:
            member("type", "\"heading\"");
            break;
        case TElementType::Picture:
            member("type", "\"picture\"");
            member("placement", e.placement == TPicturePlacement::Before ? "\"before\"" : "\"below\"");
            break;
        case TElementType::Intro:
            member("type", "\"intro\"");
            break;
        case TElementType::Field:
            member("type", "\"field\"");
            break;
        }
        member("category", QByteArray::number(e.category));
        if (e.type == TElementType::Field) {
            member("field", QByteArray::number(e.field));
            member("kind", QByteArray::number(e.kind));
        }
        member("page", QByteArray::number(e.page));
        member("x", Real(e.x));
        switch (e.type) {
        case TElementType::Heading:
            member("y", QByteArray::number(e.y));
            member("T", QByteArray::number(e.T));
            member("nameX", Real(e.nameX), false);
            break;
        case TElementType::Picture:
        case TElementType::Intro:
            member("y", QByteArray::number(e.y));
            member("w", Int(e.w));
            member("h", Int(e.h), false);
            break;
        case TElementType::Field:
            member("y", QByteArray::number(e.y));
            member("w", Real(e.w));
            if (e.kind == fkRadio) {
                member("h", Real(e.h));
                member("labelW", QByteArray::number(e.labelW), false);
            } else {
                member("h", e.kind == fkText ? Int(e.h) : Real(e.h), false);
            }
            break;
        }
        j += " }";
    }
    j += layout.elements.empty() ? "] }\n" : " ] }\n";
    return j;
}
