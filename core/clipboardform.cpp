/*
 * Moves categories between a document and clipboard JSON through the project's JSON form. Writing
 * uses default settings and drops them; reading throws the settings away.
 */
#include "core/clipboardform.h"

#include "core/document.h"
#include "core/formjson.h"
#include "core/settings.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray ClipboardJson(const TFormDocument &part)
{
    QJsonObject form = FormToJson(part, TLayoutSettings());
    // The settings stay with the document they belong to.
    form.remove(QStringLiteral("settings"));
    return QJsonDocument(form).toJson(QJsonDocument::Indented);
}

bool ClipboardForm(const QByteArray &json, TFormDocument &part)
{
    // Emptied first, so every rejection leaves part empty, including a text refused for its size
    // before parsing; a partial read is emptied again below.
    part.NewAll();
    if (json.size() > kClipboardLimit)
        return false;
    QJsonParseError parsed;
    const QJsonDocument form = QJsonDocument::fromJson(json, &parsed);
    if (parsed.error != QJsonParseError::NoError || !form.isObject())
        return false;
    TLayoutSettings ignored;
    if (!FormFromJson(form.object(), part, ignored, nullptr)) {
        part.NewAll();
        return false;
    }
    return true;
}
