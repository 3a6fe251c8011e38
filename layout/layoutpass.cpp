/*
 * Lays a form out on pages in pixels at a given dpi and zoom, placing each category's heading,
 * picture, intro text and fields. A TPass walks the categories in order, moving a cursor (page, x,
 * y) and the height of the open row, and appends a TPlacedElement for each thing it places.
 * pageStart records where each page's elements begin, so ElementAt can hit-test only the elements
 * of one page. TUnits turns millimetres and centimetres into clamped pixels, and TTextMeasurer
 * caches font metrics and text widths against the target device.
 */
#include "layout/layoutpass.h"

#include "core/document.h"
#include "core/settings.h"
#include "layout/fonts.h"
#include "layout/picturecache.h"

#include <QRect>

#include <algorithm>
#include <cmath>

namespace {

// Any single length of a pass stays below this, so that sums of a few of
// them never overflow, whatever sizes a damaged file holds.
constexpr double kMaxPx = double(1 << 26);

} // namespace

// NaN gives 0. Otherwise the value is clamped to ±kMaxPx and rounded in the current rounding mode,
// which by default sends halves to even: 2.5 gives 2 and 3.5 gives 4.
int RoundPx(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::nearbyint(std::fmax(-kMaxPx, std::fmin(kMaxPx, v))));
}

// Like RoundPx but cuts toward zero, so -1.7 gives -1 and 1.7 gives 1.
int TruncPx(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::trunc(std::fmax(-kMaxPx, std::fmin(kMaxPx, v))));
}

// FixedMm computes the same product in a different order, and a floating result near a whole pixel
// can truncate to a different integer; each caller keeps its own form.
int TUnits::Mm(double mm) const { return TruncPx(mm / kMmPerInch * dpi * zoom / 100); }

// Unlike Mm, this is not truncated, so fractional widths add up along a row without losing a pixel
// per box.
double TUnits::Cm(double cm) const
{
    const double px = zoom * (cm * 10 / kMmPerInch * dpi) / 100;
    return std::isnan(px) ? 0 : std::fmax(-kMaxPx, std::fmin(kMaxPx, px));
}

int TUnits::FixedMm(double mm) const { return TruncPx(zoom * dpi * (mm / kMmPerInch) / 100); }

// A linear search by font equality; on a miss, metrics are built for `device`, so sizes match the
// resolution being laid out for.
TTextMeasurer::TMeasuredFont &TTextMeasurer::Measured(const QFont &font)
{
    for (auto &item : cache)
        if (item.font == font)
            return item;
    cache.push_back(TMeasuredFont{font, QFontMetrics(font, device), nullptr, {}});
    return cache.back();
}

// QFontMetrics::height() is ascent + descent, the line height of the font,
// and the height every single line of text takes when drawn.
int TTextMeasurer::LineHeight(const QFont &font) { return Measured(font).metrics.height(); }

int TTextMeasurer::Ascent(const QFont &font) { return Measured(font).metrics.ascent(); }

// Pairwise widths are tried first, and only when they give no value does the plain advance get
// measured and memoised per string.
int TTextMeasurer::Width(const QFont &font, const QString &text)
{
    TMeasuredFont &m = Measured(font);
    if (!m.pairwise)
        m.pairwise = std::make_unique<TPairwiseWidths>(font, device);
    if (const std::optional<int> width = m.pairwise->Width(text))
        return *width;
    const auto known = m.widths.constFind(text);
    if (known != m.widths.constEnd())
        return *known;
    const int width = m.metrics.horizontalAdvance(text);
    m.widths.insert(text, width);
    return width;
}

// The column is as tall as 1 << 24 pixels so wrapping is bounded only by the width, and a negative
// width is taken as 0.
int TTextMeasurer::WrappedHeight(const QFont &font, int width, const QString &text)
{
    const QRect column(0, 0, width < 0 ? 0 : width, 1 << 24);
    return Measured(font).metrics.boundingRect(column, IntroTextFlags(), text).height();
}

// With TextShowMnemonic, "&x" shows as an underlined x and "&&" as one ampersand.
int IntroTextFlags() { return Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic; }

// CRLF is replaced before lone CRs, so "a\r\nb" gives one line break, not two.
QString IntroDisplayText(const QString &text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

// Drops every character below 32, line breaks and tabs included, and returns the input itself when
// it holds none.
QString StripControls(const QString &text)
{
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32; }))
        return text;
    QString s;
    s.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 32)
            s.append(c);
    return s;
}

