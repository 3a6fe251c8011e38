#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>
#include <stdio_ext.h>
#include <unistd.h>

QByteArray ReadFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

int PdfPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // PoDoFo writes the next key right after the name, Qt a line break.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    return int(QString::fromLatin1(file.readAll()).count(page));
}

QStringList PdfPageTexts(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

int RunWithStdoutTo(const QString &path, int (*mode)(const QStringList &), const QStringList &args)
{
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    FILE *out = std::fopen(path.toLocal8Bit().constData(), "wb");
    dup2(fileno(out), STDOUT_FILENO);
    const int rc = mode(args);
    std::fflush(stdout);
    // What a full file refused stays behind in the buffer, with the error
    // mark: neither may reach the test's own output.
    __fpurge(stdout);
    std::clearerr(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::fclose(out);
    return rc;
}

TCurrentFolder::TCurrentFolder(const QString &folder) : before(QDir::currentPath()), entered(QDir::setCurrent(folder))
{
}

TCurrentFolder::~TCurrentFolder() { QDir::setCurrent(before); }
