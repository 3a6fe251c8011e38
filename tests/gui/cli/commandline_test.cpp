// The command line of formidex: which arguments start the window, which run a
// mode, and how a wrong command line is answered.

#include "core/projectfile.h"
#include "gui/cli/commandline.h"
#include "language/errortext.h"
#include "tests/layout/layoutfixture.h"
#include "tests/testfiles.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// What one call of RunCommandLine leaves behind. code is empty when the window is to start.
// windowFile is the file that window opens, and out and err hold the captured streams.
struct TRun {
    std::optional<int> code;
    QString windowFile;
    std::string out, err;
};

// Captures both streams around the call so that tests can see that errors go to stderr and leave
// stdout empty.
TRun RunFormidex(const QStringList &args)
{
    TRun r;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The program name is prepended as argv[0], as the real command line has it.
    r.code = RunCommandLine(QStringList{QStringLiteral("formidex")} + args, r.windowFile);
    r.err = testing::internal::GetCapturedStderr();
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

TEST(CommandLine, WindowOrModeIsDecidedBeforeTheApplicationExists)
{
    // WantsNoWindow decides from the raw argv alone. A single-dash option unknown to the program
    // is left to the window, where Qt's own options also have one dash. The short forms listed
    // here and any double-dash option mean a console run.
    const std::pair<std::vector<const char *>, bool> cases[] = {
        {{}, false},
        {{"form.fdx"}, false},
        {{"-platform", "offscreen", "-style", "fusion", "form.fdx"}, false}, // Qt's own, one dash
        {{"-x"}, false},              // unknown with one dash: the window's parse names it
        {{"--", "--odd.fdx"}, false}, // a file name after the end of the options
        {{"--export-pdf", "o.pdf", "f.fdx"}, true},
        {{"form.fdx", "--layout-json"}, true},
        {{"-h"}, true},
        {{"-?"}, true},
        {{"-help"}, true},
        {{"-v"}, true},
        {{"-zoom=50"}, true},
        {{"-fillable"}, true},
        {{"--no-such-option"}, true},
    };
    for (const auto &c : cases) {
        // Builds a null-terminated argv as main receives it. The count passed excludes the
        // trailing nullptr.
        std::vector<char *> argv{const_cast<char *>("formidex")};
        for (const char *a : c.first)
            argv.push_back(const_cast<char *>(a));
        argv.push_back(nullptr);
        // The message names the first argument, or "(none)" for an empty command line.
        EXPECT_EQ(WantsNoWindow(int(argv.size() - 1), argv.data()), c.second)
            << (c.first.empty() ? "(none)" : c.first[0]);
    }
}

TEST(CommandLine, AnswersAWrongCommandLineWithExitCodeTwo)
{
    struct Case {
        QStringList args;
        const char *stderrHas;
    };
    // Every case must exit with 2 and stdout empty. stderrHas is a substring of the answer, either
    // the offending option or the usage line of the mode concerned.
    const Case cases[] = {
        {{"--no-such-option"}, "unbekannte Option --no-such-option"},
        {{"form.fdx", "-x=1"}, "unbekannte Option -x"},
        {{"a.fdx", "b.fdx"}, "Aufruf: formidex [FILE.fdx]"},
        {{"--zoom", "50", "a.fdx"}, "--zoom gehört zu einem Modus"},
        {{"--to-json", "--from-json", "a.json", "b.fdx"}, "--to-json und --from-json sind zwei Modi"},
        {{"--export-pdf", "only.pdf"}, "Aufruf: formidex --export-pdf OUT.pdf FILE.fdx [--paper A4|A5|Letter]"},
        {{"--to-json", "a.fdx", "b.fdx"}, "Aufruf: formidex --to-json FILE.fdx\n"},
        {{"--layout-json", "a.fdx", "--page", "2"}, "unbekannte Option --page"},
        {{"--export-png", "p", "a.fdx", "--zoom"}, "--zoom"},
        {{"--export-png", "p", "a.fdx", "--dpi", "ninety"}, "--dpi braucht eine ganze Zahl von 1 bis 4800"},
        // A switch of export-pdf alone: no other mode takes it, and it has no value.
        {{"--export-png", "p", "a.fdx", "--fillable"}, "unbekannte Option --fillable"},
        {{"--export-pdf", "o.pdf", "a.fdx", "--fillable=yes"}, "--fillable"},
        {{"--fillable", "a.fdx"}, "--fillable gehört zu einem Modus"},
        // The paper is part of the command line: wrong before any file is read.
        {{"--layout-json", "missing.fdx", "--paper", "A3"}, "Unbekanntes Papierformat „A3“ (A4, A5 oder Letter)"},
        {{"--export-pdf", "o.pdf", "--fillable"},
         "Aufruf: formidex --export-pdf OUT.pdf FILE.fdx [--paper A4|A5|Letter] [--printer-dpi N] [--fillable] "
         "[--scannable] [--copies N]\n"},
        // Copy numbers live in the page code only.
        {{"--export-pdf", "o.pdf", "a.fdx", "--copies", "3"}, "--copies gilt nur mit --scannable"},
        {{"--export-pdf", "o.pdf", "a.fdx", "--scannable", "--copies", "0"},
         "--copies braucht eine ganze Zahl von 1 bis 10000"},
        {{"--export-pdf", "o.pdf", "a.fdx", "--scannable", "--copies", "10001"},
         "--copies braucht eine ganze Zahl von 1 bis 10000"},
        {{"--export-pdf", "o.pdf", "a.fdx", "--scannable", "--fillable", "--copies", "2"},
         "--copies und --fillable schließen einander aus"},
        {{"--export-png", "p", "a.fdx", "--scannable"}, "unbekannte Option --scannable"},
    };
    for (const Case &c : cases) {
        const TRun r = RunFormidex(c.args);
        const std::string what = c.args.join(' ').toStdString();
        // r.code is optional, so an empty code, which would start the window, also fails this
        // check.
        EXPECT_EQ(r.code, 2) << what;
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << what << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << what;
    }
}

TEST(CommandLine, HelpListsEveryModeAndOptionAndVersionNamesTheProgram)
{
    for (const char *help : {"--help", "-h", "-?"}) {
        // Help goes to stdout with exit 0. It lists every mode with its arguments and also Qt's
        // -platform.
        const TRun r = RunFormidex({help});
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(r.err.empty());
        for (const char *listed :
             {"--export-pdf OUT.pdf FILE.fdx", "--export-png PREFIX FILE.fdx", "--layout-json FILE.fdx",
              "--to-json FILE.fdx", "--from-json FORM.json OUT.fdx", "--report REPORT.pdf FORM.fdx ANSWERS.csv",
              "--paper", "--printer-dpi", "--page", "--zoom", "--dpi", "--fillable", "--version", "-platform"})
            EXPECT_NE(r.out.find(listed), std::string::npos) << help << " lacks " << listed;
    }
    for (const char *version : {"--version", "-v"}) {
        const TRun r = RunFormidex({version});
        EXPECT_EQ(r.code, 0);
        // Version text is exact: the program name, the build's version and a newline.
        EXPECT_EQ(r.out, "formidex " FORMIDEX_VERSION "\n");
    }
}

TEST(CommandLine, WithoutAModeTheWindowStartsOnAtMostOneFile)
{
    // With no mode, code stays empty and windowFile is the last argument. For the empty list,
    // value(-1) yields an empty QString, so no file is expected. After "--", "-odd.fdx" counts as
    // a file name and not an option.
    for (const QStringList &args : {QStringList{}, QStringList{"form.fdx"}, QStringList{"--", "-odd.fdx"}}) {
        const TRun r = RunFormidex(args);
        EXPECT_EQ(r.code, std::nullopt) << args.join(' ').toStdString();
        EXPECT_EQ(r.windowFile, args.value(args.size() - 1));
        EXPECT_TRUE(r.err.empty());
    }
}

TEST(CommandLine, AModeTakesItsFilesAndOptionsAroundItsFlag)
{
    QTemporaryDir dir;
    TTestForm f;
    f.Kat("A");
    f.Text("hoch", 5, 30);
    f.doc.afilename = dir.filePath("form.fdx");
    TError error;
    // A real saved form, so the modes below can read it.
    ASSERT_TRUE(SaveTheFile(f.doc, f.settings, &error)) << ErrorText(error, nullptr).toStdString();
    // --zoom=200 stands before the mode flag and --dpi 120 after it. The JSON echoes both, so both
    // were taken.
    const TRun json = RunFormidex({"--zoom=200", "--layout-json", f.doc.afilename, "--dpi", "120"});
    ASSERT_EQ(json.code, 0) << json.err;
    const QJsonObject layout = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(layout["dpi"].toInt(), 120);
    EXPECT_EQ(layout["zoom"].toInt(), 200);
    const QString out = dir.filePath("out.pdf");
    // The output name stands before the mode flag and the project after it. Each success prints a
    // line that starts with the output path and ": ".
    const TRun pdf = RunFormidex({"--printer-dpi", "300", out, "--export-pdf", f.doc.afilename});
    EXPECT_EQ(pdf.code, 0) << pdf.err;
    EXPECT_EQ(pdf.out.rfind((out + ": ").toStdString(), 0), 0u) << pdf.out;
    EXPECT_TRUE(QFile::exists(out));
    // The switch may stand before the mode's flag too, and the output
    // then carries the form.
    const QString fillable = dir.filePath("fillable.pdf");
    const TRun form = RunFormidex({"--fillable", "--export-pdf", fillable, f.doc.afilename, "--printer-dpi", "300"});
    EXPECT_EQ(form.code, 0) << form.err;
    EXPECT_EQ(form.out.rfind((fillable + ": ").toStdString(), 0), 0u) << form.out;
    // A fillable PDF carries an /AcroForm dictionary, and the plain one from above does not.
    EXPECT_TRUE(ReadFileBytes(fillable).contains("/AcroForm"));
    EXPECT_FALSE(ReadFileBytes(out).contains("/AcroForm")) << "without the switch, no form";
    // A damaged file fails with exit code 1 and its name.
    const QString damaged = dir.filePath("damaged.fdx");
    // Four bytes that are not a readable project. Failing to read a file gives exit code 1, not
    // the command-line code 2.
    ASSERT_TRUE(WriteFileBytes(damaged, QByteArray::fromHex("01000000")));
    const TRun bad = RunFormidex({"--to-json", damaged});
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find(damaged.toStdString()), std::string::npos) << bad.err;
}

} // namespace
