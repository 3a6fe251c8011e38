// The installation actions on a scratch file system: copying, the
// machine-wide and per-user places, the shortcuts as freedesktop launchers
// and the uninstall entry.

#include "installer/actions.h"
#include "installer/installlog.h"
#include "installer/platform.h"
#include "qtprint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <set>
#include <vector>

namespace {

// Collects every status and copy error in call order, so a test can count them and compare their
// exact texts.
struct RecordingReport : InstallReport {
    std::vector<QString> statuses, errors;
    void ShowStatus(const QString &text) override { statuses.push_back(text); }
    void ShowCopyError(const QString &text) override { errors.push_back(text); }
};

// Bytes are (i*7 + seed) mod 251; as 251 does not divide 2048, a block landing at the wrong offset
// would not match, and each seed gives other content. For seed 1 the first bytes are 1, 8, 15.
QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) % 251);
    return bytes;
}

// Creates missing parent folders first, and a short write fails. Empty permissions leave the new
// file's default ones; otherwise they are set after closing.
bool WriteFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    return !permissions || file.setPermissions(permissions);
}

// A file that cannot be opened reads as the text <unreadable>, so a missing copy never equals an
// expected empty file.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

std::set<QString> FileNames(const QString &folder)
{
    const QStringList names = QDir(folder).entryList(QDir::Files);
    return {names.begin(), names.end()};
}

// The copy error text in full, with CR LF around each path.
QString ExpectedCopyError(const QString &source, const QString &destination)
{
    return QStringLiteral("Error while copying the file \r\n%1\r\n to \r\n%2 ! This probably means that the program is "
                          "still running. Terminate the program or restart your computer.")
        .arg(source, destination);
}

const QFileDevice::Permissions kExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther;

TEST(CopyInstallFile, EveryByteAcrossBlockBoundaries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Sizes on either side of 2048 and at 4096 catch a last partial or exactly full block being
    // lost or doubled; size 0 checks that an empty copy still replaces the old file.
    for (int size : {0, 1, 2047, 2048, 2049, 4096, 5000}) {
        const QString source = dir.filePath(QStringLiteral("in%1").arg(size));
        const QString destination = dir.filePath(QStringLiteral("out%1").arg(size));
        ASSERT_TRUE(WriteFile(source, Pattern(size, size)));
        // An older, longer file in the way is replaced, not patched.
        ASSERT_TRUE(WriteFile(destination, QByteArray(9000, 'x')));
        RecordingReport report;
        EXPECT_TRUE(CopyInstallFile(source, destination, report)) << size;
        EXPECT_EQ(ReadFile(destination), Pattern(size, size)) << size;
        ASSERT_EQ(report.statuses.size(), 1u);
        // Exactly one status per copy; its separators are bare CR, unlike the CR LF in the error
        // text.
        EXPECT_EQ(report.statuses[0], QStringLiteral("Copy %1\r to \r%2...").arg(source, destination));
        EXPECT_TRUE(report.errors.empty()) << size;
    }
}

