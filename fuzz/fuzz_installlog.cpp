// The install script reader on arbitrary bytes: an accepted script stays
// within the entry table and the text limits, and installs nothing outside
// the destination (no absolute name, no ".." step, no shortcut with a path).

#include "fuzzcheck.h"
#include "installer/installlog.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// No ".." step: the name stays below the folder it is appended to.
bool StaysBelow(const QString &name)
{
    return !QString(name).replace('\\', '/').split('/').contains(QStringLiteral(".."));
}

// A name that does not lie below the folder it is appended to.
bool IsAbsolute(const QString &name) { return name.startsWith('/') || name.startsWith('\\'); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    const QString base = QStringLiteral("/opt/");
    InstallLog log;
    if (!ReadInstallLog(buffer, base, log))
        return 0;
    Require(log.EntryCount >= 0 && log.EntryCount <= kMaxEntries, "an accepted script has too many entries");
    Require(log.entries.size() == size_t(log.EntryCount), "the entries read differ from the count");
    Require(log.ProgName.size() <= kMaxProgName, "the program name is longer than its limit");
    Require(log.DefaultDest.size() <= kMaxPath && log.DefaultDest.startsWith(base),
            "the destination lies outside the base folder");
    Require(StaysBelow(log.DestDirName) && StaysBelow(log.GroupName), "the destination climbs out");
    for (const InstallEntry &entry : log.entries) {
        Require(entry.name.size() <= kMaxEntryText && entry.marker.size() <= kMaxEntryText,
                "an entry is longer than its limit");
        Require(StaysBelow(entry.name) && !IsAbsolute(entry.name),
                "an entry names a file outside the installer's folder");
        Require(!IsShortcutMarker(entry.marker) || (!entry.marker.contains('/') && !entry.marker.contains('\\')),
                "a shortcut name holds a path");
    }
    return 0;
}
