/*
 * Makes scans of a printed survey with known answers and scores a reader's CSV output against
 * them. MakeScans renders each page of the printed PDF and draws the ink of the copy's truth into
 * its boxes, with stray marks beside them (DrawMarks). It then spoils the page as a TScanCondition
 * asks (Degrade) and writes image, TIFF or PDF files plus a manifest. Each box's truth carries a
 * text that Describe makes from its pen and Parse turns back into one, so the ink can be drawn
 * again from the truth alone. LoadScanForm must run first for the box rectangles in printer
 * pixels. CompareReading counts boxes right, listed for review and wrong without being listed.
 */
#include "tests/scan/scangen.h"

#include "core/document.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "language/errortext.h"
#include "layout/picturecache.h"
#include "layout/printjob.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <poppler-qt6.h>
#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <thread>

// The value TruthValues gives a text field that has writing in it.
const QString kWritten = QStringLiteral("(beschrieben)");

namespace {

constexpr double kMmPerInchExact = 25.4;

// A grey 8-bit image seen by OpenCV, sharing its pixels.
cv::Mat MatOf(QImage &image)
{
    return cv::Mat(image.height(), image.width(), CV_8U, image.bits(), image.bytesPerLine());
}

// Copied row by row because QImage rows are padded to 32-bit boundaries. The Mat must be
// single-channel 8-bit.
QImage ImageOf(const cv::Mat &mat)
{
    QImage image(mat.cols, mat.rows, QImage::Format_Grayscale8);
    for (int y = 0; y < mat.rows; ++y)
        std::memcpy(image.scanLine(y), mat.ptr(y), size_t(mat.cols));
    return image;
}

double Uniform(std::mt19937 &rng, double from, double to)
{
    return std::uniform_real_distribution<double>(from, to)(rng);
}
// Gives a value from 0 to n − 1, so n must be at least 1.
int Pick(std::mt19937 &rng, int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
bool Chance(std::mt19937 &rng, double p) { return Uniform(rng, 0, 1) < p; }

// How a box is inked.
enum class TMark { None, Tick, Cross, Dot, Stroke, Solid, Writing };

// These names are written by Describe and matched by Parse as prefixes, so no name may begin
// another.
const char *MarkName(TMark mark)
{
    switch (mark) {
    case TMark::None: return "nothing";
    case TMark::Tick: return "tick";
    case TMark::Cross: return "cross";
    case TMark::Dot: return "dot";
    case TMark::Stroke: return "stroke across";
    case TMark::Solid: return "filled solid";
    case TMark::Writing: return "writing";
    }
    return "?";
}

// The drawing of one box, carried in the truth as text so that a report of
// a wrong box says what was drawn and DrawMarks can draw it again.
struct TPen {
    TMark mark = TMark::None;
    // Line width in millimetres, turned into pixels at the scan's dpi.
    double widthMm = 0.4;
    // Grey level of the ink: 0 is black and 255 the white of the paper.
    int grey = 0;
    double size = 1;   // of the mark relative to the box
    unsigned seed = 0; // of its jitter
    // A pencil mark gets grain added over its ink.
    bool pencil = false;
};

// Example: "tick pen 0.35 mm grey 40 size 0.90 seed 123". The mark's name may take two words, so
// Parse finds the numbers by their distance from "mm".
QString Describe(const TPen &pen)
{
    if (pen.mark == TMark::None)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 %2 %3 mm grey %4 size %5 seed %6")
        .arg(QLatin1String(MarkName(pen.mark)), pen.pencil ? QStringLiteral("pencil") : QStringLiteral("pen"))
        .arg(pen.widthMm, 0, 'f', 2)
        .arg(pen.grey)
        .arg(pen.size, 0, 'f', 2)
        .arg(pen.seed);
}

// For the words [tick, pen, 0.35, mm, grey, 40, size, 0.90, seed, 123], "mm" is at 3. That gives
// width from word 2, grey from 5, size from 7 and seed from 9. "nothing", or any text starting
// with no mark name, stays TMark::None.
TPen Parse(const QString &how)
{
    TPen pen;
    const QStringList words = how.split(QLatin1Char(' '));
    for (TMark mark : {TMark::Tick, TMark::Cross, TMark::Dot, TMark::Stroke, TMark::Solid, TMark::Writing})
        if (how.startsWith(QLatin1String(MarkName(mark))))
            pen.mark = mark;
    if (pen.mark == TMark::None)
        return pen;
    const int at = words.indexOf(QStringLiteral("mm"));
    pen.pencil = words.contains(QStringLiteral("pencil"));
    pen.widthMm = words.value(at - 1).toDouble();
    pen.grey = words.value(at + 2).toInt();
    pen.size = words.value(at + 4).toDouble();
    pen.seed = words.value(at + 6).toUInt();
    return pen;
}

// A mark that counts: pen of several widths and greys, now and then pencil.
TPen MarkPen(std::mt19937 &rng)
{
    TPen pen;
    const TMark marks[] = {TMark::Tick, TMark::Tick, TMark::Cross, TMark::Cross, TMark::Dot, TMark::Stroke};
    pen.mark = marks[Pick(rng, 6)];
    pen.pencil = Chance(rng, 0.12);
    const double widths[] = {0.25, 0.35, 0.5, 0.7};
    pen.widthMm = pen.pencil ? Uniform(rng, 0.3, 0.5) : widths[Pick(rng, 4)];
    pen.grey = pen.pencil ? int(Uniform(rng, 100, 140)) : int(Uniform(rng, 0, 90));
    pen.size = Uniform(rng, 0.6, 1.3);
    pen.seed = rng();
    return pen;
}

// A box blacked out. Size 1.0–1.15 lets the fill reach a little past the frame.
TPen SolidPen(std::mt19937 &rng)
{
    TPen pen;
    pen.mark = TMark::Solid;
    pen.widthMm = 0.5;
    pen.grey = int(Uniform(rng, 10, 70));
    pen.size = Uniform(rng, 1.0, 1.15);
    pen.seed = rng();
    return pen;
}

// Size 0.5–0.8 sets the line height as a part of the box height in DrawPen.
TPen WritingPen(std::mt19937 &rng)
{
    TPen pen;
    pen.mark = TMark::Writing;
    const double widths[] = {0.3, 0.4, 0.5};
    pen.widthMm = widths[Pick(rng, 3)];
    pen.grey = int(Uniform(rng, 0, 80));
    pen.size = Uniform(rng, 0.5, 0.8);
    pen.seed = rng();
    return pen;
}

TBoxTruth Truth(bool marked, const TPen &pen) { return TBoxTruth{marked, Describe(pen)}; }

// CSV field quoted as RFC 4180 asks when it must be.
QString CsvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Distance between two rectangles, 0 when they touch or overlap.
double Gap(const QRectF &a, const QRectF &b)
{
    const double dx = std::max({0.0, b.left() - a.right(), a.left() - b.right()});
    const double dy = std::max({0.0, b.top() - a.bottom(), a.top() - b.bottom()});
    return std::hypot(dx, dy);
}

// Example: 0.35 mm at 300 dpi is 4.13 px, which rounds to 4. Never less than 1 px.
int Px(double mm, int dpi) { return std::max(1, int(std::lround(mm / kMmPerInchExact * dpi))); }

// OpenCV's sub-pixel drawing takes fixed-point coordinates with `shift` fraction bits. With shift
// 4, 10.3 becomes 165.
cv::Point P(const cv::Point2d &p, int shift)
{
    return cv::Point(int(std::lround(p.x * (1 << shift))), int(std::lround(p.y * (1 << shift))));
}

void Polyline(cv::Mat &patch, const std::vector<cv::Point2d> &points, int grey, int thickness)
{
    constexpr int shift = 4;
    std::vector<cv::Point> fixed;
    for (const cv::Point2d &p : points)
        fixed.push_back(P(p, shift));
    cv::polylines(patch, fixed, false, cv::Scalar(grey), thickness, cv::LINE_AA, shift);
}

// Sample words for writing. Those outside ASCII lose their accents in DrawPen before drawing.
const char *const kWords[] = {"Meyer",     "Schulz",  "4711",      "Hamburg", "gut so",        "Danke!",  "Vertrieb",
                              "Köln",      "0221 54", "mehr Zeit", "ok",      "A. Wolf",       "12.03.",  "Technik",
                              "Lieferung", "Preis",   "nein",      "x",       "Bitte anrufen", "Einkauf", "3"};

// The ink of one box drawn into its patch; `box` is the box inside the
// patch, in patch pixels.
void DrawPen(cv::Mat &patch, const cv::Rect2d &box, const TPen &pen, int dpi)
{
    std::mt19937 rng(pen.seed);
    const int thickness = Px(pen.widthMm, dpi);
    const double side = std::min(box.width, box.height);
    const cv::Point2d centre(box.x + box.width / 2 + Uniform(rng, -0.08, 0.08) * side,
                             box.y + box.height / 2 + Uniform(rng, -0.08, 0.08) * side);
    // A point of the unit square around the centre, scaled by the mark's size.
    const auto at = [&](double u, double v) {
        return cv::Point2d(centre.x + (u - 0.5 + Uniform(rng, -0.05, 0.05)) * side * pen.size,
                           centre.y + (v - 0.5 + Uniform(rng, -0.05, 0.05)) * side * pen.size);
    };
    switch (pen.mark) {
    case TMark::None: break;
    case TMark::Tick: Polyline(patch, {at(0.15, 0.55), at(0.42, 0.85), at(0.9, 0.1)}, pen.grey, thickness); break;
    case TMark::Cross:
        Polyline(patch, {at(0.15, 0.15), at(0.85, 0.85)}, pen.grey, thickness);
        Polyline(patch, {at(0.85, 0.15), at(0.15, 0.85)}, pen.grey, thickness);
        break;
    case TMark::Dot: {
        // The size is never taken below 0.85, so a dot on a small-sized pen keeps a readable
        // radius.
        const double radius = side * Uniform(rng, 0.18, 0.3) * std::max(pen.size, 0.85);
        // The radius is given in the same 4-bit fixed point as the centre, hence × 16.
        cv::circle(patch, P(centre, 4), int(radius * 16), cv::Scalar(pen.grey), cv::FILLED, cv::LINE_AA, 4);
        break;
    }
    case TMark::Stroke: {
        // A quick line through the box that runs out over both sides.
        const double v1 = Uniform(rng, 0.2, 0.8), v2 = Uniform(rng, 0.2, 0.8);
        Polyline(patch,
                 {cv::Point2d(box.x - side, box.y + v1 * box.height),
                  cv::Point2d(box.x + box.width + side, box.y + v2 * box.height)},
                 pen.grey, thickness);
        break;
    }
    case TMark::Solid: {
        // Taken back: the box blacked out, slightly past its frame here and
        // there, with the pen's strokes showing.
        std::vector<cv::Point> corners;
        // Example: size 1.1 on a box of 40 px pushes each corner 4 px out. Each corner then moves
        // another −3 % to +5 % of the side, outward for the signs below.
        const double grow = (pen.size - 1) * side;
        const double xs[] = {box.x, box.x + box.width, box.x + box.width, box.x};
        const double ys[] = {box.y, box.y, box.y + box.height, box.y + box.height};
        for (int k = 0; k < 4; ++k) {
            // Corners 0 and 3 are the left ones and move left; 0 and 1 are the top ones and move
            // up.
            const double dx = (k == 0 || k == 3 ? -1 : 1) * (grow + Uniform(rng, -0.03, 0.05) * side);
            const double dy = (k < 2 ? -1 : 1) * (grow + Uniform(rng, -0.03, 0.05) * side);
            corners.push_back(P(cv::Point2d(xs[k] + dx, ys[k] + dy), 4));
        }
        cv::fillConvexPoly(patch, corners, cv::Scalar(pen.grey), cv::LINE_AA, 4);
        // Four strokes across the fill, 20 grey levels darker, with 0 as the floor.
        for (int k = 0; k < 4; ++k)
            Polyline(patch,
                     {at(Uniform(rng, -0.1, 0.3), Uniform(rng, 0, 1)), at(Uniform(rng, 0.7, 1.1), Uniform(rng, 0, 1))},
                     std::max(0, pen.grey - 20), thickness);
        break;
    }
    case TMark::Writing: {
        // Words in a hand-like Hershey font, line under line in tall boxes,
        // or a scribbled signature.
        const double lineHeight = std::min(box.height * pen.size, 7.0 / kMmPerInchExact * dpi);
        // Each line takes 1.6 line heights. For example, a box 300 px tall with a line height of
        // 60 px gets 300 / 96 → 3 lines.
        const int lines = std::max(1, int(box.height / (lineHeight * 1.6)));
        const int font =
            Chance(rng, 0.5) ? cv::FONT_HERSHEY_SCRIPT_SIMPLEX : (cv::FONT_HERSHEY_SIMPLEX | cv::FONT_ITALIC);
        const int usedLines = 1 + Pick(rng, lines);
        for (int line = 0; line < usedLines; ++line) {
            const double baseline =
                box.y + (line + 1) * box.height / (lines + 0.3) - (box.height / (lines + 0.3) - lineHeight) / 2;
            if (Chance(rng, 0.2)) {
                std::vector<cv::Point2d> scribble;
                double x = box.x + Uniform(rng, 0.05, 0.2) * box.width;
                const double end = box.x + Uniform(rng, 0.4, 0.9) * box.width;
                while (x < end) {
                    scribble.emplace_back(x, baseline - Uniform(rng, 0, lineHeight));
                    x += Uniform(rng, 0.2, 0.6) * lineHeight;
                }
                Polyline(patch, scribble, pen.grey, thickness);
                continue;
            }
            QString words = QString::fromUtf8(kWords[Pick(rng, int(std::size(kWords)))]);
            if (Chance(rng, 0.5))
                words += QLatin1Char(' ') + QString::fromUtf8(kWords[Pick(rng, int(std::size(kWords)))]);
            // Hershey fonts know ASCII only.
            const std::string text =
                words.normalized(QString::NormalizationForm_KD).toLatin1().replace('?', "").toStdString();
            // The scale first makes the glyphs lineHeight tall, then shrinks them when the text is
            // wider than 90 % of the box.
            double scale = cv::getFontScaleFromHeight(font, int(lineHeight), thickness);
            int baseUnused = 0;
            const cv::Size size = cv::getTextSize(text, font, scale, thickness, &baseUnused);
            const double room = box.width * 0.9;
            if (size.width > room)
                scale *= room / size.width;
            // The left edge falls between 3 % and the point where the text still ends inside the
            // room. The 0.04 floor keeps the range non-empty when the text fills the room.
            const double x =
                box.x +
                Uniform(rng, 0.03, std::max(0.04, 0.95 - std::min(size.width, int(room)) / box.width)) * box.width;
            cv::putText(patch, text, cv::Point(int(x), int(baseline)), font, scale, cv::Scalar(pen.grey), thickness,
                        cv::LINE_AA);
        }
        break;
    }
    }
}

// A few dark flecks of pencil grain over a pencil mark.
void Grain(cv::Mat &patch, unsigned seed)
{
    cv::Mat noise(patch.size(), CV_8U);
    cv::RNG cvrng(seed);
    cvrng.fill(noise, cv::RNG::UNIFORM, 0, 40);
    cv::Mat inked = patch < 250;
    cv::add(patch, noise, patch, inked);
}

} // namespace

// Fails with the error text when the file cannot be opened.
bool LoadScanForm(const QString &path, TScanForm *form, QString *reason)
{
    TFormDocument doc;
    TLayoutSettings settings;
    TError error;
    if (!OpenFileWithName(path, doc, settings, &error)) {
        *reason = ErrorText(error, nullptr);
        return false;
    }
    // Laid out as --export-pdf lays it out: A4 without margins, measured on
    // a PDF printer of 600 dpi.
    QPageLayout paper;
    PaperLayout(QStringLiteral("A4"), &paper);
    QTemporaryDir dir;
    QPrinter printer;
    SetUpPdfPrinter(printer, paper, 600);
    // The printer only has to measure, so its output goes to a file in a temporary directory that
    // is removed afterwards.
    printer.setOutputFileName(dir.filePath(QStringLiteral("unused.pdf")));
    const TPrinterPage page = PrinterPageOf(printer);
    TTextMeasurer measurer(&printer);
    TPictureCache pictures(doc.afilename);
    form->path = path;
    form->layout = LayoutForm(doc, settings, TLayoutInput{page, page.dpi, 100}, measurer, pictures);
    form->columns = AnswerColumns(doc, form->layout);
    // Kept so DrawMarks can scale box rectangles from printer pixels to a scan's dpi.
    form->printerDpi = page.dpi;
    form->printerPage = QSize(page.width, page.height);
    return true;
}

// One value per column, in column order. A check gives "1" or "0", and text gives kWritten or
// nothing; both look at box 0 only. A choice joins the labels of its marked boxes in box order,
// for example "ja | nein".
QStringList TruthValues(const std::vector<TAnswerColumn> &columns, const TCopyTruth &truth)
{
    QStringList values;
    for (size_t c = 0; c < columns.size(); ++c) {
        const TAnswerColumn &column = columns[c];
        const std::vector<TBoxTruth> &boxes = truth.boxes[c];
        switch (column.kind) {
        case TAnswerKind::Check: values << (boxes[0].marked ? QStringLiteral("1") : QStringLiteral("0")); break;
        case TAnswerKind::Text: values << (boxes[0].marked ? kWritten : QString()); break;
        case TAnswerKind::Choice: {
            QStringList chosen;
            for (size_t b = 0; b < boxes.size(); ++b)
                if (boxes[b].marked)
                    chosen << column.boxes[b].label;
            values << chosen.join(QLatin1String(" | "));
            break;
        }
        }
    }
    return values;
}

// The header is "Kopie" and the column names, and every row ends in CRLF, so the file can be
// compared with the reader's output.
QByteArray TruthCsv(const std::vector<TAnswerColumn> &columns, const std::vector<TCopyTruth> &truths)
{
    QStringList header{QStringLiteral("Kopie")};
    for (const TAnswerColumn &column : columns)
        header << CsvField(column.name);
    QString text = header.join(QLatin1Char(',')) + QLatin1String("\r\n");
    for (const TCopyTruth &truth : truths) {
        QStringList row{QString::number(truth.copy)};
        for (const QString &value : TruthValues(columns, truth))
            row << CsvField(value);
        text += row.join(QLatin1Char(',')) + QLatin1String("\r\n");
    }
    return text.toUtf8();
}

// Each box starts unmarked with no ink. A check box is marked 45 % of the time, blacked out but
// unmarked 5 %, and left empty 50 %. A text field gets writing 60 % of the time. A choice gets one
// answer 78 %, none 8 %, two 7 %, and a blacked-out answer with another ticked 7 %. With a single
// box the last two bands draw nothing. `second` differs from `first` whenever there are two boxes
// or more.
TCopyTruth ChooseTruth(const std::vector<TAnswerColumn> &columns, int copy, std::mt19937 &rng)
{
    TCopyTruth truth;
    truth.copy = copy;
    for (const TAnswerColumn &column : columns) {
        std::vector<TBoxTruth> boxes(column.boxes.size(), Truth(false, TPen()));
        const double r = Uniform(rng, 0, 1);
        switch (column.kind) {
        case TAnswerKind::Check:
            if (r < 0.45)
                boxes[0] = Truth(true, MarkPen(rng));
            else if (r < 0.5)
                boxes[0] = Truth(false, SolidPen(rng));
            break;
        case TAnswerKind::Text:
            if (r < 0.6)
                boxes[0] = Truth(true, WritingPen(rng));
            break;
        case TAnswerKind::Choice: {
            const int n = int(boxes.size());
            const int first = Pick(rng, n);
            int second = Pick(rng, n);
            if (second == first)
                second = (first + 1) % n;
            if (r < 0.78)
                boxes[first] = Truth(true, MarkPen(rng));
            else if (r < 0.86) {
                // none
            } else if (r < 0.93 && n > 1) {
                boxes[first] = Truth(true, MarkPen(rng));
                boxes[second] = Truth(true, MarkPen(rng));
            } else if (n > 1) {
                // A change of mind: the first answer blacked out, another ticked.
                boxes[first] = Truth(false, SolidPen(rng));
                boxes[second] = Truth(true, MarkPen(rng));
            }
            break;
        }
        }
        truth.boxes.push_back(std::move(boxes));
    }
    return truth;
}

// Entries that do not set dpi keep TScanCondition's default. Some entries reuse `c` without
// resetting it, so they keep every setting of the entry before them.
std::vector<TScanCondition> StandardConditions()
{
    std::vector<TScanCondition> all;
    TScanCondition c;
    c.name = QStringLiteral("600 dpi, clean PNG");
    c.dpi = 600;
    all.push_back(c);

    c = TScanCondition();
    c.name = QStringLiteral("300 dpi, JPEG 85, blur, light noise");
    c.file = TScanFile::Jpeg;
    c.jpegQuality = 85;
    c.blur = 0.08;
    c.noise = 4;
    all.push_back(c);

    // Keeps the JPEG 85, blur and noise of the entry before it.
    c.name = QStringLiteral("300 dpi, rotated ±3°, scaled ±3 %");
    c.rotation = 3;
    c.scale = 0.03;
    all.push_back(c);

    // Keeps the JPEG, blur and noise as well, with milder rotation and scale and a perspective
    // added.
    c.name = QStringLiteral("300 dpi, perspective, rotated ±1.5°");
    c.rotation = 1.5;
    c.scale = 0.01;
    c.perspective = 0.012;
    all.push_back(c);

    c = TScanCondition();
    c.name = QStringLiteral("300 dpi, noise σ 18, 120 specks, JPEG 40");
    c.file = TScanFile::Jpeg;
    c.jpegQuality = 40;
    c.blur = 0.08;
    c.noise = 18;
    c.speckles = 120;
    c.rotation = 1;
    all.push_back(c);

    c = TScanCondition();
    c.name = QStringLiteral("300 dpi, uneven light, JPEG 70");
    c.file = TScanFile::Jpeg;
    c.jpegQuality = 70;
    c.blur = 0.08;
    c.noise = 5;
    c.unevenLight = 0.4;
    c.rotation = 1;
    all.push_back(c);

    c = TScanCondition();
    c.name = QStringLiteral("300 dpi, TIFF of 4 pages, shuffled, upside down");
    c.file = TScanFile::Tiff;
    c.pagesPerFile = 4;
    c.blur = 0.08;
    c.noise = 4;
    c.rotation = 2;
    c.upsideDown = 0.5;
    c.shuffle = true;
    all.push_back(c);

    // Keeps the TIFF entry's blur, noise, rotation, upside-down pages and shuffle; only the file
    // type and pages per file change.
    c.name = QStringLiteral("300 dpi, PDF of 3 pages, shuffled, upside down");
    c.file = TScanFile::Pdf;
    c.pagesPerFile = 3;
    all.push_back(c);

    // Everything at once, at the two lowest resolutions.
    for (int dpi : {200, 150}) {
        c = TScanCondition();
        c.name = QStringLiteral("%1 dpi, everything, JPEG 60").arg(dpi);
        c.dpi = dpi;
        c.rotation = 3;
        c.scale = 0.03;
        c.perspective = 0.008;
        c.blur = 0.1;
        c.noise = 10;
        c.speckles = 60;
        c.unevenLight = 0.3;
        c.upsideDown = 0.3;
        c.shuffle = true;
        c.file = TScanFile::Jpeg;
        c.jpegQuality = 60;
        all.push_back(c);
    }
    return all;
}

// Each copy has its own generator, seeded seed × 7919 + copy, so a copy's answers do not depend on
// how many copies are made. Seed 1, copy 2 gives 7921.
std::vector<TCopyTruth> TruthsFor(const std::vector<TAnswerColumn> &columns, int copies, unsigned seed)
{
    std::vector<TCopyTruth> truths;
    for (int copy = 1; copy <= copies; ++copy) {
        std::mt19937 rng(seed * 7919u + unsigned(copy));
        truths.push_back(ChooseTruth(columns, copy, rng));
    }
    return truths;
}

// Holds the loaded document. It is null when loading failed; Count then gives 0 and Render a null
// image.
struct TPdfPages::TData {
    std::unique_ptr<Poppler::Document> doc;
};

TPdfPages::TPdfPages(const QString &pdf) : d(new TData)
{
    d->doc = Poppler::Document::load(pdf);
    if (d->doc) {
        d->doc->setRenderHint(Poppler::Document::Antialiasing);
        d->doc->setRenderHint(Poppler::Document::TextAntialiasing);
    }
}

TPdfPages::~TPdfPages() = default;

int TPdfPages::Count() const { return d->doc ? d->doc->numPages() : 0; }

// `index` counts from 0 over the whole PDF. The page is rendered at `dpi` on both axes and turned
// to grey 8-bit.
QImage TPdfPages::Render(int index, int dpi) const
{
    if (!d->doc)
        return QImage();
    const std::unique_ptr<Poppler::Page> page = d->doc->page(index);
    if (!page)
        return QImage();
    return page->renderToImage(dpi, dpi).convertToFormat(QImage::Format_Grayscale8);
}

// `page` counts from 1 and is compared with each box's page. The `boxes` list holds the rectangles
// on this page in scan pixels, for keeping ink and stray marks apart.
void DrawMarks(QImage &image, int dpi, const TScanForm &form, int page, const TCopyTruth &truth, std::mt19937 &rng)
{
    const double k = double(dpi) / form.printerDpi;
    cv::Mat mat = MatOf(image);
    std::vector<QRectF> boxes;
    for (const TAnswerColumn &column : form.columns)
        for (const TAnswerBox &box : column.boxes)
            if (box.page == page)
                boxes.push_back(
                    QRectF(box.rect.x() * k, box.rect.y() * k, box.rect.width() * k, box.rect.height() * k));
    const cv::Rect whole(0, 0, mat.cols, mat.rows);
    // Each box's ink stays in its own zone, short of every other box.
    const auto zoneOf = [&](const QRectF &r) {
        double room = 0.45 * std::min(r.width(), r.height());
        for (const QRectF &other : boxes)
            if (other != r)
                room = std::min(room, Gap(r, other) / 2 - 1);
        room = std::max(0.0, room);
        const QRect zone = r.adjusted(-room, -room, room, room).toAlignedRect();
        return cv::Rect(zone.x(), zone.y(), zone.width(), zone.height()) & whole;
    };
    for (size_t c = 0; c < form.columns.size(); ++c)
        for (size_t b = 0; b < form.columns[c].boxes.size(); ++b) {
            const TAnswerBox &box = form.columns[c].boxes[b];
            const TPen pen = Parse(truth.boxes[c][b].how);
            if (box.page != page || pen.mark == TMark::None)
                continue;
            const QRectF r(box.rect.x() * k, box.rect.y() * k, box.rect.width() * k, box.rect.height() * k);
            const cv::Rect zone = zoneOf(r);
            if (zone.empty())
                continue;
            // The ink is drawn on its own white patch and merged with min, so it only darkens. The
            // printed frame under the patch is never painted white.
            cv::Mat patch(zone.size(), CV_8U, cv::Scalar(255));
            DrawPen(patch, cv::Rect2d(r.x() - zone.x, r.y() - zone.y, r.width(), r.height()), pen, dpi);
            if (pen.pencil)
                Grain(patch, pen.seed);
            // mat(zone) shares the image's pixels, so the min writes straight into the page.
            cv::Mat target = mat(zone);
            cv::min(target, patch, target);
        }
    // Stray marks beside boxes: a slip of the pen, a note in the margin; never
    // within 1.5 mm of a box, nor near the page's edge where the marks are.
    const double keep = 1.5 / kMmPerInchExact * dpi;
    const double edge = 18 / kMmPerInchExact * dpi;
    const QRectF inner(edge, edge, mat.cols - 2 * edge, mat.rows - 2 * edge);
    // A page with boxes gets 3 to 7 stray marks. Each takes up to 30 tries at a place next to a
    // random box, clear of every box and of the edge; a mark with no place found is dropped.
    const int strays = boxes.empty() ? 0 : 3 + Pick(rng, 5);
    for (int s = 0; s < strays; ++s)
        for (int attempt = 0; attempt < 30; ++attempt) {
            const QRectF &near = boxes[size_t(Pick(rng, int(boxes.size())))];
            const double side = std::min(near.width(), near.height());
            const double w = side * Uniform(rng, 0.4, 1.2), h = side * Uniform(rng, 0.3, 1.0);
            const double gap = keep + Uniform(rng, 0.2, 1.5) * side;
            QPointF at;
            switch (Pick(rng, 4)) {
            case 0: at = QPointF(near.left() - gap - w, near.top()); break;
            case 1: at = QPointF(near.right() + gap, near.top()); break;
            case 2: at = QPointF(near.left(), near.top() - gap - h); break;
            default: at = QPointF(near.left(), near.bottom() + gap); break;
            }
            const QRectF stray(at, QSizeF(w, h));
            if (!inner.contains(stray) ||
                std::any_of(boxes.begin(), boxes.end(), [&](const QRectF &other) { return Gap(stray, other) < keep; }))
                continue;
            // Stray marks are drawn at full size and as ticks instead of strokes.
            TPen pen = MarkPen(rng);
            pen.size = 1;
            if (pen.mark == TMark::Stroke)
                pen.mark = TMark::Tick;
            const cv::Rect zone = cv::Rect(int(stray.x()), int(stray.y()), int(std::ceil(stray.width())),
                                           int(std::ceil(stray.height()))) &
                                  whole;
            cv::Mat patch(zone.size(), CV_8U, cv::Scalar(255));
            DrawPen(patch, cv::Rect2d(0, 0, zone.width, zone.height), pen, dpi);
            cv::Mat target = mat(zone);
            cv::min(target, patch, target);
            break;
        }
}

// Steps run in a fixed order: geometry, blur, uneven light, specks, noise, upside-down. Each one
// draws from `rng` in turn, so the same seed gives the same scan. The image carries the scan's dpi
// in dots per metre.
QImage Degrade(const QImage &page, const TScanCondition &condition, std::mt19937 &rng, bool *turned)
{
    QImage copy = page.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat src = MatOf(copy);
    const int dpi = condition.dpi;
    cv::Mat out;
    if (condition.rotation > 0 || condition.scale > 0 || condition.perspective > 0) {
        // The sheet on a scanner's bed somewhat larger than itself.
        const int margin = Px(8, dpi);
        const cv::Size bed(src.cols + 2 * margin, src.rows + 2 * margin);
        // The angle is uniform within ±rotation degrees and the scale within 1 ± scale. The
        // sheet's centre lands within ±2 mm of the bed's centre.
        const double angle = Uniform(rng, -condition.rotation, condition.rotation) * M_PI / 180;
        const double scale = 1 + Uniform(rng, -condition.scale, condition.scale);
        const cv::Point2d centre(src.cols / 2.0, src.rows / 2.0);
        const cv::Point2d placed(bed.width / 2.0 + Uniform(rng, -1, 1) * Px(2, dpi),
                                 bed.height / 2.0 + Uniform(rng, -1, 1) * Px(2, dpi));
        const cv::Point2f from[4] = {
            {0, 0}, {float(src.cols), 0}, {float(src.cols), float(src.rows)}, {0, float(src.rows)}};
        cv::Point2f to[4];
        // Each corner moves on its own by up to perspective × width. For 0.012 on a page 2480 px
        // wide, that is about 30 px, which turns the rotation into a perspective warp.
        const double wobble = condition.perspective * src.cols;
        for (int i = 0; i < 4; ++i) {
            const cv::Point2d d(from[i].x - centre.x, from[i].y - centre.y);
            to[i] = cv::Point2f(float(placed.x + scale * (d.x * std::cos(angle) - d.y * std::sin(angle)) +
                                      Uniform(rng, -wobble, wobble)),
                                float(placed.y + scale * (d.x * std::sin(angle) + d.y * std::cos(angle)) +
                                      Uniform(rng, -wobble, wobble)));
        }
        // The bed outside the sheet is filled with grey 236.
        cv::warpPerspective(src, out, cv::getPerspectiveTransform(from, to), bed, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar(236));
    } else {
        out = src.clone();
    }
    if (condition.blur > 0) {
        // The blur is given in millimetres, for example 0.08 mm at 300 dpi ≈ 0.94 px. An empty
        // kernel size lets OpenCV derive it from sigma.
        const double sigma = condition.blur / kMmPerInchExact * dpi;
        cv::GaussianBlur(out, out, cv::Size(), sigma);
    }
    if (condition.unevenLight > 0) {
        // Light falling off toward one side and a corner, as under a lamp.
        cv::Mat light(16, 16, CV_32F);
        const double ax = Uniform(rng, -1, 1), ay = Uniform(rng, -1, 1);
        const double cx = Uniform(rng, 0, 1), cy = Uniform(rng, 0, 1);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const double u = x / 15.0, v = y / 15.0;
                const double slope = 0.5 + 0.5 * (ax * (u - 0.5) + ay * (v - 0.5));
                const double spot = std::hypot(u - cx, v - cy) / std::sqrt(2.0);
                light.at<float>(y, x) =
                    float(1 - condition.unevenLight * std::clamp(0.6 * slope + 0.6 * spot, 0.0, 1.0));
            }
        cv::resize(light, light, out.size(), 0, 0, cv::INTER_CUBIC);
        cv::Mat f;
        out.convertTo(f, CV_32F);
        cv::multiply(f, light, f);
        f.convertTo(out, CV_8U);
    }
    if (condition.speckles > 0) {
        for (int s = 0; s < condition.speckles; ++s) {
            // Specks go at random places with a radius of 0.05–0.2 mm, at least 1 px, and grey
            // 0–90.
            const cv::Point at(Pick(rng, out.cols), Pick(rng, out.rows));
            const int radius = std::max(1, int(Uniform(rng, 0.05, 0.2) / kMmPerInchExact * dpi));
            cv::circle(out, at, radius, cv::Scalar(Uniform(rng, 0, 90)), cv::FILLED, cv::LINE_AA);
        }
    }
    if (condition.noise > 0) {
        // Added in 16-bit signed so that sums below 0 or above 255 survive until convertTo
        // saturates them back to 0–255.
        cv::Mat noise(out.size(), CV_16S);
        cv::RNG cvrng(rng());
        cvrng.fill(noise, cv::RNG::NORMAL, 0, condition.noise);
        cv::Mat wide;
        out.convertTo(wide, CV_16S);
        wide += noise;
        wide.convertTo(out, CV_8U);
    }
    // Drawn even when upsideDown is 0, where it never turns the page, so the generator's sequence
    // stays the same.
    const bool over = Chance(rng, condition.upsideDown);
    if (over)
        cv::rotate(out, out, cv::ROTATE_180);
    if (turned)
        *turned = over;
    QImage image = ImageOf(out);
    // 300 dpi is 11811 dots per metre.
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

bool WriteImageFile(const QString &path, const QImage &image, const TScanCondition &condition)
{
    // Everything other than JPEG is written as PNG.
    QImageWriter writer(path, condition.file == TScanFile::Jpeg ? "jpeg" : "png");
    // PNG: the quickest compression; a 600 dpi page is 35 million pixels.
    writer.setQuality(condition.file == TScanFile::Jpeg ? condition.jpegQuality : 80);
    return writer.write(image);
}

// One directory per page: 8-bit grey, LZW, resolution in dots per inch, page n of the total.
// Writing stops at the first failure, and the file is still closed.
bool WriteTiffPages(const QString &path, const std::vector<QImage> &pages, int dpi)
{
    TIFF *tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    bool ok = true;
    for (size_t n = 0; n < pages.size() && ok; ++n) {
        const QImage &page = pages[n];
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(page.width()));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(page.height()));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 64);
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(dpi));
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(dpi));
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tiff, TIFFTAG_PAGENUMBER, uint16_t(n), uint16_t(pages.size()));
        for (int y = 0; y < page.height() && ok; ++y)
            ok = TIFFWriteScanline(tiff, const_cast<uchar *>(page.constScanLine(y)), uint32_t(y), 0) == 1;
        ok = ok && TIFFWriteDirectory(tiff) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

