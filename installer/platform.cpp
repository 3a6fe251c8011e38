#include "installer/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <unistd.h>

namespace {

QString WithSlash(const QString &folder) { return folder.endsWith('/') ? folder : folder + '/'; }

// An XDG variable counts only when it holds an absolute path.
QString XdgFolder(const char *variable, const QString &home, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return WithSlash(QDir::isAbsolutePath(value) ? value : home + fallback);
}

// A key file's string value: backslash and control characters escaped, a
// leading space kept.
QString EscapeValue(const QString &value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == '\\')
            out += QLatin1String("\\\\");
        else if (c == '\n')
            out += QLatin1String("\\n");
        else if (c == '\r')
            out += QLatin1String("\\r");
        else if (c == '\t')
            out += QLatin1String("\\t");
        else if (c == ' ' && i == 0)
            out += QLatin1String("\\s");
        else
            out += c;
    }
    return out;
}

// One argument of an Exec line, quoted when it holds a character that the
// launcher would otherwise read as syntax.
QString ExecArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString arg = argument;
    arg.replace('%', QLatin1String("%%"));
    bool quote = arg.isEmpty();
    for (QChar c : arg)
        quote = quote || reserved.contains(c);
    if (!quote)
        return arg;
    QString quoted = QStringLiteral("\"");
    for (QChar c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

bool WriteTextFile(const QString &path, const QString &text, QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    return written && file.error() == QFileDevice::NoError && file.setPermissions(permissions);
}

} // namespace

Platform Platform::FromEnvironment()
{
    Platform p;
    p.PerUser = geteuid() != 0;
    p.root = qEnvironmentVariable("SETUPLY_ROOT");
    while (p.root.endsWith('/'))
        p.root.chop(1);
    const QString home =
        WithSlash(qEnvironmentVariableIsEmpty("HOME") ? QDir::homePath() : qEnvironmentVariable("HOME"));
    p.dataHome = XdgFolder("XDG_DATA_HOME", home, QStringLiteral(".local/share"));
    // The desktop is where the user's user-dirs.dirs puts it (~/Schreibtisch
    // on a German desktop); a variable of the same name in the environment,
    // as a test or a script sets it, comes first.
    const QString desktop = qEnvironmentVariable("XDG_DESKTOP_DIR");
    p.desktopDir = WithSlash(
        QDir::isAbsolutePath(desktop) ? desktop : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    return p;
}

QString Platform::GetBaseFolder() const { return PerUser ? dataHome : root + QStringLiteral("/opt/"); }

QString Platform::WinDir() const { return root + QStringLiteral("/usr/local/bin/"); }

QString Platform::GetProgramsFolder() const
{
    return PerUser ? dataHome + QStringLiteral("applications/")
                   : root + QStringLiteral("/usr/local/share/applications/");
}

QString Platform::GetSpecialFolder(int folderId) const
{
    return folderId == kDesktopDirectory ? desktopDir : QString();
}

QString Platform::UninstallKeyFile(const QString &destDirName) const
{
    return root + QStringLiteral("/var/lib/setuply/uninstall/") + destDirName + QStringLiteral(".ini");
}

QString DesktopExecLine(const QString &target)
{
    // A launcher starts its Exec line as a program; a document is handed to
    // the program the desktop associates with it, as a Windows link does.
    const QFileInfo info(target);
    if (info.isFile() && info.isExecutable())
        return ExecArgument(target);
    return QStringLiteral("xdg-open ") + ExecArgument(target);
}

bool CreateShortcut(const QString &linkFile, const QString &name, const QString &target, const QString &workingFolder)
{
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + EscapeValue(name) +
                         QStringLiteral("\nExec=") + EscapeValue(DesktopExecLine(target)) + QStringLiteral("\nPath=") +
                         EscapeValue(workingFolder) + '\n';
    // File managers start a launcher on the desktop only when it is
    // executable; the menus do not mind the bit.
    return WriteTextFile(linkFile, text,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                             QFileDevice::ExeOther);
}

bool RegisterUninstaller(const Platform &platform, const QString &destDirName, const QString &entryName,
                         const QString &destDir)
{
    const QString keyFile = platform.UninstallKeyFile(destDirName);
    QDir().mkpath(QFileInfo(keyFile).path());
    const QString text = QStringLiteral("[Uninstall]\nDisplayName=") + EscapeValue(destDirName) +
                         QStringLiteral("\nUninstallString=") +
                         EscapeValue(platform.WinDir() + entryName + QStringLiteral(" \"") + destDir + '"') + '\n';
    return WriteTextFile(keyFile, text,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther);
}

void OpenWithShell(const QString &path, const QString &workingFolder)
{
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable())
        QProcess::startDetached(path, {}, workingFolder);
    else
        QProcess::startDetached(QStringLiteral("xdg-open"), {path}, workingFolder);
}
