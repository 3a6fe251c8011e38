// Reading Install.log: the accepted and rejected scripts, the values read,
// and the installer's Windows-1252 decoder.

#include "installer/cp1252.h"
#include "installer/installlog.h"
#include "qtprint.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <iconv.h>

#include <vector>

namespace {

// Base folder the reader prefixes to the installation folder it derives; FoldersAndNamesAsRead
// expects DefaultDest to be kBase plus DestDirName.
const QString kBase = QStringLiteral("/opt/");

// A script the reader accepts: two entries, then one empty line.
std::vector<QByteArray> GoodLines()
{
    // Line by line, as the tests read them: two headers, the program name, the installation
    // folder, the start-menu group, a sixth line no case changes, the entry count, then a name and
    // a marker for each entry. The second header is in Windows-1252 bytes; its UTF-8 form is
    // refused.
    return {"Velmora Setuply 2.0 - Install.log",
            "Nicht ver\xE4ndern, nicht l\xF6schen!",
            "Formidex",
            "C:\\PROGRAMME\\Formidex",
            "Formidex",
            "anything",
            "2",
            "formidex.exe",
            "Formidex",
            "docs\\readme.txt",
            "NEIN!"};
}

// Joins the lines with CR LF and ends with ending; the default adds an empty line after the last
// marker, which nonempty scripts need, as the end-of-file cases show.
QByteArray Join(const std::vector<QByteArray> &lines, const QByteArray &ending = "\r\n\r\n")
{
    QByteArray bytes;
    for (std::size_t i = 0; i < lines.size(); ++i)
        bytes += lines[i] + (i + 1 < lines.size() ? QByteArray("\r\n") : ending);
    return bytes;
}

// Reads from memory through a QBuffer; bytes is taken by value so the buffer has its own array to
// point at.
bool Read(QByteArray bytes, InstallLog &log)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadInstallLog(buffer, kBase, log);
}

// One variant of the good script: at most one line replaced and a chosen ending, with the verdict
// expected.
struct ScriptCase {
    const char *what;
    int line; // 1-based line replaced by text; 0 leaves every line
    QByteArray text;
    QByteArray ending; // what follows the last line
    bool accepted;
};

class ScriptTest : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptTest, AcceptedOrRejected)
{
    const ScriptCase &c = GetParam();
    std::vector<QByteArray> lines = GoodLines();
    // A line of 0 runs the good script unchanged with the given ending.
    if (c.line > 0)
        lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    InstallLog log;
    EXPECT_EQ(Read(Join(lines, c.ending), log), c.accepted) << c.what;
}

const QByteArray kEnd = "\r\n\r\n";

