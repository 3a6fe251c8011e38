/*
 * Installs the script in three passes over its entries: copy every file, then write the start-menu
 * and desktop launchers, then open the EXEC! entries. Status and copy errors go through
 * InstallReport; a failed copy is counted in the outcome and does not stop the later passes.
 */
#include "installer/actions.h"

#include "installer/installlog.h"
#include "installer/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// An empty folder stays empty rather than becoming "/", so the desktop check in RunInstallation
// still sees that there is none.
QString WithSlash(const QString &folder) { return folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/'; }

// Only the execute permission travels with a copy: without it the installed
// program could not start. Execution is granted to whoever may read the copy.
void KeepExecutePermission(const QString &source, QFile &copy)
{
    if (!QFileInfo(source).isExecutable())
        return;
    QFileDevice::Permissions p = copy.permissions();
    if (p & QFileDevice::ReadOwner)
        p |= QFileDevice::ExeOwner;
    if (p & QFileDevice::ReadGroup)
        p |= QFileDevice::ExeGroup;
    if (p & QFileDevice::ReadOther)
        p |= QFileDevice::ExeOther;
    copy.setPermissions(p);
}

bool CopyBlocks(QFile &in, QFile &out)
{
    char block[kCopyBlockSize];
    for (;;) {
        const qint64 n = in.read(block, kCopyBlockSize);
        // A negative read is an error and 0 is the end of the file; a write of fewer than n bytes
        // ends the copy as failed.
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (out.write(block, n) != n)
            return false;
    }
}

} // namespace

QString CopyStatusText(const QString &source, const QString &destination)
{
    return QStringLiteral("Copy ") + source + QStringLiteral("\r to \r") + destination + QStringLiteral("...");
}

QString CopyErrorText(const QString &source, const QString &destination)
{
    return QStringLiteral("Error while copying the file \r\n") + source + QStringLiteral("\r\n to \r\n") + destination +
           QStringLiteral(" ! This probably means that the program is still running. Terminate the program or "
                          "restart your computer.");
}

bool CopyInstallFile(const QString &source, const QString &destination, InstallReport &report)
{
    report.ShowStatus(CopyStatusText(source, destination));
    QFile in(source);
    QFile out(destination);
    // If the source cannot be opened, the destination is never opened, so an existing file there
    // is not truncated; Truncate leaves no tail of a longer old file.
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) {
        ok = CopyBlocks(in, out) && out.flush();
        out.close();
        // The error is read after close, so a failure while closing also fails the copy.
        ok = ok && out.error() == QFileDevice::NoError;
        if (ok)
            KeepExecutePermission(source, out);
    }
    if (!ok)
        report.ShowCopyError(CopyErrorText(source, destination));
    return ok;
}

bool IsProgramEntry(const QString &sourceDir, const QString &name)
{
    const QString path = EntryPath(name);
    const qsizetype dot = path.lastIndexOf('.');
    // The dot must come after the last slash: "Prog/app.exe" has dot 8 after slash 4 and counts,
    // while "Bin.exe/readme" has dot 3 before slash 7 and does not.
    const bool exeExtension = dot > path.lastIndexOf('/') && path.mid(dot).toUpper().contains(QLatin1String("EXE"));
    const QFileInfo source(sourceDir + path);
    return exeExtension || (source.isFile() && source.isExecutable());
}

InstallOutcome RunInstallation(const InstallLog &log, const QString &sourceDir, const QString &destDir,
                               bool desktopShortcuts, const Platform &platform, InstallReport &report)
{
    InstallOutcome outcome;
    QDir().mkpath(destDir);

    for (const InstallEntry &entry : log.entries) {
        const QString name = EntryPath(entry.name);
        bool copied;
        // Only a system-wide install puts the uninstaller into WinDir and registers it; per user
        // it is copied like any file and gets a menu launcher in the second pass.
        if (entry.marker == kMarkerUninstaller && !platform.PerUser) {
            QDir().mkpath(platform.WinDir());
            copied = CopyInstallFile(sourceDir + name, platform.WinDir() + name, report);
            RegisterUninstaller(platform, log.DestDirName, name, destDir);
        } else {
            // One folder level, as the script may name one subfolder.
            if (name.contains('/'))
                QDir().mkdir(QFileInfo(destDir + name).path());
            copied = CopyInstallFile(sourceDir + name, destDir + name, report);
        }
        if (!copied)
            ++outcome.failedCopies;
    }

    const QString programs = platform.GetProgramsFolder();
    QDir().mkpath(programs);
    const QString group = WithSlash(programs + log.GroupName);
    // mkdir makes one level only; the programs folder above it was made with its parents just
    // before.
    QDir().mkdir(group);
    // No desktop folder means no desktop to put shortcuts on; it is not made.
    const QString desktop = WithSlash(platform.GetSpecialFolder(kDesktopDirectory));

    // Menus and file managers watch these folders themselves, so a written
    // launcher needs no notice to the desktop.
    for (const InstallEntry &entry : log.entries) {
        const QString target = destDir + EntryPath(entry.name);
        // Every shortcut marker gets a launcher in the group; when several entries are programs,
        // programToStart keeps the last one.
        if (IsShortcutMarker(entry.marker)) {
            CreateShortcut(group + entry.marker + QStringLiteral(".desktop"), entry.marker, target, destDir);
            if (IsProgramEntry(sourceDir, entry.name)) {
                outcome.programToStart = target;
                // A desktop launcher needs the option, a known desktop folder and a successful
                // write; only then is desktopShortcutMade set.
                if (desktopShortcuts && !desktop.isEmpty() &&
                    CreateShortcut(desktop + entry.marker + QStringLiteral(".desktop"), entry.marker, target, destDir))
                    outcome.desktopShortcutMade = true;
            }
        } else if (entry.marker == kMarkerUninstaller && platform.PerUser) {
            CreateShortcut(group + QStringLiteral("Uninstall.desktop"), QStringLiteral("Uninstall"), target, destDir);
        }
    }

    // EXEC! entries run last, after all files are copied and the launchers written.
    for (const InstallEntry &entry : log.entries)
        if (entry.marker == kMarkerExec)
            OpenWithShell(destDir + EntryPath(entry.name));
    return outcome;
}
