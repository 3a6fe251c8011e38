/*
 * Tests the conversion between a form with its layout settings and JSON: FormToJson builds the
 * object, FormFromJson reads it back, and OpenJsonForm does the same from a file. Most tests prove
 * nothing is lost by comparing project-file bytes before and after a trip through JSON text.
 * Others check how hand-written JSON is read: which defaults fill missing members, how values are
 * bent to what their controls hold, and that every bad member, file problem or failed allocation
 * becomes an error saying where it arose.
 */
#include "core/dynaarray.h"
#include "core/formjson.h"
#include "core/projectfile.h"
#include "language/errortext.h"
#include "tests/core/formfixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include "tests/testfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Through JSON text and back, as a person's script would see it.
QByteArray ThroughJsonText(const TFormDocument &doc, const TLayoutSettings &s)
{
    // Indented output keeps the text close to what a person would edit; the tests that search it
    // for strings such as "NaN" rely on each value appearing as its own JSON string.
    return QJsonDocument(FormToJson(doc, s)).toJson(QJsonDocument::Indented);
}

// The error put into words; empty when there is none.
bool FromJsonText(const QByteArray &text, TFormDocument &doc, TLayoutSettings &s, QString *error)
{
    // A syntax error stops here, before FormFromJson runs, so the message comes from Qt's parser
    // rather than from ErrorText.
    QJsonParseError parse;
    const QJsonDocument json = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError) {
        *error = parse.errorString();
        return false;
    }
    TError failure;
    // A text whose top level is an array still reaches FormFromJson, as an empty object; ErrorText
    // gives an empty string when nothing failed.
    const bool ok = FormFromJson(json.object(), doc, s, &failure);
    *error = ErrorText(failure, nullptr);
    return ok;
}

// Turns project bytes into a document, then JSON text, then a second document, and writes that
// again. The result can only equal the input if reading, both JSON directions and writing each
// lose nothing.
QByteArray FdxThroughJson(const QByteArray &fdx)
{
    // QBuffer needs a non-const QByteArray to point at, so the const input is copied first.
    QByteArray copy = fdx;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TFormDocument doc;
    TLayoutSettings s;
    TError failure;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void; on failure the caller's byte comparison still reports the difference.
    EXPECT_TRUE(ReadProject(buffer, doc, s, &failure)) << ErrorText(failure, nullptr).toStdString();
    QString error;
    TFormDocument back;
    TLayoutSettings backSettings;
    EXPECT_TRUE(FromJsonText(ThroughJsonText(doc, s), back, backSettings, &error)) << error.toStdString();
    return WriteToBytes(back, backSettings);
}

// memcpy reinterprets the bits without the undefined behaviour of casting pointers between integer
// and floating-point types.
double FromBits(quint64 bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

} // namespace

// ---- lossless both ways ----

TEST(FormJson, FdxToJsonToFdxIsByteIdentical)
{
    // The cases cover an empty form, a full form, and settings at their defaults or away from all
    // of them, so defaults and set values are both checked.
    struct Case {
        const char *what;
        bool rich;
        bool nonDefault;
    };
    for (const Case c : {Case{"empty form, default settings", false, false}, Case{"every value set", true, true},
                         Case{"rich form, default settings", true, false}}) {
        TFormDocument doc;
        if (c.rich)
            FillRichDocument(doc);
        const TLayoutSettings s = c.nonDefault ? NonDefaultSettings() : TLayoutSettings();
        const QByteArray fdx = WriteToBytes(doc, s);
        // Comparing hex strings makes a failure show readable bytes instead of raw binary.
        EXPECT_EQ(FdxThroughJson(fdx).toHex(), fdx.toHex()) << c.what;
    }
}

TEST(FormJson, SampleProjectRoundTripsAndMatchesItsJsonSource)
{
    const QByteArray fdx = ReadFileBytes(QStringLiteral(FORMIDEX_DATA_DIR "/test.fdx"));
    ASSERT_FALSE(fdx.isEmpty());
    // The shipped sample file must already be in the exact form the writer produces, or this byte
    // equality fails.
    EXPECT_EQ(FdxThroughJson(fdx), fdx);

    // test.fdx is generated from test.json; the two must not drift apart.
    TFormDocument doc;
    TLayoutSettings s;
    QString error;
    ASSERT_TRUE(FromJsonText(ReadFileBytes(QStringLiteral(FORMIDEX_DATA_DIR "/test.json")), doc, s, &error))
        << error.toStdString();
    // Rebuilding test.fdx from test.json must give the same bytes, so a change to either file
    // alone is caught.
    EXPECT_EQ(WriteToBytes(doc, s), fdx);
    EXPECT_GE(doc.KatCount(), 4);
}

