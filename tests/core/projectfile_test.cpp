/*
 * Tests the project file reader and writer: byte layout, round trips, damaged input and opening or
 * saving on disk. Written bytes are compared with the fixtures' encoders (EncodeFile and its
 * parts), which build each section from the documented item order. Reads go through ReadBytesInto,
 * which runs ReadProject on an in-memory buffer and turns the TError into message text. Truncation
 * tests cut the output at chosen offsets. They check that the partly read document and settings
 * stay filled, and that the message names the section, item and byte. Only the ProjectFileOnDisk
 * tests share state: one temporary directory each.
 */
#include "core/projectfile.h"
#include "language/errortext.h"
#include "tests/core/formfixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tests/testfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <sys/resource.h>

namespace {

// Outcome of one in-memory read: ok is ReadProject's return value, and error holds the rendered
// message even when ok is true.
struct ReadResult {
    bool ok;
    QString error;
};

// The document and settings are filled in place, so after a failed read the caller still sees
// whatever was read before the break.
ReadResult ReadBytesInto(const QByteArray &bytes, TFormDocument &doc, TLayoutSettings &s)
{
    // QBuffer needs a pointer to a mutable QByteArray, so the const input is copied first.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    ReadResult r;
    TError error;
    // The TError is rendered after every read, whether or not ReadProject reports success.
    r.ok = ReadProject(buffer, doc, s, &error);
    r.error = ErrorText(error, nullptr);
    return r;
}

// Renders a TError with the same null second argument as ReadBytesInto, so on-disk and in-memory
// messages compare alike.
QString Words(const TError &error) { return ErrorText(error, nullptr); }

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the expected
// strings only group the fields.
QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

// Everything after part A of a document with default settings.
QByteArray DefaultTail(const TFormDocument &doc)
{
    // The settings are always default-constructed, whatever doc holds; only the category-property
    // section is taken from doc.
    const TLayoutSettings s;
    // Order follows the file: part B settings, then the part C fonts, then the seven optional
    // sections, the category properties and the line settings.
    QByteArray tail = EncodeSettings(s) + EncodeFonts(s);
    for (int d = 0; d < 7; ++d)
        tail += EncodeOptional(s, d);
    return tail + EncodeKatProps(doc) + EncodeLines(s);
}

} // namespace

// ---- the format, byte for byte ----

TEST(ProjectFileFormat, ExampleCategoryIsWrittenExactlyAndFollowedByTheSettings)
{
    TFormDocument doc;
    doc.AddKat(QStringLiteral("Kunde"));
    doc.AddProd(QStringLiteral("Name"), fkText, 6.0, 1.25);
    const TLayoutSettings s;
    // Part A: category count 1, name "Kunde" with its length 5, field count 1, field name "Name",
    // an empty text, an int, the little-endian doubles 6.0 and 1.25, an int, one variant row
    // holding zero cells, and a picture count of 0.
    const QByteArray a = Hex("01000000"
                             "05000000 4B756E6465"
                             "01000000"
                             "04000000 4E616D65"
                             "00000000"
                             "00000000"
                             "0000000000001840"
                             "000000000000F43F"
                             "00000000"
                             "01000000 00000000"
                             "00000000");
    const QByteArray written = WriteToBytes(doc, s);
    ASSERT_GE(written.size(), a.size());
    // Comparing the spaced hex dumps rather than raw bytes makes a failure show which field
    // differs.
    EXPECT_EQ(written.left(a.size()).toHex(' '), a.toHex(' '));
    // Part B follows directly: B1, the empty background file name, then B2.
    EXPECT_EQ(written.mid(a.size(), 8).toHex(' '), Hex("00000000 17000000").toHex(' '));
    // Everything after part A must match the default tail exactly, so no extra or missing byte
    // slips in between the sections.
    EXPECT_EQ(written.mid(a.size()), DefaultTail(doc));
}

TEST(ProjectFileFormat, WriterFollowsTheFormatItemByItem)
{
    // The independent encoder lists B1..B39, the fonts and D1..D9 one item
    // per line; any swapped or mistyped item shows here.
    TFormDocument doc;
    FillRichDocument(doc);
    const TLayoutSettings s = NonDefaultSettings();
    EXPECT_EQ(WriteToBytes(doc, s).toHex(), EncodeFile(doc, s).toHex());
    // One setting at a time off its default, so that two neighbours of the
    // same type and value cannot hide a swap.
    for (const TSettingInfo &info : LayoutSettingList()) {
        TLayoutSettings one;
        // Only the one setting named by info is copied from the non-default set, and all others
        // stay at their defaults.
        CopySetting(one, s, info);
        EXPECT_EQ(WriteToBytes(doc, one).toHex(), EncodeFile(doc, one).toHex()) << info.name;
    }
}

