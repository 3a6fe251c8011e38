#include "layout/textwidth.h"

#include <QByteArray>
#include <QFontInfo>
#include <QRawFont>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Big-endian reads of an OpenType table. A read past the end yields 0 and
// marks the table damaged, which fails the proof.
class TTable {
public:
    explicit TTable(QByteArray bytes) : bytes(std::move(bytes)) {}
    bool Empty() const { return bytes.isEmpty(); }
    uint32_t U16(uint32_t at)
    {
        if (uint64_t(at) + 2 > uint64_t(bytes.size())) {
            damaged = true;
            return 0;
        }
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData()) + at;
        return uint32_t(p[0]) << 8 | p[1];
    }
    uint32_t U32(uint32_t at) { return U16(at) << 16 | U16(at + 2); }
    bool damaged = false;

private:
    QByteArray bytes;
};

uint32_t Tag(const char *t) { return uint32_t(uchar(t[0])) << 24 | uchar(t[1]) << 16 | uchar(t[2]) << 8 | uchar(t[3]); }

// Features that neither HarfBuzz nor Qt turn on for horizontal text. Every
// other feature counts as applied, so one this list does not know of only
// narrows the proven set.
bool OffByDefault(uint32_t tag)
{
    static const char *const off[] = {"aalt", "afrc", "c2pc", "c2sc", "case", "cswh", "dlig", "hist", "hlig",
                                      "lnum", "nalt", "onum", "ordn", "ornm", "pcap", "pnum", "salt", "sinf",
                                      "smcp", "subs", "sups", "swsh", "titl", "tnum", "unic", "zero"};
    for (const char *t : off)
        if (tag == Tag(t))
            return true;
    const char c0 = char(tag >> 24), c1 = char(tag >> 16), c2 = char(tag >> 8), c3 = char(tag);
    const bool digits = c2 >= '0' && c2 <= '9' && c3 >= '0' && c3 <= '9';
    return digits && ((c0 == 's' && c1 == 's') || (c0 == 'c' && c1 == 'v'));
}

// What the layout tables of a font may do to a set of candidate glyphs.
// `touched` collects the glyphs some applied lookup may act on when they
// stand at its current position; `pairwise` turns false on anything the
// proof does not cover.
struct TTableProof {
    std::vector<uint16_t> candidates;
    std::vector<bool> isCandidate = std::vector<bool>(65536);
    std::vector<bool> touched = std::vector<bool>(65536);
    bool pairwise = true;

    // The candidate glyphs the coverage at `at` holds.
    std::vector<uint16_t> Covered(TTable &t, uint32_t at)
    {
        std::vector<uint16_t> covered;
        const uint32_t format = t.U16(at);
        const uint32_t count = t.U16(at + 2);
        if (format != 1 && format != 2)
            pairwise = false;
        for (uint32_t i = 0; i < count && !t.damaged; ++i) {
            if (format == 1) {
                const uint32_t g = t.U16(at + 4 + 2 * i);
                if (isCandidate[g])
                    covered.push_back(uint16_t(g));
            } else if (format == 2) {
                const uint32_t first = t.U16(at + 4 + 6 * i), last = t.U16(at + 6 + 6 * i);
                for (uint16_t g : candidates)
                    if (g >= first && g <= last)
                        covered.push_back(g);
            }
        }
        return covered;
    }

    void Coverage(TTable &t, uint32_t at)
    {
        for (uint16_t g : Covered(t, at))
            touched[g] = true;
    }

    // The classes candidate glyphs have in the class definition at `at`
    // (0: none, every glyph in class 0).
    std::vector<bool> CandidateClasses(TTable &t, uint32_t at)
    {
        std::vector<bool> classes(65536);
        for (uint16_t g : candidates)
            classes[ClassOf(t, at, g)] = true;
        return classes;
    }

