#pragma once
// Every file the program writes goes to a temporary file beside it that is
// renamed over the old one, so a failed or interrupted write never destroys
// the previous content.

#include "core/error.h"

#include <QString>

#include <functional>

class QIODevice;

// Runs `write` on the temporary file and commits it. On failure false, the
// old file untouched and *error naming `path` and the reason; the input/output
// errors of `write` (EInOutError) count as failures.
bool WriteFileSafely(const QString &path, const std::function<void(QIODevice &)> &write, TError *error = nullptr);