TEST(ProjectFileFormat, EmptyDocumentIsCountZeroDirectlyFollowedBySettings)
{
    TFormDocument doc;
    const QByteArray written = WriteToBytes(doc, TLayoutSettings());
    // With no categories, part A is only the four-byte count 0.
    EXPECT_EQ(written.left(4), Hex("00000000"));
    EXPECT_EQ(written.mid(4), DefaultTail(doc));

    TFormDocument back;
    TLayoutSettings s;
    ASSERT_TRUE(ReadBytesInto(written, back, s).ok);
    EXPECT_EQ(back.KatCount(), 0);
    // Reading a count of zero leaves the category list pointer null instead of creating an empty
    // list.
    EXPECT_EQ(back.akat, nullptr);
}

TEST(ProjectFileFormat, UmlautsAreOneBytePerLetter)
{
    TFormDocument doc;
    doc.AddKat(QStringLiteral("Größe"));
    const QByteArray written = WriteToBytes(doc, TLayoutSettings());
    // Offset 4 skips the category count; the length is 5 characters, and ö and ß each take a
    // single byte (F6 and DF).
    EXPECT_EQ(written.mid(4, 9).toHex(' '), Hex("05000000 4772F6DF65").toHex(' '));

    TFormDocument back;
    TLayoutSettings s;
    ASSERT_TRUE(ReadBytesInto(written, back, s).ok);
    EXPECT_EQ(WStr(back.Kat(0)->name), QStringLiteral("Größe"));
}

TEST(ProjectFileFormat, TwoLineLabelKeepsCarriageReturnAndLineFeed)
{
    TFormDocument doc;
    doc.AddKat(QStringLiteral("K"));
    doc.AddProd(QStringLiteral("Erste\r\nZweite"), fkText, 6.0, 1.25);
    const QByteArray written = WriteToBytes(doc, TLayoutSettings());
    // A1, A2 "K", A3, then A4: 13 bytes with 0D 0A in the middle.
    EXPECT_EQ(written.mid(13, 17).toHex(' '), Hex("0D000000 4572737465 0D0A 5A7765697465").toHex(' '));

    TFormDocument back;
    TLayoutSettings s;
    ASSERT_TRUE(ReadBytesInto(written, back, s).ok);
    EXPECT_EQ(WStr(back.Kat(0)->prods->At(0)->name), QStringLiteral("Erste\r\nZweite"));
}

TEST(ProjectFileFormat, FaceNameIsUtf16WithAOneByteLength)
{
    TLayoutSettings s;
    // Only the bytes from the charset through the byte after the face name are checked below.
    s.FontDialog1 = {0, clWindowText, QStringLiteral("Arial Black"), 0, 96, 24, fsBold};
    const QByteArray written = WriteToBytes(TFormDocument(), s);
    // Part C starts after the four-byte empty category count and the part B settings.
    const qsizetype c1 = 4 + EncodeSettings(s).size();
    // charset, colour, then L = 11 and 22 bytes of UTF-16LE, then pitch.
    EXPECT_EQ(written.mid(c1, 1 + 4 + 1 + 22 + 1).toHex(' '),
              Hex("00 080000FF 0B 41007200690061006C00200042006C00610063006B00 00").toHex(' '));
}

TEST(ProjectFileFormat, FaceNameLongerThanTheLengthByteIsCutTo255)
{
    TLayoutSettings s;
    // 300 characters cannot be stated in a one-byte length, so the reader must get back only the
    // first 255.
    s.FontDialog1.name = QString(300, QLatin1Char('x'));
    TFormDocument back;
    TLayoutSettings read;
    ASSERT_TRUE(ReadBytesInto(WriteToBytes(TFormDocument(), s), back, read).ok);
    EXPECT_EQ(read.FontDialog1.name, QString(255, QLatin1Char('x')));
}

// ---- reading ----

TEST(ProjectFileRead, EveryValueOfEveryPartSurvivesARoundTrip)
{
    TFormDocument doc;
    FillRichDocument(doc);
    const TLayoutSettings s = NonDefaultSettings();
    const TLayoutSettings defaults;
    // Fixture check: read starts from defaults, so a setting left at its default would compare
    // equal even if the reader skipped it.
    for (const TSettingInfo &info : LayoutSettingList()) {
        TLayoutSettings one = defaults;
        CopySetting(one, s, info);
        EXPECT_NE(one, defaults) << info.name << " is at its default in the fixture";
    }

    TFormDocument back;
    TLayoutSettings read;
    const ReadResult r = ReadBytesInto(WriteToBytes(doc, s), back, read);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // DocumentDifference returns an empty string when both documents hold the same categories,
    // fields and properties.
    EXPECT_EQ(DocumentDifference(doc, back), "");
    EXPECT_EQ(read, s);
    // A complete read leaves the document marked as unchanged and with updates enabled.
    EXPECT_FALSE(back.changed);
    EXPECT_FALSE(back.donotupdate);
}