TEST(CopyInstallFile, KeepsTheExecutePermissionAndNothingElse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString text = dir.filePath(QStringLiteral("text"));
    // The program has no owner write bit and the text file no execute bit, so the copies show what
    // is added and what is left out.
    ASSERT_TRUE(WriteFile(program, "#!/bin/sh\n", QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(WriteFile(text, "text", QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    RecordingReport report;
    ASSERT_TRUE(CopyInstallFile(program, dir.filePath(QStringLiteral("program.copy")), report));
    ASSERT_TRUE(CopyInstallFile(text, dir.filePath(QStringLiteral("text.copy")), report));

    const QFileDevice::Permissions copiedProgram = QFile::permissions(dir.filePath(QStringLiteral("program.copy")));
    EXPECT_TRUE(copiedProgram & QFileDevice::ExeOwner);
    // Read-only is not carried over; everyone who may read may also run it.
    EXPECT_TRUE(copiedProgram & QFileDevice::WriteOwner);
    EXPECT_EQ(bool(copiedProgram & QFileDevice::ReadOther), bool(copiedProgram & QFileDevice::ExeOther));
    // A file without execute permission gets none on its copy.
    EXPECT_FALSE(QFile::permissions(dir.filePath(QStringLiteral("text.copy"))) &
                 (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
}

TEST(CopyInstallFile, FailureShowsTheErrorText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath(QStringLiteral("good"));
    ASSERT_TRUE(WriteFile(good, "data"));
    QDir().mkdir(dir.filePath(QStringLiteral("folder")));
    // A missing source, a destination whose folders do not exist, and a destination that is a
    // folder; each must fail with exactly one error naming both paths.
    const std::pair<QString, QString> cases[] = {
        {dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("out"))},
        {good, dir.filePath(QStringLiteral("no/such/folder/out"))},
        {good, dir.filePath(QStringLiteral("folder"))},
    };
    for (const auto &[source, destination] : cases) {
        RecordingReport report;
        EXPECT_FALSE(CopyInstallFile(source, destination, report)) << destination.toStdString();
        ASSERT_EQ(report.errors.size(), 1u);
        EXPECT_EQ(report.errors[0], ExpectedCopyError(source, destination));
    }
}

// A source folder with a script's worth of files, and the places of one
// machine, all below one temporary folder.
class Installation : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // source, dest, dataHome and desktopDir end in a slash because the tests append names by
        // plain concatenation, as in source + EntryPath(name); root does not, and gets paths
        // starting with a slash.
        source = tmp.filePath(QStringLiteral("source/"));
        // A space in the destination, and parents that do not exist yet.
        dest = tmp.filePath(QStringLiteral("programs/Velmora Apps/Formidex/"));
        // root takes the place of the file system root for machine-wide files; dataHome and
        // desktopDir are the per-user places, and only the desktop folder exists beforehand.
        platform.root = tmp.filePath(QStringLiteral("root"));
        platform.dataHome = tmp.filePath(QStringLiteral("home/.local/share/"));
        platform.desktopDir = tmp.filePath(QStringLiteral("home/Desktop/"));
        QDir().mkpath(platform.desktopDir);

        log.DestDirName = QStringLiteral("Formidex");
        log.GroupName = QStringLiteral("Velmora Formidex");
        // Markers decide shortcuts: Tool names the tool launcher and DEINST! marks the
        // uninstaller. NEIN! gets no shortcut, while lower-case nein! is an ordinary shortcut
        // name, as the expected group listings show. formidex.exe and tool are the programs, one
        // by extension and one by execute permission.
        const struct {
            const char *name, *marker;
            QFileDevice::Permissions permissions;
        } files[] = {
            {"formidex.exe", "Formidex", {}},  {"tool", "Tool", kExecutable}, {"docs\\readme.txt", "Read me", {}},
            {"unins", "DEINST!", kExecutable}, {"data.dat", "NEIN!", {}},     {"nein.txt", "nein!", {}},
        };
        int seed = 0;
        for (const auto &f : files) {
            const QString name = QString::fromLatin1(f.name);
            log.entries.push_back({name, QString::fromLatin1(f.marker)});
            // ++seed gives each file different content, so a file copied under the wrong name is
            // caught.
            ASSERT_TRUE(WriteFile(source + EntryPath(name), Pattern(3000, ++seed), f.permissions));
        }
        log.EntryCount = static_cast<int>(log.entries.size());
    }

    // GetProgramsFolder depends on PerUser, so tests call this only after setting it.
    QString Group() const { return platform.GetProgramsFolder() + log.GroupName + '/'; }

    QTemporaryDir tmp;
    QString source, dest;
    Platform platform;
    InstallLog log;
};

TEST_F(Installation, PerUserKeepsEverythingInTheUsersFolders)
{
    platform.PerUser = true;
    RecordingReport report;
    const InstallOutcome outcome = RunInstallation(log, source, dest, true, platform, report);

    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(outcome.failedCopies, 0);
    for (const InstallEntry &e : log.entries)
        EXPECT_EQ(ReadFile(dest + EntryPath(e.name)), ReadFile(source + EntryPath(e.name))) << e.name.toStdString();
    // Per-user, the group lives under dataHome's applications folder and the uninstaller gets a
    // launcher there.
    EXPECT_EQ(Group(), platform.dataHome + QStringLiteral("applications/Velmora Formidex/"));
    EXPECT_EQ(FileNames(Group()), (std::set<QString>{"Formidex.desktop", "Tool.desktop", "Read me.desktop",
                                                     "nein!.desktop", "Uninstall.desktop"}));
    EXPECT_EQ(FileNames(platform.desktopDir), (std::set<QString>{"Formidex.desktop", "Tool.desktop"}));
    EXPECT_TRUE(outcome.desktopShortcutMade);
    // The Exec path is quoted because dest holds a space; Path is dest with its trailing slash.
    EXPECT_EQ(ReadFile(Group() + QStringLiteral("Uninstall.desktop")),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Uninstall\nExec=\"%1unins\"\nPath=%1\n")
                  .arg(dest)
                  .toUtf8());
    // Nothing machine-wide: no uninstall entry, no file in the Windows folder.
    EXPECT_FALSE(QFileInfo::exists(platform.root));
    // The later of the two programs is the one to start.
    EXPECT_EQ(outcome.programToStart, dest + QStringLiteral("tool"));
}

TEST_F(Installation, MachineWideRegistersTheUninstaller)
{
    platform.PerUser = false;
    RecordingReport report;
    const InstallOutcome outcome = RunInstallation(log, source, dest, true, platform, report);

    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(outcome.failedCopies, 0);
    // Machine-wide, the uninstaller goes to root's /usr/local/bin with execute permission instead
    // of into dest. It is registered in an ini file whose command quotes dest.
    EXPECT_EQ(ReadFile(platform.root + QStringLiteral("/usr/local/bin/unins")),
              ReadFile(source + QStringLiteral("unins")));
    EXPECT_TRUE(QFileInfo(platform.root + QStringLiteral("/usr/local/bin/unins")).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("unins")));
    EXPECT_EQ(ReadFile(platform.root + QStringLiteral("/var/lib/setuply/uninstall/Formidex.ini")),
              QStringLiteral("[Uninstall]\nDisplayName=Formidex\nUninstallString=%1/usr/local/bin/unins \"%2\"\n")
                  .arg(platform.root, dest)
                  .toUtf8());
    // There is no Uninstall launcher here; the group holds four launchers, and nothing is made
    // under dataHome.
    EXPECT_EQ(Group(), platform.root + QStringLiteral("/usr/local/share/applications/Velmora Formidex/"));
    EXPECT_EQ(FileNames(Group()),
              (std::set<QString>{"Formidex.desktop", "Tool.desktop", "Read me.desktop", "nein!.desktop"}));
    EXPECT_EQ(FileNames(platform.desktopDir), (std::set<QString>{"Formidex.desktop", "Tool.desktop"}));
    EXPECT_FALSE(QFileInfo::exists(platform.dataHome));
}

TEST_F(Installation, LaunchersStartProgramsAndOpenDocuments)
{
    platform.PerUser = true;
    RecordingReport report;
    RunInstallation(log, source, dest, true, platform, report);
    EXPECT_EQ(
        ReadFile(Group() + QStringLiteral("Tool.desktop")),
        QStringLiteral("[Desktop Entry]\nType=Application\nName=Tool\nExec=\"%1tool\"\nPath=%1\n").arg(dest).toUtf8());
    EXPECT_EQ(ReadFile(platform.desktopDir + QStringLiteral("Tool.desktop")),
              ReadFile(Group() + QStringLiteral("Tool.desktop")));
    // A document entry opens through xdg-open; its backslash name becomes a slash path below dest.
    EXPECT_EQ(ReadFile(Group() + QStringLiteral("Read me.desktop")),
              QStringLiteral(
                  "[Desktop Entry]\nType=Application\nName=Read me\nExec=xdg-open \"%1docs/readme.txt\"\nPath=%1\n")
                  .arg(dest)
                  .toUtf8());
    // A desktop launcher only starts when it may be executed.
    EXPECT_TRUE(QFileInfo(platform.desktopDir + QStringLiteral("Tool.desktop")).isExecutable());
}

TEST_F(Installation, WithoutTheDesktopOptionOnlyTheGroupGetsShortcuts)
{
    platform.PerUser = true;
    RecordingReport report;
    const InstallOutcome outcome = RunInstallation(log, source, dest, false, platform, report);
    EXPECT_TRUE(FileNames(platform.desktopDir).empty());
    EXPECT_FALSE(outcome.desktopShortcutMade);
    // The group still gets all five launchers, and the program to start is unaffected.
    EXPECT_EQ(FileNames(Group()).size(), 5u);
    EXPECT_EQ(outcome.programToStart, dest + QStringLiteral("tool"));
}

TEST_F(Installation, ADesktopFolderThatIsNotThereGetsNoShortcut)
{
    platform.PerUser = true;
    ASSERT_TRUE(QDir(platform.desktopDir).removeRecursively());
    RecordingReport report;
    const InstallOutcome outcome = RunInstallation(log, source, dest, true, platform, report);
    EXPECT_FALSE(outcome.desktopShortcutMade);
    // A missing desktop folder is not created; the group launchers are made regardless.
    EXPECT_FALSE(QFileInfo::exists(platform.desktopDir));
    EXPECT_EQ(FileNames(Group()).size(), 5u);
}

TEST_F(Installation, EntryInTwoNewFolderLevelsFailsAndTheRunGoesOn)
{
    platform.PerUser = true;
    // The new first entry needs two new folders, a and b, below dest, while docs/readme.txt needs
    // only one; only the deeper copy is expected to fail.
    log.entries.insert(log.entries.begin(), InstallEntry{QStringLiteral("a\\b\\deep.txt"), QStringLiteral("Deep")});
    ASSERT_TRUE(WriteFile(source + QStringLiteral("a/b/deep.txt"), "deep"));
    RecordingReport report;
    const InstallOutcome outcome = RunInstallation(log, source, dest, true, platform, report);

    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0],
              ExpectedCopyError(source + QStringLiteral("a/b/deep.txt"), dest + QStringLiteral("a/b/deep.txt")));
    EXPECT_EQ(outcome.failedCopies, 1);
    // A failed copy still gets its group launcher, and the entries after it are still copied.
    EXPECT_TRUE(QFileInfo::exists(Group() + QStringLiteral("Deep.desktop")));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("docs/readme.txt")));
    // One status per entry, the failed one included.
    EXPECT_EQ(report.statuses.size(), log.entries.size());
}

