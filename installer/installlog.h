#pragma once
// The install script Install.log that lies beside the installer: what to
// install, under which names, and which shortcuts to make.

#include <QString>

#include <vector>

class QIODevice;

// The five markers that are not a shortcut name.
inline const QString kMarkerNo = QStringLiteral("NEIN!");
inline const QString kMarkerNoIfNotExist = QStringLiteral("NEINIFNOTEXIST!");
inline const QString kMarkerAutostart = QStringLiteral("AUTOSTART!");
inline const QString kMarkerExec = QStringLiteral("EXEC!");
inline const QString kMarkerUninstaller = QStringLiteral("DEINST!");

constexpr int kMaxEntries = 200;
constexpr int kMaxEntryText = 99;
constexpr int kMaxProgName = 215;
constexpr int kMaxPath = 255;

struct InstallEntry {
    QString name;   // relative to the installer's folder, '\' between folders
    QString marker; // a keyword above, or the name of the shortcut to make
};

struct InstallLog {
    QString SourceDir; // the installer's folder, with a trailing '/'
    QString ProgName;
    QString DestDirName;
    QString DefaultDest; // base folder + DestDirName
    QString GroupName;
    int EntryCount = 0;
    std::vector<InstallEntry> entries;
};

// True when the marker names a shortcut rather than being a keyword; the
// keywords are compared case-sensitively over their whole length.
bool IsShortcutMarker(const QString &marker);

// An entry name as a path below a folder: Install.log separates folders with
// a backslash, as written on Windows.
QString EntryPath(const QString &name);

// Reads the script from an open device into log. baseFolder (with a
// trailing '/') is where DefaultDest lies. False when the script does not
// follow the format; log is then not to be used.
bool ReadInstallLog(QIODevice &file, const QString &baseFolder, InstallLog &log);

// Reads sourceDir's Install.log; sets log.SourceDir.
bool ReadInstallLog(const QString &sourceDir, const QString &baseFolder, InstallLog &log);
