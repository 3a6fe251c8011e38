// Ten MiB of random bytes read as an install script: refused, or read
// without a path that leads out of the installation, and at little memory
// beyond the bytes themselves. The time it takes is measured in
// bench/load_bench.

#include "../peakmemory.h"
#include "installer/installlog.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// The lines up to the entry count of a script the reader accepts.
const QByteArray kHead = "Velmora Setuply 2.0 - Install.log\r\n"
                         "Nicht ver\xE4ndern, nicht l\xF6schen!\r\n"
                         "Formidex\r\n"
                         "C:\\PROGRAMME\\Formidex\r\n"
                         "Formidex\r\n"
                         "anything\r\n";

bool StaysInside(const InstallLog &log)
{
    const auto climbs = [](const QString &name) { return EntryPath(name).split('/').contains(QStringLiteral("..")); };
    if (climbs(log.DestDirName) || climbs(log.GroupName))
        return false;
    for (const InstallEntry &entry : log.entries) {
        const QString path = EntryPath(entry.name);
        if (path.startsWith('/') || (path.size() >= 2 && path[1] == ':') || climbs(entry.name))
            return false;
        if (IsShortcutMarker(entry.marker) && (entry.marker.contains('/') || entry.marker.contains('\\')))
            return false;
    }
    return true;
}

TEST(InstallLogBounds, RandomTenMiBIsRefusedCheaply)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        const QByteArray random = RandomBytes(seed);
        QByteArray oneLine = random;
        oneLine.replace('\n', ' ');
        struct Case {
            const char *what;
            QByteArray bytes;
            bool mustRefuse; // false: an accepted script must stay inside the installation
        };
        const Case cases[] = {
            {"random bytes", random, true},
            {"random bytes after the header", kHead.left(kHead.indexOf("Formidex")) + random, true},
            {"random count line", kHead + random, true},
            {"one random line of ten MiB as the first entry", kHead + "200\r\n" + oneLine, true},
            {"random lines as the entries", kHead + "200\r\n" + random, false},
        };
        for (const Case &c : cases) {
            const long growth = PeakGrowthKiB([&c] {
                QByteArray bytes = c.bytes;
                QBuffer in(&bytes);
                in.open(QIODevice::ReadOnly);
                InstallLog log;
                const bool accepted = ReadInstallLog(in, QStringLiteral("/opt/"), log);
                return c.mustRefuse ? !accepted : !accepted || StaysInside(log);
            });
            ASSERT_GE(growth, 0) << c.what << ", seed " << seed << ": accepted";
            if (!kSanitized) {
                EXPECT_LT(growth, 50 * 1024) << c.what << ", seed " << seed;
            }
        }
    }
}

} // namespace