// Each PDF page is as large as its image at `dpi`; for example 2480 px at 300 dpi is 210 mm. An
// empty list fails. For every page after the first, the size is set before newPage so the new page
// takes it.
bool WritePdfPages(const QString &path, const std::vector<QImage> &pages, int dpi)
{
    QPdfWriter writer(path);
    writer.setResolution(dpi);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    const auto sizeOf = [&](const QImage &image) {
        return QPageSize(QSizeF(image.width() * kMmPerInchExact / dpi, image.height() * kMmPerInchExact / dpi),
                         QPageSize::Millimeter);
    };
    if (pages.empty())
        return false;
    writer.setPageSize(sizeOf(pages[0]));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (size_t n = 0; n < pages.size(); ++n) {
        if (n > 0) {
            writer.setPageSize(sizeOf(pages[n]));
            writer.newPage();
        }
        // At the writer's resolution of `dpi`, image pixels map one to one onto the page.
        painter.drawImage(QRect(0, 0, pages[n].width(), pages[n].height()), pages[n]);
    }
    return painter.end();
}

// The printed PDF must hold whole copies. The number of copies is the printed page count over
// pages per copy, and `truths` is replaced with theirs. Pages go into files in scanner order.
// Example: 10 pages at 4 per file make 3 files, the last holding 2, named scan-0001 upward.
QStringList MakeScans(const TScanForm &form, const QString &printedPdf, const TScanCondition &condition, unsigned seed,
                      const QString &dir, std::vector<TCopyTruth> *truths, QString *reason, int threads)
{
    const int perCopy = std::max(1, form.layout.pages);
    int printed = TPdfPages(printedPdf).Count();
    if (printed == 0 || printed % perCopy != 0) {
        *reason = QStringLiteral("%1: %2 pages, not copies of %3 pages").arg(printedPdf).arg(printed).arg(perCopy);
        return {};
    }
    *truths = TruthsFor(form.columns, printed / perCopy, seed);
    // The order the pages come out of the scanner.
    std::vector<int> order(static_cast<size_t>(printed));
    for (int i = 0; i < printed; ++i)
        order[size_t(i)] = i;
    std::mt19937 shuffler(seed);
    if (condition.shuffle)
        std::shuffle(order.begin(), order.end(), shuffler);
    const bool paged = condition.file == TScanFile::Tiff || condition.file == TScanFile::Pdf;
    // Single-image formats hold one page per file.
    const int perFile = paged ? std::max(1, condition.pagesPerFile) : 1;
    const int files = (printed + perFile - 1) / perFile;
    const char *ext = condition.file == TScanFile::Jpeg   ? "jpg"
                      : condition.file == TScanFile::Png  ? "png"
                      : condition.file == TScanFile::Tiff ? "tif"
                                                          : "pdf";
    QStringList paths;
    for (int f = 0; f < files; ++f)
        paths << QDir(dir).filePath(
            QStringLiteral("scan-%1.%2").arg(f + 1, 4, 10, QLatin1Char('0')).arg(QLatin1String(ext)));
    // What each file holds, for whoever looks into a wrong answer.
    std::vector<QString> contents(static_cast<size_t>(printed));
    // Files are made by `threads` workers, each with its own renderer.
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    // Each worker opens its own renderer. The atomic counter hands out file numbers, and any
    // failure stops every worker after its current file. Each page's generator is seeded from the
    // seed and the page's printed index, so ink and spoiling do not depend on threads or shuffle.
    const auto work = [&] {
        TPdfPages pdf(printedPdf);
        for (int f = next++; f < files && !failed; f = next++) {
            std::vector<QImage> pages;
            for (int n = f * perFile; n < std::min(printed, (f + 1) * perFile); ++n) {
                const int index = order[size_t(n)];
                QImage image = pdf.Render(index, condition.dpi);
                if (image.isNull()) {
                    failed = true;
                    return;
                }
                std::mt19937 rng(seed * 104729u + unsigned(index));
                // index / perCopy is the copy's place in `truths`; index % perCopy + 1 is its
                // page.
                DrawMarks(image, condition.dpi, form, index % perCopy + 1, (*truths)[size_t(index / perCopy)], rng);
                bool turned = false;
                pages.push_back(Degrade(image, condition, rng, &turned));
                contents[size_t(n)] = QStringLiteral("%1,%2,%3,%4,%5\r\n")
                                          .arg(QFileInfo(paths[f]).fileName())
                                          .arg(n - f * perFile + 1)
                                          .arg(index / perCopy + 1)
                                          .arg(index % perCopy + 1)
                                          .arg(turned ? 1 : 0);
            }
            const QString &path = paths[f];
            const bool ok = condition.file == TScanFile::Tiff  ? WriteTiffPages(path, pages, condition.dpi)
                            : condition.file == TScanFile::Pdf ? WritePdfPages(path, pages, condition.dpi)
                                                               : WriteImageFile(path, pages[0], condition);
            if (!ok)
                failed = true;
        }
    };
    std::vector<std::thread> workers;
    // The calling thread is one of the workers. With `threads` of 1 or less it works alone.
    for (int t = 1; t < threads; ++t)
        workers.emplace_back(work);
    work();
    for (std::thread &worker : workers)
        worker.join();
    QFile manifest(QDir(dir).filePath(QStringLiteral("scans.csv")));
    // The manifest is written only when every file was made; otherwise the list comes back empty
    // with `reason` set.
    if (failed || !manifest.open(QIODevice::WriteOnly)) {
        *reason = QStringLiteral("%1: a page could not be rendered or written").arg(dir);
        return {};
    }
    manifest.write("Datei,Seite der Datei,Kopie,Seite,umgedreht\r\n");
    for (const QString &line : contents)
        manifest.write(line.toUtf8());
    return paths;
}