// Counts are read leniently: leading spaces, a sign, and hexadecimal after $ or 0x are allowed.
// Trailing text, a lone prefix, values beyond the table or 32 bits, negatives other than -0, and
// counts above the entries present are refused. Names must be relative, without a drive or a ..
// step, with either slash. Test names are caseN by index, as the descriptions are not valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    InstallLog, ScriptTest,
    testing::Values(
        ScriptCase{"the good script", 0, "", kEnd, true},
        ScriptCase{"the good script with LF line ends", 0, "", "\n\n", true},
        ScriptCase{"header with a trailing space", 1, "Velmora Setuply 2.0 - Install.log ", kEnd, false},
        ScriptCase{"header in other letter case", 1, "velmora setuply 2.0 - install.log", kEnd, false},
        ScriptCase{"second header in UTF-8", 2, "Nicht ver\xC3\xA4ndern, nicht l\xC3\xB6schen!", kEnd, false},
        ScriptCase{"second header without umlauts", 2, "Nicht veraendern, nicht loeschen!", kEnd, false},
        ScriptCase{"count with leading spaces", 7, "   2", kEnd, true},
        ScriptCase{"count with a plus sign", 7, "+2", kEnd, true},
        ScriptCase{"count in hexadecimal after $", 7, "$2", kEnd, true},
        ScriptCase{"count in hexadecimal after 0x", 7, "0x02", kEnd, true},
        // A count that does not fit the entry table is refused
        // whatever its low 16 bits say.
        ScriptCase{"count whose low 16 bits are 2", 7, "65538", kEnd, false},
        ScriptCase{"negative count whose low 16 bits are 2", 7, "-65534", kEnd, false},
        ScriptCase{"hexadecimal count whose low 16 bits are 2", 7, "$10002", kEnd, false},
        ScriptCase{"0x count whose low 16 bits are 2", 7, "0x10002", kEnd, false},
        ScriptCase{"count whose low 32 bits are 2", 7, "$100000002", kEnd, false},
        ScriptCase{"count of minus zero", 7, "-0", kEnd, true},
        ScriptCase{"count with a trailing space", 7, "2 ", kEnd, false},
        ScriptCase{"count as a word", 7, "two", kEnd, false}, ScriptCase{"empty count", 7, "", kEnd, false},
        ScriptCase{"count of a lone $", 7, "$", kEnd, false}, ScriptCase{"count of a lone 0x", 7, "0x", kEnd, false},
        ScriptCase{"count with a space after its sign", 7, "+ 2", kEnd, false},
        ScriptCase{"decimal count beyond 32 bits", 7, "4294967298", kEnd, false},
        ScriptCase{"count above the entry table", 7, "201", kEnd, false},
        ScriptCase{"negative count, 65535 entries", 7, "-1", kEnd, false},
        ScriptCase{"count larger than the entries given", 7, "3", kEnd, false},
        ScriptCase{"last marker ends the file", 0, "", "", false},
        ScriptCase{"last marker and its line break end the file", 0, "", "\r\n", false},
        ScriptCase{"entry in a subfolder", 10, "docs\\sub.txt", kEnd, true},
        ScriptCase{"entry name with two dots inside", 10, "a..b.txt", kEnd, true},
        ScriptCase{"absolute entry name", 10, "\\etc\\passwd", kEnd, false},
        ScriptCase{"absolute entry name with a slash", 10, "/etc/passwd", kEnd, false},
        ScriptCase{"entry name with a drive", 10, "C:\\boot.ini", kEnd, false},
        ScriptCase{"entry name climbing out", 10, "..\\escape.txt", kEnd, false},
        ScriptCase{"entry name climbing out of its subfolder", 10, "docs\\..\\..\\escape.txt", kEnd, false},
        ScriptCase{"entry name climbing out with slashes", 10, "docs/../../escape.txt", kEnd, false},
        ScriptCase{"installation folder climbing out", 4, "C:\\PROGRAMME\\..\\..\\etc", kEnd, false},
        ScriptCase{"start-menu group climbing out", 5, "..\\..\\autostart", kEnd, false},
        ScriptCase{"shortcut name with a folder", 9, "..\\..\\evil", kEnd, false},
        ScriptCase{"keyword in other letter case, a shortcut name", 11, "nein!", kEnd, true},
        // Control characters: no file, folder or shortcut name holds one.
        ScriptCase{"entry name holding a NUL", 8, QByteArray("formidex\0.exe", 13), kEnd, false},
        ScriptCase{"entry name ending in a NUL", 10, QByteArray("docs\\readme.txt\0", 16), kEnd, false},
        ScriptCase{"entry name holding a tab", 8, "formidex\t.exe", kEnd, false},
        ScriptCase{"entry name holding an escape", 8, "\x1b[2Jformidex.exe", kEnd, false},
        ScriptCase{"entry name holding DEL", 8, "formidex\x7f.exe", kEnd, false},
        ScriptCase{"entry name holding a lone CR", 8, "formi\rdex.exe", kEnd, false},
        ScriptCase{"entry name holding byte 81, a C1 control", 8, "formidex\x81.exe", kEnd, false},
        ScriptCase{"entry name holding byte 80, the euro sign", 8, "formidex\x80.exe", kEnd, true},
        ScriptCase{"shortcut name holding a NUL", 9, QByteArray("Formi\0dex", 9), kEnd, false},
        ScriptCase{"keyword followed by a NUL", 11, QByteArray("NEIN!\0", 6), kEnd, false},
        ScriptCase{"program name holding a NUL", 3, QByteArray("Formi\0dex", 9), kEnd, false},
        ScriptCase{"installation folder holding a NUL", 4, QByteArray("C:\\PROGRAMME\\Form\0idex", 22), kEnd, false},
        ScriptCase{"start-menu group holding a tab", 5, "Formi\tdex", kEnd, false}),
    [](const testing::TestParamInfo<ScriptCase> &info) { return "case" + std::to_string(info.index); });

// With a count of 0 the script may end right after the count line's CR LF; no empty line follows,
// unlike the good script.
TEST(InstallLog, EntryCountZeroEndsTheScriptAfterItsCountLine)
{
    std::vector<QByteArray> lines = GoodLines();
    lines.resize(7);
    lines[6] = "0";
    InstallLog log;
    ASSERT_TRUE(Read(Join(lines, "\r\n"), log));
    EXPECT_EQ(log.EntryCount, 0);
    EXPECT_TRUE(log.entries.empty());
}

