#pragma once
// Every file the program writes goes to a temporary file beside it that is
// renamed over the old one, so a failed or interrupted write never destroys
// the previous content.

#include "core/error.h"

#include <QString>

#include <functional>

class QIODevice;

// Writes a file's content to `file`: true when all of it was written, else
// false with the reason in *error, which is never null here.
using TFileWriter = std::function<bool(QIODevice &file, TError *error)>;

// Runs `write` on the temporary file and commits it. On failure false, the
// old file untouched and *error naming `path` and the reason, the writer's
// own or the system's.
bool WriteFileSafely(const QString &path, const TFileWriter &write, TError *error = nullptr);