TEST(FormJson, EveryDoubleSurvivesBitForBit)
{
    // Special values that plain JSON numbers cannot hold, or that text conversion easily rounds:
    // NaNs with sign and payload, negative zero, infinities, the smallest subnormal, the largest
    // double and fractions with no exact decimal form.
    const double special[] = {
        std::numeric_limits<double>::quiet_NaN(),
        FromBits(0x7FF0000000000001ULL), // a signalling NaN with a payload
        FromBits(0xFFF8000000000000ULL), // a negative NaN
        -0.0,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::max(),
        0.1,
        1.0 / 3.0,
        -1e-300,
        9007199254740993.0,
    };
    // A fixed seed keeps the 3000 random bit patterns, and so any failure, the same on every run.
    std::mt19937_64 random(20240611);
    QList<double> values(std::begin(special), std::end(special));
    for (int i = 0; i < 3000; ++i)
        values << FromBits(random());

    TFormDocument doc;
    doc.AddKat(QStringLiteral("Zahlen"));
    for (double v : values) {
        // Each value goes into the record as given and negated, and once more into a picture, so
        // every double member of these records is exercised.
        ProdRec *p = doc.AddProd(QStringLiteral("f"), fkText, v, -v);
        doc.AddBild(*p, QString(), v);
    }
    // Negative zero in a category's properties checks that the props object takes the same path as
    // field values.
    doc.SetKatProps(*doc.Kat(0), QString(), QString(), -0.0, 0, false);

    const QByteArray text = ThroughJsonText(doc, TLayoutSettings());
    // JSON numbers cannot express these values, so the text carries them as strings: "-0", "NaN"
    // for the plain quiet NaN, "NaN:" with the hex bits for any other NaN, and "-Infinity".
    EXPECT_TRUE(text.contains("\"-0\""));
    EXPECT_TRUE(text.contains("\"NaN\""));
    EXPECT_TRUE(text.contains("\"NaN:0x7FF0000000000001\""));
    EXPECT_TRUE(text.contains("\"-Infinity\""));
    TFormDocument back;
    TLayoutSettings s;
    QString error;
    ASSERT_TRUE(FromJsonText(text, back, s, &error)) << error.toStdString();
    // DocumentDifference compares doubles bitwise, so NaN payloads and the sign of zero count as
    // differences.
    EXPECT_EQ(DocumentDifference(doc, back), "");
}

