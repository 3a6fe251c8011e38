#include "tests/testfiles.h"

#include <QDir>
#include <QFile>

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

TCurrentFolder::TCurrentFolder(const QString &folder) : before(QDir::currentPath()), entered(QDir::setCurrent(folder))
{
}

TCurrentFolder::~TCurrentFolder() { QDir::setCurrent(before); }