// Splits only at CR: "a\rb" returns "a" and leaves "b", while an LF stays in the line.
QString PopLine(QString &text)
{
    const int cr = text.indexOf(QLatin1Char('\r'));
    if (cr < 0) {
        QString line = text;
        text.clear();
        return line;
    }
    QString line = text.left(cr);
    text.remove(0, cr + 1);
    return line;
}

// "a\rb" counts 2 lines, "a\r" 1 (a trailing CR adds none) and an empty label 0.
int LabelLineCount(QString label)
{
    int lines = 0;
    for (; !label.isEmpty(); ++lines)
        PopLine(label);
    return lines;
}

// The fonts of each role at this zoom, and the line height of each, taken once per pass.
TPassFonts MakePassFonts(const TLayoutSettings &s, double zoom, TTextMeasurer &measurer)
{
    TPassFonts f;
    f.header = MakeFont(s.FontDialog9, zoom);
    f.footer = MakeFont(s.FontDialog8, zoom);
    f.heading = MakeFont(s.FontDialog2, zoom);
    f.headingNoFields = MakeFont(s.FontDialog2, zoom, 1.5);
    f.intro = MakeFont(s.FontDialog4, zoom);
    f.textLabel = MakeFont(s.FontDialog5, zoom);
    f.checkLabel = MakeFont(s.FontDialog3, zoom);
    f.headerTH = measurer.LineHeight(f.header);
    f.footerTH = measurer.LineHeight(f.footer);
    f.headingTH = measurer.LineHeight(f.heading);
    f.headingNoFieldsTH = measurer.LineHeight(f.headingNoFields);
    f.introTH = measurer.LineHeight(f.intro);
    f.textLabelTH = measurer.LineHeight(f.textLabel);
    f.checkLabelTH = measurer.LineHeight(f.checkLabel);
    return f;
}

namespace {

// One layout pass. Each field is placed twice: a trial run to see whether its row still fits above
// the content limit, then the run that records the element, after a page break if needed.
class TPass {
public:
    TPass(const TFormDocument &doc, const TLayoutSettings &s, const TLayoutInput &input, TTextMeasurer &measurer,
          TPictureCache &pictures)
        : doc(doc), s(s), units{input.dpi, input.zoom}, measurer(measurer), pictures(pictures)
    {
        out.fonts = MakePassFonts(s, input.zoom, measurer);
        TPageGeometry &g = out.geometry;
        g.dpi = input.dpi;
        g.zoom = input.zoom;
        // A printer dpi of 0 or below is taken as 1. Example: a sheet 4960 printer pixels wide at
        // 600 dpi, laid out at 96 dpi and zoom 100, gives 4960 × 96 ÷ 600 = 793.6, truncated to
        // 793; the 64-bit product avoids int overflow.
        const double scale = double(input.printer.dpi > 0 ? input.printer.dpi : 1);
        g.PW = TruncPx(double(int64_t(input.printer.width) * input.dpi) / scale * input.zoom / 100);
        g.PH = TruncPx(double(int64_t(input.printer.height) * input.dpi) / scale * input.zoom / 100);
        g.left = units.Mm(s.LinksEd);
        g.top = units.Mm(s.ObenEd);
        g.right = units.Mm(s.RechtsEd);
        g.bottom = units.Mm(s.UntenEd);
        g.gap = units.Mm(s.RandBildEd);
        // Header and footer take room only when their text is non-empty; the footer also keeps a
        // fixed 5 mm.
        g.HH = s.KopfEd.isEmpty() ? 0 : out.fonts.headerTH + units.Mm(s.KopfEdmm);
        g.FH = s.FussEd.isEmpty() ? 0 : out.fonts.footerTH + units.Mm(s.PlatzueberEd) + units.FixedMm(5);
        // CT is the first line of content below the header and CL the lowest pixel content may
        // reach above the footer.
        g.CT = g.top + g.HH;
        g.CL = g.PH - g.bottom - g.FH;
    }

