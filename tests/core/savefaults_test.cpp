// Every file the program writes, made to fail at each step: the disk full,
// the folder not writable, the process killed while the new content was
// being written. The previous file stays whole, and a failure is reported
// as an error naming the file, never as an exception.

#include "core/document.h"
#include "core/optionsfile.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "language/errortext.h"
#include "language/transtable.h"
#include "layout/printjob.h"
#include "tests/core/unprivileged.h"
#include "tests/layout/layoutfixture.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A writer of one of the program's files into `folder`: its file name, and
// a save that returns "" on success, else its error put into words.
struct TWriterCase {
    const char *name;
    const char *file;
    std::function<std::string(const QString &folder)> save;
};

std::string SaveProject(const QString &folder)
{
    TFormDocument doc;
    doc.AddKat(QStringLiteral("Kunde"));
    for (int j = 0; j < 50; ++j)
        doc.AddProd(QStringLiteral("Feld %1").arg(j), fkText, 6, 1.25);
    doc.afilename = folder + QStringLiteral("form.fdx");
    TError error;
    if (SaveTheFile(doc, TLayoutSettings(), &error))
        return std::string();
    return ErrorText(error, nullptr).toStdString();
}

std::string SaveTable(const QString &folder)
{
    TTranslation t(folder + QStringLiteral("translate.dat"));
    t.BuildTranslation();
    // A text the table lacks makes it write itself.
    t.TranslateText(QStringLiteral("Ein neuer Text, der in die Tabelle kommt"));
    TError error;
    if (t.SaveTranslation(&error))
        return std::string();
    return ErrorText(error, nullptr).toStdString();
}

std::string SaveLanguage(const QString &folder)
{
    TLanguageOptions options;
    options.language = 3;
    TError error;
    if (SaveOptions(options, folder, &error))
        return std::string();
    return ErrorText(error, nullptr).toStdString();
}

std::string ExportPdf(const QString &folder)
{
    TTestForm form;
    form.Kat(QStringLiteral("Kunde"));
    for (int j = 0; j < 20; ++j)
        form.Text(QStringLiteral("Feld %1").arg(j), 6, 1.25);
    QPageLayout paper;
    TError error;
    if (PaperLayout(QStringLiteral("A4"), &paper, &error) &&
        PrintPdfFile(folder + QStringLiteral("form.pdf"), form.Context(), paper, 300, TPdfKind::Plain, &error) > 0)
        return std::string();
    return ErrorText(error, nullptr).toStdString();
}

std::string ExportPng(const QString &folder)
{
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(Qt::white);
    TError error;
    if (WritePngFile(folder + QStringLiteral("page.png"), page, &error))
        return std::string();
    return ErrorText(error, nullptr).toStdString();
}

const TWriterCase kWriters[] = {
    {"project", "form.fdx", SaveProject},     {"translations", "translate.dat", SaveTable},
    {"options", "options.dat", SaveLanguage}, {"pdf", "form.pdf", ExportPdf},
    {"png", "page.png", ExportPng},
};

// Runs `work` in a child with the file size limited to `limit` bytes;
// with `killed` the limit's signal ends the child in the middle of writing.
// The child's result: "" or the failure text, "killed", or "exception: …"
// when the work let one out.
std::string InChild(rlim_t limit, bool killed, const std::function<std::string()> &work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
        struct rlimit small = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &small);
        std::string result;
        try {
            result = work();
        } catch (const std::exception &e) {
            result = std::string("exception: ") + e.what();
        }
        if (write(fds[1], result.data(), result.size()) < 0)
            _exit(3);
        _exit(0);
    }
    close(fds[1]);
    std::string result;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return "killed";
    return result;
}

class SaveFaults : public ::testing::TestWithParam<TWriterCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        path = folder + QString::fromLatin1(GetParam().file);
        // The previous content, as the program itself wrote it.
        ASSERT_EQ(GetParam().save(folder), "");
        previous = ReadFileBytes(path);
        ASSERT_FALSE(previous.isEmpty());
        // The content the next save writes must differ from it.
        ASSERT_TRUE(QFile::remove(path));
        if (QString::fromLatin1(GetParam().file) == QLatin1String("translate.dat"))
            ASSERT_TRUE(WriteFileBytes(path, QByteArray::fromHex("0100000000000000")));
        else
            ASSERT_TRUE(WriteFileBytes(path, previous.left(previous.size() - 1) + 'x'));
        previous = ReadFileBytes(path);
    }

    // The error names the file and says why: more than "file: ".
    void ExpectErrorNamingTheFile(const std::string &told, const char *fault)
    {
        const std::string named = path.toStdString() + ": ";
        EXPECT_EQ(told.rfind(named, 0), 0u) << GetParam().name << ", " << fault << ": " << told;
        EXPECT_GT(told.size(), named.size()) << GetParam().name << ", " << fault;
    }

    // The previous file is whole and nothing but it lies in the folder.
    void ExpectPreviousFileWhole(const char *fault)
    {
        EXPECT_EQ(ReadFileBytes(path), previous) << GetParam().name << ", " << fault;
        QStringList others = QDir(dir.path()).entryList(QDir::Files);
        others.removeAll(QString::fromLatin1(GetParam().file));
        EXPECT_TRUE(others.isEmpty()) << GetParam().name << ", " << fault << ": " << others.join(' ').toStdString();
    }

    QTemporaryDir dir;
    QString folder, path;
    QByteArray previous;
};

TEST_P(SaveFaults, DiskFullLeavesThePreviousFileAndSaysSo)
{
    const std::string told = InChild(0, false, [&] { return GetParam().save(folder); });
    EXPECT_NE(told, "killed") << GetParam().name;
    ExpectErrorNamingTheFile(told, "disk full");
    ExpectPreviousFileWhole("disk full");
}

TEST_P(SaveFaults, KilledWhileWritingLeavesThePreviousFile)
{
    const std::string result = InChild(2, true, [&] { return GetParam().save(folder); });
    EXPECT_EQ(result, "killed") << GetParam().name;
    // A temporary file of the killed save may stay behind; the file itself
    // is untouched, and the next save replaces it normally.
    EXPECT_EQ(ReadFileBytes(path), previous) << GetParam().name;
    EXPECT_EQ(GetParam().save(folder), "") << GetParam().name;
    EXPECT_NE(ReadFileBytes(path), previous) << GetParam().name;
}

TEST_P(SaveFaults, FolderWithoutWriteRightsLeavesThePreviousFileAndSaysSo)
{
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther |
                          QFileDevice::ExeOther | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly));
    const auto told = RunUnprivileged([&] { return GetParam().save(folder); });
    QFile::setPermissions(dir.path(), readOnly | QFileDevice::WriteOwner);
    ASSERT_TRUE(told.has_value()) << "could not run without root's rights";
    ExpectErrorNamingTheFile(*told, "no write rights");
    ExpectPreviousFileWhole("no write rights");
}

INSTANTIATE_TEST_SUITE_P(Files, SaveFaults, ::testing::ValuesIn(kWriters),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
