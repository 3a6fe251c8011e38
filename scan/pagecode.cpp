#include "scan/pagecode.h"

#include "core/document.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <vector>

namespace {

const QString kPrefix = QStringLiteral("FDX1");

// The largest values a page code carries: far beyond any real print, small
// enough that no sum over them overflows.
constexpr int kMaxPages = 100000;
constexpr int kMaxCopy = 100000;
constexpr int kMaxPixels = 200000; // a printer page side, in printer pixels
constexpr int kMinDpi = 50, kMaxDpi = 9600;

// A decimal number as PageCodeText writes it: digits only, no sign, no
// leading zero, at most nine digits; -1 otherwise.
int Number(const QString &text)
{
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text.front() == QLatin1Char('0')))
        return -1;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

bool IsFingerprint(const QString &text)
{
    if (text.size() != 16)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
    });
}

// Sizes in millimetres on paper. A scan at 150 dpi has 5.9 pixels per mm:
// a mark is 30 pixels wide there, a module of the code 2.4 pixels (zxing
// reads QR codes from about 2 pixels per module), and at 300 dpi 4.7.
constexpr double kMarkMm = 5;
constexpr double kMarkQuietMm = 1.5;
constexpr double kModuleMm = 0.4;
constexpr int kQuietModules = 4; // the QR code's own quiet zone
// Ink stays this far from the page's edge: a PDF printed at its true size
// loses what lies under the printer's unprintable rim, and a scanner may cut
// a millimetre; the white quiet zones may reach nearer.
constexpr double kEdgeMm = 3;
// From whatever else the page draws, beyond the quiet zones.
constexpr double kClearMm = 0.25;
// The grid the free places are looked for on.
constexpr double kCellMm = 0.25;
constexpr double kMaxCells = 4e6;

// The QR version (side in modules) whose binary capacity at the lowest error
// correction holds `length` bytes.
int QrModules(int length)
{
    static const int capacity[] = {17, 32, 53, 78, 106, 134, 154, 192, 230, 271};
    for (int version = 1; version <= 10; ++version)
        if (length <= capacity[version - 1])
            return 17 + 4 * version;
    return 17 + 4 * 10;
}

int Digits(int n)
{
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// Which places of the page are free, on a grid of square cells, with a
// summed-area table to test a footprint in constant time.
class TFreeCells {
public:
    TFreeCells(double width, double height, double cell)
        : cell(cell), cols(std::max(0, int(width / cell))), rows(std::max(0, int(height / cell))),
          counts(size_t(cols + 1) * size_t(rows + 1), 0)
    {
    }
    // Everything the rectangle touches is taken; call before Finish.
    void Block(const QRectF &r)
    {
        if (!std::isfinite(r.left()) || !std::isfinite(r.top()) || !std::isfinite(r.right()) ||
            !std::isfinite(r.bottom()) || r.isEmpty())
            return;
        const int i0 = Cell(std::floor(r.left() / cell), cols), i1 = Cell(std::ceil(r.right() / cell), cols);
        const int j0 = Cell(std::floor(r.top() / cell), rows), j1 = Cell(std::ceil(r.bottom() / cell), rows);
        if (i0 >= i1 || j0 >= j1)
            return;
        // Corners of a difference table; Finish sums them up.
        At(i0, j0) += 1;
        At(i1, j0) -= 1;
        At(i0, j1) -= 1;
        At(i1, j1) += 1;
    }
    void Finish()
    {
        // Counts per cell from the difference table, in place.
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i)
                At(i, j) +=
                    (i > 0 ? At(i - 1, j) : 0) + (j > 0 ? At(i, j - 1) : 0) - (i > 0 && j > 0 ? At(i - 1, j - 1) : 0);
        // Then the table of taken cells above and left of each corner.
        std::vector<int32_t> taken(counts.size(), 0);
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i)
                taken[Index(i + 1, j + 1)] =
                    (At(i, j) > 0 ? 1 : 0) + taken[Index(i, j + 1)] + taken[Index(i + 1, j)] - taken[Index(i, j)];
        counts.swap(taken);
    }
    // Whether the n × m cells from cell (i, j) are all inside and free.
    bool Free(int i, int j, int n, int m) const
    {
        if (i < 0 || j < 0 || i + n > cols || j + m > rows)
            return false;
        return counts[Index(i + n, j + m)] - counts[Index(i, j + m)] - counts[Index(i + n, j)] + counts[Index(i, j)] ==
               0;
    }
    int Cols() const { return cols; }
    int Rows() const { return rows; }
    double CellSize() const { return cell; }

