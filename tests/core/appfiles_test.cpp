/*
 * Tests how the program chooses the folder for its data files. FolderIsWritable answers by
 * creating and then removing a real file. ChooseDataFolder keeps a writable program folder;
 * otherwise it creates the user folder and copies in the shipped files that folder lacks.
 * ShippedFilesFolder finds those files beside the program or in the data folder of an installed
 * tree, and DataFolderFor combines both but never writes into an installed tree. The read-only
 * cases take write rights off the temporary tree and run the calls through RunUnprivileged,
 * because root could write anyway; afterwards they give the rights back so the tree can be
 * removed.
 */
#include "core/appfiles.h"

#include "tests/core/unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/testfiles.h"

#include <gtest/gtest.h>

namespace {

// Every test starts from a temporary folder that holds a regular file, plain.txt, and a program
// folder with two shipped files. No one can create any path under plain.txt.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(WriteFileBytes(dir.filePath("plain.txt"), "a file, not a folder"));
        program = dir.filePath("program");
        ASSERT_TRUE(QDir().mkpath(program));
        ASSERT_TRUE(WriteFileBytes(program + "/translate.dat", "shipped table"));
        // The explicit length keeps the zero bytes that a C string literal would stop at, so the
        // later comparisons check a byte-for-byte copy.
        ASSERT_TRUE(WriteFileBytes(program + "/options.dat", QByteArray("\x02\x00\x00\x00", 4)));
    }
    QStringList Entries(const QString &folder) const
    {
        // Hidden files are listed too, so a probe file left behind under any name would make the
        // comparisons fail.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    QString program;
};

TEST_F(DataFolder, WritableIsTestedByReallyCreatingAFile)
{
    EXPECT_TRUE(FolderIsWritable(program));
    // Only the two shipped files may remain after the probe.
    EXPECT_EQ(Entries(program), (QStringList{"options.dat", "translate.dat"})) << "the probe is removed";
    // A place under a regular file cannot be written, not even by root.
    EXPECT_FALSE(FolderIsWritable(dir.filePath("plain.txt")));
    // mkpath cannot create a folder below a regular file, so this path can never become writable.
    EXPECT_FALSE(FolderIsWritable(dir.filePath("plain.txt/sub")));
    EXPECT_FALSE(FolderIsWritable(dir.filePath("missing")));
}

TEST_F(DataFolder, WritableProgramFolderIsUsedAsItIs)
{
    const QString user = dir.filePath("user/formidex");
    // With or without a trailing slash in the input, the result ends in exactly one.
    EXPECT_EQ(ChooseDataFolder(program, user), program + "/");
    EXPECT_EQ(ChooseDataFolder(program + "/", user), program + "/");
    EXPECT_FALSE(QFileInfo::exists(user)) << "the user folder is left alone";
    EXPECT_EQ(ChooseDataFolder(program, QString()), program + "/");
}

TEST_F(DataFolder, UnwritableProgramFolderMovesToTheUserFolder)
{
    const QString unwritable = dir.filePath("plain.txt/program");
    const QString user = dir.filePath("user/deep/formidex");
    // The user folder is created together with its missing parents, here user/deep.
    EXPECT_EQ(ChooseDataFolder(unwritable, user), user + "/");
    EXPECT_TRUE(QFileInfo(user).isDir());
    EXPECT_TRUE(Entries(user).isEmpty()) << "nothing shipped, nothing seeded";
    // When the user folder cannot be made either, the program folder stays
    // so that its shipped files can still be read.
    EXPECT_EQ(ChooseDataFolder(unwritable, dir.filePath("plain.txt/user")), unwritable + "/");
}

TEST_F(DataFolder, ReadOnlyProgramFolderSeedsTheUserFolderOnce)
{
    const QString users = dir.filePath("users");
    ASSERT_TRUE(QDir().mkpath(users));
    const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                     QFileDevice::WriteOther | QFileDevice::ExeOther;
    const auto readOnly =
        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther;
    // dir and program lose their write rights, while users keeps all of them, so the user folders
    // below it can still be made and written.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly));
    ASSERT_TRUE(QFile::setPermissions(program, readOnly));
    ASSERT_TRUE(QFile::setPermissions(users, all));
    // The user already has a table of their own; options.dat is missing.
    const QString user = users + "/formidex";
    ASSERT_TRUE(QDir().mkpath(user));
    ASSERT_TRUE(QFile::setPermissions(user, all));
    ASSERT_TRUE(WriteFileBytes(user + "/translate.dat", "the user's own table"));
    ASSERT_TRUE(QFile::setPermissions(user + "/translate.dat", all));
    const QString fresh = users + "/fresh";

    // The calls run without root's rights, which the permissions would not stop. The five results
    // are joined with '|' into one string so that a single comparison shows them all.
    const auto result = RunUnprivileged([&]() {
        const bool writable = FolderIsWritable(program);
        const QString first = ChooseDataFolder(program, user);
        // A second call on the same folder must find it already seeded and leave it as it is.
        const QString again = ChooseDataFolder(program, user);
        const QString other = ChooseDataFolder(program, fresh);
        // The copy seeded from the read-only program folder must still open for writing.
        const bool canWriteCopy = QFile(other + "translate.dat").open(QIODevice::ReadWrite);
        return (QStringList{writable ? "writable" : "read-only", first, again, other,
                            canWriteCopy ? "copy writable" : "copy read-only"})
            .join('|')
            .toStdString();
    });
    // Rights are given back before any assertion can end the test, so the temporary tree can be
    // deleted.
    QFile::setPermissions(program, all);
    QFile::setPermissions(dir.path(), all);
    ASSERT_TRUE(result.has_value()) << "could not run without root's rights";
    EXPECT_EQ(*result,
              (QStringList{"read-only", user + "/", user + "/", fresh + "/", "copy writable"}).join('|').toStdString());
    // The user's own table survives while the missing options.dat is copied in, so seeding fills
    // only absent files.
    EXPECT_EQ(ReadFileBytes(user + "/translate.dat"), "the user's own table");
    EXPECT_EQ(ReadFileBytes(user + "/options.dat"), QByteArray("\x02\x00\x00\x00", 4));
    EXPECT_EQ(ReadFileBytes(fresh + "/translate.dat"), "shipped table");
    EXPECT_EQ(ReadFileBytes(fresh + "/options.dat"), QByteArray("\x02\x00\x00\x00", 4));
    // The read-only program folder is unchanged by all three calls.
    EXPECT_EQ(Entries(program), (QStringList{"options.dat", "translate.dat"}));
}

