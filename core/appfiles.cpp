#include "core/appfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

QString WithSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// Copies a shipped file the user folder lacks; the copy is made writable for
// its owner, since the shipped one may be read-only.
void SeedFile(const QString &programFolder, const QString &userFolder, const QString &name)
{
    const QString target = userFolder + name;
    const QString source = programFolder + name;
    if (QFile::exists(target) || !QFile::exists(source))
        return;
    if (QFile::copy(source, target))
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

} // namespace

bool FolderIsWritable(const QString &folder)
{
    QTemporaryFile probe(WithSlash(folder) + QStringLiteral(".formidex-write-test-XXXXXX"));
    return probe.open();
}

QString ChooseDataFolder(const QString &programFolder, const QString &userFolder, bool portable)
{
    const QString program = WithSlash(programFolder);
    if (userFolder.isEmpty() || (portable && FolderIsWritable(program)))
        return program;
    const QString user = WithSlash(userFolder);
    if (!QDir().mkpath(user))
        return program;
    SeedFile(program, user, kTranslationFileName);
    SeedFile(program, user, kOptionsFileName);
    return user;
}

QString ShippedFilesFolder(const QString &programFolder)
{
    const QString installed = QDir(programFolder).filePath(QStringLiteral(FORMIDEX_SHARE_FROM_BIN));
    return WithSlash(QFileInfo(installed).isDir() ? QDir::cleanPath(installed) : programFolder);
}

QString DataFolderFor(const QString &programFolder, const QString &userFolder)
{
    const QString shipped = ShippedFilesFolder(programFolder);
    // The share folder of an installed copy belongs to the package manager,
    // even where it is writable (for root): only a portable copy keeps its
    // files beside the program.
    return ChooseDataFolder(shipped, userFolder, shipped == WithSlash(programFolder));
}

QString ProgramDataFolder()
{
    return DataFolderFor(QCoreApplication::applicationDirPath(),
                         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