private:
    static int Cell(double v, int limit) { return int(std::clamp(v, 0.0, double(limit))); }
    size_t Index(int i, int j) const { return size_t(j) * size_t(cols + 1) + size_t(i); }
    int32_t &At(int i, int j) { return counts[Index(i, j)]; }
    int32_t At(int i, int j) const { return counts[Index(i, j)]; }

    double cell;
    int cols, rows;
    std::vector<int32_t> counts;
};

// A place found: the footprint and the squared distance of its ink from the
// page's corner.
struct TPlace {
    bool found = false;
    QRectF footprint;
    double distance = std::numeric_limits<double>::infinity();
};

// A square footprint `side` pixels wide whose ink lies `quiet` pixels inside
// it, placed on the grid as near to a corner of the page as it goes, clear
// of `avoid`. Corner 0 top left, 1 top right, 2 bottom right, 3 bottom left;
// only the quarter of the page at that corner is searched.
TPlace NearCorner(const TFreeCells &cells, int corner, double side, double quiet, double edge, double W, double H,
                  const std::vector<QRectF> &avoid)
{
    const double c = cells.CellSize();
    const int n = int(std::ceil(side / c));
    const bool right = corner == 1 || corner == 2, bottom = corner == 2 || corner == 3;
    TPlace best;
    // The ink's distance from the page edge is at least `edge`.
    const int iMin = std::max(0, int(std::ceil((edge - quiet) / c)));
    const int jMin = iMin;
    const int iMax = int(std::floor((W - edge + quiet - side) / c));
    const int jMax = int(std::floor((H - edge + quiet - side) / c));
    for (int j = jMin; j <= jMax; ++j) {
        const double y = j * c;
        if (bottom ? y + side / 2 < H / 2 : y + side / 2 > H / 2)
            continue;
        const double dy = bottom ? H - (y + side - quiet) : y + quiet;
        for (int i = iMin; i <= iMax; ++i) {
            const double x = i * c;
            if (right ? x + side / 2 < W / 2 : x + side / 2 > W / 2)
                continue;
            const double dx = right ? W - (x + side - quiet) : x + quiet;
            const double distance = dx * dx + dy * dy;
            if (distance >= best.distance || !cells.Free(i, j, n, n))
                continue;
            const QRectF footprint(x, y, side, side);
            if (std::any_of(avoid.begin(), avoid.end(), [&](const QRectF &zone) { return zone.intersects(footprint); }))
                continue;
            best.found = true;
            best.footprint = footprint;
            best.distance = distance;
        }
    }
    return best;
}

} // namespace

QString PageCodeText(const TPageCode &code)
{
    return QStringList{kPrefix,
                       code.fingerprint,
                       QString::number(code.page),
                       QString::number(code.pages),
                       QString::number(code.copy),
                       QString::number(code.printer.width),
                       QString::number(code.printer.height),
                       QString::number(code.printer.dpi)}
        .join(QLatin1Char(';'));
}

std::optional<TPageCode> ParsePageCode(const QString &text)
{
    // Longer than any page code: nothing to split.
    if (text.size() > 128)
        return std::nullopt;
    const QStringList parts = text.split(QLatin1Char(';'));
    if (parts.size() != 8 || parts[0] != kPrefix || !IsFingerprint(parts[1]))
        return std::nullopt;
    TPageCode code;
    code.fingerprint = parts[1];
    code.page = Number(parts[2]);
    code.pages = Number(parts[3]);
    code.copy = Number(parts[4]);
    code.printer.width = Number(parts[5]);
    code.printer.height = Number(parts[6]);
    code.printer.dpi = Number(parts[7]);
    if (code.pages < 1 || code.pages > kMaxPages || code.page < 1 || code.page > code.pages || code.copy < 0 ||
        code.copy > kMaxCopy || code.printer.width < 1 || code.printer.width > kMaxPixels || code.printer.height < 1 ||
        code.printer.height > kMaxPixels || code.printer.dpi < kMinDpi || code.printer.dpi > kMaxDpi)
        return std::nullopt;
    return code;
}

