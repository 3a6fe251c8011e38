/*
 * Finds the scan reader program beside this one or in its library folder. It then replaces this
 * process with that program, passing "--read-scans" and the mode's arguments unchanged.
 */
#include "gui/cli/scanlauncher.h"

#include "gui/cli/arguments.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

const QString kReader = QStringLiteral("formidex-scan");

} // namespace

QString ScanReaderProgram(const QString &programFolder)
{
    const QDir folder(programFolder);
    // The folder beside the program is tried first, so a build tree or portable copy wins over the
    // installed library path.
    for (const QString &path : {folder.filePath(kReader),
                                QDir::cleanPath(folder.filePath(QStringLiteral(FORMIDEX_LIB_FROM_BIN "/") + kReader))})
        if (QFileInfo(path).isExecutable())
            return path;
    return QString();
}

int CmdReadScansLauncher(const QStringList &args)
{
    const QString program = ScanReaderProgram(QCoreApplication::applicationDirPath());
    if (program.isEmpty()) {
        PrintError(Tx("--read-scans: das Programm %1 fehlt neben formidex", {kReader}));
        return 1;
    }
    std::vector<QByteArray> bytes{QFile::encodeName(program), QByteArrayLiteral("--read-scans")};
    for (const QString &arg : args)
        bytes.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &arg : bytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Output still buffered here would be lost once execv replaces the process, so both streams
    // are flushed first.
    std::fflush(stdout);
    std::fflush(stderr);
    execv(argv[0], argv.data());
    // execv returns only on failure, with errno set.
    PrintError(Tx("--read-scans: %1 kann nicht gestartet werden: %2",
                  {program, QString::fromLocal8Bit(std::strerror(errno))}));
    return 1;
}
