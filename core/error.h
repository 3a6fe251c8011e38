#pragma once
// The one error value that leaves the engine: which file, what failed and
// where in the file. Its texts are German with %1, %2 … for their arguments,
// as every text of the program is in the source; they are translated and
// filled in only where the error is shown (ErrorText in language/).
//
// Every reader and writer of the engine returns true on success, or false
// with *error saying what failed; error may be null when the caller needs no
// reason. No exception leaves one: those a reader or writer raises inside
// (the primitives of binio.h, a failed allocation) become the TError at its
// public function.

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

// A German text of the program and the values for its placeholders. The
// values are data (numbers, names, the system's own reasons) and are never
// translated.
struct TText {
    QString source;
    QStringList args;
};

// A TText from a German literal (UTF-8 in the source) and its values.
TText Tx(const char *german, std::initializer_list<QString> args = {});

struct TError {
    QString file;       // the file the error is about; empty when none
    TText reason;       // what failed
    QList<TText> where; // the place inside the file, outermost first
    qint64 byte = -1;   // offset of the item that failed; -1 when none

    bool Failed() const { return !reason.source.isEmpty(); }
};

// An error about `file` with a reason and nothing more.
TError FileError(const QString &file, TText reason);

// Fills the placeholders %1 … %99 of `text` in one pass, so a value that
// itself holds "%1" stays as it is.
QString FillText(const QString &text, const QStringList &args);