TEST(ProgramEntry, ExeInTheExtensionOrTheExecutePermission)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + '/';
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("formidex"), "", kExecutable));
    ASSERT_TRUE(WriteFile(folder + QStringLiteral("notes"), ""));
    // A name whose extension starts with exe in any letter case is a program: run.exe1 counts, but
    // old.exe.bak does not, nor bin.exe\readme, whose exe belongs to a folder part. Any other name
    // must exist with execute permission.
    const std::pair<const char *, bool> cases[] = {
        {"setup.exe", true},        {"SETUP.EXE", true}, {"old.exe.bak", false}, {"run.exe1", true},
        {"bin.exe\\readme", false}, {"formidex", true},  {"notes", false},       {"missing", false},
    };
    for (const auto &[name, program] : cases)
        EXPECT_EQ(IsProgramEntry(folder, QString::fromLatin1(name)), program) << name;
}

// The Exec line of a launcher, and the launcher as desktop-file-validate
// judges it, for targets whose names need quoting.
TEST(Shortcut, ExecLinesQuoteWhatTheLauncherWouldRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString t = dir.path() + '/';
    const struct {
        QString file;
        bool program;
        QString exec;
    } cases[] = {
        {"plain", true, t + "plain"},
        {"with space", true, '"' + t + "with space\""},
        {"cost$ 100%", true, '"' + t + "cost\\$ 100%%\""},
        {"quote\"d", true, '"' + t + "quote\\\"d\""},
        {"back\\slash", true, '"' + t + "back\\\\slash\""},
        {"notes.txt", false, "xdg-open " + t + "notes.txt"},
        {"my notes.txt", false, "xdg-open \"" + t + "my notes.txt\""},
    };
    // Without the validator the test fails rather than skipping.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is missing (Debian package desktop-file-utils)";
    for (const auto &c : cases) {
        const QString target = t + c.file;
        // Execute permission decides whether the target is launched directly or through xdg-open.
        ASSERT_TRUE(WriteFile(target, "", c.program ? kExecutable : QFileDevice::Permissions()));
        EXPECT_EQ(DesktopExecLine(target), c.exec) << c.file.toStdString();

        const QString link = t + QStringLiteral("link.desktop");
        // One link file is rewritten for each case; the validator must exit 0 and print nothing on
        // its output, warnings included.
        ASSERT_TRUE(CreateShortcut(link, c.file, target, t));
        QProcess validate;
        validate.start(validator, {link});
        ASSERT_TRUE(validate.waitForFinished());
        EXPECT_EQ(validate.exitCode(), 0) << c.file.toStdString();
        EXPECT_EQ(validate.readAll(), QByteArray()) << c.file.toStdString();
    }
}

} // namespace
