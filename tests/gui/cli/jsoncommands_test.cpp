// The JSON modes of the command line: a project file through --to-json and
// --from-json comes back byte for byte, and a failure writes nothing.

#include "core/projectfile.h"
#include "gui/cli/jsoncommands.h"
#include "tests/core/formfixtures.h"
#include "tests/testfiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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

// A mode that prints JSON fails when its output cannot be written, rather
// than report a cut-off document as done.
TEST_F(FormJsonCommandLine, AFullOutputIsAFailure)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    TFormDocument doc;
    FillRichDocument(doc);
    Write(Path("in.fdx"), WriteToBytes(doc, NonDefaultSettings()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunWithStdoutTo(QStringLiteral("/dev/full"), CmdToJson, {Path("in.fdx")}), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Standardausgabe"), std::string::npos) << err;
}

} // namespace