TEST(InstallLog, FoldersAndNamesAsRead)
{
    struct FolderCase {
        QByteArray line4;
        QString destDirName;
    };
    const FolderCase cases[] = {
        {"C:\\PROGRAMME\\Formidex", "Formidex"},
        {"c:\\programme\\Formidex", "Formidex"},
        {"c:\\ProGramme\\Velmora\\Formidex", "Velmora/Formidex"},
        {"D:\\PROGRAMME\\Formidex", "D:/PROGRAMME/Formidex"},
        {"Formidex", "Formidex"},
    };
    for (const FolderCase &c : cases) {
        std::vector<QByteArray> lines = GoodLines();
        lines[3] = c.line4;
        InstallLog log;
        ASSERT_TRUE(Read(Join(lines), log)) << c.line4.constData();
        EXPECT_EQ(log.DestDirName, c.destDirName) << c.line4.constData();
        EXPECT_EQ(log.DefaultDest, kBase + c.destDirName) << c.line4.constData();
    }

    // Program name bytes FC and 80 decode from Windows-1252 to ü and €, and backslashes in the
    // group name become slashes, while entry names keep theirs.
    std::vector<QByteArray> lines = GoodLines();
    lines[2] = "Formularpr\xFC"
               "fer \x80";
    lines[4] = "Velmora\\Formidex";
    InstallLog log;
    ASSERT_TRUE(Read(Join(lines), log));
    EXPECT_EQ(log.ProgName, QStringLiteral("Formularprüfer €"));
    EXPECT_EQ(log.GroupName, QStringLiteral("Velmora/Formidex"));
    ASSERT_EQ(log.EntryCount, 2);
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].name, QStringLiteral("formidex.exe"));
    EXPECT_EQ(log.entries[0].marker, QStringLiteral("Formidex"));
    EXPECT_EQ(log.entries[1].name, QStringLiteral("docs\\readme.txt"));
    EXPECT_EQ(log.entries[1].marker, QStringLiteral("NEIN!"));
}

// Each text has its own limit: 215 characters for the program name, 255 for the whole default
// destination, 99 for entry names and markers.
TEST(InstallLog, LongTextsAreCut)
{
    std::vector<QByteArray> lines = GoodLines();
    const QByteArray longName = QByteArray(116, 'n') + ".txt";
    const QByteArray longMarker = QByteArray(130, 'm');
    lines[2] = QByteArray(300, 'p');
    lines[3] = "C:\\PROGRAMME\\" + QByteArray(300, 'd');
    lines[9] = longName;
    lines[10] = longMarker;
    InstallLog log;
    ASSERT_TRUE(Read(Join(lines), log));
    EXPECT_EQ(log.ProgName, QString(215, 'p'));
    // kBase plus 300 d's is 305 characters; left(255) keeps /opt/ and 250 d's, so the cut falls on
    // the joined path, not on the folder line.
    EXPECT_EQ(log.DefaultDest, (kBase + QString(300, 'd')).left(255));
    // The 120-byte name keeps its first 99 bytes, all n, losing .txt.
    EXPECT_EQ(log.entries[1].name, QString::fromLatin1(longName.left(99)));
    EXPECT_EQ(log.entries[1].marker, QString(99, 'm'));
}

// Only the five exact keywords are not shortcut markers: another letter case, a missing or extra
// character, or an empty text all count as markers.
TEST(InstallLog, ShortcutMarkersAreEverythingButTheFiveKeywords)
{
    for (const char *keyword : {"NEIN!", "NEINIFNOTEXIST!", "AUTOSTART!", "EXEC!", "DEINST!"})
        EXPECT_FALSE(IsShortcutMarker(QString::fromLatin1(keyword))) << keyword;
    for (const char *name : {"nein!", "Exec!", "DEINST", "DEINST! ", "Formidex", ""})
        EXPECT_TRUE(IsShortcutMarker(QString::fromLatin1(name))) << name;
}

TEST(InstallLog, FileBesideTheInstallerOrNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    InstallLog log;
    // With no Install.log in the folder reading fails, yet SourceDir is still set, with a trailing
    // slash added.
    EXPECT_FALSE(ReadInstallLog(dir.path(), kBase, log));
    EXPECT_EQ(log.SourceDir, dir.path() + '/');

    QFile file(dir.filePath(QStringLiteral("Install.log")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Join(GoodLines()));
    file.close();
    // A folder given with its slash gets no second one.
    ASSERT_TRUE(ReadInstallLog(dir.path() + '/', kBase, log));
    EXPECT_EQ(log.SourceDir, dir.path() + '/');
    EXPECT_EQ(log.entries.size(), 2u);
}

// The character glibc's CP1252 converter gives a byte; 0 for the five bytes
// it has none for.
char16_t LibcCharacter(unsigned char byte)
{
    // 0xFFFF marks that the CP1252 converter could not be opened, which the test turns into a
    // failure.
    iconv_t cd = iconv_open("UTF-16LE", "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0xFFFF;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[4] = {};
    char *inp = in;
    char *outp = reinterpret_cast<char *>(out);
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // The output is UTF-16LE, so the low byte comes first.
    return rc == static_cast<size_t>(-1) ? 0 : static_cast<char16_t>(out[0] | out[1] << 8);
}

TEST(Windows1252, EveryByteAsTheCLibraryReadsIt)
{
    QByteArray all(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        all[b] = static_cast<char>(b);
    const QString text = FromWindows1252(all);
    // All 256 byte values are decoded in one call; a length of 256 means one character per byte.
    ASSERT_EQ(text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        const char16_t expected = LibcCharacter(static_cast<unsigned char>(b));
        ASSERT_NE(expected, 0xFFFF) << "the C library has no CP1252 converter";
        // Where glibc has no mapping, the decoder must give the byte's own code point, so byte
        // 0x81 becomes U+0081.
        EXPECT_EQ(text.at(b).unicode(), expected ? expected : char16_t(b)) << "byte " << b;
    }
}

} // namespace
