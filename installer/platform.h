#pragma once
// The one place that knows where things go on a Linux system and how the
// installer leaves shortcuts, its uninstall entry and opened files there.
// Machine-wide installation when run as root, per-user otherwise; every
// machine-wide path starts with $SETUPLY_ROOT when that is set, so tests and
// staging never touch the real system.

#include <QString>

// The desktop directory's number among the shell's special folders.
constexpr int kDesktopDirectory = 16;

struct Platform {
    bool PerUser = false;
    QString root;       // prefix of the machine-wide paths, without trailing '/'
    QString dataHome;   // $XDG_DATA_HOME or ~/.local/share, with a trailing '/'
    QString desktopDir; // $XDG_DESKTOP_DIR or the user-dirs.dirs desktop, with a trailing '/'

    static Platform FromEnvironment();

    // Where the program folder goes: /opt/ machine-wide, the data home per user.
    QString GetBaseFolder() const;
    // Where the uninstaller goes machine-wide, as the Windows folder.
    QString WinDir() const;
    // The start-menu programs folder.
    QString GetProgramsFolder() const;
    // The folder of a special folder id; only the desktop directory exists here.
    QString GetSpecialFolder(int folderId) const;
    // The key file that registers the uninstaller of DestDirName.
    QString UninstallKeyFile(const QString &destDirName) const;
};

// Writes a freedesktop launcher named name that starts target in
// workingFolder. False when it could not be written.
bool CreateShortcut(const QString &linkFile, const QString &name, const QString &target, const QString &workingFolder);

// Writes the uninstall key file: DisplayName and UninstallString.
bool RegisterUninstaller(const Platform &platform, const QString &destDirName, const QString &entryName,
                         const QString &destDir);

// Opens a file as a double click in the file manager would: a program is
// started in workingFolder, anything else goes to its associated program.
void OpenWithShell(const QString &path, const QString &workingFolder = QString());

// The Exec value of a launcher for target.
QString DesktopExecLine(const QString &target);
