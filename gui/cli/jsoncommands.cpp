// The JSON modes of the command line: a project file as JSON on standard
// output, and the project file of a JSON form.

#include "gui/cli/jsoncommands.h"

#include "core/document.h"
#include "core/formjson.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "gui/cli/arguments.h"

#include <QJsonDocument>

int CmdToJson(const QStringList &args)
{
    TModeOptions o;
    if (!ParseModeArguments(QStringLiteral("to-json"), args, o))
        return 2;
    TFormDocument doc;
    TLayoutSettings settings;
    TError error;
    if (!OpenFileWithName(o.files[0], doc, settings, &error)) {
        PrintError(error);
        return 1;
    }
    const QByteArray json = QJsonDocument(FormToJson(doc, settings)).toJson(QJsonDocument::Indented);
    return WriteStandardOutput(json) ? 0 : 1;
}

int CmdFromJson(const QStringList &args)
{
    TModeOptions o;
    if (!ParseModeArguments(QStringLiteral("from-json"), args, o))
        return 2;
    TFormDocument doc;
    TLayoutSettings settings;
    TError error;
    if (!OpenJsonForm(o.files[0], doc, settings, &error)) {
        PrintError(error);
        return 1;
    }
    doc.afilename = o.files[1];
    if (!SaveTheFile(doc, settings, &error)) {
        PrintError(error);
        return 1;
    }
    return 0;
}