    uint32_t ClassOf(TTable &t, uint32_t at, uint16_t g)
    {
        if (at == 0)
            return 0;
        const uint32_t format = t.U16(at);
        if (format == 1) {
            const uint32_t first = t.U16(at + 2), count = t.U16(at + 4);
            return g >= first && g < first + count ? t.U16(at + 6 + 2 * (g - first)) : 0;
        }
        if (format == 2) {
            for (uint32_t i = 0, n = t.U16(at + 2); i < n && !t.damaged; ++i)
                if (g >= t.U16(at + 4 + 6 * i) && g <= t.U16(at + 6 + 6 * i))
                    return t.U16(at + 8 + 6 * i);
            return 0;
        }
        pairwise = false;
        return 0;
    }

    // How a rule names the glyphs it matches: by glyph, by class, or by
    // coverage (offsets from the subtable).
    struct TSequenceKind {
        const std::vector<bool> *classes = nullptr;
        uint32_t coverageBase = 0;
        bool coverage = false;
    };

    // Whether all `count` entries at `at` can be candidate glyphs.
    bool SequenceMatchable(TTable &t, uint32_t at, uint32_t count, const TSequenceKind &kind)
    {
        for (uint32_t i = 0; i < count && !t.damaged; ++i) {
            const uint32_t value = t.U16(at + 2 * i);
            const bool possible = kind.coverage  ? !Covered(t, kind.coverageBase + value).empty()
                                  : kind.classes ? bool((*kind.classes)[value])
                                                 : bool(isCandidate[value]);
            if (!possible)
                return false;
        }
        return true;
    }

    // For each rule set of a format 1 or 2 (chained) context subtable,
    // whether one of its rules can match a run of candidate glyphs past its
    // first one.
    std::vector<bool> MatchableSets(TTable &t, uint32_t sub, bool chained)
    {
        const bool byClass = t.U16(sub) == 2;
        std::vector<bool> backtrack, input, lookahead;
        uint32_t sets = sub + 4;
        const auto classDef = [&](uint32_t at) { return t.U16(at) ? sub + t.U16(at) : 0; };
        if (byClass && chained) {
            backtrack = CandidateClasses(t, classDef(sub + 4));
            input = CandidateClasses(t, classDef(sub + 6));
            lookahead = CandidateClasses(t, classDef(sub + 8));
            sets = sub + 10;
        } else if (byClass) {
            input = CandidateClasses(t, classDef(sub + 4));
            sets = sub + 6;
        }
        const TSequenceKind before{byClass ? &backtrack : nullptr}, in{byClass ? &input : nullptr},
            after{byClass ? &lookahead : nullptr};
        std::vector<bool> matchableSets(t.U16(sets));
        for (uint32_t k = 0; k < matchableSets.size() && !t.damaged; ++k) {
            const uint32_t setOffset = t.U16(sets + 2 + 2 * k);
            if (setOffset == 0)
                continue;
            const uint32_t set = sub + setOffset;
            for (uint32_t r = 0, m = t.U16(set); r < m && !t.damaged && !matchableSets[k]; ++r) {
                uint32_t rule = set + t.U16(set + 2 + 2 * r);
                bool matchable = true;
                if (chained) {
                    const uint32_t backtrackCount = t.U16(rule);
                    matchable = SequenceMatchable(t, rule + 2, backtrackCount, before);
                    rule += 2 + 2 * backtrackCount;
                }
                const uint32_t inputCount = t.U16(rule);
                // A plain rule has its lookup count before the input.
                const uint32_t inputAt = rule + (chained ? 2 : 4);
                if (inputCount > 0) {
                    matchable = matchable && SequenceMatchable(t, inputAt, inputCount - 1, in);
                    if (chained) {
                        const uint32_t lookaheadAt = inputAt + 2 * (inputCount - 1);
                        matchable = matchable && SequenceMatchable(t, lookaheadAt + 2, t.U16(lookaheadAt), after);
                    }
                }
                matchableSets[k] = matchable;
            }
        }
        if (t.damaged)
            pairwise = false;
        return matchableSets;
    }