TEST(FormJson, ColoursAreReadableAndLossless)
{
    struct Case {
        TColorRef stored;
        const char *json;
    };
    // A stored colour with a zero top byte is written as #RRGGBB with its low byte first:
    // 0x00112233 gives red 33, green 22, blue 11, hence "#332211". Any nonzero top byte makes the
    // value be written as its full 0x hex number instead, so it is not lost.
    const Case cases[] = {
        {0x00800000, "#000080"},    {0x00112233, "#332211"},    {0x00000000, "#000000"},
        {0xFF000008, "0xFF000008"}, {0xFF00000F, "0xFF00000F"}, {0x01234567, "0x01234567"},
    };
    for (const Case &c : cases) {
        TLayoutSettings s;
        s.Shape4 = c.stored;
        s.FontDialog3.color = c.stored;
        const QJsonObject json = FormToJson(TFormDocument(), s);
        // Colours are checked both as a plain setting and inside a font object, as both go through
        // the same colour form.
        EXPECT_EQ(json["settings"]["Shape4"].toString(), QString::fromLatin1(c.json));
        EXPECT_EQ(json["settings"]["FontDialog3"]["color"].toString(), QString::fromLatin1(c.json));
        TFormDocument doc;
        TLayoutSettings back;
        TError error;
        ASSERT_TRUE(FormFromJson(json, doc, back, &error)) << ErrorText(error, nullptr).toStdString();
        EXPECT_EQ(back.Shape4, c.stored) << c.json;
        EXPECT_EQ(back.FontDialog3.color, c.stored) << c.json;
    }
    // Numbers and short hex forms are accepted too.
    TFormDocument doc;
    TLayoutSettings back;
    QString error;
    // Reading also takes a JSON number and a short 0x form as the stored value itself, while
    // "#0000FF" is turned around into 0x00FF0000 as the #RRGGBB form always is.
    ASSERT_TRUE(
        FromJsonText(R"({"settings": {"Shape1": 255, "Shape2": "0xff", "Shape3": "#0000FF"}})", doc, back, &error))
        << error.toStdString();
    EXPECT_EQ(back.Shape1, 0xFFu);
    EXPECT_EQ(back.Shape2, 0xFFu);
    EXPECT_EQ(back.Shape3, 0x00FF0000u);
}

TEST(FormJson, NamedMembersForPeople)
{
    TFormDocument doc;
    FillRichDocument(doc);
    const QJsonObject json = FormToJson(doc, NonDefaultSettings());
    // Field index 1 of the first category is a fixed field of FillRichDocument, so these names
    // must match that fixture.
    const QJsonObject field = json["categories"][0]["fields"][1].toObject();
    EXPECT_EQ(field["name"].toString(), QStringLiteral("Lieferung"));
    EXPECT_EQ(field["kind"].toString(), QStringLiteral("check"));
    EXPECT_EQ(field["descr"].toString(), QStringLiteral("zweiter Text"));
    EXPECT_EQ(field["anzpreis"].toInt(), 2);
    EXPECT_EQ(field["varianten"][0][2].toString(), QStringLiteral("9,90"));
    EXPECT_EQ(field["bilder"][1]["filename"].toString(), QStringLiteral("b.gif"));
    // A kind with no name is written as its number rather than rejected, so it comes back
    // unchanged.
    EXPECT_EQ(json["categories"][0]["fields"][3]["kind"].toInt(), 7);
    // A category without properties gets JSON null, not an empty object, which keeps "no props"
    // apart from "props at their defaults".
    EXPECT_TRUE(json["categories"][1]["props"].isNull());
    EXPECT_EQ(json["categories"][0]["props"]["bildname"].toString(), QStringLiteral("bild.png"));
    EXPECT_EQ(json["settings"]["FontDialog1"]["name"].toString(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(json["settings"]["FontDialog1"].toObject().size(), 7);
    EXPECT_EQ(json["settings"]["BildAlign"].toInt(), 1);
    // Every entry of LayoutSettingList appears in the JSON, none missing or extra.
    EXPECT_EQ(json["settings"].toObject().size(), static_cast<qsizetype>(LayoutSettingList().size()));
}

// ---- hand-written files ----

TEST(FormJson, MissingMembersTakeTheirDefaults)
{
    TFormDocument doc;
    // The settings start away from every default; the final comparison then shows that a setting
    // missing from the JSON is reset to its default, not kept.
    TLayoutSettings s = NonDefaultSettings();
    QString error;
    ASSERT_TRUE(FromJsonText(R"({"categories": [{"name": "Kunde", "fields": [{"name": "Name"}, {"kind": "radio"}]},
                                                {"props": {"introtext": "Hallo"}}],
                                 "settings": {"LinksEd": 20, "FontDialog2": {"size": 30}}})",
                             doc, s, &error))
        << error.toStdString();
    ASSERT_EQ(doc.KatCount(), 2);
    const ProdRec *name = doc.Kat(0)->prods->At(0);
    EXPECT_EQ(WStr(name->name), QStringLiteral("Name"));
    EXPECT_EQ(name->kind, fkText);
    // A field without width, height, variants or pictures gets 6 by 1.25, anzpreis 0, one empty
    // variant row and no pictures.
    EXPECT_EQ(name->width, 6.0);
    EXPECT_EQ(name->height, 1.25);
    EXPECT_EQ(name->anzpreis, 0);
    ASSERT_EQ(name->varianten->count, 1u);
    EXPECT_EQ(name->varianten->At(0)->props->count, 0u);
    EXPECT_EQ(name->bilder->count, 0u);
    // Omitting props leaves the pointer null, while giving props with only introtext creates them
    // with the rest at defaults, such as bildbreite 3.
    EXPECT_EQ(doc.Kat(0)->props, nullptr);
    EXPECT_EQ(doc.Kat(0)->prods->At(1)->kind, fkRadio);
    EXPECT_EQ(WStr(doc.Kat(1)->name), QString());
    ASSERT_NE(doc.Kat(1)->props, nullptr);
    EXPECT_EQ(WStr(doc.Kat(1)->props->introtext), QStringLiteral("Hallo"));
    EXPECT_EQ(doc.Kat(1)->props->bildbreite, 3.0);

    TLayoutSettings expected;
    expected.LinksEd = 20;
    expected.FontDialog2.size = 30;
    EXPECT_EQ(s, expected);
}

TEST(FormJson, SettingsPassThroughTheirControls)
{
    TFormDocument doc;
    TLayoutSettings s;
    QString error;
    // Each value is brought into its control's range and precision: LinksEd 2000 is cut to 1000,
    // HellEd 50.6 rounds to 51, UntenEd 1.234 keeps two decimals as 1.23, and a NaN for BreitEd3
    // becomes 1.
    ASSERT_TRUE(FromJsonText(R"({"settings": {"LinksEd": 2000, "HellEd": 50.6, "BreitEd3": "NaN", "UntenEd": 1.234}})",
                             doc, s, &error))
        << error.toStdString();
    EXPECT_EQ(s.LinksEd, 1000);
    EXPECT_EQ(s.HellEd, 51);
    EXPECT_EQ(s.BreitEd3, 1);
    EXPECT_EQ(s.UntenEd, 1.23);
}

TEST(FormJson, BadMembersAreNamedByTheirPath)
{
    struct Case {
        const char *json;
        const char *error;
    };
    // Errors are German and start with the JSON path of the member, dots for objects and brackets
    // for indices; startsWith is used because range messages go on with their bounds. Names are
    // matched exactly, so "Linksed" is unknown.
    const Case cases[] = {
        {R"({"settings": {"LinksEd": "zwölf"}})", "settings.LinksEd: Zahl erwartet"},
        {R"({"settings": {"Linksed": 12}})", "settings.Linksed: unbekanntes Element"},
        {R"({"settings": {"CapsCheck": 1}})", "settings.CapsCheck: true oder false erwartet"},
        {R"({"settings": {"FirstPageNr": 1.5}})", "settings.FirstPageNr: ganze Zahl von"},
        {R"({"settings": {"FirstPageNr": 3000000000}})", "settings.FirstPageNr: ganze Zahl von"},
        {R"({"settings": {"BildAlign": 3}})", "settings.BildAlign: ganze Zahl von 0 bis 2 erwartet"},
        {R"({"settings": {"Shape5": "#12345"}})", "settings.Shape5: Farbe erwartet"},
        {R"({"settings": {"Shape5": -1}})", "settings.Shape5: ganze Zahl von"},
        {R"({"settings": {"FontDialog4": {"style": 256}}})", "settings.FontDialog4.style: ganze Zahl von"},
        {R"({"settings": {"FontDialog4": {"colour": 0}}})", "settings.FontDialog4.colour: unbekanntes Element"},
        {R"({"settings": {"KopfEd": "Ωmega"}})",
         "settings.KopfEd: enthält Zeichen, die Windows-1252 nicht speichern kann"},
        {R"({"settings": []})", "settings: Objekt erwartet"},
        {R"({"categories": {}})", "categories: Liste erwartet"},
        {R"({"categories": [{}, {"fields": [{}, {"kind": "box"}]}]})",
         "categories[1].fields[1].kind: „text“, „check“, „radio“ oder eine Zahl erwartet"},
        {R"({"categories": [{"fields": [{"varianten": [["a", 5]]}]}]})",
         "categories[0].fields[0].varianten[0][1]: Zeichenkette erwartet"},
        {R"({"categories": [{"fields": [{"bilder": [{"width": true}]}]}]})",
         "categories[0].fields[0].bilder[0].width: Zahl erwartet"},
        {R"({"categories": [{"props": 5}]})", "categories[0].props: Objekt erwartet"},
        {R"({"categories": [{"name": "a\u0000b"}]})", "categories[0].name: enthält ein Nullzeichen"},
        {R"({"kategorien": []})", "kategorien: unbekanntes Element"},
    };
    for (const Case &c : cases) {
        TFormDocument doc;
        TLayoutSettings s;
        QString error;
        EXPECT_FALSE(FromJsonText(c.json, doc, s, &error)) << c.json;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << c.json << " gave: " << error.toStdString();
    }
    TFormDocument doc;
    TLayoutSettings s;
    QString error;
    // A 256-character font name is built in code so the limit of 255 is checked one past its edge.
    EXPECT_FALSE(FromJsonText(
        QJsonDocument(QJsonObject{{"settings", QJsonObject{{"FontDialog1", QJsonObject{{"name", QString(256, 'a')}}}}}})
            .toJson(),
        doc, s, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("settings.FontDialog1.name: ein Schriftname hat höchstens 255")));
}

TEST(FormJson, RunningOutOfMemoryIsAnErrorNotAnException)
{
    // The JSON is parsed before the allocator is swapped, so only the record arrays that
    // FormFromJson fills can fail.
    const QJsonObject json = QJsonDocument::fromJson(R"({"categories": [{"name": "Kunde"}]})").object();
    TFormDocument doc;
    TLayoutSettings s;
    TError error;
    // Every record-array allocation returns null. EXPECT_NO_THROW does not leave the test, so the
    // old allocator is always restored before the checks.
    const BlockAllocator old = SetBlockAllocator([](std::size_t) -> void * { return nullptr; });
    bool ok = true;
    EXPECT_NO_THROW(ok = FormFromJson(json, doc, s, &error));
    SetBlockAllocator(old);
    EXPECT_FALSE(ok);
    // Running out of memory reaches the caller as this message in the error, not as an exception
    // out of FormFromJson.
    EXPECT_EQ(ErrorText(error, nullptr), QStringLiteral("Nicht genug Arbeitsspeicher"));
}

// ---- the file ----

TEST(JsonFormFile, EveryFailureIsAnErrorNamingTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char *name;
        // An empty byte string means nothing is written: missing.json stays absent and folder.json
        // is the directory made below.
        QByteArray bytes; // written unless the case is about the file itself
        const char *reason;
    };
    const Case cases[] = {
        {"missing.json", {}, "Die Datei kann nicht geöffnet werden: %1"},
        {"folder.json", {}, "Die Datei kann nicht geöffnet werden: %1"},
        {"broken.json", "{\"categories\": [", "Kein gültiges JSON bei Zeichen %1: %2"},
        {"array.json", "[]", "Die oberste Ebene ist kein Objekt"},
        {"wrong.json", R"({"settings": {"LinksEd": true}})", "%1: Zahl erwartet"},
        {"unknown.json", R"({"kategorien": []})", "%1: unbekanntes Element"},
    };
    // A directory under a .json name exists but cannot be opened as a file, which gives a
    // different failure from a missing path.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.json"));
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        }
        TFormDocument doc;
        TLayoutSettings s;
        TError error;
        EXPECT_FALSE(OpenJsonForm(path, doc, s, &error)) << c.name;
        EXPECT_EQ(error.file, path) << c.name;
        // The reason is compared as its untranslated source with placeholders, so the check does
        // not depend on the system's error wording or character positions.
        EXPECT_EQ(error.reason.source, QString::fromUtf8(c.reason)) << c.name;
    }
}

TEST(JsonFormFile, ReadsTheFormAFileHolds)
{
    TFormDocument doc;
    TLayoutSettings s;
    TError error;
    ASSERT_TRUE(OpenJsonForm(QStringLiteral(FORMIDEX_DATA_DIR "/test.json"), doc, s, &error))
        << ErrorText(error, nullptr).toStdString();
    TFormDocument direct;
    TLayoutSettings directSettings;
    QString words;
    // Reading the same file through FromJsonText gives a second document; equal project bytes show
    // that OpenJsonForm adds no change of its own.
    ASSERT_TRUE(
        FromJsonText(ReadFileBytes(QStringLiteral(FORMIDEX_DATA_DIR "/test.json")), direct, directSettings, &words));
    EXPECT_GT(doc.KatCount(), 0);
    EXPECT_EQ(WriteToBytes(doc, s), WriteToBytes(direct, directSettings));
}
