#include "layout/printjob.h"

#include "core/document.h"
#include "core/safefile.h"
#include "core/settings.h"
#include "layout/fillablepdf.h"
#include "layout/fingerprint.h"
#include "pictures/picproc.h"

#include <QFile>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>

TPrintJob::TPrintJob(const TRenderContext &ctx, QPaintDevice *device, int dpi, int Width, int Height, double Zoom)
    : ctx(ctx), measurer(device), pictures(ctx.doc->afilename),
      layout(LayoutForm(*ctx.doc, *ctx.settings, TLayoutInput{ctx.printer, dpi, Zoom}, measurer, pictures)),
      renderer(this->ctx, layout, pictures, Width, Height, true)
{
    layout.decoration = PageDecoration(this->ctx, layout, measurer);
}

bool TPrintJob::DrawPage(QPainter &canvas, int Page) { return renderer.DrawPage(canvas, Page); }

TPrinterPage PrinterPageOf(const QPaintDevice &device)
{
    return TPrinterPage{device.width(), device.height(), device.logicalDpiX()};
}

namespace {

// The pages of a print and how often each is drawn.
struct TPrintOrder {
    QPageRanges ranges; // empty: every page
    bool lastPageFirst = false;
    int copies = 1;
    bool collated = true;
};

// The print loop on any paged device: lays the form out once on `device`,
// lets the overlay look at the layout, draws the pages the order chooses with
// a new device page between them and hands the layout to *laidOut when
// asked, after the last page. 0 when nothing was drawn; *error is set only
// when the overlay refused.
int DrawForm(QPagedPaintDevice &device, const TRenderContext &ctx, const TPrintOrder &order, TPageLayout *laidOut,
             const TPrintOverlay *overlay, TError *error)
{
    TRenderContext job = ctx;
    job.printer = PrinterPageOf(device);
    TPrintJob pages(job, &device, job.printer.dpi, job.printer.width, job.printer.height, 100);
    // An empty form still prints its one page of header and footer.
    const int count = std::max(1, pages.PageCount());
    QList<int> chosen;
    for (int page = 1; page <= count; ++page)
        if (order.ranges.isEmpty() || order.ranges.contains(page))
            chosen.append(page);
    if (order.lastPageFirst)
        std::reverse(chosen.begin(), chosen.end());
    if (chosen.isEmpty())
        return 0;
    // Before the painter starts the job: a refused print leaves nothing.
    if (overlay && overlay->prepare) {
        TError refused;
        if (!overlay->prepare(pages.Layout(), job.printer, &refused)) {
            if (error)
                *error = refused;
            return 0;
        }
    }
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    int drawn = 0;
    int overlayCopy = 1;
    const auto draw = [&](int page) {
        if (drawn++ > 0)
            device.newPage();
        pages.DrawPage(painter, page);
        if (overlay && overlay->draw) {
            painter.save();
            overlay->draw(painter, page, overlayCopy);
            painter.restore();
        }
    };
    const int overlayCopies = overlay ? std::max(1, overlay->copies) : 1;
    for (overlayCopy = 1; overlayCopy <= overlayCopies; ++overlayCopy) {
        if (order.collated) {
            for (int copy = 0; copy < order.copies; ++copy)
                for (int page : chosen)
                    draw(page);
        } else {
            for (int page : chosen)
                for (int copy = 0; copy < order.copies; ++copy)
                    draw(page);
        }
    }
    painter.end();
    if (laidOut)
        *laidOut = pages.TakeLayout();
    return drawn;
}

} // namespace

