// The export modes of the command line: the print loop into a PDF, the
// preview into PNG files, the layout pass as JSON and the report of a
// survey's answers.

#include "gui/cli/exportcommands.h"

#include "core/document.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "gui/cli/arguments.h"
#include "gui/cli/loadedform.h"
#include "gui/scan/resultreport.h"
#include "layout/fillablepdf.h"
#include "layout/pagepictures.h"
#include "layout/previewpages.h"
#include "layout/printjob.h"
#include "scan/results.h"
#include "scan/scanprint.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>

#include <algorithm>
#include <cstdio>

namespace {

// The form of a project file with its background and logo.
bool LoadForm(const QString &path, TLoadedForm &form)
{
    TError error;
    if (form.Open(path, &error))
        return true;
    PrintError(error);
    return false;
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

// The whole of a file the user named; false after naming it and the reason.
bool ReadWholeFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintError(FileError(path, Tx("Die Datei kann nicht gelesen werden: %1", {file.errorString()})));
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        PrintError(FileError(path, Tx("Die Datei kann nicht gelesen werden: %1", {file.errorString()})));
        return false;
    }
    return true;
}

// The answers listed for a look by hand, in the list the reading writes
// beside its table (ANSWERS.pruefen.csv); none without that list.
bool CheckedByHand(const QString &tablePath, int &count)
{
    QString list = tablePath;
    if (list.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        list.chop(4);
    list += QStringLiteral(".pruefen.csv");
    count = 0;
    if (!QFileInfo(list).isFile())
        return true;
    QByteArray bytes;
    if (!ReadWholeFile(list, bytes))
        return false;
    std::vector<QStringList> records;
    TText reason;
    if (!ParseCsv(bytes, &records, &reason)) {
        PrintError(FileError(list, reason));
        return false;
    }
    // Below its header row.
    count = std::max(0, int(records.size()) - 1);
    return true;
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

int CmdReport(const QStringList &args)
{
    TModeOptions o;
    if (!ParseModeArguments(QStringLiteral("report"), args, o))
        return 2;
    const QString &out = o.files[0];
    const QString &tablePath = o.files[2];
    TLoadedForm form;
    QPageLayout paper;
    TPrinterPage page;
    if (!PrinterPage(o, paper, page) || !LoadForm(o.files[1], form))
        return 1;
    // The pass of the print at the printer's resolution, as --export-pdf
    // lays the form out: the columns of the table are named from it.
    const TRenderContext ctx = form.Context(page);
    QImage measure = MakeCanvasImage(1, 1, o.printerDpi);
    TTextMeasurer measurer(&measure);
    TPictureCache pictures(form.doc.afilename);
    const TPageLayout layout =
        LayoutForm(form.doc, form.settings, TLayoutInput{page, o.printerDpi, 100}, measurer, pictures);
    const std::vector<TAnswerColumn> columns = AnswerColumns(form.doc, layout);

    QByteArray csv;
    if (!ReadWholeFile(tablePath, csv))
        return 1;
    std::vector<TCopyAnswers> copies;
    TText reason;
    if (!ReadAnswerTable(csv, columns, &copies, &reason)) {
        PrintError(FileError(tablePath, reason));
        return 1;
    }
    TReportFacts facts;
    facts.pagesPerCopy = layout.pages;
    if (!CheckedByHand(tablePath, facts.checkedByHand))
        return 1;
    const TSurveyResults results = CountResults(columns, copies, kReportSamples);
    TError error;
    const int pages = WriteResultReport(out, ctx, layout, paper, columns, results, facts,
                                        QFileInfo(tablePath).absolutePath(), MessageTable(), &error);
    if (pages == 0) {
        PrintError(error);
        return 1;
    }
    std::printf("%s: %d pages, %d copies\n", out.toUtf8().constData(), pages, results.copies);
    return 0;
}
