/*
 * Tests reading and writing options.dat, whose first four bytes hold the chosen language as a
 * little-endian 32-bit number. LoadOptions puts it into languagesetto and sets language to 1, or
 * leaves languagesetto at 1 when the file is missing or short; CheckedLanguageItem maps that
 * number to the menu item shown. SaveOptions writes language, not languagesetto, and the tests use
 * a folder in place of the file, a file-size limit and a read-only folder to make each of its
 * failures happen.
 */
#include "core/optionsfile.h"

#include "core/appfiles.h"
#include "tests/core/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/testfiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <climits>
#include <csignal>
#include <cstdint>

namespace {

// One options.dat to load: whether it exists, its bytes, and the languagesetto, menu item and
// success expected.
struct LoadCase {
    const char *name;
    bool present;
    QByteArray bytes;
    int32_t languagesetto;
    int checkedItem;
    bool loaded; // false: an error naming options.dat, English all the same
};

class LoadOptionsFile : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadOptionsFile, ReadsTheLanguageAndLeavesTheCurrentOneEnglish)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const LoadCase &c = GetParam();
    if (c.present) {
        ASSERT_TRUE(WriteFileBytes(dir.filePath("options.dat"), c.bytes));
    }
    // Both values start away from what loading gives, so the checks show that each one is set by
    // LoadOptions.
    TLanguageOptions options{5, 6};
    TError error;
    // The folder is passed with a trailing slash here and without one in other tests; error.file
    // is the same path either way.
    EXPECT_EQ(LoadOptions(options, dir.path() + "/", &error), c.loaded);
    EXPECT_EQ(error.Failed(), !c.loaded);
    if (!c.loaded) {
        EXPECT_EQ(error.file, dir.filePath("options.dat"));
        EXPECT_EQ(error.reason.source, QStringLiteral("Die Datei endet vorzeitig"));
    }
    EXPECT_EQ(options.languagesetto, c.languagesetto);
    EXPECT_EQ(options.language, 1) << "the current language is set at the first show, not here";
    EXPECT_EQ(CheckedLanguageItem(options.languagesetto), c.checkedItem);
}

