// Ten MiB of random bytes opened as a project file, a translation table and
// a picture: each is refused with a reason and costs little memory beyond
// the bytes themselves. The time each takes is measured in
// bench/load_bench.

#include "core/document.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "language/transtable.h"
#include "layout/pagepictures.h"
#include "pictures/picproc.h"
#include "tests/peakmemory.h"
#include "tests/testfiles.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(ResourceBounds, RandomTenMiBIsRefusedCheaply)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath("random.png");
    const QString table = dir.filePath("translate.dat");
    struct Case {
        const char *what;
        std::function<bool()> load;
    };
    for (unsigned seed : {1u, 2u, 3u}) {
        QByteArray bytes = RandomBytes(seed);
        // A picture must start like one to reach its decoder at all.
        QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + bytes.mid(8);
        ASSERT_TRUE(WriteFileBytes(picture, png));
        // A table announcing no rows is an empty table; announce some.
        QByteArray tableBytes = bytes;
        tableBytes[4] = '\x10';
        tableBytes[7] = '\x00';
        ASSERT_TRUE(WriteFileBytes(table, tableBytes));
        const Case cases[] = {
            {"project file",
             [&] {
                 QBuffer in(&bytes);
                 in.open(QIODevice::ReadOnly);
                 TFormDocument doc;
                 TLayoutSettings settings;
                 TError error;
                 return !ReadProject(in, doc, settings, &error) && error.Failed();
             }},
            {"translation table",
             [&] {
                 TTranslation t(table);
                 TError error;
                 return !t.BuildTranslation(&error) && error.Failed();
             }},
            {"picture",
             [&] {
                 dib d = OpenPicture(picture);
                 const bool refused = !HasPicture(d) && PictureError(picture).Failed();
                 FreeDib(d);
                 return refused;
             }},
        };
        for (const Case &c : cases) {
            const long growth = PeakGrowthKiB(c.load);
            ASSERT_GE(growth, 0) << c.what << ", seed " << seed << ": not refused with a reason";
            if (!kSanitized) {
                EXPECT_LT(growth, 50 * 1024) << c.what << ", seed " << seed;
            }
        }
    }
}

} // namespace
