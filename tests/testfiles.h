#pragma once
// Whole-file reads and writes for tests that look at what lies on disk.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The file's bytes, or empty when it cannot be read.
QByteArray ReadFileBytes(const QString &path);
// True when every byte was written.
bool WriteFileBytes(const QString &path, const QByteArray &bytes);
// The number of pages of a PDF file by its page objects; -1 when it cannot
// be read.
int PdfPages(const QString &path);
// The text of each page of a PDF as pdftotext reads it; empty when it cannot.
QStringList PdfPageTexts(const QString &path);

// Runs a command-line mode with its standard output going into the file
// `path`; the mode's exit code.
int RunWithStdoutTo(const QString &path, int (*mode)(const QStringList &), const QStringList &args);

// Makes `folder` the current folder until it goes out of scope.
class TCurrentFolder {
public:
    explicit TCurrentFolder(const QString &folder);
    ~TCurrentFolder();
    TCurrentFolder(const TCurrentFolder &) = delete;
    TCurrentFolder &operator=(const TCurrentFolder &) = delete;
    // False when the folder could not be entered.
    bool Entered() const { return entered; }

private:
    QString before;
    bool entered;
};