TEST(ProjectFileRead, EarlyVersionEndingAfterTheNinthFontKeepsTheLaterSettings)
{
    TFormDocument doc;
    FillRichDocument(doc);
    // Only parts A, B and C: the file ends right after the fonts, which the reader must accept as
    // complete.
    const QByteArray early = EncodeCategories(doc) + EncodeSettings(TLayoutSettings()) + EncodeFonts(TLayoutSettings());

    TFormDocument back;
    // The target settings start off their defaults, so the test can tell which settings the short
    // file overwrote.
    TLayoutSettings current = NonDefaultSettings();
    const TLayoutSettings before = current;
    const ReadResult r = ReadBytesInto(early, back, current);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(back.KatCount(), 3);
    for (int32_t i = 0; i < back.KatCount(); ++i)
        EXPECT_EQ(back.Kat(i)->props, nullptr) << i;
    // Parts B and C come from the file (defaults here); everything later
    // keeps what it held before.
    TLayoutSettings expected = before;
    for (const TSettingInfo &info : LayoutSettingList())
        if (info.section == TFileSection::B || info.section == TFileSection::C)
            CopySetting(expected, TLayoutSettings(), info);
    EXPECT_EQ(current, expected);
}

TEST(ProjectFileRead, CategoryPropertiesWithFewerOrMoreEntriesThanCategories)
{
    TFormDocument doc;
    for (const char *name : {"A", "B", "C"})
        doc.AddKat(QString::fromLatin1(name));
    const TLayoutSettings s = NonDefaultSettings();
    // head runs from part A through the seventh optional section, so the property section built
    // below lands where D8 belongs.
    QByteArray head = EncodeCategories(doc) + EncodeSettings(s) + EncodeFonts(s);
    for (int d = 0; d < 7; ++d)
        head += EncodeOptional(s, d);

    struct Case {
        const char *what;
        int entries;
        int expectProps;
    };
    // expectProps is the smaller of the entry count and the three categories: one entry fills only
    // category 0, and five entries fill all three and drop the last two.
    for (const Case c : {Case{"fewer", 1, 1}, Case{"more", 5, 3}}) {
        TFileBytes d8;
        // D8 starts with its entry count; each entry is a flag, intro text, picture name, width,
        // position and a flag.
        d8.Int(c.entries);
        for (int i = 0; i < c.entries; ++i)
            d8.Bool(true)
                .Text(QStringLiteral("Intro %1").arg(i))
                .Text(QStringLiteral("b%1.png").arg(i))
                .Real(i + 0.5)
                .Int(i % 2)
                .Bool(i % 2 == 0);
        TFormDocument back;
        TLayoutSettings read;
        const ReadResult r = ReadBytesInto(head + d8.bytes + EncodeLines(s), back, read);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error.toStdString();
        ASSERT_EQ(back.KatCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const KatProps *p = back.Kat(i)->props;
            if (i >= c.expectProps) {
                EXPECT_EQ(p, nullptr) << c.what << " " << i;
                continue;
            }
            ASSERT_NE(p, nullptr) << c.what << " " << i;
            EXPECT_EQ(WStr(p->introtext), QStringLiteral("Intro %1").arg(i));
            EXPECT_EQ(WStr(p->bildname), QStringLiteral("b%1.png").arg(i));
            EXPECT_EQ(p->bildbreite, i + 0.5);
            EXPECT_EQ(p->bildpos, i % 2);
            EXPECT_EQ(p->textunter, i % 2 == 0);
        }
        // D9 after the discarded entries still lands in its settings.
        EXPECT_EQ(read.Shape9, s.Shape9) << c.what;
        EXPECT_EQ(read.LineWidthEd, s.LineWidthEd) << c.what;
    }
}

TEST(ProjectFileRead, PictureAlignmentOutsideZeroToTwoChangesNothing)
{
    struct Case {
        int32_t stored;
        int32_t expected;
    };
    // Values 0 to 2 are taken from the file; 3, -1 and 1000 leave the prior value 1 in place.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 1}, Case{-1, 1}, Case{1000, 1}}) {
        TLayoutSettings s;
        s.BildAlign = c.stored;
        TFormDocument back;
        TLayoutSettings read;
        // The target is preset to 1, so an ignored value shows as 1 rather than as a default.
        read.BildAlign = 1;
        ASSERT_TRUE(ReadBytesInto(EncodeFile(TFormDocument(), s), back, read).ok);
        EXPECT_EQ(read.BildAlign, c.expected) << c.stored;
    }
}