int PrintForm(QPrinter &printer, const TRenderContext &ctx, const QString &title, TPageLayout *laidOut,
              const TPrintOverlay *overlay, TError *error)
{
    printer.setDocName(title);
    TPrintOrder order;
    // The pages the dialog chose ("2-4", "1,3"), in the order it asked for.
    if (printer.printRange() == QPrinter::PageRange)
        order.ranges = printer.pageRanges();
    order.lastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    // A print system makes the copies itself; a PDF file gets each one drawn.
    order.copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    order.collated = printer.collateCopies();
    return DrawForm(printer, ctx, order, laidOut, overlay, error);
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
    printer.setCreator(QStringLiteral("Formidex " FORMIDEX_VERSION));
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

// The pass's integers stay JSON integers; its floating-point values keep
// their fraction (QJsonDocument writes the shortest exact form).
QJsonObject ElementJson(const TPlacedElement &e)
{
    QJsonObject j;
    switch (e.type) {
    case TElementType::Heading:
        j[QLatin1String("type")] = QStringLiteral("heading");
        j[QLatin1String("T")] = e.T;
        j[QLatin1String("nameX")] = e.nameX;
        break;
    case TElementType::Picture:
    case TElementType::Intro:
        if (e.type == TElementType::Picture) {
            j[QLatin1String("type")] = QStringLiteral("picture");
            j[QLatin1String("placement")] =
                e.placement == TPicturePlacement::Before ? QStringLiteral("before") : QStringLiteral("below");
        } else {
            j[QLatin1String("type")] = QStringLiteral("intro");
        }
        j[QLatin1String("w")] = qint64(e.w);
        j[QLatin1String("h")] = qint64(e.h);
        break;
    case TElementType::Field:
        j[QLatin1String("type")] = QStringLiteral("field");
        j[QLatin1String("field")] = e.field;
        j[QLatin1String("kind")] = e.kind;
        j[QLatin1String("w")] = e.w;
        if (e.kind == fkText)
            j[QLatin1String("h")] = qint64(e.h);
        else
            j[QLatin1String("h")] = e.h;
        if (e.kind == fkRadio)
            j[QLatin1String("labelW")] = e.labelW;
        break;
    }
    j[QLatin1String("category")] = e.category;
    j[QLatin1String("page")] = e.page;
    j[QLatin1String("x")] = e.x;
    j[QLatin1String("y")] = e.y;
    return j;
}

} // namespace

QByteArray LayoutJson(const TPageLayout &layout)
{
    const TPageGeometry &g = layout.geometry;
    const TPassFonts &f = layout.fonts;
    QJsonArray elements;
    for (const TPlacedElement &e : layout.elements)
        elements.append(ElementJson(e));
    const QJsonObject j{
        {QLatin1String("dpi"), g.dpi},
        {QLatin1String("zoom"), g.zoom},
        {QLatin1String("PW"), g.PW},
        {QLatin1String("PH"), g.PH},
        {QLatin1String("left"), g.left},
        {QLatin1String("top"), g.top},
        {QLatin1String("right"), g.right},
        {QLatin1String("bottom"), g.bottom},
        {QLatin1String("gap"), g.gap},
        {QLatin1String("HH"), g.HH},
        {QLatin1String("FH"), g.FH},
        {QLatin1String("CT"), g.CT},
        {QLatin1String("CL"), g.CL},
        {QLatin1String("lineHeights"), QJsonObject{{QLatin1String("header"), f.headerTH},
                                                   {QLatin1String("footer"), f.footerTH},
                                                   {QLatin1String("heading"), f.headingTH},
                                                   {QLatin1String("headingNoFields"), f.headingNoFieldsTH},
                                                   {QLatin1String("intro"), f.introTH},
                                                   {QLatin1String("textLabel"), f.textLabelTH},
                                                   {QLatin1String("checkLabel"), f.checkLabelTH}}},
        {QLatin1String("pages"), layout.pages},
        {QLatin1String("elements"), elements},
    };
    return QJsonDocument(j).toJson(QJsonDocument::Indented);
}

namespace {

// Whether the file Qt's PDF writer left is whole: it does not notice a write
// that failed (a full disk), and a file cut short would otherwise replace the
// earlier one. Looks at the head and the tail only.
bool IsWholePdf(QFile &file)
{
    if (!file.seek(0) || file.read(5) != "%PDF-")
        return false;
    const qint64 tail = std::min<qint64>(file.size(), 1024);
    if (!file.seek(file.size() - tail))
        return false;
    return file.read(tail).trimmed().endsWith("%%EOF");
}

} // namespace

