#include "installer/installlog.h"

#include "installer/cp1252.h"

#include <QFile>
#include <QIODevice>
#include <QStringList>

namespace {

const QByteArray kHeader1 = "Velmora Setuply 2.0 - Install.log";
const QByteArray kHeader2 = "Nicht ver\xE4ndern, nicht l\xF6schen!";
const QByteArray kProgramsPrefix = "C:\\PROGRAMME\\";

// One line without its end (CR LF as written on Windows, or a lone LF).
// False when nothing is left to read.
bool ReadLine(QIODevice &file, QByteArray &line)
{
    line.clear();
    char c;
    if (!file.getChar(&c))
        return false;
    do {
        if (c == '\n')
            break;
        line.append(c);
    } while (file.getChar(&c));
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

int DigitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

// The count line: leading spaces, an optional sign, then decimal digits or
// hexadecimal ones after "$" or "0x", up to the end of the line. Decimal
// numbers must fit 32 signed bits, hexadecimal ones 32 bits.
bool ParseCount(const QByteArray &line, qint64 &value)
{
    qsizetype i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-'))
        negative = line[i++] == '-';
    int base = 10;
    if (i < line.size() && line[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < line.size() && line[i] == '0' && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == line.size())
        return false;
    const qint64 limit = base == 16 ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    qint64 v = 0;
    for (; i < line.size(); ++i) {
        const int d = DigitValue(line[i], base);
        if (d < 0)
            return false;
        v = v * base + d;
        if (v > limit)
            return false;
    }
    value = negative ? -v : v;
    return true;
}

// A ".." would lead out of the folder the name is meant to lie in.
bool ClimbsOut(const QString &name) { return EntryPath(name).split('/').contains(QStringLiteral("..")); }

// A C0 or C1 control or DEL: no file, folder or shortcut name holds one (a
// NUL would even end the name where the system reads it).
bool HasControl(const QString &name)
{
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

bool IsAbsolute(const QString &name)
{
    const bool drive = name.size() >= 2 && name[1] == ':' && name[0].isLetter();
    return drive || name.startsWith('\\') || name.startsWith('/');
}

} // namespace

bool IsShortcutMarker(const QString &marker)
{
    return marker != kMarkerExec && marker != kMarkerAutostart && marker != kMarkerNo && marker != kMarkerUninstaller &&
           marker != kMarkerNoIfNotExist;
}

QString EntryPath(const QString &name) { return QString(name).replace('\\', '/'); }

bool ReadInstallLog(QIODevice &file, const QString &baseFolder, InstallLog &log)
{
    QByteArray line;
    if (!ReadLine(file, line) || line != kHeader1)
        return false;
    if (!ReadLine(file, line) || line != kHeader2)
        return false;

    if (!ReadLine(file, line))
        return false;
    log.ProgName = FromWindows1252(line).left(kMaxProgName);

    if (!ReadLine(file, line))
        return false;
    if (line.toUpper().startsWith(kProgramsPrefix))
        line.remove(0, kProgramsPrefix.size());
    log.DestDirName = EntryPath(FromWindows1252(line));
    log.DefaultDest = (baseFolder + log.DestDirName).left(kMaxPath);

    if (!ReadLine(file, line))
        return false;
    log.GroupName = EntryPath(FromWindows1252(line));
    if (!ReadLine(file, line) || !ReadLine(file, line))
        return false;
    qint64 count = 0;
    // The entry table holds no more; a larger or negative count is a damaged
    // script, whatever its low bits say.
    if (!ParseCount(line, count) || count < 0 || count > kMaxEntries)
        return false;
    log.EntryCount = static_cast<int>(count);
    if (ClimbsOut(log.DestDirName) || ClimbsOut(log.GroupName))
        return false;
    if (HasControl(log.ProgName) || HasControl(log.DestDirName) || HasControl(log.GroupName))
        return false;

    bool ok = true;
    log.entries.assign(static_cast<std::size_t>(log.EntryCount), InstallEntry());
    for (InstallEntry &entry : log.entries) {
        for (QString *text : {&entry.name, &entry.marker}) {
            // The last marker must not end the file: a script cut short
            // after it could have lost further entries.
            if (!ReadLine(file, line) || file.atEnd())
                ok = false;
            else
                *text = FromWindows1252(line.left(kMaxEntryText));
        }
        if (IsAbsolute(entry.name) || ClimbsOut(entry.name) || HasControl(entry.name) || HasControl(entry.marker))
            ok = false;
        // A shortcut name becomes a file name in the start-menu group and on
        // the desktop, never a path to elsewhere.
        if (IsShortcutMarker(entry.marker) && (entry.marker.contains('/') || entry.marker.contains('\\')))
            ok = false;
    }
    return ok;
}

bool ReadInstallLog(const QString &sourceDir, const QString &baseFolder, InstallLog &log)
{
    log.SourceDir = sourceDir.endsWith('/') ? sourceDir : sourceDir + '/';
    QFile file(log.SourceDir + QStringLiteral("Install.log"));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return ReadInstallLog(file, baseFolder, log);
}
