#pragma once
// Label widths without shaping each label, where the font provably allows it.

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QPaintDevice;

// Widths of single lines of Latin-1 text in a font on a device, exactly as
// QFontMetrics(font, device).horizontalAdvance gives them, without shaping
// each text. The font's layout tables are read once to prove that its
// shaping of Latin-1 text is pairwise: no substitution touches the
// characters taken, and positioning moves a glyph only by the pair it forms
// with the next one. Then a width is the sum of the glyph advances and pair
// adjustments, each measured through QFontMetricsF once in 1/64 pixels, and
// rounded as QFontMetrics rounds.
class TPairwiseWidths {
public:
    TPairwiseWidths(const QFont &font, QPaintDevice *device);
    // No value when the text is not provably measured exactly this way:
    // characters outside the proven set, no Latin letter (Common-script
    // text is shaped with other lookups), or too long for one shaping run.
    std::optional<int> Width(const QString &text);
    // The characters the sum is exact for; none if the font is not pairwise.
    bool Takes(char16_t c) const { return c < 256 && taken[c]; }

private:
    int32_t Advance(char16_t c);
    int32_t Pair(char16_t a, char16_t b);
    int32_t Measure(const QString &text) const;

    QFontMetricsF metrics;
    std::array<bool, 256> taken{};
    std::array<bool, 256> latin{};
    char16_t latinProbe = 0;
    std::array<int32_t, 256> advances;
    std::array<int32_t, 256> afterProbe;
    // By first and second character; a first character's row is made when
    // it is first asked for, as labels use few of the 256.
    std::array<std::unique_ptr<std::array<int32_t, 256>>, 256> pairs;
};
