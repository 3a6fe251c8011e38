/*
 * Reads scanned pages into the answer table. It checks the options, lays the form out on the
 * chosen paper at the printer resolution, reads the scans, and writes the answer table and the
 * review table beside it. A scan that fails is named on standard error but does not stop the
 * tables from being written. Such failures only turn the exit code to 1.
 */
#include "gui/cli/readscans.h"

#include "gui/cli/arguments.h"
#include "gui/cli/loadedform.h"
#include "layout/printjob.h"
#include "scan/answertable.h"
#include "scan/scanreader.h"

#include <QFileInfo>

namespace {

// OUT.csv without its ending.
QString TableBase(const QString &csv)
{
    // A ".CSV" ending in any case is dropped, and a name without it is kept whole, so "out" gives
    // "out.pruefen.csv" and "out-bilder".
    return csv.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? csv.chopped(4) : csv;
}

} // namespace

QString ReviewTablePath(const QString &csv) { return TableBase(csv) + QStringLiteral(".pruefen.csv"); }

QString PictureFolderPath(const QString &csv) { return TableBase(csv) + QStringLiteral("-bilder"); }

int CmdReadScans(const QStringList &args)
{
    TModeOptions o;
    if (!ParseModeArguments(QStringLiteral("read-scans"), args, o))
        return 2;
    const QString &out = o.files[0];
    QPageLayout paper;
    TError error;
    // An unknown paper counts as a wrong command line and exits with 2, while a form that cannot
    // be opened exits with 1.
    if (!PaperLayout(o.paper, &paper, &error)) {
        PrintError(error);
        return 2;
    }
    TLoadedForm form;
    if (!form.Open(o.files[1], &error)) {
        PrintError(error);
        return 1;
    }
    const TRenderContext ctx = form.Context(PaperPage(paper, o.printerDpi));

    TScanOptions options;
    options.pictureFolder = PictureFolderPath(out);
    options.pictureFolderName = QFileInfo(options.pictureFolder).fileName();
    options.overlayFolder = o.overlay;
    options.threads = o.threads;
    std::vector<TError> failures;
    const TReadResult result = ReadScans(ctx, o.files.mid(2), options, &failures);
    for (const TError &failure : failures)
        PrintError(failure);
    if (!WriteTable(out, AnswerTable(result), &error) ||
        !WriteTable(ReviewTablePath(out), ReviewTable(result, SayText), &error)) {
        PrintError(error);
        return 1;
    }
    const QString summary = SayText(Tx("%1 Seiten, %2 Kopien, %3 Antworten zu prüfen",
                                       {QString::number(result.pagesRead), QString::number(result.copies.size()),
                                        QString::number(result.review.size())}));
    if (!WriteStandardOutput(summary.toUtf8() + '\n'))
        return 1;
    return failures.empty() ? 0 : 1;
}