bool ScanMarksFor(const TPageLayout &layout, TScanMarks *marks, TError *error)
{
    const TPageGeometry &g = layout.geometry;
    const auto fail = [error](TText reason) {
        if (error)
            *error = FileError(QString(), std::move(reason));
        return false;
    };
    if (!layout.decoration.known)
        return fail(Tx("Die Scanmarken brauchen das Layout eines Druckauftrags"));
    const double px = g.dpi * g.zoom / 100 / kMmPerInch; // pixels per mm
    const double W = g.PW, H = g.PH;
    // A page side beyond a million pixels is no printer's page: no grid
    // for it.
    if (!(px > 0) || W <= 0 || H <= 0 || W > 1e6 || H > 1e6)
        return fail(Tx("Auf der Seite ist kein Platz für die Scanmarken"));

    const double markSide = (kMarkMm + 2 * kMarkQuietMm) * px, markQuiet = kMarkQuietMm * px;
    // The longest text a page of this layout carries, with up to five digits
    // of copy number.
    const int longest = 4 + 16 + 7 + 2 * Digits(std::max(layout.pages, 1)) + 5 + Digits(std::max(g.PW, 1)) +
                        Digits(std::max(g.PH, 1)) + Digits(std::max(g.dpi, 1));
    const int modules = QrModules(longest);
    const double codeQuiet = kQuietModules * kModuleMm * px;
    const double codeSide = (modules + 2 * kQuietModules) * kModuleMm * px;
    const double edge = kEdgeMm * px, clear = kClearMm * px;

    const double cell = std::max(kCellMm * px, std::sqrt(W * H / kMaxCells));
    TFreeCells cells(W, H, cell);
    // The column of the elements between header and footer.
    cells.Block(QRectF(QPointF(g.left, g.CT), QPointF(W - g.right, g.CL)));
    const auto blockNear = [&](const QRectF &r) { cells.Block(r.adjusted(-clear, -clear, clear, clear)); };
    // A field's outline reaches past its box.
    const double bleed = layout.decoration.bleed + clear;
    const auto blockElement = [&](const QRectF &r) { cells.Block(r.adjusted(-bleed, -bleed, bleed, bleed)); };
    for (const TPlacedElement &e : layout.elements) {
        switch (e.type) {
        case TElementType::Heading:
            // Its band of colour across the page may lie under the marks;
            // its name and picture may not.
            blockNear(
                QRectF(QPointF(std::min(e.x, e.nameX), e.y),
                       QPointF(std::max<double>(W - g.right, e.nameX), e.y + (e.hasFields ? e.T + e.T / 2 : 2 * e.T))));
            break;
        case TElementType::Field:
            if (e.kind == fkRadio)
                blockElement(QRectF(e.x, e.y, e.w + g.gap + e.labelW, e.h));
            else if (e.kind == fkText)
                blockElement(QRectF(e.x, e.y, e.w, e.h));
            else
                blockElement(QRectF(e.x, e.y, std::max(e.w, W - g.right - e.x), e.h));
            break;
        default: blockNear(QRectF(e.x, e.y, e.w, e.h)); break;
        }
    }
    for (const QRect &r : layout.decoration.drawn)
        blockNear(QRectF(r));
    cells.Finish();

    struct TAttempt {
        TScanMarks marks;
        bool top = true, bottom = true, code = false;
    };
    const auto placeMarks = [&](TAttempt &a, const std::vector<QRectF> &avoid) {
        for (int corner = 0; corner < 4; ++corner) {
            const TPlace place = NearCorner(cells, corner, markSide, markQuiet, edge, W, H, avoid);
            if (!place.found) {
                (corner < 2 ? a.top : a.bottom) = false;
                continue;
            }
            a.marks.markZones[size_t(corner)] = place.footprint;
            a.marks.marks[size_t(corner)] = place.footprint.adjusted(markQuiet, markQuiet, -markQuiet, -markQuiet);
        }
    };
    const auto placeCode = [&](TAttempt &a, std::initializer_list<int> corners, const std::vector<QRectF> &avoid) {
        TPlace best;
        // Of places equally near a corner the first corner's wins.
        for (int corner : corners) {
            const TPlace place = NearCorner(cells, corner, codeSide, codeQuiet, edge, W, H, avoid);
            if (place.found && place.distance < best.distance)
                best = place;
        }
        a.code = best.found;
        a.marks.code = best.footprint;
    };
    // The marks as near their corners as they go, then the code near one
    // (bottom right first)...
    TAttempt first;
    placeMarks(first, {});
    placeCode(first, {2, 1, 3, 0}, std::vector<QRectF>(first.marks.markZones.begin(), first.marks.markZones.end()));
    if (first.top && first.bottom && first.code) {
        *marks = first.marks;
        return true;
    }
    // ... or, where a mark took the only room the code had, the code first
    // and the marks beside it.
    for (int corner : {2, 1, 3, 0}) {
        TAttempt a;
        placeCode(a, {corner}, {});
        if (!a.code)
            continue;
        placeMarks(a, {a.marks.code});
        if (a.top && a.bottom) {
            *marks = a.marks;
            return true;
        }
    }
    const bool top = first.top, bottom = first.bottom, code = first.code;

    // What makes room for certain: top and bottom margins that hold the
    // marks (and at the bottom the code) between the page's edge and the
    // header or footer, or the frame drawn in their middle (1 mm wide).
    const auto needed = [&](double inner) {
        const double outer = kEdgeMm + inner + kClearMm + kCellMm + layout.decoration.bleed / px;
        return std::ceil(layout.decoration.frame ? 2 * outer + 1 : outer);
    };
    const double markNeed = needed(kMarkMm + kMarkQuietMm);
    const double codeNeed = needed((modules + kQuietModules) * kModuleMm);
    const double topMm = g.top / px, bottomMm = g.bottom / px;
    const double needTop = top ? 0 : markNeed;
    const double needBottom = std::max(bottom ? 0 : markNeed, code ? 0 : codeNeed);
    const auto mm = [](double v) { return QString::number(v, 'f', 0); };
    const bool topShort = needTop > topMm, bottomShort = needBottom > bottomMm;
    if (topShort && bottomShort)
        return fail(
            Tx("Für die Scanmarken sind der obere und der untere Rand zu schmal: nötig sind oben mindestens "
               "%1 mm und unten %2 mm (eingestellt %3 mm und %4 mm)",
               {mm(needTop), mm(needBottom), QString::number(topMm, 'f', 1), QString::number(bottomMm, 'f', 1)}));
    if (topShort)
        return fail(
            Tx("Für die Scanmarken ist der obere Rand zu schmal: nötig sind mindestens %1 mm (eingestellt %2 mm)",
               {mm(needTop), QString::number(topMm, 'f', 1)}));
    if (bottomShort)
        return fail(
            Tx("Für die Scanmarken ist der untere Rand zu schmal: nötig sind mindestens %1 mm (eingestellt %2 mm)",
               {mm(needBottom), QString::number(bottomMm, 'f', 1)}));
    return fail(Tx("Auf der Seite ist kein Platz für die Scanmarken"));
}

