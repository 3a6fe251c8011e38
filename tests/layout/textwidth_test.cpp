// Label widths summed from glyph and pair widths equal the widths Qt shapes:
// every text of the sample form and thousands of random ones, in every font
// of the default settings and more styles, at screen and printer resolution.

#include "tests/layout/layoutfixture.h"

#include "layout/fonts.h"
#include "layout/textwidth.h"

#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iostream>
#include <random>

namespace {

// Walks a JSON value depth first and appends every string it holds; numbers, booleans and nulls
// add nothing, and only object values are visited, never their keys.
void CollectStrings(const QJsonValue &value, QStringList &out)
{
    if (value.isString()) {
        out << value.toString();
    } else if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            CollectStrings(v, out);
    } else if (value.isObject()) {
        for (const QJsonValue &v : value.toObject())
            CollectStrings(v, out);
    }
}

// Every string of the sample form, each line of it alone as well.
QStringList SampleTexts()
{
    // The path is fixed at compile time from FORMIDEX_DATA_DIR; a missing file yields an empty
    // list, which the corpus test then fails on with its size check.
    QFile file(QStringLiteral(FORMIDEX_DATA_DIR "/test.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList strings;
    CollectStrings(QJsonDocument::fromJson(file.readAll()).object(), strings);
    QStringList texts = strings;
    for (const QString &s : strings)
        texts << s.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    // Duplicates go, so each text is measured once per font.
    texts.removeDuplicates();
    return texts;
}

// Random texts of pieces that kern, ligate or are shaped apart: letters,
// umlauts, digits, punctuation, spaces, "&", tabs, line breaks and the
// pairs fonts treat specially.
QStringList RandomTexts(int count)
{
    const QStringList pieces = {
        QStringLiteral("fi"),    QStringLiteral("ffl"),   QStringLiteral("ff"),     QStringLiteral("fl"),
        QStringLiteral("AV"),    QStringLiteral("To"),    QStringLiteral("Wa"),     QStringLiteral("LT"),
        QStringLiteral("Yo"),    QStringLiteral("r."),    QStringLiteral("11"),     QStringLiteral("P,"),
        QStringLiteral("&&"),    QStringLiteral("\r\n"),  QStringLiteral("\t"),     QStringLiteral(" "),
        QStringLiteral("ja"),    QStringLiteral("nein"),  QStringLiteral("Straße"), QStringLiteral("Größe"),
        QStringLiteral("Äpfel"), QStringLiteral("Öl"),    QStringLiteral("Übung"),  QStringLiteral("1/2"),
        QStringLiteral("(a)"),   QStringLiteral("\"?\""), QStringLiteral("-"),      QStringLiteral("--"),
    };
    // One-character pool of printable ASCII 0x20 to 0x7E and Latin-1 0xA0 to 0xFF; umlauts, ß,
    // ampersands, spaces, digits and punctuation are appended once more so they are drawn more
    // often.
    QString single;
    for (char16_t c = 0x20; c < 0x7F; ++c)
        single.append(QChar(c));
    for (char16_t c = 0xA0; c <= 0xFF; ++c)
        single.append(QChar(c));
    single += QStringLiteral("äöüÄÖÜß&&&   0123456789.,:;!?");
    // Fixed seed: the same corpus on every run, so a failing text turns up again.
    std::mt19937 random(20240611);
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        // Each text has 1 to 12 parts; about one part in three is a multi-character piece, the
        // rest single characters.
        const int parts = 1 + int(random() % 12);
        QString text;
        for (int p = 0; p < parts; ++p) {
            if (random() % 3 == 0)
                text += pieces[int(random() % pieces.size())];
            else
                text += single[int(random() % single.size())];
        }
        texts << text;
    }
    // Texts without a letter are shaped as Common script.
    for (int i = 0; i < count / 10; ++i)
        texts << QString::number(random() % 100000) + QStringLiteral(".-, ") + QString::number(random() % 100);
    return texts;
}

// A font with the label that failure messages print.
struct TFontCase {
    QString name;
    QFont font;
};

// The fonts of the default settings at zoom 100 and 400, and the three
// families in every style at two sizes.
std::vector<TFontCase> Fonts()
{
    // A default-constructed TLayoutSettings supplies the nine dialog fonts.
    const TLayoutSettings s;
    const TFontSetting *settings[] = {&s.FontDialog1, &s.FontDialog2, &s.FontDialog3, &s.FontDialog4, &s.FontDialog5,
                                      &s.FontDialog6, &s.FontDialog7, &s.FontDialog8, &s.FontDialog9};
    std::vector<TFontCase> fonts;
    // Nine settings at two zooms give 18 cases; the loop below adds 3 families × 4 styles × 2
    // sizes = 24, so 42 fonts in all.
    for (const TFontSetting *f : settings)
        for (double zoom : {100.0, 400.0})
            fonts.push_back({QStringLiteral("%1 %2 zoom %3").arg(f->name).arg(f->size).arg(zoom), MakeFont(*f, zoom)});
    for (const char *family : {"Arial", "Arial Narrow", "Arial Black"})
        for (int style : {0, int(fsBold), int(fsItalic), int(fsBold | fsItalic | fsUnderline)})
            for (int size : {8, 13}) {
                TFontSetting f;
                f.name = QString::fromLatin1(family);
                f.size = size;
                f.style = uint8_t(style);
                fonts.push_back({QStringLiteral("%1 %2 style %3").arg(f.name).arg(size).arg(style), MakeFont(f, 100)});
            }
    return fonts;
}

TEST(PairwiseWidths, EqualShapedWidthsOverALargeCorpus)
{
    const QStringList sample = SampleTexts();
    ASSERT_GT(sample.size(), 30);
    // The sample texts come first, then about 3,300 random ones.
    const QStringList texts = sample + RandomTexts(3000);
    long long summed = 0, compared = 0;
    for (int dpi : {96, 600}) {
        QImage device = MakeCanvasImage(1, 1, dpi);
        for (const TFontCase &f : Fonts()) {
            // The reference: Qt shaping the whole string on the same device, so resolution matches
            // the summed width.
            const QFontMetrics shaped(f.font, &device);
            TPairwiseWidths pairwise(f.font, &device);
            TTextMeasurer measurer(&device);
            int fontSummed = 0;
            for (const QString &text : texts) {
                const int expected = shaped.horizontalAdvance(text);
                // Width gives no value when the text cannot be summed from glyph and pair widths;
                // such texts are still checked through TTextMeasurer below, which must match for
                // every text.
                if (const std::optional<int> width = pairwise.Width(text)) {
                    ++fontSummed;
                    ASSERT_EQ(*width, expected)
                        << f.name.toStdString() << " at " << dpi << " dpi: \"" << text.toStdString() << "\"";
                }
                ASSERT_EQ(measurer.Width(f.font, text), expected)
                    << f.name.toStdString() << " at " << dpi << " dpi: \"" << text.toStdString() << "\"";
                ++compared;
            }
            // The sum must carry the most of the labels, or the pass is slow.
            EXPECT_GT(fontSummed, texts.size() / 3) << f.name.toStdString() << " at " << dpi << " dpi";
            summed += fontSummed;
        }
    }
    std::cout << compared << " widths compared, " << summed << " of them summed" << std::endl;
}

// Takes says whether a character may be measured from its own and its pair widths; each case gives
// the expected answer and the reason.
TEST(PairwiseWidths, TakesNoCharacterShapedWithItsNeighbours)
{
    QImage device = MakeCanvasImage(1, 1, 96);
    struct Case {
        const char *family;
        char16_t c;
        bool taken;
        const char *why;
    };
    const Case cases[] = {
        {"Arial", u'A', true, "kerned in pairs only"},
        {"Arial", u'\t', false, "tabs go to tab stops"},
        {"Arial", u'\r', false, "control character"},
        {"Arial", 0x9C, false, "ends the measured text"},
        {"Arial", 0xAD, false, "soft hyphen is hidden"},
        {"Arial", 0x100, false, "outside Latin-1"},
        {"Arial Black", u'f', false, "starts the fi and fl ligatures"},
        {"Arial Black", u'a', true, "kerned in pairs only"},
        {"Arial Black", u' ', true, "starts ligatures of Arabic text only"},
        {"Arial Black", u'i', true, "made dotless before a combining accent only"},
    };
    for (const Case &c : cases) {
        TFontSetting setting;
        setting.name = QString::fromLatin1(c.family);
        const QFont font = MakeFont(setting, 100);
        // MakeFont at zoom 100 from a setting that names only the family; the other fields keep
        // their defaults.
        EXPECT_EQ(TPairwiseWidths(font, &device).Takes(c.c), c.taken) << c.family << " " << int(c.c) << ": " << c.why;
    }
}

TEST(PairwiseWidths, SingleAnswerLabelsOfTheLayoutAreTheShapedWidths)
{
    const QStringList labels = {QStringLiteral("AVATAR Wahl"), QStringLiteral("Tor 11"), QStringLiteral("Äffin"),
                                QStringLiteral("1.2"),         QStringLiteral("a\tb"),   QStringLiteral("Ja")};
    // One category holding six radio answers at width 0.5, laid out at screen and printer
    // resolution.
    TTestForm f;
    f.Kat(QStringLiteral("A"));
    for (const QString &label : labels)
        f.Radio(label, 0.5);
    for (int dpi : {96, 600}) {
        const TPageLayout l = f.Layout(dpi);
        QImage device = MakeCanvasImage(1, 1, dpi);
        const QFontMetrics shaped(l.fonts.checkLabel, &device);
        const auto fields = Fields(l);
        // Fields must give one field per label in order, since the loop below pairs them by index.
        ASSERT_EQ(fields.size(), size_t(labels.size()));
        for (size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(fields[i].labelW, shaped.horizontalAdvance(StripControls(labels[int(i)])))
                << labels[int(i)].toStdString() << " at " << dpi << " dpi";
    }
}

} // namespace