    TPageLayout Run();

private:
    // Records the index of the page's first element; Run appends one more index at the end, so
    // page p owns [pageStart[p-1], pageStart[p]).
    void BeginPage(int newPage)
    {
        page = newPage;
        out.pageStart.push_back(out.elements.size());
    }
    // The element starts at the cursor. The returned reference is meant to be filled before the
    // next Place appends.
    TPlacedElement &Place(TElementType type, int32_t category)
    {
        out.elements.emplace_back();
        TPlacedElement &e = out.elements.back();
        e.type = type;
        e.category = category;
        e.page = page;
        e.x = x;
        e.y = y;
        return e;
    }
    // A field where the second placement puts it: w and h are the box size.
    void PlaceField(int32_t i, int32_t j, int32_t kind, double w, double h, int labelW = 0)
    {
        TPlacedElement &e = Place(TElementType::Field, i);
        e.field = j;
        e.kind = kind;
        e.w = w;
        e.h = h;
        e.labelW = labelW;
    }
    void Category(int32_t i);
    void Heading(int32_t i, const KatRec *kat, bool hasFields);
    void CategoryProps(int32_t i, const KatProps &props);
    void Field(int32_t i, int32_t j, const ProdRec &prod);

    const TFormDocument &doc;
    const TLayoutSettings &s;
    TUnits units;
    TTextMeasurer &measurer;
    TPictureCache &pictures;
    TPageLayout out;