int PrintPdfFile(const QString &path, const TRenderContext &ctx, const QPageLayout &paper, int dpi, TPdfKind kind,
                 TError *error, const TPrintOverlay *overlay)
{
    // The print loop writes straight into its file: a private folder holds
    // it until it is whole (and has its fields).
    QTemporaryDir folder;
    // Every error names `path`, the file asked for: the temporary one means
    // nothing to the user.
    if (!folder.isValid()) {
        *error = FileError(path, Tx("Der temporäre Ordner kann nicht angelegt werden: %1", {folder.errorString()}));
        return 0;
    }
    const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
    TPageLayout layout;
    int pages = 0;
    QPageLayout writtenPaper;
    int writtenDpi = 0;
    TError refused;
    {
        // Qt's PDF engine without a printer: a QPrinter would load the
        // platform's print system (CUPS and what it links) for a file.
        QPdfWriter writer(printed);
        writer.setCreator(QStringLiteral("Formidex " FORMIDEX_VERSION));
        // The job's title is the PDF's: what a reader shows for the file.
        writer.setTitle(ctx.doc->FormName());
        writer.setResolution(dpi);
        writer.setPageLayout(paper);
        pages = DrawForm(writer, ctx, TPrintOrder(), kind == TPdfKind::Fillable ? &layout : nullptr, overlay, &refused);
        writtenPaper = writer.pageLayout();
        writtenDpi = writer.resolution();
    }
    if (refused.Failed()) {
        *error = refused;
        return 0;
    }
    QFile file(printed);
    if (pages == 0 || !file.open(QIODevice::ReadOnly) || !IsWholePdf(file)) {
        *error = FileError(path, Tx("Die PDF-Datei konnte nicht geschrieben werden"));
        return 0;
    }
    QByteArray fillable;
    if (kind == TPdfKind::Fillable) {
        file.seek(0);
        const QByteArray pdf = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            *error = FileError(path, Tx("Die Datei kann nicht gelesen werden: %1", {file.errorString()}));
            return 0;
        }
        file.close();
        TText reason;
        const TFormStamp stamp{FormFingerprint(*ctx.doc, layout),
                               TPrinterPage{layout.geometry.PW, layout.geometry.PH, layout.geometry.dpi}};
        if (!AddPdfFormFields(pdf, PdfFormFields(*ctx.doc, layout), stamp, writtenPaper, writtenDpi, pages, &fillable,
                              &reason)) {
            *error = FileError(path, reason);
            return 0;
        }
    }
    // The plain file goes over in pieces: a long form's PDF need not be held
    // whole in memory.
    const bool written = WriteFileSafely(
        path,
        [&](QIODevice &out, TError *failure) {
            if (kind == TPdfKind::Fillable) {
                if (out.write(fillable) == fillable.size())
                    return true;
                *failure = FileError(QString(), Tx("Die Datei kann nicht geschrieben werden: %1", {out.errorString()}));
                return false;
            }
            file.seek(0);
            while (!file.atEnd()) {
                const QByteArray piece = file.read(64 * 1024);
                if (piece.isEmpty() || file.error() != QFileDevice::NoError) {
                    *failure =
                        FileError(QString(), Tx("Die Datei kann nicht gelesen werden: %1", {file.errorString()}));
                    return false;
                }
                if (out.write(piece) != piece.size()) {
                    *failure =
                        FileError(QString(), Tx("Die Datei kann nicht geschrieben werden: %1", {out.errorString()}));
                    return false;
                }
            }
            return true;
        },
        error);
    return written ? pages : 0;
}

bool WritePngFile(const QString &path, const QImage &image, TError *error)
{
    return WriteFileSafely(
        path,
        [&image](QIODevice &file, TError *failure) {
            QImageWriter writer(&file, "png");
            if (writer.write(image))
                return true;
            *failure =
                FileError(QString(), Tx("Das Bild kann nicht als PNG geschrieben werden: %1", {writer.errorString()}));
            return false;
        },
        error);
}
