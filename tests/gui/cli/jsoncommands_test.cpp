// The JSON modes of the command line: a project file through --to-json and
// --from-json comes back byte for byte, and a failure writes nothing.

#include "core/projectfile.h"
#include "gui/cli/jsoncommands.h"
#include "tests/core/formfixtures.h"
#include "tests/testfiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Runs a command-line mode with its standard output going into a file.
int RunWithStdoutTo(const QString &path, int (*mode)(const QStringList &), const QStringList &args)
{
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    FILE *out = std::fopen(path.toLocal8Bit().constData(), "wb");
    dup2(fileno(out), STDOUT_FILENO);
    const int rc = mode(args);
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::fclose(out);
    return rc;
}

class FormJsonCommandLine : public ::testing::Test {
protected:
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    void Write(const QString &path, const QByteArray &bytes) { ASSERT_TRUE(WriteFileBytes(path, bytes)); }
    QTemporaryDir dir;
};

TEST_F(FormJsonCommandLine, ToJsonThenFromJsonGivesTheSameFile)
{
    TFormDocument doc;
    FillRichDocument(doc);
    const QByteArray fdx = WriteToBytes(doc, NonDefaultSettings());
    Write(Path("in.fdx"), fdx);
    ASSERT_EQ(RunWithStdoutTo(Path("form.json"), CmdToJson, {Path("in.fdx")}), 0);
    ASSERT_EQ(CmdFromJson({Path("form.json"), Path("out.fdx")}), 0);
    EXPECT_EQ(ReadFileBytes(Path("out.fdx")), fdx);
}

TEST_F(FormJsonCommandLine, ErrorsExitNonZeroAndWriteNothing)
{
    const QByteArray old("old project");
    Write(Path("out.fdx"), old);
    Write(Path("broken.json"), "{\"categories\": [");
    Write(Path("wrong.json"), R"({"settings": {"LinksEd": true}})");
    Write(Path("array.json"), "[]");
    Write(Path("cut.fdx"), QByteArray::fromHex("01000000"));
    for (const char *json : {"broken.json", "wrong.json", "array.json", "missing.json"})
        EXPECT_NE(CmdFromJson({Path(json), Path("out.fdx")}), 0) << json;
    EXPECT_EQ(ReadFileBytes(Path("out.fdx")), old);
    EXPECT_NE(CmdFromJson({Path("wrong.json")}), 0);
    EXPECT_NE(RunWithStdoutTo(Path("cut.json"), CmdToJson, {Path("cut.fdx")}), 0);
    EXPECT_NE(RunWithStdoutTo(Path("none.json"), CmdToJson, {Path("missing.fdx")}), 0);
}

} // namespace