    int page = 1;
    double x = 0;
    // x is fractional because text box widths are summed unrounded, while y advances by whole
    // pixels.
    int y = 0;
    // Height of the open row, 0 when no row is open, as after a check box.
    int rowH = 0;
    // Start of the current field's row, where the trial placement puts the cursor back.
    double rowStartX = 0;
    int rowStartY = 0;
    // Kind of the previous field in the category, -1 at the start of each category.
    int prevKind = -1;
};

TPageLayout TPass::Run()
{
    const TPageGeometry &g = out.geometry;
    // A category places at most a heading, one picture and an intro besides its fields, so this is
    // an upper bound and the storage is sized once.
    size_t expected = 0;
    for (int32_t i = 0; i < doc.KatCount(); ++i) {
        const KatRec *kat = doc.Kat(i);
        expected += 3 + (kat->prods ? kat->prods->count : 0);
    }
    out.elements.reserve(expected);
    BeginPage(1);
    x = g.left;
    y = g.CT;
    for (int32_t i = 0; i < doc.KatCount(); ++i)
        Category(i);
    out.pages = page;
    // The closing sentinel of pageStart.
    out.pageStart.push_back(out.elements.size());
    return std::move(out);
}

// Categories after the first start one gap lower at the left margin.
void TPass::Category(int32_t i)
{
    const TPageGeometry &g = out.geometry;
    const KatRec *kat = doc.Kat(i);
    const bool hasFields = kat->prods && kat->prods->count > 0;
    prevKind = -1;
    if (i > 0) {
        x = g.left;
        y += g.gap;
    }
    const int T = hasFields ? out.fonts.headingTH : out.fonts.headingNoFieldsTH;
    // The heading moves to a new page unless three heading lines fit. Example: with T 20, y + 60
    // must stay within CL, then y advances 40.
    if (y + 3 * T > g.CL) {
        BeginPage(page + 1);
        y = g.CT;
    }
    Heading(i, kat, hasFields);
    // A heading without fields uses the larger font and half a line more, which matches the band
    // ElementAt gives it.
    if (!hasFields)
        y += T / 2;
    y += 2 * T;
    x = g.left;
    if (kat->props)
        CategoryProps(i, *kat->props);
    x = g.left;
    rowH = 0;
    if (hasFields)
        for (uint32_t j = 0; j < kat->prods->count; ++j)
            Field(i, static_cast<int32_t>(j), *kat->prods->At(j));
    // Closes the last open row of the category.
    y += rowH;
}

// Only a picture set to position 0 whose size is known is drawn before the name.
void TPass::Heading(int32_t i, const KatRec *kat, bool hasFields)
{
    const TPageGeometry &g = out.geometry;
    const int T = hasFields ? out.fonts.headingTH : out.fonts.headingNoFieldsTH;
    TPlacedElement &heading = Place(TElementType::Heading, i);
    heading.T = T;
    heading.hasFields = hasFields;
    heading.nameX = x;
    const KatProps *props = kat->props;
    int pw = 0, ph = 0;
    if (!props || props->bildpos != 0 || !props->bildname || !pictures.Size(WStr(props->bildname), pw, ph))
        return;
    // The picture before the name is fitted into the heading band.
    int b = hasFields ? T + T / 2 : 2 * T;
    // The width comes from the settings in centimetres and the height follows the picture's aspect
    // ratio.
    int picW = TruncPx(units.Cm(props->bildbreite));
    int picH = static_cast<int>(int64_t(picW) * ph / pw);
    // The band loses a gap above and below only when something is left.
    if (b - 2 * g.gap > 0)
        b -= 2 * g.gap;
    // A picture taller than the band is scaled to its height. Example: band 20, picture 400×200 at
    // width 60 gives height 30, so it becomes 20 high and 400 × 20 ÷ 200 = 40 wide.
    if (picH > b) {
        picH = b;
        picW = static_cast<int>(int64_t(pw) * b / ph);
    }
    const double pictureX = RoundPx(x);
    // The name starts one gap right of the picture; this is set before the picture is appended.
    heading.nameX = x + g.gap + picW;
    const int headingY = y;
    TPlacedElement &pic = Place(TElementType::Picture, i);
    pic.placement = TPicturePlacement::Before;
    pic.x = pictureX;
    pic.y = headingY + g.gap;
    pic.w = picW;
    pic.h = picH;
}

// A picture at position 1 sits at the cursor below the heading, with the intro either under it or
// to its right.
void TPass::CategoryProps(int32_t i, const KatProps &props)
{
    const TPageGeometry &g = out.geometry;
    int picTop = y;
    int picBlock = 0;
    int pw = 0, ph = 0;
    const bool below = props.bildpos == 1;
    if (below && props.bildname && pictures.Size(WStr(props.bildname), pw, ph)) {
        const int picW = TruncPx(units.Cm(props.bildbreite));
        const int picH = static_cast<int>(int64_t(picW) * ph / pw);
        TPlacedElement &pic = Place(TElementType::Picture, i);
        pic.placement = TPicturePlacement::Below;
        pic.w = picW;
        pic.h = picH;
        picTop = y;
        picBlock = picH + g.gap;
        // textunter puts the intro under the picture; otherwise the intro starts right of it.
        if (props.textunter)
            y += picH + g.gap;
        else
            x += picW + g.gap;
    }
    const QString intro = props.introtext ? WStr(props.introtext) : QString();
    if (!intro.isEmpty()) {
        // The intro runs from the cursor to the right margin and advances y by its wrapped height
        // plus one blank intro line.
        const int width = g.PW - g.right - RoundPx(x);
        const int h = measurer.WrappedHeight(out.fonts.intro, width, IntroDisplayText(intro));
        TPlacedElement &e = Place(TElementType::Intro, i);
        e.w = width;
        e.h = h;
        y += h + out.fonts.introTH;
    }
    // An intro beside the picture may be shorter than it, so fields start below the picture and
    // its gap.
    if (below && !props.textunter && y < picTop + picBlock)
        y = picTop + picBlock;
}

// Places one field: text boxes flow in rows, each check box takes its own line, and single-answer
// check boxes flow in rows with their labels.
void TPass::Field(int32_t i, int32_t j, const ProdRec &prod)
{
    const TPageGeometry &g = out.geometry;
    const double limit = g.PW - g.right;
    const QString label = prod.name ? WStr(prod.name) : QString();
    // The label width of a single-answer check box is the same in both passes.
    int labelW = 0;
    if (prod.kind == fkRadio)
        labelW = measurer.Width(out.fonts.checkLabel, StripControls(label));
    // The renderer centres a one-line label on its square, but writes a label
    // with line breaks down from the square's top, a line at a time: such a
    // label may reach below the square, and its row must end below it.
    int labelH = 0;
    if (prod.kind != fkText && label.contains(QLatin1Char('\r')))
        labelH = LabelLineCount(label) * out.fonts.checkLabelTH;
    rowStartX = x;
    rowStartY = y;
    // The first run only moves the cursor; the second repeats it from the position chosen after
    // the fit test and records the element.
    for (int placement = 1; placement <= 2; ++placement) {
        const bool second = placement == 2;
        switch (prod.kind) {
        case fkText: {
            const double boxW = units.Cm(prod.width);
            const int boxH = RoundPx(units.Cm(prod.height));
            // A new row moves down by the row that was open; after a check
            // box none is (rowH 0), so the box sits one gap below it.
            const int openRowH = rowH;
            if (rowH == 0)
                rowH = boxH;
            // A new row starts when the box would pass the right margin (unless it is already at
            // the left edge, so an over-wide box still gets a row), when it is taller than the
            // open row, or after a field of a kind above zero. Example: a 30-pixel box after
            // 20-pixel ones breaks the row.
            if ((x + boxW > limit && x > g.left) || boxH > rowH || prevKind > 0) {
                x = g.left;
                y += openRowH;
                if (prevKind > 0)
                    y += g.gap;
                rowStartX = x;
                rowStartY = y;
                rowH = boxH;
            }
            if (second)
                PlaceField(i, j, prod.kind, boxW, boxH);
            x += boxW;
            break;
        }
        case fkCheck: {
            // The check box's line starts below the open row and one gap, and the cursor ends
            // below the taller of the square and its label, plus a gap.
            y += g.gap;
            x = g.left;
            rowStartX = g.left;
            y += rowH;
            const double side = units.Cm(prod.height);
            if (second)
                PlaceField(i, j, prod.kind, side, side);
            x = g.left;
            y += std::max(TruncPx(side), labelH) + g.gap;
            // rowH is cleared only in the second run, so both runs add the same open row.
            if (second)
                rowH = 0;
            break;
        }
        case fkRadio: {
            const double side = units.Cm(prod.height);
            const int boxH = RoundPx(side);
            if (rowH == 0)
                rowH = boxH;
            // The room a choice needs is its square, two gaps and its label.
            if ((x + side + labelW + 2 * g.gap > limit && x > g.left) || boxH > rowH) {
                x = g.left;
                y += rowH + g.gap;
                rowStartX = x;
                rowStartY = y;
                rowH = boxH;
            }
            // A multi-line label can make the row taller than its squares.
            rowH = std::max(rowH, labelH);
            if (second)
                PlaceField(i, j, prod.kind, side, side, labelW);
            x += side + 2 * g.gap + labelW;
            break;
        }
        default: // a kind this program does not know takes no room
            break;
        }
        prevKind = prod.kind;
        // After the trial, only this field goes to a new page when its row would end below CL; the
        // fields placed before it in the row stay where they are.
        if (!second) {
            // The new page starts one gap below the content top.
            if (y + rowH > g.CL) {
                y = g.CT + g.gap;
                x = g.left;
                BeginPage(page + 1);
            } else {
                x = rowStartX;
                y = rowStartY;
            }
        }
    }
}

} // namespace