TEST(ProjectFileRead, ValuesPassThroughTheControls)
{
    TLayoutSettings s;
    // Each stored value is run through the limits and rounding of its setting, as the expectations
    // below show case by case.
    s.LinksEd = 2000; // margin bounds 0..1000
    s.ObenEd = -4;
    s.RechtsEd = std::numeric_limits<double>::quiet_NaN();
    s.UntenEd = 12.346;  // two decimals
    s.HellEd = 50.7;     // whole numbers 1..100
    s.SatEd = 900;       // -100..200
    s.BreitEd2 = 0.2;    // 1..10000
    s.FirstPageNr = -42; // no bounds
    QByteArray bytes = EncodeFile(TFormDocument(), s);
    // Overwrites the CapsCheck byte named by the existing comment with 0x7F, a true value other
    // than 1.
    bytes[4 + 4 + 4 + 23 + 8 * 5] = 0x7F; // B8 CapsCheck: any non-zero byte is true
    TFormDocument back;
    TLayoutSettings read;
    // Preset to false so that a true result can only come from the file.
    read.CapsCheck = false;
    ASSERT_TRUE(ReadBytesInto(bytes, back, read).ok);
    EXPECT_EQ(read.LinksEd, 1000);
    EXPECT_EQ(read.ObenEd, 0);
    EXPECT_EQ(read.RechtsEd, 0);
    EXPECT_EQ(read.UntenEd, 12.35);
    EXPECT_EQ(read.HellEd, 51);
    EXPECT_EQ(read.SatEd, 200);
    EXPECT_EQ(read.BreitEd2, 1);
    EXPECT_EQ(read.FirstPageNr, -42);
    EXPECT_TRUE(read.CapsCheck);
    // The writer stores the true it read back as the byte 1, not as 0x7F.
    EXPECT_EQ(static_cast<uint8_t>(WriteToBytes(back, read)[4 + 4 + 4 + 23 + 8 * 5]), 1);
}

TEST(ProjectFileRead, NegativeCountsReadNothing)
{
    TFileBytes a;
    // The bytes after the count form a valid A-B-C file, so the read succeeds and the negative
    // count yields no fields at all.
    a.Int(1).Text(QStringLiteral("K")).Int(-7); // a category whose field count is negative
    TFormDocument back;
    TLayoutSettings read;
    const ReadResult r =
        ReadBytesInto(a.bytes + EncodeSettings(TLayoutSettings()) + EncodeFonts(TLayoutSettings()), back, read);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(back.KatCount(), 1);
    EXPECT_EQ(back.Kat(0)->prods->count, 0u);
}

// ---- damaged files ----

TEST(ProjectFileDamage, NegativeTextLengthIsAClearError)
{
    TFileBytes a;
    // Category count 1, then -5 as the length of its name at byte 4; the trailing ints ensure the
    // error is the sign, not a short file.
    a.Int(1).Int(-5).Int(0).Int(0);
    TFormDocument back;
    TLayoutSettings read;
    const ReadResult r = ReadBytesInto(a.bytes, back, read);
    EXPECT_FALSE(r.ok);
    // The message gives the value, the section, the item path and the byte where the bad length
    // starts.
    EXPECT_EQ(r.error, QStringLiteral("Negative Textlänge -5 (Kategorien, Kategorie 1 von 1, Name, Byte 4)"));
}

TEST(ProjectFileDamage, CountsBeyondTheRemainingBytesFailAtOnce)
{
    struct Case {
        const char *what;
        QByteArray bytes;
        const char *reason;
        const char *where;
    };
    // Zero padding follows each huge count, so the failure comes from the count check and not from
    // running out of bytes while reading.
    const QByteArray kilobyte(1024, '\0');
    // One field with an empty row list still to follow: name, an empty text, an int, two reals and
    // an int.
    auto field = [] { return TFileBytes().Text("N").Text("").Int(0).Real(1).Real(1).Int(0).bytes; };
    const Case cases[] = {
        {"categories", TFileBytes().Int(2000000000).bytes + kilobyte, "Die Anzahl 2000000000 ist größer",
         "(Kategorien, Anzahl der Kategorien, Byte 0)"},
        {"fields", TFileBytes().Int(1).Text("K").Int(100).bytes + QByteArray(3999, '\0'), "Die Anzahl 100 ist größer",
         "Kategorie 1 von 1, Anzahl der Felder"},
        {"variant rows",
         TFileBytes().Int(1).Text("K").Int(1).bytes + field() + TFileBytes().Int(0x7FFFFFFF).bytes + kilobyte,
         "Die Anzahl 2147483647 ist größer", "Feld 1 von 1, Anzahl der Variantenzeilen"},
        {"cells", TFileBytes().Int(1).Text("K").Int(1).bytes + field() + TFileBytes().Int(1).Int(300).bytes + kilobyte,
         "Die Anzahl 300 ist größer", "Variantenzeile 1 von 1, Anzahl der Zellen"},
        {"pictures",
         TFileBytes().Int(1).Text("K").Int(1).bytes + field() + TFileBytes().Int(0).Int(100).bytes + kilobyte,
         "Die Anzahl 100 ist größer", "Feld 1 von 1, Anzahl der Bilder"},
        {"text", TFileBytes().Int(1).Int(1000000).bytes + kilobyte, "Die Datei endet vorzeitig",
         "(Kategorien, Kategorie 1 von 1, Name, Byte 4)"},
        {"category properties",
         EncodeFile(TFormDocument(), TLayoutSettings()).chopped(EncodeLines(TLayoutSettings()).size() + 4) +
             TFileBytes().Int(1000000).bytes,
         "Die Anzahl 1000000 ist größer", "(Kategorie-Eigenschaften, Anzahl der Einträge"},
    };
    for (const Case &c : cases) {
        TFormDocument back;
        TLayoutSettings read;
        const ReadResult r = ReadBytesInto(c.bytes, back, read);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.reason))) << c.what << ": " << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.where))) << c.what << ": " << r.error.toStdString();
    }
}