// Numbers beyond 0 to 3, such as 7, -1 or 256, are still stored as read but select item 1; bytes
// after the first four are ignored, while fewer than four fail and leave 1.
INSTANTIATE_TEST_SUITE_P(Files, LoadOptionsFile,
                         ::testing::Values(LoadCase{"missing", false, {}, 1, 1, true},
                                           LoadCase{"german", true, QByteArray("\x00\x00\x00\x00", 4), 0, 0, true},
                                           LoadCase{"french", true, QByteArray("\x02\x00\x00\x00", 4), 2, 2, true},
                                           LoadCase{"dutch", true, QByteArray("\x03\x00\x00\x00", 4), 3, 3, true},
                                           LoadCase{"seven", true, QByteArray("\x07\x00\x00\x00", 4), 7, 1, true},
                                           LoadCase{"negative", true, QByteArray("\xFF\xFF\xFF\xFF", 4), -1, 1, true},
                                           LoadCase{"big", true, QByteArray("\x00\x01\x00\x00", 4), 256, 1, true},
                                           LoadCase{"extraBytesIgnored", true,
                                                    QByteArray("\x03\x00\x00\x00\x01\x02", 6), 3, 3, true},
                                           LoadCase{"short", true, QByteArray("\x02\x00\x00", 3), 1, 1, false},
                                           LoadCase{"empty", true, QByteArray(), 1, 1, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LoadOptions, FileThatCannotBeOpenedIsAnErrorNamingIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder in place of the file: there, but not readable as a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("options.dat"));
    TLanguageOptions options{0, 0};
    TError error;
    // An unopenable file is an error, unlike a missing one, yet languagesetto still falls back to
    // 1.
    EXPECT_FALSE(LoadOptions(options, dir.path(), &error));
    EXPECT_EQ(error.file, dir.filePath("options.dat"));
    EXPECT_EQ(error.reason.source, QStringLiteral("Die Datei kann nicht geöffnet werden: %1"));
    EXPECT_EQ(options.languagesetto, 1);
}

TEST(CheckedLanguageItem, OnlyTheFourLanguagesHaveAnItem)
{
    // Only 0 to 3 keep their own item; everything else, down to the integer limits, maps to 1.
    const std::pair<int32_t, int> cases[] = {{0, 0}, {1, 1},  {2, 2},       {3, 3},
                                             {4, 1}, {-1, 1}, {INT_MIN, 1}, {INT_MAX, 1}};
    for (const auto &[number, item] : cases)
        EXPECT_EQ(CheckedLanguageItem(number), item) << number;
}

TEST(SaveOptions, WritesExactlyFourBytesOverAnyOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("options.dat");
    // The old file is longer than four bytes, so the byte check below also proves the file is
    // truncated.
    ASSERT_TRUE(WriteFileBytes(path, QByteArray("\x01\x00\x00\x00 and more", 13)));
    TLanguageOptions options;
    options.language = 2;
    options.languagesetto = 3; // not what is written
    ASSERT_TRUE(SaveOptions(options, dir.path()));
    EXPECT_EQ(ReadFileBytes(path), QByteArray("\x02\x00\x00\x00", 4));
    TLanguageOptions back{0, 0};
    LoadOptions(back, dir.path());
    EXPECT_EQ(back.languagesetto, 2);
    // Only options.dat is left in the folder, hidden files included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"options.dat"});
}

TEST(SaveOptions, UnwritablePlaceFailsQuietly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(WriteFileBytes(dir.filePath("plain.txt"), "a file"));
    TLanguageOptions options;
    options.language = 2;
    TError error;
    // A plain file given as the folder makes the path plain.txt/options.dat impossible to create;
    // the failure is returned, and LoadOptions then falls back to 1.
    EXPECT_FALSE(SaveOptions(options, dir.filePath("plain.txt"), &error));
    EXPECT_EQ(error.file, dir.filePath("plain.txt/options.dat"));
    EXPECT_TRUE(error.Failed());
    TLanguageOptions back;
    LoadOptions(back, dir.filePath("plain.txt"));
    EXPECT_EQ(back.languagesetto, 1);
}

TEST(SaveOptions, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("options.dat");
    ASSERT_TRUE(WriteFileBytes(path, QByteArray("\x03\x00\x00\x00", 4)));
    TLanguageOptions options;
    options.language = 0x01020304;
    // Every write past 2 bytes fails, for root too.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Ignoring SIGXFSZ makes a write over the limit fail with an error instead of ending the test
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lim = old;
    lim.rlim_cur = 2;
    setrlimit(RLIMIT_FSIZE, &lim);
    TError error;
    const bool saved = SaveOptions(options, dir.path(), &error);
    // The limit and signal handler are restored straight after the save, before any check can stop
    // the test.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error.file, path);
    EXPECT_TRUE(error.Failed());
    // The old contents survive whole and no other file is left behind.
    EXPECT_EQ(ReadFileBytes(path), QByteArray("\x03\x00\x00\x00", 4));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"options.dat"});
}

TEST(SaveOptions, ReadOnlyFolderLosesTheChoiceButStillReads)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(WriteFileBytes(dir.filePath("options.dat"), QByteArray("\x03\x00\x00\x00", 4)));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                      QFileDevice::ReadOther | QFileDevice::ExeOther));
    // RunUnprivileged is used because root would write into the read-only folder anyway; the
    // lambda reports whether the save succeeded and what a fresh load then reads.
    const auto result = RunUnprivileged([&]() {
        TLanguageOptions options;
        options.language = 2;
        const bool saved = SaveOptions(options, dir.path());
        TLanguageOptions back;
        LoadOptions(back, dir.path());
        return std::string(saved ? "saved " : "lost ") + std::to_string(back.languagesetto);
    });
    // Write permission is given back so QTemporaryDir can delete the folder, and this happens
    // before the assertions that could stop the test.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(result.has_value()) << "could not run without root's rights";
    EXPECT_EQ(*result, "lost 3");
    EXPECT_EQ(ReadFileBytes(dir.filePath("options.dat")), QByteArray("\x03\x00\x00\x00", 4));
}

} // namespace
