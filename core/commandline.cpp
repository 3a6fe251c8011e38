/*
 * Dispatches the modes that run without a window: findMode matches the second argument against
 * kModes, and RunCommandLineMode hands the arguments after the flag to that mode's function. The
 * JSON modes load or build a document, then print or save it. They name each failure on standard
 * error and return 1 for a failed file and 2 for a wrong command line.
 */
#include "core/commandline.h"

#include "core/document.h"
#include "core/formjson.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "language/errortext.h"
#include "layout/exportcommands.h"

#include <QFile>
#include <QJsonDocument>

#include <cstdio>

namespace {

void PrintError(const QString &text) { std::fprintf(stderr, "formidex: %s\n", text.toUtf8().constData()); }

struct Mode {
    const char *flag;
    int (*run)(const QStringList &);
};

const Mode kModes[] = {
    {"--to-json", CmdToJson},       {"--from-json", CmdFromJson},     {"--export-pdf", CmdExportPdf},
    {"--export-png", CmdExportPng}, {"--layout-json", CmdLayoutJson},
};

// Index 1 because index 0 is the program name; with fewer than two arguments no mode was given.
const Mode *findMode(const QStringList &args)
{
    if (args.size() < 2)
        return nullptr;
    for (const Mode &m : kModes)
        if (args[1] == QLatin1String(m.flag))
            return &m;
    return nullptr;
}

} // namespace

void PrintError(const TError &error) { PrintError(ErrorText(error, nullptr)); }

bool IsCommandLineMode(const QStringList &args) { return findMode(args) != nullptr; }

int RunCommandLineMode(const QStringList &args)
{
    const Mode *mode = findMode(args);
    if (!mode)
        return 2;
    // Drops the program name and the flag, so CmdToJson sees only the file name.
    return mode->run(args.mid(2));
}

int CmdToJson(const QStringList &args)
{
    if (args.size() != 1) {
        PrintError(QStringLiteral("usage: formidex --to-json FILE.fdx"));
        return 2;
    }
    TFormDocument doc;
    TLayoutSettings settings;
    TError error;
    if (!OpenFileWithName(args[0], doc, settings, &error)) {
        PrintError(error);
        return 1;
    }
    const QByteArray json = QJsonDocument(FormToJson(doc, settings)).toJson(QJsonDocument::Indented);
    // A short write or a failed flush counts as a failure, so a truncated JSON never exits with 0.
    if (std::fwrite(json.constData(), 1, static_cast<size_t>(json.size()), stdout) != static_cast<size_t>(json.size()) ||
        std::fflush(stdout) != 0) {
        PrintError(QStringLiteral("standard output: the JSON could not be written"));
        return 1;
    }
    return 0;
}

int CmdFromJson(const QStringList &args)
{
    if (args.size() != 2) {
        PrintError(QStringLiteral("usage: formidex --from-json FORM.json OUT.fdx"));
        return 2;
    }
    const QString &jsonPath = args[0];
    QFile file(jsonPath);
    if (!file.open(QIODevice::ReadOnly)) {
        PrintError(jsonPath + QStringLiteral(": ") + file.errorString());
        return 1;
    }
    QJsonParseError parse;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &parse);
    file.close();
    if (parse.error != QJsonParseError::NoError) {
        PrintError(QStringLiteral("%1: invalid JSON at character %2: %3")
                       .arg(jsonPath)
                       .arg(parse.offset)
                       .arg(parse.errorString()));
        return 1;
    }
    if (!json.isObject()) {
        PrintError(jsonPath + QStringLiteral(": the top level must be an object"));
        return 1;
    }
    TFormDocument doc;
    TLayoutSettings settings;
    TError error;
    if (!FormFromJson(json.object(), doc, settings, &error)) {
        // FormFromJson is given only the JSON object and not its path, so the file is named here
        // before the error is printed.
        error.file = jsonPath;
        PrintError(error);
        return 1;
    }
    // The output path is set on the document because SaveTheFile takes its target from afilename.
    doc.afilename = args[1];
    if (!SaveTheFile(doc, settings, &error)) {
        PrintError(error);
        return 1;
    }
    return 0;
}