TEST(ProjectFileDamage, CellsReadBeforeTheBreakStay)
{
    // One field whose one row announces three cells; the file ends inside
    // the third: the first two are kept for rescue, the third is not there.
    const QByteArray whole = TFileBytes()
                                 .Int(1)
                                 .Text("K")
                                 .Int(1)
                                 .Text("N")
                                 .Text("")
                                 .Int(0)
                                 .Real(6)
                                 .Real(1.25)
                                 .Int(0)
                                 .Int(1)
                                 .Int(3)
                                 .Text("a")
                                 .Text("bc")
                                 .Text("def")
                                 .bytes;
    TFormDocument back;
    TLayoutSettings read;
    // Chopping 2 bytes leaves the third cell's length and only "d" of "def".
    const ReadResult r = ReadBytesInto(whole.chopped(2), back, read);
    ASSERT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("Zelle 3 von 3"))) << r.error.toStdString();
    ASSERT_EQ(back.KatCount(), 1);
    // Path to the cells: first category, first field, first variant row.
    const TDynaList<PropRec> *cells = back.Kat(0)->prods->At(0)->varianten->At(0)->props;
    ASSERT_EQ(cells->count, 2u);
    EXPECT_EQ(WStr(cells->At(0)->text), "a");
    EXPECT_EQ(WStr(cells->At(1)->text), "bc");
}

TEST(ProjectFileDamage, RecordsAnnouncedButNotReachedAreNotThere)
{
    // Lists are appended whole when their counts are read; a file that ends
    // inside them keeps exactly the records it got to, as before.
    auto field = [](const char *name, int rows, int pictures) {
        TFileBytes f;
        f.Text(name).Text("").Int(0).Real(6).Real(1.25).Int(0).Int(rows);
        for (int v = 0; v < rows; ++v)
            f.Int(1).Text("z");
        f.Int(pictures);
        for (int b = 0; b < pictures; ++b)
            f.Real(2.5).Text("bild.png");
        return f.bytes;
    };
    // Three categories announced, the first with three, two or one fields
    // (a count must fit into the bytes that follow it).
    const QByteArray head = TFileBytes().Int(3).Text("K1").Int(3).bytes;
    const QByteArray head2 = TFileBytes().Int(3).Text("K1").Int(2).bytes;
    const QByteArray head1 = TFileBytes().Int(3).Text("K1").Int(1).bytes;
    const QByteArray first = field("A", 3, 2);
    struct Case {
        const char *what;
        QByteArray bytes;
        int kats, fieldsOfFirst, rowsOfFirstField, picturesOfFirstField;
    };
    const Case cases[] = {
        {"inside the second category's name",
         head + first + field("B", 0, 0) + field("C", 0, 0) + TFileBytes().Int(5).bytes, 1, 3, 3, 2},
        {"inside the second field's name", head2 + first + TFileBytes().Int(9).bytes, 1, 1, 3, 2},
        {"inside the second field's width", head2 + first + TFileBytes().Text("B").Text("").Int(0).bytes, 1, 2, 3, 2},
        {"inside the third row's cell", head1 + first.left(first.indexOf(QByteArray("z", 1), 60)), 1, 1, 3, 0},
        {"inside the second picture", head1 + first.chopped(8), 1, 1, 3, 1},
    };
    for (const Case &c : cases) {
        TFormDocument back;
        TLayoutSettings read;
        const ReadResult r = ReadBytesInto(c.bytes, back, read);
        ASSERT_FALSE(r.ok) << c.what;
        ASSERT_EQ(back.KatCount(), c.kats) << c.what;
        const KatRec *k = back.Kat(0);
        EXPECT_EQ(WStr(k->name), "K1") << c.what;
        ASSERT_EQ(int(k->prods->count), c.fieldsOfFirst) << c.what;
        const ProdRec *p = k->prods->At(0);
        EXPECT_EQ(WStr(p->name), "A") << c.what;
        EXPECT_EQ(int(p->varianten->count), c.rowsOfFirstField) << c.what;
        EXPECT_EQ(int(p->bilder->count), c.picturesOfFirstField) << c.what;
        // Any picture kept must be complete, with its full file name.
        for (uint32_t b = 0; b < p->bilder->count; ++b)
            EXPECT_EQ(WStr(p->bilder->At(b)->filename), "bild.png") << c.what;
    }
}