// Reads quoted fields with doubled quotes inside. CRLF, CR and LF each end a row. A blank line
// makes no row, and a last row without a line end is kept. Example: a,"b""c" CRLF CRLF , gives [a,
// b"c] and ["", ""].
std::vector<QStringList> ParseCsv(const QByteArray &bytes)
{
    const QString text = QString::fromUtf8(bytes);
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false, any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else
                    quoted = false;
            } else
                field += ch;
            continue;
        }
        // A quote opens quoting even in the middle of an unquoted field.
        if (ch == QLatin1Char('"')) {
            quoted = true;
            any = true;
        } else if (ch == QLatin1Char(',')) {
            row << field;
            field.clear();
            any = true;
        } else if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            if (any || !field.isEmpty()) {
                row << field;
                rows.push_back(row);
            }
            row.clear();
            field.clear();
            any = false;
        } else {
            field += ch;
            any = true;
        }
    }
    if (any || !field.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

// Columns of the output are found by their header names. The copy column is "Kopie", or the first
// column when absent. Rows are keyed by copy number, so a later row of the same copy replaces an
// earlier one, and a copy that is not a number counts as 0.
TScore CompareReading(const std::vector<TAnswerColumn> &columns, const std::vector<TCopyTruth> &truths,
                      const QByteArray &out, const QByteArray &review)
{
    const std::vector<QStringList> table = ParseCsv(out);
    std::map<QString, int> at;
    if (!table.empty())
        for (int i = 0; i < table[0].size(); ++i)
            at.emplace(table[0][i], i);
    const auto copyAt = at.find(QStringLiteral("Kopie"));
    const int copyColumn = copyAt == at.end() ? 0 : copyAt->second;
    std::map<int, const QStringList *> rows;
    for (size_t r = 1; r < table.size(); ++r)
        rows[table[r].value(copyColumn).toInt()] = &table[r];
    // What the list for review names: answers (copy, column), whole pages of
    // a copy (copy, page) and pages of no copy.
    std::set<std::pair<int, QString>> answers;
    std::set<std::pair<int, int>> pages;
    bool strayPages = false;
    // The header is skipped because its first field is neither empty nor a number. Copy 0, or an
    // empty first field, marks a page of no copy. An empty third field names a whole page (copy,
    // page), where page 0 stands for the whole copy. Any other row names an answer (copy, column).
    for (const QStringList &row : ParseCsv(review)) {
        // The header, and nothing else, has words in its first field; a page
        // of no copy may have it empty.
        bool number = false;
        const int copy = row.value(0).toInt(&number);
        if (!number && !row.value(0).isEmpty())
            continue;
        if (copy == 0)
            strayPages = true;
        else if (row.value(2).isEmpty())
            pages.emplace(copy, row.value(1).toInt());
        else
            answers.emplace(copy, row.value(2));
    }
    TScore score;
    for (const TCopyTruth &truth : truths) {
        const auto row = rows.find(truth.copy);
        for (size_t c = 0; c < columns.size(); ++c) {
            const TAnswerColumn &column = columns[c];
            const auto index = at.find(column.name);
            const QString read = row != rows.end() && index != at.end() ? row->second->value(index->second) : QString();
            const QStringList chosen = read.split(QLatin1String(" | "), Qt::SkipEmptyParts);
            for (size_t b = 0; b < column.boxes.size(); ++b) {
                const TAnswerBox &box = column.boxes[b];
                const TBoxTruth &expected = truth.boxes[c][b];
                // A box is read when its copy has a row, its page is not
                // listed as missing or unreadable, and a check box says 0 or 1.
                const bool pageListed = pages.count({truth.copy, box.page}) || pages.count({truth.copy, 0});
                bool wasRead = row != rows.end() && !pageListed;
                bool marked = false;
                switch (column.kind) {
                case TAnswerKind::Check:
                    marked = read == QLatin1String("1");
                    wasRead = wasRead && (marked || read == QLatin1String("0"));
                    break;
                case TAnswerKind::Text: marked = !read.isEmpty(); break;
                case TAnswerKind::Choice: marked = chosen.contains(box.label); break;
                }
                // A box also counts as listed when its copy has no row while some page of no copy
                // was listed. The missing copy is then blamed on that page and not counted as
                // silent.
                const bool flagged =
                    answers.count({truth.copy, column.name}) || pageListed || (row == rows.end() && strayPages);
                ++score.boxes;
                score.flagged += flagged;
                // A box is right only when it was read and its reading equals the truth. Example:
                // a check box marked in truth that reads "0" without being listed adds one silent
                // error. A check box reading neither 0 nor 1 was not read, so it is a miss.
                if (wasRead && marked == expected.marked) {
                    ++score.right;
                    continue;
                }
                score.wrongUnflagged += !flagged;
                score.misses.push_back(TBoxMiss{truth.copy, column.name, box.label, expected.marked,
                                                row == rows.end() ? QStringLiteral("(no row)") : read, expected.how,
                                                flagged});
            }
        }
    }
    return score;
}

// Standard output and standard error are merged, and there is no time limit. Gives -1 when the
// program does not start or does not exit normally.
int RunProgram(const QString &program, const QStringList &args, QByteArray *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    if (!process.waitForStarted() || !process.waitForFinished(-1))
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Two runs of the program: JSON to form file, then form file to a scannable PDF of `copies`
// copies. On failure, `reason` names the step and carries the program's output.
bool PrintForm(const QString &formidex, const QString &json, const QString &fdx, const QString &pdf, int copies,
               QString *reason)
{
    QByteArray output;
    if (RunProgram(formidex, {QStringLiteral("--from-json"), json, fdx}, &output) != 0) {
        *reason = QStringLiteral("--from-json %1: %2").arg(json, QString::fromUtf8(output));
        return false;
    }
    if (RunProgram(formidex,
                   {QStringLiteral("--export-pdf"), pdf, fdx, QStringLiteral("--scannable"), QStringLiteral("--copies"),
                    QString::number(copies)},
                   &output) != 0) {
        *reason = QStringLiteral("--export-pdf %1 --scannable: %2").arg(fdx, QString::fromUtf8(output));
        return false;
    }
    return true;
}