    // A (chained) context subtable acts only where its first input glyph is
    // covered and one of its rules matches; the lookups it calls act inside
    // that match. A rule that needs a glyph no candidate is (a combining
    // mark after "i", say) never matches a run of candidates.
    void Context(TTable &t, uint32_t sub, bool chained)
    {
        const uint32_t format = t.U16(sub);
        const TSequenceKind coverages{nullptr, sub, true};
        if (format == 1) {
            // Rule sets follow the coverage order; any matchable one counts
            // for every covered glyph.
            const std::vector<bool> sets = MatchableSets(t, sub, chained);
            if (std::find(sets.begin(), sets.end(), true) != sets.end())
                Coverage(t, sub + t.U16(sub + 2));
        } else if (format == 2) {
            // The rule set is picked by the class of the first glyph.
            const std::vector<bool> sets = MatchableSets(t, sub, chained);
            const uint32_t inputClasses = t.U16(sub + (chained ? 6 : 4));
            for (uint16_t g : Covered(t, sub + t.U16(sub + 2))) {
                const uint32_t k = ClassOf(t, inputClasses ? sub + inputClasses : 0, g);
                if (k < sets.size() && sets[k])
                    touched[g] = true;
            }
        } else if (format == 3 && !chained) {
            const uint32_t count = t.U16(sub + 2);
            if (count == 0)
                pairwise = false;
            else if (SequenceMatchable(t, sub + 6, count, coverages))
                Coverage(t, sub + t.U16(sub + 6));
        } else if (format == 3) {
            const uint32_t backtrack = t.U16(sub + 2);
            const uint32_t input = sub + 4 + 2 * backtrack, inputCount = t.U16(input);
            const uint32_t lookahead = input + 2 + 2 * inputCount;
            if (inputCount == 0)
                pairwise = false;
            else if (SequenceMatchable(t, sub + 4, backtrack, coverages) &&
                     SequenceMatchable(t, input + 2, inputCount, coverages) &&
                     SequenceMatchable(t, lookahead + 2, t.U16(lookahead), coverages))
                Coverage(t, sub + t.U16(input + 2));
        } else {
            pairwise = false;
        }
    }

    void Subtable(TTable &t, bool gpos, uint32_t type, uint32_t flag, uint32_t sub)
    {
        const uint32_t format = t.U16(sub);
        if ((gpos && type == 9) || (!gpos && type == 7)) {
            if (format != 1 || t.U16(sub + 2) == type) {
                pairwise = false;
                return;
            }
            Subtable(t, gpos, t.U16(sub + 2), flag, sub + t.U32(sub + 4));
            return;
        }
        const bool context = gpos ? type == 7 || type == 8 : type == 5 || type == 6;
        if (context) {
            Context(t, sub, gpos ? type == 8 : type == 6);
            return;
        }
        const bool known = gpos ? type >= 1 && type <= 6 : type >= 1 && type <= 8;
        if (!known || format < 1 || format > 2) {
            pairwise = false;
            return;
        }
        // Pair adjustment that moves only the first glyph, over adjacent
        // glyphs (IgnoreBaseGlyphs would pair glyphs across others): the
        // adjustment of a glyph depends on the next one alone, and the
        // measured pairs hold it.
        if (gpos && type == 2 && t.U16(sub + 6) == 0 && !(flag & 0x2))
            return;
        Coverage(t, sub + t.U16(sub + 2));
    }