TEST(ProjectFileDamage, EveryTruncationOpensCleanlyOrReportsWhereItBroke)
{
    TFormDocument doc;
    FillRichDocument(doc);
    const TLayoutSettings s = NonDefaultSettings();
    const QByteArray full = WriteToBytes(doc, s);

    // Where a file may end: after the fonts and after each optional section.
    QList<qsizetype> ends;
    qsizetype at = EncodeCategories(doc).size() + EncodeSettings(s).size() + EncodeFonts(s).size();
    ends << at;
    for (int d = 0; d < 7; ++d)
        ends << (at += EncodeOptional(s, d).size());
    ends << (at += EncodeKatProps(doc).size());
    ends << (at += EncodeLines(s).size());
    // The sections must add up to the whole written file, or the end points above would be wrong.
    ASSERT_EQ(at, full.size());

    const qsizetype partB = EncodeCategories(doc).size();
    const qsizetype partC = partB + EncodeSettings(s).size();
    for (qsizetype cut = 0; cut <= full.size(); ++cut) {
        QString title;
        TFormDocument back;
        // maincap and the titleChanged hook let the test see the title a failed read sets.
        back.maincap = QStringLiteral("Formular");
        back.titleChanged = [&](const QString &t) { title = t; };
        TLayoutSettings read;
        const ReadResult r = ReadBytesInto(full.left(cut), back, read);
        EXPECT_FALSE(back.donotupdate) << cut;
        EXPECT_TRUE(back.afilename.isEmpty()) << cut;
        // Cutting at a valid end point is a complete older-style file: success and no unsaved
        // mark.
        if (ends.contains(cut)) {
            EXPECT_TRUE(r.ok) << cut << ": " << r.error.toStdString();
            EXPECT_FALSE(back.changed) << cut;
            continue;
        }
        ASSERT_FALSE(r.ok) << cut;
        // A failed read marks the document as changed and untitled, so the rescued data is not
        // taken for the saved file.
        EXPECT_TRUE(back.changed) << cut;
        EXPECT_EQ(title, QStringLiteral("Formular - [unbenannt.fdx*]")) << cut;
        // Either the item is cut, or a count announces more than is left.
        EXPECT_TRUE(r.error.startsWith(QStringLiteral("Die Datei endet vorzeitig (")) ||
                    r.error.contains(QStringLiteral("Bytes fassen können (")))
            << cut << ": " << r.error.toStdString();
        EXPECT_TRUE(r.error.endsWith(QStringLiteral(")"))) << cut;
        // Maps the cut offset to the section it falls in; cut 0 is inside part A, since 0 is not a
        // valid end point.
        const char *part = cut < partB     ? "(Kategorien, "
                           : cut < partC   ? "(Layout-Einstellungen, "
                           : cut < ends[0] ? "(Schriftarten, "
                           : cut < ends[7] ? "(weitere Einstellungen, "
                           : cut < ends[8] ? "(Kategorie-Eigenschaften, "
                                           : "(Linien-Einstellungen, ";
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(part))) << cut << ": " << r.error.toStdString();
        // What was read stays: a cut after part A keeps every category and field.
        if (cut >= partB) {
            ASSERT_EQ(back.KatCount(), doc.KatCount()) << cut;
            for (int32_t i = 0; i < doc.KatCount(); ++i)
                EXPECT_EQ(back.Kat(i)->prods->count, doc.Kat(i)->prods->count) << cut;
        }
    }
}