TEST_F(DataFolder, ShippedFilesLieBesideTheProgramOrInTheInstalledDataFolder)
{
    // An installed tree: the program in bin/, its files in share/formidex.
    const QString installed = dir.filePath("prefix");
    // FORMIDEX_SHARE_FROM_BIN leads from bin/ to the installed data folder; cleanPath makes the
    // joined path match the form of the result.
    const QString share = QDir::cleanPath(installed + "/bin/" + FORMIDEX_SHARE_FROM_BIN);
    ASSERT_TRUE(QDir().mkpath(installed + "/bin"));
    ASSERT_TRUE(QDir().mkpath(share));
    // A bin/ whose data folder name is taken by a file is no installed tree.
    const QString odd = dir.filePath("odd");
    ASSERT_TRUE(QDir().mkpath(odd + "/bin"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(QDir::cleanPath(odd + "/bin/" + FORMIDEX_SHARE_FROM_BIN)).path()));
    // The data folder's parent exists, but the data folder's own name is taken by a regular file.
    ASSERT_TRUE(WriteFileBytes(QDir::cleanPath(odd + "/bin/" + FORMIDEX_SHARE_FROM_BIN), "a file"));
    // bin/ with or without a slash finds share. A folder with no installed tree beside it, or one
    // whose data folder is a file, keeps the shipped files in itself.
    const std::pair<QString, QString> cases[] = {
        {installed + "/bin", share + "/"},
        {installed + "/bin/", share + "/"},
        {program, program + "/"}, // the build tree and a portable install
        {odd + "/bin", odd + "/bin/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShippedFilesFolder(c.first), c.second) << c.first.toStdString();
    // A read-only installed tree: the user folder is seeded from share/formidex.
    ASSERT_TRUE(WriteFileBytes(share + "/translate.dat", "installed table"));
    const auto readOnly =
        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther;
    const auto all = readOnly | QFileDevice::WriteOwner | QFileDevice::WriteOther;
    ASSERT_TRUE(QFile::setPermissions(share, readOnly));
    // The parent stays writable so that the user folder can be created in it.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), all));
    const QString user = dir.filePath("user");
    const auto result =
        RunUnprivileged([&]() { return ChooseDataFolder(ShippedFilesFolder(installed + "/bin"), user).toStdString(); });
    QFile::setPermissions(share, all);
    ASSERT_TRUE(result.has_value()) << "could not run without root's rights";
    EXPECT_EQ(*result, (user + "/").toStdString());
    EXPECT_EQ(ReadFileBytes(user + "/translate.dat"), "installed table");
}

TEST_F(DataFolder, AnInstalledTreeIsNeverWrittenEvenWhereItCouldBe)
{
    // share/formidex is writable here (as it is for root after a package
    // install): the files still go to the user's folder, seeded from it.
    const QString installed = dir.filePath("usr");
    const QString share = QDir::cleanPath(installed + "/bin/" + FORMIDEX_SHARE_FROM_BIN);
    ASSERT_TRUE(QDir().mkpath(installed + "/bin"));
    ASSERT_TRUE(QDir().mkpath(share));
    ASSERT_TRUE(WriteFileBytes(share + "/translate.dat", "packaged table"));
    // Checks first that share could be written, so only the installed layout can be what sends the
    // files elsewhere.
    ASSERT_TRUE(FolderIsWritable(share));
    const QString user = dir.filePath("home/.local/share/formidex");
    EXPECT_EQ(DataFolderFor(installed + "/bin", user), user + "/");
    EXPECT_EQ(ReadFileBytes(user + "/translate.dat"), "packaged table");
    // No probe or other file was left in share.
    EXPECT_EQ(Entries(share), QStringList{"translate.dat"});
    // A portable copy keeps its files beside the program.
    EXPECT_EQ(DataFolderFor(program, user), program + "/");
}

TEST(ProgramDataFolder, IsTheProgramsOwnFolderWhenItIsWritable)
{
    // Test mode moves the standard paths to test locations, so the test touches no real user data.
    QStandardPaths::setTestModeEnabled(true);
    int argc = 1;
    char name[] = "appfiles_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QString folder = QCoreApplication::applicationDirPath();
    ASSERT_TRUE(FolderIsWritable(folder));
    // applicationDirPath needs the QCoreApplication made above, and its writable folder is
    // expected back with a slash.
    EXPECT_EQ(ProgramDataFolder(), folder + "/");
}

} // namespace