void DrawScanMarks(QPainter &painter, const TScanMarks &marks, const TPageCode &code)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    // White first: a background picture or a band of colour may lie under
    // the marks.
    for (const QRectF &zone : marks.markZones)
        painter.fillRect(zone, Qt::white);
    painter.fillRect(marks.code, Qt::white);
    for (const QRectF &mark : marks.marks)
        painter.fillRect(mark, Qt::black);
    ZXing::BitMatrix matrix;
    try {
        ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
        // Level 1 of zxing's 0…8 is the QR code's lowest error correction
        // (L): the code is printed, not worn, and the smaller the code the
        // larger its modules.
        writer.setEccLevel(1).setMargin(0);
        matrix = writer.encode(PageCodeText(code).toStdString(), 0, 0);
    } catch (const std::exception &) {
        painter.restore();
        return;
    }
    const int n = matrix.width();
    if (n <= 0 || matrix.height() != n) {
        painter.restore();
        return;
    }
    const double unit = marks.code.width() / (n + 2 * kQuietModules);
    const QPointF origin = marks.code.topLeft() + QPointF(kQuietModules * unit, kQuietModules * unit);
    // One path of the dark runs of each row: filled at once, neighbouring
    // modules leave no seam between them.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n;) {
            if (!matrix.get(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < n && matrix.get(end, y))
                ++end;
            path.addRect(QRectF(origin.x() + x * unit, origin.y() + y * unit, (end - x) * unit, unit));
            x = end;
        }
    painter.fillPath(path, Qt::black);
    painter.restore();
}
