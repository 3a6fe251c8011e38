// The JSON form reader on arbitrary bytes: a refused form names its reason;
// an accepted one written as JSON reads back to the same JSON.

#include "core/document.h"
#include "core/formjson.h"
#include "core/settings.h"
#include "fuzzcheck.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TFormDocument doc;
    TLayoutSettings settings;
    TError error;
    if (!FormFromJson(QJsonDocument::fromJson(input).object(), doc, settings, &error)) {
        Require(error.Failed(), "a refused JSON form has no reason");
        return 0;
    }
    const QJsonObject first = FormToJson(doc, settings);
    TFormDocument again;
    TLayoutSettings againSettings;
    TError againError;
    Require(FormFromJson(first, again, againSettings, &againError), "the writer's own JSON form is refused");
    const QJsonObject second = FormToJson(again, againSettings);
    Require(QJsonDocument(first).toJson() == QJsonDocument(second).toJson(),
            "writing, reading and writing the JSON form again changes it");
    return 0;
}