TEST(ProjectFileDamage, MessagesNameTheSectionAndItem)
{
    TFormDocument doc;
    FillRichDocument(doc);
    const TLayoutSettings s = NonDefaultSettings();
    const QByteArray full = WriteToBytes(doc, s);
    const qsizetype b = EncodeCategories(doc).size();
    const qsizetype c = b + EncodeSettings(s).size();
    qsizetype d = c + EncodeFonts(s).size();
    // d6 and d8 are the starts of the sixth and eighth optional sections, from the fixed sizes of
    // the sections before them.
    const qsizetype d6 = d + 1 + 4 + 1 + 8 + 1;
    const qsizetype d8 = d6 + 9 + 1;
    const qsizetype d9 = d8 + EncodeKatProps(doc).size();
    struct Case {
        qsizetype cut;
        QString message;
    };
    // The byte in each message is where the interrupted item begins, not where the data stops: a
    // cut at 2 reports byte 0 for the four-byte count, and a cut at c + 7 reports c + 6, after the
    // charset, four colour bytes and the length byte.
    const Case cases[] = {
        {2, QStringLiteral("Die Datei endet vorzeitig (Kategorien, Anzahl der Kategorien, Byte 0)")},
        {b + 21, QStringLiteral("Die Datei endet vorzeitig (Layout-Einstellungen, Einstellung FilenameEdit1, Byte %1)")
                     .arg(b + 19)},
        {c + 7, QStringLiteral("Die Datei endet vorzeitig (Schriftarten, Schriftart FontDialog1, Schriftname, Byte %1)")
                    .arg(c + 6)},
        {d6 + 3,
         QStringLiteral("Die Datei endet vorzeitig (weitere Einstellungen, Einstellung Shape5, Byte %1)").arg(d6 + 1)},
        {d8 + 8, QStringLiteral("Die Datei endet vorzeitig (Kategorie-Eigenschaften, Eintrag 1 von 3, Einleitungstext, "
                                "Byte %1)")
                     .arg(d8 + 5)},
        {d9 + 20,
         QStringLiteral("Die Datei endet vorzeitig (Linien-Einstellungen, Einstellung Shape8, Byte %1)").arg(d9 + 20)},
    };
    for (const Case &k : cases) {
        TFormDocument back;
        TLayoutSettings read;
        EXPECT_EQ(ReadBytesInto(full.left(k.cut), back, read).error, k.message) << k.cut;
    }
}

TEST(ProjectFileDamage, RescueBeforeTheWindowHasItsTitleStillCountsAsUnsaved)
{
    // No maincap yet: the flag is the document's, whatever the title.
    TFormDocument back;
    TLayoutSettings read;
    // Two bytes cannot hold the four-byte category count, so the read fails at once.
    ASSERT_FALSE(ReadBytesInto(Hex("0100"), back, read).ok);
    EXPECT_TRUE(back.changed);
}

// ---- files on disk ----

class ProjectFileOnDisk : public ::testing::Test {
protected:
    // Each test gets its own QTemporaryDir, which is removed with its contents when the fixture is
    // destroyed.
    QString Path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    void Write(const QString &path, const QByteArray &bytes) { ASSERT_TRUE(WriteFileBytes(path, bytes)); }
    QByteArray Read(const QString &path) { return ReadFileBytes(path); }
    QTemporaryDir dir;
};

TEST_F(ProjectFileOnDisk, OpenSetsTheFileNameAndTheTitle)
{
    TFormDocument doc;
    FillRichDocument(doc);
    Write(Path("Kunden.fdx"), WriteToBytes(doc, NonDefaultSettings()));

    TFormDocument back;
    back.maincap = QStringLiteral("Formular");
    // The document is marked changed before opening, so the test can see that a successful open
    // clears the mark.
    back.SetChanged();
    TLayoutSettings read;
    TError error;
    ASSERT_TRUE(OpenFileWithName(Path("Kunden.fdx"), back, read, &error)) << Words(error).toStdString();
    EXPECT_EQ(back.afilename, Path("Kunden.fdx"));
    EXPECT_FALSE(back.changed);
    // The title uses only the file's base name, without the unsaved star.
    EXPECT_EQ(back.WindowTitle(), QStringLiteral("Formular - [Kunden.fdx]"));
    EXPECT_EQ(DocumentDifference(doc, back), "");
}

TEST_F(ProjectFileOnDisk, FileThatCannotBeOpenedLeavesTheDocumentAlone)
{
    TFormDocument doc;
    FillRichDocument(doc);
    doc.afilename = QStringLiteral("/somewhere/else.fdx");
    doc.changed = true;
    TLayoutSettings s = NonDefaultSettings();
    TError error;
    EXPECT_FALSE(OpenFileWithName(Path("missing.fdx"), doc, s, &error));
    // The error starts with the path and ": ", followed by the system's reason.
    EXPECT_TRUE(Words(error).startsWith(Path("missing.fdx") + QStringLiteral(": "))) << Words(error).toStdString();
    EXPECT_TRUE(Words(error).contains(QStringLiteral("No such file"))) << Words(error).toStdString();
    // A failed open leaves the categories, file name, changed flag and settings as they were.
    EXPECT_EQ(doc.KatCount(), 3);
    EXPECT_EQ(doc.afilename, QStringLiteral("/somewhere/else.fdx"));
    EXPECT_TRUE(doc.changed);
    EXPECT_EQ(s, NonDefaultSettings());
}