    void Lookups(TTable t, bool gpos)
    {
        if (t.Empty())
            return;
        const uint32_t minor = t.U16(2);
        const uint32_t scripts = t.U16(4), features = t.U16(6), lookups = t.U16(8);
        // Feature variations swap lookups by the font's axes.
        if (t.U16(0) != 1 || (minor >= 1 && t.U32(10) != 0)) {
            pairwise = false;
            return;
        }
        const uint32_t lookupCount = t.U16(lookups), featureCount = t.U16(features);
        std::vector<bool> applied(lookupCount);
        const auto feature = [&](uint32_t index, bool required) {
            if (index >= featureCount) {
                pairwise = false;
                return;
            }
            const uint32_t record = features + 2 + 6 * index;
            if (!required && OffByDefault(t.U32(record)))
                return;
            const uint32_t table = features + t.U16(record + 4);
            for (uint32_t i = 0, n = t.U16(table + 2); i < n && !t.damaged; ++i) {
                const uint32_t lookup = t.U16(table + 4 + 2 * i);
                if (lookup < lookupCount)
                    applied[lookup] = true;
                else
                    pairwise = false;
            }
        };
        const auto langSys = [&](uint32_t at) {
            if (const uint32_t required = t.U16(at + 2); required != 0xFFFF)
                feature(required, true);
            for (uint32_t i = 0, n = t.U16(at + 4); i < n && !t.damaged; ++i)
                feature(t.U16(at + 6 + 2 * i), false);
        };
        // Latin text is shaped with the first of latn, DFLT and dflt the
        // font has, and one letter alone (Common script) with DFLT or dflt;
        // all of their languages count, whichever the locale picks.
        for (uint32_t s = 0, n = t.U16(scripts); s < n && !t.damaged; ++s) {
            const uint32_t tag = t.U32(scripts + 2 + 6 * s);
            if (tag != Tag("latn") && tag != Tag("DFLT") && tag != Tag("dflt"))
                continue;
            const uint32_t script = scripts + t.U16(scripts + 2 + 6 * s + 4);
            if (const uint32_t defaultLangSys = t.U16(script))
                langSys(script + defaultLangSys);
            for (uint32_t l = 0, m = t.U16(script + 2); l < m && !t.damaged; ++l)
                langSys(script + t.U16(script + 4 + 6 * l + 4));
        }
        for (uint32_t l = 0; l < lookupCount && !t.damaged; ++l) {
            if (!applied[l])
                continue;
            const uint32_t lookup = lookups + t.U16(lookups + 2 + 2 * l);
            const uint32_t type = t.U16(lookup), flag = t.U16(lookup + 2);
            for (uint32_t i = 0, n = t.U16(lookup + 4); i < n && !t.damaged; ++i)
                Subtable(t, gpos, type, flag, lookup + t.U16(lookup + 6 + 2 * i));
        }
        if (t.damaged)
            pairwise = false;
    }

    // Marks, ligatures and components are skipped by lookups and zeroed by
    // HarfBuzz: only base and unclassified glyphs are taken.
    void GlyphClasses(TTable t)
    {
        if (t.Empty())
            return;
        const uint32_t at = t.U16(4);
        if (at == 0)
            return;
        for (uint16_t g : candidates)
            if (ClassOf(t, at, g) > 1)
                touched[g] = true;
        if (t.damaged)
            pairwise = false;
    }

    // The old kern table, which HarfBuzz applies when GPOS has no kerning,
    // is pairwise in its horizontal formats 0 and 2.
    void Kerning(TTable t)
    {
        if (t.Empty())
            return;
        if (t.U16(0) != 0) { // Apple's version 1 with state tables
            pairwise = false;
            return;
        }
        uint32_t at = 4;
        for (uint32_t i = 0, n = t.U16(2); i < n && !t.damaged; ++i) {
            const uint32_t coverage = t.U16(at + 4), format = coverage >> 8;
            if ((format != 0 && format != 2) || (coverage & 0xFF) != 0x01)
                pairwise = false;
            at += t.U16(at + 2);
        }
        if (t.damaged)
            pairwise = false;
    }
};

constexpr int32_t kUnknown = INT32_MIN;
// A long text may be shaped in several runs, with no pair across their
// borders; labels are far shorter.
constexpr qsizetype kMaxPairwiseLength = 256;

QString Chars(std::initializer_list<char16_t> chars)
{
    QString s;
    for (char16_t c : chars)
        s.append(QChar(c));
    return s;
}

bool Candidate(char16_t c) { return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF && c != 0xAD); }

} // namespace

