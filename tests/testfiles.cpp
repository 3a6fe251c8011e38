#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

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

TCurrentFolder::TCurrentFolder(const QString &folder) : before(QDir::currentPath()), entered(QDir::setCurrent(folder))
{
}

TCurrentFolder::~TCurrentFolder() { QDir::setCurrent(before); }