TEST_F(ProjectFileOnDisk, DamagedFileIsKeptForRescueButUntitled)
{
    TFormDocument doc;
    FillRichDocument(doc);
    const QByteArray full = WriteToBytes(doc, TLayoutSettings());
    // 30 bytes into part B, so part A is complete and the break is inside the layout settings.
    const QByteArray cut = full.left(EncodeCategories(doc).size() + 30);
    Write(Path("test.fdx"), cut);

    TFormDocument back;
    TLayoutSettings read;
    TError error;
    EXPECT_FALSE(OpenFileWithName(Path("test.fdx"), back, read, &error));
    EXPECT_TRUE(Words(error).startsWith(Path("test.fdx") +
                                        QStringLiteral(": Die Datei endet vorzeitig (Layout-Einstellungen, ")))
        << Words(error).toStdString();
    EXPECT_EQ(back.KatCount(), 3);
    EXPECT_TRUE(back.afilename.isEmpty());
    EXPECT_TRUE(back.changed);
    EXPECT_FALSE(back.donotupdate);
    // A save now needs a new name: the damaged file cannot be overwritten by it.
    EXPECT_FALSE(SaveTheFile(back, read, &error));
    // The damaged file on disk keeps its bytes.
    EXPECT_EQ(Read(Path("test.fdx")), cut);
}

TEST_F(ProjectFileOnDisk, SaveWritesTheFileAndLeavesTheChangedStateToTheCaller)
{
    TFormDocument doc;
    FillRichDocument(doc);
    doc.maincap = QStringLiteral("Formular");
    doc.SetChanged();
    doc.afilename = Path("neu.fdx");
    TError error;
    ASSERT_TRUE(SaveTheFile(doc, NonDefaultSettings(), &error)) << Words(error).toStdString();
    // The saved bytes match the independent encoder exactly.
    EXPECT_EQ(Read(Path("neu.fdx")), EncodeFile(doc, NonDefaultSettings()));
    // Saving does not clear the changed flag; that is left to the caller.
    EXPECT_TRUE(doc.changed);
    // No temporary or extra file is left next to the saved one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("neu.fdx")});
}

TEST_F(ProjectFileOnDisk, FailedSaveReportsWhyAndKeepsEverything)
{
    TFormDocument doc;
    FillRichDocument(doc);
    doc.changed = true;
    doc.afilename = Path("no/such/folder/x.fdx");
    TError error;
    EXPECT_FALSE(SaveTheFile(doc, TLayoutSettings(), &error));
    EXPECT_TRUE(Words(error).startsWith(Path("no/such/folder/x.fdx") + QStringLiteral(": ")))
        << Words(error).toStdString();
    // The message must carry a reason after the path and ": ", not just the path.
    EXPECT_GT(Words(error).size(), doc.afilename.size() + 2);
    EXPECT_TRUE(doc.changed);
    EXPECT_EQ(doc.afilename, Path("no/such/folder/x.fdx"));
}

TEST(ProjectFileWrite, DeviceThatRefusesTheBytesIsAnErrorNotAnException)
{
    TFormDocument doc;
    FillRichDocument(doc);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A read-only buffer refuses every write, which makes WriteProject's write fail.
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    TError error;
    EXPECT_NO_THROW(EXPECT_FALSE(WriteProject(buffer, doc, NonDefaultSettings(), &error)));
    EXPECT_TRUE(Words(error).startsWith(QStringLiteral("Schreiben fehlgeschlagen: "))) << Words(error).toStdString();
    // WriteProject works on a bare device and leaves the file name empty; the expectation's own
    // text says SaveTheFile adds it.
    EXPECT_TRUE(error.file.isEmpty()) << "a device has no name; SaveTheFile gives it";
}

TEST_F(ProjectFileOnDisk, SaveThatFailsMidwayLeavesThePreviousFileWhole)
{
    // A file size limit makes the write fail after the first block, as a full
    // disk would.
    const QByteArray old("the previous project");
    Write(Path("alt.fdx"), old);
    TFormDocument doc;
    // 200 categories of 20 long-named fields give a file far larger than the 4096-byte limit
    // below.
    for (int i = 0; i < 200; ++i) {
        doc.AddKat(QStringLiteral("Kategorie %1").arg(i));
        for (int j = 0; j < 20; ++j)
            doc.AddProd(QStringLiteral("Feld mit einem etwas längeren Namen %1").arg(j), fkText, 6, 1.25);
    }
    doc.afilename = Path("alt.fdx");

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing the
    // test process.
    auto *previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    TError error;
    const bool ok = SaveTheFile(doc, TLayoutSettings(), &error);
    // The limit and the signal handler are restored before any expectation, so later tests write
    // normally.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(ok);
    EXPECT_TRUE(Words(error).startsWith(Path("alt.fdx") + QStringLiteral(": "))) << Words(error).toStdString();
    // The earlier content of the target survives the failed save byte for byte.
    EXPECT_EQ(Read(Path("alt.fdx")), old);
    // No partly written file is left in the folder after the failure.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("alt.fdx")});
}
