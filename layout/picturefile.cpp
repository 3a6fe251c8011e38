#include "layout/picturefile.h"

#include <QDir>
#include <QFileInfo>

QString PictureFile(const QString &name, const QString &projectFile)
{
    if (name.isEmpty() || projectFile.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    const QString beside = QFileInfo(projectFile).dir().filePath(name);
    // Opening a relative name reads it from the current folder.
    return QFileInfo(beside).isFile() ? beside : name;
}
