#pragma once
// The tables a reading of scans writes: the answers, one row per copy, and
// the answers to look at by hand. UTF-8, comma-separated, quoted as RFC 4180
// asks (fields holding a comma, a quote or a line break in quotes, quotes
// doubled), lines ending in CR LF.
#include "core/error.h"
#include "scan/answers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// One line of a CSV table, with its line end.
QByteArray CsvLine(const QStringList &fields);

// The header "Kopie" and a column per answer, then a row per copy.
QByteArray AnswerTable(const TReadResult &result);

// The reason of a review item as a German text of the program.
TText ReviewReasonText(TReviewReason reason);

// The review list: a header, then copy, page, column, value read,
// confidence, reason (through `say`, in the interface language) and file.
QByteArray ReviewTable(const TReadResult &result, const std::function<QString(const TText &)> &say);

// Writes `bytes` to `path` safely (a temporary file renamed over it).
bool WriteTable(const QString &path, const QByteArray &bytes, TError *error);