// A pass is used once; the measurer and picture cache are shared between calls and keep what they
// have measured.
TPageLayout LayoutForm(const TFormDocument &doc, const TLayoutSettings &settings, const TLayoutInput &input,
                       TTextMeasurer &measurer, TPictureCache &pictures)
{
    return TPass(doc, settings, input, measurer, pictures).Run();
}

// Pages outside 1..pages, or without a pageStart entry, give nullptr. Pictures and intros are
// never hit.
const TPlacedElement *ElementAt(const TPageLayout &layout, int page, const QPointF &point)
{
    if (page < 1 || page > layout.pages || size_t(page) >= layout.pageStart.size())
        return nullptr;
    const TPageGeometry &g = layout.geometry;
    for (size_t i = layout.pageStart[size_t(page) - 1]; i < layout.pageStart[size_t(page)]; ++i) {
        const TPlacedElement &e = layout.elements[i];
        QRectF area;
        switch (e.type) {
        // A heading is hit anywhere across the page width within its band.
        case TElementType::Heading: area = QRectF(0, e.y, g.PW, e.hasFields ? e.T + e.T / 2 : 2 * e.T); break;
        case TElementType::Field:
            if (e.kind == fkText)
                area = QRectF(e.x, e.y, e.w, e.h);
            else if (e.kind == fkRadio)
                area = QRectF(e.x, e.y, e.w + g.gap + e.labelW, e.h);
            else // a check box's label runs to the right margin
                area = QRectF(e.x, e.y, std::max(e.w, g.PW - g.right - e.x), e.h);
            break;
        default: continue;
        }
        // QRectF::contains includes the edges, so where areas touch, the element placed first
        // wins.
        if (area.contains(point))
            return &e;
    }
    return nullptr;
}
