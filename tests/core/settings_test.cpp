/*
 * Checks the layout settings through their table of descriptors: the default numbers, checks,
 * colours and fonts, the spin ranges that clamp and round typed values, the table's own shape, and
 * how stored colours resolve for drawing. Info finds an entry by name in LayoutSettingList, and
 * its member pointer is then applied to a TLayoutSettings object. Each default is therefore read
 * through the table, so a wrong pointer fails just as a wrong value does. The spin tests give
 * worked inputs and outputs for each range, and the list test changes every listed member once to
 * prove that equality compares it.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>

namespace {

// Linear search by exact name. A name missing from the list throws logic_error, which gtest
// reports as a failure of the calling test. A misspelt name can therefore never fall back to
// reading some other member.
const TSettingInfo &Info(const char *name)
{
    for (const TSettingInfo &info : LayoutSettingList())
        if (qstrcmp(info.name, name) == 0)
            return info;
    throw std::logic_error(name);
}

} // namespace

TEST(LayoutSettings, DefaultsOfTheNumbersChecksAndColours)
{
    // Default-constructed, so every expected value below is a default. Each is reached through the
    // list's pointer for that name, so the value and the pointer are tested together.
    const TLayoutSettings s;
    struct Real {
        const char *name;
        double value;
    };
    // EXPECT_EQ compares these doubles exactly, with no tolerance, so a default such as 0.6 must
    // be the very same double.
    for (const Real &r :
         {Real{"LinksEd", 12}, Real{"ObenEd", 2}, Real{"RechtsEd", 12}, Real{"UntenEd", 5}, Real{"RandBildEd", 2},
          Real{"KopfEdmm", 5}, Real{"RandKopfEd", 5}, Real{"PlatzueberEd", 3}, Real{"LinkRandFussEd", 5},
          Real{"LineWidthEd", 0.6}, Real{"PlatzZwischenSpaltenEd", 5}, Real{"LineWidthEd2", 0.6}, Real{"BreitEd2", 30},
          Real{"HochEd2", 10}, Real{"HellEd", 50}, Real{"SatEd", 0}, Real{"BreitEd3", 1.5}, Real{"HochEd3", 1.5}})
        EXPECT_EQ(s.*Info(r.name).real, r.value) << r.name;

    struct Check {
        const char *name;
        bool value;
    };
    // The same name-to-pointer check for the boolean members, through the list's boolean pointer.
    for (const Check &c :
         {Check{"RahmenCheck", false}, Check{"CapsCheck", true}, Check{"ZentrCheck", true},
          Check{"ZentrFussCheck", false}, Check{"OnlyOneColumnCheck", false}, Check{"ArtNotBlockCheck", false},
          Check{"ZentrTabelleCheck", false}, Check{"NoLineBelowVariantsCheck", false}, Check{"LogoChecked", true},
          Check{"xchangecheck", false}, Check{"FarbRechtKopfCheck", true}, Check{"FarbrechtFussCheck", true},
          Check{"UnterlegeKategorie", true}, Check{"KatBereichUnterCheck", true}, Check{"BackgroundColorCheck", true},
          Check{"SVerh2Check", true}, Check{"GrayScaleCheck", false}, Check{"LightenCheck", true},
          Check{"sverhlogo", true}})
        EXPECT_EQ(s.*Info(c.name).boolean, c.value) << c.name;

    struct Colour {
        const char *name;
        TColorRef value;
    };
    // Colours are compared as stored TColorRef values, before any resolution for drawing.
    for (const Colour &c :
         {Colour{"Shape1", 0x800000}, Colour{"Shape2", 0x800000}, Colour{"Shape3", 0}, Colour{"Shape4", 0x808080},
          Colour{"Shape5", 0xC0C0C0}, Colour{"Shape6", 0xC0C0C0}, Colour{"Shape7", 0xFFFFFF},
          Colour{"Shape8", 0xC0C0C0}, Colour{"Shape9", 0xE1E1E1}, Colour{"Shape10", 0}, Colour{"Shape11", 0}})
        EXPECT_EQ(s.*Info(c.name).colour, c.value) << c.name;

    EXPECT_EQ(s.FirstPageNr, 1);
    EXPECT_EQ(s.BildAlign, 2);
    EXPECT_EQ(s.KopfEd, QStringLiteral("Velmora GbR Formidex 1.0"));
    // Only the start of each footer is pinned. The %PAGE% placeholder opens FussEd and closes
    // FussEd2.
    EXPECT_TRUE(s.FussEd.startsWith(QStringLiteral("%PAGE%  -  Besuchen Sie uns im Internet unter ")));
    EXPECT_TRUE(s.FussEd2.startsWith(QStringLiteral("Besuchen Sie uns im Internet unter ")));
    EXPECT_TRUE(s.FussEd2.endsWith(QStringLiteral("  -  %PAGE%")));
    EXPECT_EQ(s.FilenameEdit1, QStringLiteral("logo velmora200x200.gif"));
    // The second picture has no file by default.
    EXPECT_TRUE(s.FilenameEdit2.isEmpty());
}

TEST(LayoutSettings, DefaultFonts)
{
    const TLayoutSettings s;
    struct Font {
        int n;
        const char *name;
        int32_t size;
        uint8_t style;
        TColorRef color;
    };
    // Nine fonts, numbered 1 to 9. Style is 0 or fsBold in every default, and the colour is either
    // clWindowText or a literal TColorRef.
    const Font fonts[] = {
        {1, "Arial Black", 24, fsBold, clWindowText},
        {2, "Arial Black", 24, fsBold, 0x0000FFFF},
        {3, "Arial Black", 14, 0, clWindowText},
        {4, "Arial", 11, 0, clWindowText},
        {5, "Arial Narrow", 10, 0, clWindowText},
        {6, "Arial Black", 9, 0, clWindowText},
        {7, "Arial", 10, 0, clWindowText},
        {8, "Arial Black", 10, 0, 0x00FFFFFF},
        {9, "Arial Black", 24, fsBold, 0x00FFFFFF},
    };
    for (const Font &f : fonts) {
        // Font(n) gives a pointer for 1 to 9 and nullptr outside that range, as the checks for 0
        // and 10 after the loop show.
        const TFontSetting *font = s.Font(f.n);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->name, QString::fromLatin1(f.name)) << f.n;
        EXPECT_EQ(font->size, f.size) << f.n;
        EXPECT_EQ(font->style, f.style) << f.n;
        EXPECT_EQ(font->color, f.color) << f.n;
        EXPECT_EQ(font->charset, 0) << f.n;
        EXPECT_EQ(font->ppi, 96) << f.n;
        // The pointer Font returns must be the member the list names FontDialogN. Font and the
        // list therefore reach the same object and cannot drift apart.
        EXPECT_EQ(font, &(s.*Info(QStringLiteral("FontDialog%1").arg(f.n).toLatin1().constData()).font));
    }
    EXPECT_EQ(s.Font(0), nullptr);
    EXPECT_EQ(s.Font(10), nullptr);
}

TEST(LayoutSettings, SpinEditsTakeValuesIntoBoundsAndPrecision)
{
    // Non-finite inputs show Take's rule: NaN lands on the lower bound (Margin 0, PictureCm 1),
    // and PageNumber, which has no bounds, gives 0. Infinity lands on the upper bound.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        // A reference, so each case uses one of the shared spin:: range objects itself and not a
        // copy.
        const TSpinRange &spinEdit;
        double in;
        double out;
    };
    // Worked ranges: Margin clamps to 0..1000 and rounds to two decimals, so 2000 becomes 1000, -3
    // becomes 0 and 12.346 becomes 12.35. Brightness takes whole numbers from 1, so 50.5 becomes
    // 51 and 0 becomes 1. Saturation clamps to -100..200. PageNumber only rounds. FieldCm's lower
    // bound is 0.01.
    const Case cases[] = {
        {"margin typed as 2000", spin::Margin, 2000, 1000},
        {"negative margin", spin::Margin, -3, 0},
        {"margin inside", spin::Margin, 12, 12},
        {"margin rounds to two decimals", spin::Margin, 12.346, 12.35},
        {"margin keeps two decimals", spin::Margin, 0.35, 0.35},
        {"margin NaN", spin::Margin, nan, 0},
        {"margin infinity", spin::Margin, inf, 1000},
        {"picture below 1 cm", spin::PictureCm, 0.2, 1},
        {"picture above 10000 cm", spin::PictureCm, 20000, 10000},
        {"picture NaN", spin::PictureCm, nan, 1},
        {"brightness whole numbers", spin::Brightness, 50.5, 51},
        {"brightness 0", spin::Brightness, 0, 1},
        {"saturation below", spin::Saturation, -150, -100},
        {"saturation above", spin::Saturation, 250, 200},
        {"page number has no bounds", spin::PageNumber, -70000, -70000},
        {"page number rounds", spin::PageNumber, 2.6, 3},
        {"page number NaN", spin::PageNumber, nan, 0},
        {"field size", spin::FieldCm, 0, 0.01},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.spinEdit.Take(c.in), c.out) << c.what;
    // Taking a taken value again changes nothing: a file the program wrote
    // reads back to the same values.
    for (double v : {0.35, 12.34, 0.07, 999.99, 1.1})
        EXPECT_EQ(spin::Margin.Take(spin::Margin.Take(v)), spin::Margin.Take(v)) << v;
}

TEST(LayoutSettings, IntegerSpinEditSaturatesIntoInt32)
{
    // 3e10 lies outside int32, and TakeInt saturates it to the limit on the same side instead of
    // wrapping.
    EXPECT_EQ(spin::PageNumber.TakeInt(3e10), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(spin::PageNumber.TakeInt(-3e10), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(spin::PageNumber.TakeInt(-5), -5);
    // TakeInt keeps the range's bounds too: Brightness's upper bound 100 caps 1000.
    EXPECT_EQ(spin::Brightness.TakeInt(1000), 100);
}

TEST(LayoutSettings, TakeSpinValuesBringsEveryNumberIntoItsControl)
{
    // Each member is set outside its own control's range. TakeSpinValues must pass every one
    // through the range the list gives it.
    TLayoutSettings s;
    s.LinksEd = 2000;
    s.LineWidthEd2 = -1;
    s.HochEd3 = 0;
    s.HellEd = 500;
    s.SatEd = std::numeric_limits<double>::quiet_NaN();
    s.TakeSpinValues();
    EXPECT_EQ(s.LinksEd, 1000);
    EXPECT_EQ(s.LineWidthEd2, 0);
    // HochEd3's range starts at 1, so 0 is raised to 1.
    EXPECT_EQ(s.HochEd3, 1);
    EXPECT_EQ(s.HellEd, 100);
    // NaN goes to the lower bound here as well: -100 for saturation.
    EXPECT_EQ(s.SatEd, -100);
}

TEST(LayoutSettings, TheListNamesEveryMemberOnceAndEqualitySeesEachOne)
{
    const auto &list = LayoutSettingList();
    // 39 settings of part B, 9 fonts, then D1..D7 (9 values) and D9 (7).
    EXPECT_EQ(list.size(), 39u + 9 + 9 + 7);
    // Collects every name seen so far. A duplicate fails on its second occurrence.
    QSet<QString> names;
    for (const TSettingInfo &info : list) {
        EXPECT_FALSE(names.contains(QString::fromLatin1(info.name))) << info.name;
        names.insert(QString::fromLatin1(info.name));
        // Exactly one of the six member pointers must be set. It is the one the switch below uses
        // for the entry's type.
        const int pointers = (info.text != nullptr) + (info.real != nullptr) + (info.integer != nullptr) +
                             (info.boolean != nullptr) + (info.colour != nullptr) + (info.font != nullptr);
        EXPECT_EQ(pointers, 1) << info.name;
        // Only Real and Integer carry a spin range. Choice reaches its value through the integer
        // pointer but has no spin.
        const bool spinned = info.type == TSettingType::Real || info.type == TSettingType::Integer;
        EXPECT_EQ(info.spin != nullptr, spinned) << info.name;

        // A fresh default object with just this one member changed. If operator== skipped the
        // member, changed would equal a default object and the inequality below would fail.
        TLayoutSettings changed;
        switch (info.type) {
        case TSettingType::Text: (changed.*info.text) += QStringLiteral("x"); break;
        case TSettingType::Real: changed.*info.real += 1; break;
        case TSettingType::Integer:
        // XOR with 1 changes any value: 0 becomes 1 and 1 becomes 0.
        case TSettingType::Choice: changed.*info.integer ^= 1; break;
        case TSettingType::Boolean: changed.*info.boolean = !(changed.*info.boolean); break;
        case TSettingType::Colour: changed.*info.colour ^= 1; break;
        // No default font is italic, so this sets the italic bit and leaves bold as it was.
        case TSettingType::Font: (changed.*info.font).style ^= fsItalic; break;
        }
        EXPECT_NE(changed, TLayoutSettings()) << info.name;
    }
    TLayoutSettings zero;
    zero.LinksEd = 0.0;
    TLayoutSettings negativeZero;
    negativeZero.LinksEd = -0.0;
    // 0.0 == -0.0 holds for doubles, so this inequality shows that equality tells the two zeros
    // apart.
    EXPECT_NE(zero, negativeZero);
}

TEST(LayoutSettings, ColoursResolveWhenDrawing)
{
    struct Case {
        TColorRef stored;
        QRgb shown;
    };
    // 0x00112233 is shown as 0x332211, so a TColorRef holds red in its low byte. 0x02112233 gives
    // the same colour, so the top byte 0x02 makes no difference. The entries with 0xFF in the top
    // byte resolve to the fixed colours listed.
    const Case cases[] = {
        {clWindowText, 0x000000}, {0xFF000005, 0xFFFFFF}, {0xFF00000F, 0xF0F0F0}, {0xFF00000E, 0xFFFFFF},
        {0xFF000010, 0xA0A0A0},   {0xFF0000C8, 0x000000}, {clNavy, 0x000080},     {clYellow, 0xFFFF00},
        {0x00112233, 0x332211},   {0x02112233, 0x332211},
    };
    for (const Case &c : cases) {
        const QColor q = ResolveColor(c.stored);
        // Alpha is masked off here and checked on its own: every resolved colour is opaque.
        EXPECT_EQ(q.rgb() & 0xFFFFFF, c.shown) << std::hex << c.stored;
        EXPECT_EQ(q.alpha(), 255);
    }
    // Converting back also puts red in the low byte, and clNavy survives the round trip unchanged.
    EXPECT_EQ(ColorRefFromQColor(QColor(0x33, 0x22, 0x11)), 0x00112233u);
    EXPECT_EQ(ColorRefFromQColor(ResolveColor(clNavy)), clNavy);
}