TPairwiseWidths::TPairwiseWidths(const QFont &font, QPaintDevice *device) : metrics(font, device)
{
    advances.fill(kUnknown);
    afterProbe.fill(kUnknown);
    const QRawFont raw = QRawFont::fromFont(font);
    const QFontInfo info(font);
    if (!raw.isValid() || raw.familyName().compare(info.family(), Qt::CaseInsensitive) != 0 ||
        raw.styleName() != info.styleName())
        return;
    // Other shapers than OpenType's (AAT, Graphite) take these tables.
    for (const char *table : {"morx", "mort", "kerx", "trak", "Silf"})
        if (!raw.fontTable(table).isEmpty())
            return;

    QString chars;
    for (char16_t c = 0; c < 256; ++c)
        if (Candidate(c))
            chars.append(QChar(c));
    const QList<quint32> glyphs = raw.glyphIndexesForString(chars);
    if (glyphs.size() != chars.size())
        return;
    TTableProof proof;
    for (quint32 g : glyphs)
        if (g != 0 && g < 65536) {
            proof.candidates.push_back(uint16_t(g));
            proof.isCandidate[g] = true;
        }
    proof.GlyphClasses(TTable(raw.fontTable("GDEF")));
    proof.Lookups(TTable(raw.fontTable("GSUB")), false);
    proof.Lookups(TTable(raw.fontTable("GPOS")), true);
    proof.Kerning(TTable(raw.fontTable("kern")));
    if (!proof.pairwise)
        return;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const char16_t c = chars[i].unicode();
        // Glyph 0 is missing: Qt would take the character from another font.
        taken[c] = glyphs[i] != 0 && glyphs[i] < 65536 && !proof.touched[glyphs[i]];
        latin[c] = chars[i].script() == QChar::Script_Latin;
        if (taken[c] && latin[c] && latinProbe == 0)
            latinProbe = c;
    }
    if (latinProbe == 0)
        taken.fill(false);
}

int32_t TPairwiseWidths::Measure(const QString &text) const
{
    // QFontMetricsF gives the 26.6 fixed-point sum exactly.
    return int32_t(qRound64(metrics.horizontalAdvance(text) * 64));
}

int32_t TPairwiseWidths::Advance(char16_t c)
{
    if (advances[c] == kUnknown)
        advances[c] = Measure(QString(QChar(c)));
    return advances[c];
}

int32_t TPairwiseWidths::Pair(char16_t a, char16_t b)
{
    std::unique_ptr<std::array<int32_t, 256>> &row = pairs[a];
    if (!row) {
        row = std::make_unique<std::array<int32_t, 256>>();
        row->fill(kUnknown);
    }
    int32_t &adjust = (*row)[b];
    if (adjust != kUnknown)
        return adjust;
    if (latin[a] || latin[b]) {
        adjust = Measure(Chars({a, b})) - Advance(a) - Advance(b);
    } else {
        // Alone, two Common characters (digits, punctuation) are shaped as
        // Common script, whose lookups may differ from Latin text's; after a
        // Latin letter they are shaped as in a label.
        if (afterProbe[a] == kUnknown)
            afterProbe[a] = Measure(Chars({latinProbe, a}));
        adjust = Measure(Chars({latinProbe, a, b})) - afterProbe[a] - Advance(b);
    }
    return adjust;
}

std::optional<int> TPairwiseWidths::Width(const QString &text)
{
    if (text.isEmpty() || text.size() > kMaxPairwiseLength)
        return std::nullopt;
    bool hasLatin = false;
    for (QChar c : text) {
        if (!Takes(c.unicode()))
            return std::nullopt;
        hasLatin = hasLatin || latin[c.unicode()];
    }
    // A text of Common characters only is shaped as Common script.
    if (!hasLatin)
        return std::nullopt;
    int64_t sum = Advance(text[0].unicode());
    for (qsizetype i = 1; i < text.size(); ++i)
        sum += Advance(text[i].unicode()) + Pair(text[i - 1].unicode(), text[i].unicode());
    // QFontMetrics rounds the fixed-point width halves up.
    return int((sum + 32) >> 6);
}
