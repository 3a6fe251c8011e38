#pragma once
// Categories and fields on the clipboard: the JSON form of `--to-json`
// holding only "categories", so another designer, a script or a text editor
// takes them as they are.

#include <QByteArray>

class TFormDocument;

// The largest clipboard text taken as a form; what is larger is no copy of
// ours and is left alone before anything is parsed.
constexpr qsizetype kClipboardLimit = 16 * 1024 * 1024;

// Every category of `part` as clipboard JSON (UTF-8).
QByteArray ClipboardJson(const TFormDocument &part);

// The categories of clipboard JSON, into the emptied `part`. False, with
// `part` empty, for anything that is not such a form: bytes that are no
// JSON object, members the form does not know, values it cannot hold, text
// beyond kClipboardLimit.
bool ClipboardForm(const QByteArray &json, TFormDocument &part);
