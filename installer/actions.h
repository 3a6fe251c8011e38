#pragma once
// The installation itself: copying the entries of Install.log into the
// destination folder, the uninstall entry, the start-menu group, the desktop
// shortcuts and the files opened at the end.

#include <QString>

struct InstallLog;
struct Platform;

// Where the copy status and copy errors go: the progress window and message
// boxes, or standard error in silent mode.
class InstallReport {
public:
    virtual ~InstallReport() = default;
    virtual void ShowStatus(const QString &text) = 0;
    virtual void ShowCopyError(const QString &text) = 0;
};

constexpr qint64 kCopyBlockSize = 2048;

// The status text while source is copied to destination; CR between the lines.
QString CopyStatusText(const QString &source, const QString &destination);
QString CopyErrorText(const QString &source, const QString &destination);

// Copies one file in blocks of kCopyBlockSize bytes, keeping its execute
// permission. Reports the status and, on failure, the error; false then.
bool CopyInstallFile(const QString &source, const QString &destination, InstallReport &report);

// True when the installer treats the entry as a program: its extension
// contains "EXE" in any case, or the source file may be executed.
bool IsProgramEntry(const QString &sourceDir, const QString &name);

struct InstallOutcome {
    QString programToStart; // empty when no entry has a desktop shortcut
    int failedCopies = 0;
    bool desktopShortcutMade = false; // at least one launcher was written onto the desktop
};

// Creates destDir with its parents, then installs every entry of log from
// sourceDir; both folders with a trailing '/'. desktopShortcuts is the
// welcome window's desktop option.
InstallOutcome RunInstallation(const InstallLog &log, const QString &sourceDir, const QString &destDir,
                               bool desktopShortcuts, const Platform &platform, InstallReport &report);
