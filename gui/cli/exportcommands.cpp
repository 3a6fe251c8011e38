// The export modes of the command line: the print loop into a PDF, the
// preview into PNG files and the layout pass as JSON.

#include "gui/cli/exportcommands.h"

#include "core/document.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "gui/cli/arguments.h"
#include "layout/fillablepdf.h"
#include "layout/pagepictures.h"
#include "layout/previewpages.h"
#include "layout/printjob.h"
#include "scan/scanprint.h"

#include <QPrinter>

#include <cstdio>

namespace {

// The form of a project file with its background and logo.
struct TLoadedForm {
    TFormDocument doc;
    TLayoutSettings settings;
    TPagePictures pictures;
    TRenderContext Context(const TPrinterPage &printer) const
    {
        return TRenderContext{&doc, &settings, &pictures, printer};
    }
};

bool LoadForm(const QString &path, TLoadedForm &form)
{
    TError error;
    if (!OpenFileWithName(path, form.doc, form.settings, &error)) {
        PrintError(error);
        return false;
    }
    form.pictures.Load(form.settings, form.doc.afilename);
    return true;
}

bool PrinterPage(const TModeOptions &o, QPageLayout &paper, TPrinterPage &page)
{
    TError error;
    if (!PaperLayout(o.paper, &paper, &error)) {
        PrintError(error);
        return false;
    }
    page = PaperPage(paper, o.printerDpi);
    return true;
}

// The preview's page size: the printer page at the screen resolution and zoom.
bool PreviewSize(const TPrinterPage &printer, const TModeOptions &o, int &W, int &H)
{
    const QSize size = TPreviewPages::PageSize(printer, o.dpi, o.zoom);
    W = size.width();
    H = size.height();
    if (W > 0 && H > 0)
        return true;
    PrintError(Tx("die Seite wird bei %1 dpi und Zoom %2 leer", {QString::number(o.dpi), QString::number(o.zoom)}));
    return false;
}

} // namespace

int CmdExportPdf(const QStringList &args)
{
    TModeOptions o;
    if (!ParseModeArguments(QStringLiteral("export-pdf"), args, o))
        return 2;
    const QString &out = o.files[0];
    TLoadedForm form;
    QPageLayout paper;
    TPrinterPage page;
    if (!PrinterPage(o, paper, page) || !LoadForm(o.files[1], form))
        return 1;
    TError error;
    const TPrintOverlay scannable = ScannableOverlay(form.doc, o.copies);
    const int pages =
        PrintPdfFile(out, form.Context(page), paper, o.printerDpi, o.fillable ? TPdfKind::Fillable : TPdfKind::Plain,
                     &error, o.scannable ? &scannable : nullptr);
    if (pages == 0) {
        PrintError(error);
        return 1;
    }
    std::printf("%s: %d pages\n", out.toUtf8().constData(), pages);
    return 0;
}

int CmdExportPng(const QStringList &args)
{
    TModeOptions o;
    if (!ParseModeArguments(QStringLiteral("export-png"), args, o))
        return 2;
    const QString &prefix = o.files[0];
    TLoadedForm form;
    QPageLayout paper;
    TPrinterPage printer;
    int W = 0, H = 0;
    if (!PrinterPage(o, paper, printer) || !PreviewSize(printer, o, W, H) || !LoadForm(o.files[1], form))
        return 1;
    // The preview's pages: laid out as printed on the paper at --printer-dpi,
    // drawn at the screen resolution and zoom.
    const TRenderContext ctx = form.Context(printer);
    TPreviewPages preview;
    const int pages = preview.Layout(ctx).pages;
    // A page the form does not have would come out as an empty picture.
    if (o.page > pages) {
        PrintError(pages == 1 ? Tx("--page %1: das Formular hat nur 1 Seite", {QString::number(o.page)})
                              : Tx("--page %1: das Formular hat nur %2 Seiten",
                                   {QString::number(o.page), QString::number(pages)}));
        return 2;
    }
    const int first = o.page > 0 ? o.page : 1;
    const int last = o.page > 0 ? o.page : pages;
    for (int n = first; n <= last; ++n) {
        const QImage image = preview.DrawPart(ctx, o.dpi, o.zoom, n, QRect(0, 0, W, H));
        const QString name = QStringLiteral("%1-%2.png").arg(prefix).arg(n);
        if (image.isNull()) {
            PrintError(FileError(
                name, Tx("kein Speicher für eine Seite von %1 × %2 Pixeln", {QString::number(W), QString::number(H)})));
            return 1;
        }
        TError error;
        if (!WritePngFile(name, image, &error)) {
            PrintError(error);
            return 1;
        }
        std::printf("%s\n", name.toUtf8().constData());
    }
    return 0;
}

int CmdLayoutJson(const QStringList &args)
{
    TModeOptions o;
    if (!ParseModeArguments(QStringLiteral("layout-json"), args, o))
        return 2;
    TLoadedForm form;
    QPageLayout paper;
    TLayoutInput input;
    if (!PrinterPage(o, paper, input.printer) || !LoadForm(o.files[0], form))
        return 1;
    input.dpi = o.dpi;
    input.zoom = o.zoom;
    QImage measure = MakeCanvasImage(1, 1, o.dpi);
    TTextMeasurer measurer(&measure);
    TPictureCache pictures(form.doc.afilename);
    return WriteStandardOutput(LayoutJson(LayoutForm(form.doc, form.settings, input, measurer, pictures))) ? 0 : 1;
}
