#include "scan/pagereader.h"

#include "layout/fingerprint.h"
#include "layout/printjob.h"

#include <QPainter>

// zxing's results give their text as UTF-8.
#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace {

// Shares of a check box's inside inked beyond the blank page: below
// kEmptyBelow empty, from kMarkedFrom marked, from kSolidFrom taken back;
// between them unsure.
constexpr double kEmptyBelow = 0.035;
constexpr double kMarkedFrom = 0.08;
constexpr double kUnsureSolidFrom = 0.75;
constexpr double kSolidFrom = 0.90;
// A text box holds writing from this many inked pixels (at kWorkDpi) in
// strokes, maybe from kTextUnsure.
constexpr int kTextWritten = 60;
constexpr int kTextUnsure = 25;
// Ink is darker than the paper around the box by this share of the contrast
// between paper and the printed lines.
constexpr double kInkLevel = 0.2;
// Blank pages kept per printer page.
constexpr size_t kBlankCache = 8;

cv::Mat MatOf(const QImage &grey)
{
    return cv::Mat(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()),
                   size_t(grey.bytesPerLine()));
}

// The blank page at the working resolution: grey, and grey with every
// printed line thickened by two pixels (the allowance for misregistration).
struct TBlank {
    QImage grey;
    cv::Mat dark;
};

// The form laid out for one printer page, as a page code names it.
struct TFormLayout {
    QImage measure; // the device the job measures text on, kept alive with it
    std::unique_ptr<TPrintJob> job;
    QString fingerprint;
    std::vector<TAnswerColumn> columns;
    TScanMarks marks;
    bool hasMarks = false;
    std::mutex drawing;
    std::map<int, std::shared_ptr<const TBlank>> blanks;
    std::deque<int> recent;
    std::map<int, std::optional<std::array<cv::Point2f, 4>>> symbols;

    double Scale() const { return double(kWorkDpi) / job->Layout().geometry.dpi; }
    QSize WorkSize() const
    {
        const TPageGeometry &g = job->Layout().geometry;
        return QSize(int(std::lround(g.PW * Scale())), int(std::lround(g.PH * Scale())));
    }

    // The corners of the symbol of a code as printed, in layout pixels, as
    // zxing reads them from the code drawn for this layout: they depend on
    // the length of the code's text only.
    std::optional<std::array<cv::Point2f, 4>> SymbolCorners(const TPageCode &code, const QString &text)
    {
        const std::lock_guard<std::mutex> lock(drawing);
        const auto known = symbols.find(int(text.size()));
        if (known != symbols.end())
            return known->second;
        const QRect area = marks.code.toAlignedRect();
        QImage image(area.size(), QImage::Format_Grayscale8);
        if (image.isNull())
            return std::nullopt;
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.translate(-area.topLeft());
            DrawScanMarks(painter, marks, code);
        }
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        const ZXing::Result result =
            ZXing::ReadBarcode(ZXing::ImageView(image.constBits(), image.width(), image.height(),
                                                ZXing::ImageFormat::Lum, int(image.bytesPerLine())),
                               hints);
        std::optional<std::array<cv::Point2f, 4>> corners;
        if (result.isValid()) {
            corners.emplace();
            for (size_t i = 0; i < 4; ++i)
                (*corners)[i] =
                    cv::Point2f(float(area.x() + result.position()[i].x), float(area.y() + result.position()[i].y));
        }
        symbols[int(text.size())] = corners;
        return corners;
    }

    std::shared_ptr<const TBlank> Blank(int page)
    {
        const std::lock_guard<std::mutex> lock(drawing);
        const auto found = blanks.find(page);
        if (found != blanks.end())
            return found->second;
        const QSize size = WorkSize();
        // Fonts are sized for the printer's resolution and scaled with the
        // drawing, as the preview draws its pages.
        QImage image = MakeCanvasImage(size.width(), size.height(), job->Layout().geometry.dpi);
        {
            QPainter painter(&image);
            painter.scale(Scale(), Scale());
            job->DrawPage(painter, page);
        }
        auto blank = std::make_shared<TBlank>();
        blank->grey = image.convertToFormat(QImage::Format_Grayscale8);
        cv::erode(MatOf(blank->grey), blank->dark, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
        if (recent.size() >= kBlankCache) {
            blanks.erase(recent.front());
            recent.pop_front();
        }
        blanks[page] = blank;
        recent.push_back(page);
        return blank;
    }
};

std::unique_ptr<TFormLayout> LayOut(const TRenderContext &ctx)
{
    auto form = std::make_unique<TFormLayout>();
    const TPrinterPage &p = ctx.printer;
    form->measure = MakeCanvasImage(1, 1, p.dpi);
    form->job = std::make_unique<TPrintJob>(ctx, &form->measure, p.dpi, p.width, p.height, 100);
    form->fingerprint = FormFingerprint(*ctx.doc, form->job->Layout());
    form->columns = AnswerColumns(*ctx.doc, form->job->Layout());
    TError error;
    form->hasMarks = ScanMarksFor(form->job->Layout(), &form->marks, &error);
    return form;
}

cv::Point2d Centre(const QRectF &r) { return cv::Point2d(r.center().x(), r.center().y()); }

struct TFoundCode {
    TPageCode code;
    QString text;
    cv::Point2d centre;
    // The corners of the symbol: top left, top right, bottom right, bottom
    // left as the symbol has them, whichever way the page lies.
    std::array<cv::Point2f, 4> corners;
};

// The page codes zxing finds in `area` of the page, scaled by `scale`
// before reading; the first one of this program counts.
std::optional<TFoundCode> ReadCode(const cv::Mat &page, cv::Rect area, double scale, bool hard)
{
    area &= cv::Rect(0, 0, page.cols, page.rows);
    if (area.width < 21 || area.height < 21)
        return std::nullopt;
    cv::Mat part = page(area);
    cv::Mat scaled;
    if (scale < 0.99)
        cv::resize(part, scaled, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        scaled = part;
    if (!scaled.isContinuous())
        scaled = scaled.clone();
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(hard);
    hints.setTryRotate(hard);
    hints.setTryDownscale(hard);
    const ZXing::ImageView view(scaled.data, scaled.cols, scaled.rows, ZXing::ImageFormat::Lum, int(scaled.step));
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        if (!result.isValid())
            continue;
        const std::optional<TPageCode> code = ParsePageCode(QString::fromStdString(result.text()));
        if (!code)
            continue;
        const ZXing::Position &at = result.position();
        TFoundCode found;
        found.code = *code;
        found.text = QString::fromStdString(result.text());
        double x = 0, y = 0;
        for (int i = 0; i < 4; ++i) {
            const ZXing::PointI &p = at[size_t(i)];
            found.corners[size_t(i)] = cv::Point2f(float(area.x + p.x / scale), float(area.y + p.y / scale));
            x += p.x;
            y += p.y;
        }
        found.centre = cv::Point2d(area.x + x / 4 / scale, area.y + y / 4 / scale);
        return found;
    }
    return std::nullopt;
}

// Share of `hist` (256 bins, `count` values) at or below the value returned.
int Percentile(const std::array<int, 256> &hist, int count, double share)
{
    const int wanted = std::max(1, int(count * share));
    int sum = 0;
    for (int v = 0; v < 256; ++v) {
        sum += hist[v];
        if (sum >= wanted)
            return v;
    }
    return 255;
}

// A solid square of about `side` pixels near `guess`, found on its own in a
// window of the scan: its centre, or nothing.
std::optional<cv::Point2d> FindMark(const cv::Mat &page, cv::Point2d guess, double side, double slack)
{
    const double r = side * 1.3 + slack;
    cv::Rect window(int(guess.x - r), int(guess.y - r), int(2 * r), int(2 * r));
    window &= cv::Rect(0, 0, page.cols, page.rows);
    if (window.width < side || window.height < side)
        return std::nullopt;
    // The marks are printed solid black: the threshold lies nearer to the
    // darkest than to the paper, so grey print beside a mark stays apart.
    const cv::Mat part = page(window);
    std::array<int, 256> hist{};
    for (int y = 0; y < part.rows; ++y) {
        const uchar *line = part.ptr<uchar>(y);
        for (int x = 0; x < part.cols; ++x)
            ++hist[line[x]];
    }
    // The darkest pixels, as many as half a mark covers, are the mark's.
    const int black = Percentile(hist, part.rows * part.cols, 0.5 * side * side / (part.rows * part.cols));
    const int paper = Percentile(hist, part.rows * part.cols, 0.95);
    if (paper - black < 40)
        return std::nullopt;
    cv::Mat ink;
    cv::threshold(part, ink, black + 0.4 * (paper - black), 255, cv::THRESH_BINARY_INV);
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    std::optional<cv::Point2d> best;
    double bestDistance = 0;
    const double area = side * side;
    for (int i = 1; i < n; ++i) {
        const int a = stats.at<int>(i, cv::CC_STAT_AREA);
        const int w = stats.at<int>(i, cv::CC_STAT_WIDTH), h = stats.at<int>(i, cv::CC_STAT_HEIGHT);
        if (a < 0.5 * area || a > 1.7 * area || w < 0.75 * side || w > 1.35 * side || h < 0.75 * side ||
            h > 1.35 * side || a < 0.7 * w * h)
            continue;
        const cv::Point2d c(window.x + centroids.at<double>(i, 0), window.y + centroids.at<double>(i, 1));
        const double distance = std::hypot(c.x - guess.x, c.y - guess.y);
        if (!best || distance < bestDistance) {
            best = c;
            bestDistance = distance;
        }
    }
    return best;
}

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The state of a check box from the share of its inside that is inked, and
// how sure that is: 1 far from every threshold, 0.5 at one, below inside
// the unsure bands.
void JudgeCheck(double share, TBoxReading &r)
{
    r.ink = share;
    if (share < kEmptyBelow) {
        r.state = TBoxState::Empty;
        r.confidence = 0.5 + 0.5 * Clamp01((kEmptyBelow - share) / kEmptyBelow);
    } else if (share < kMarkedFrom) {
        r.state = TBoxState::Unsure;
        const double mid = (kEmptyBelow + kMarkedFrom) / 2;
        r.confidence = 0.5 * Clamp01(std::abs(share - mid) / (mid - kEmptyBelow));
    } else if (share < kUnsureSolidFrom) {
        r.state = TBoxState::Marked;
        r.confidence = 0.5 + 0.5 * Clamp01(std::min((share - kMarkedFrom) / kMarkedFrom,
                                                    (kUnsureSolidFrom - share) / (kUnsureSolidFrom - kMarkedFrom)));
    } else if (share < kSolidFrom) {
        r.state = TBoxState::Unsure;
        const double mid = (kUnsureSolidFrom + kSolidFrom) / 2;
        r.confidence = 0.5 * Clamp01(std::abs(share - mid) / (mid - kUnsureSolidFrom));
    } else {
        r.state = TBoxState::TakenBack;
        r.confidence = 0.5 + 0.5 * Clamp01((share - kSolidFrom) / (1 - kSolidFrom) * 3);
    }
}

// The inked pixels of a text box that belong to strokes: a blot less than
// one and a half millimetres across, as noise and dust leave them, does
// not count.
int StrokePixels(const cv::Mat &ink)
{
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    const int stroke = kWorkDpi * 15 / 254;
    int pixels = 0;
    for (int i = 1; i < n; ++i)
        if (std::max(stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT)) >= stroke)
            pixels += stats.at<int>(i, cv::CC_STAT_AREA);
    return pixels;
}

void JudgeText(int pixels, TBoxReading &r)
{
    r.ink = pixels;
    if (pixels >= kTextWritten) {
        r.state = TBoxState::Marked;
        r.confidence = 0.5 + 0.5 * Clamp01(double(pixels - kTextWritten) / kTextWritten);
    } else if (pixels >= kTextUnsure) {
        r.state = TBoxState::Unsure;
        r.confidence = 0.25;
    } else {
        r.state = TBoxState::Empty;
        r.confidence = 0.5 + 0.5 * Clamp01(double(kTextUnsure - pixels) / kTextUnsure);
    }
}

// The part of the working page a box is judged from: the box and a ring
// around it that shows the paper and the printed lines nearby.
cv::Rect AroundBox(const QRect &rect, const cv::Size &page)
{
    const int grow = std::max(6, std::min(rect.width(), rect.height()) / 2);
    return cv::Rect(rect.x() - grow, rect.y() - grow, rect.width() + 2 * grow, rect.height() + 2 * grow) &
           cv::Rect(cv::Point(0, 0), page);
}

// Compares one box of the warped scan with the blank page. `scan` is the
// part AroundBox gives, mapped onto the working page and smoothed.
void JudgeBox(const cv::Mat &scan, const cv::Rect &around, const TBlank &blank, TAnswerKind kind, const QRect &rect,
              TPageBox &box)
{
    const cv::Mat blankGrey = MatOf(blank.grey);
    // The paper's level around the box and the printed lines' level on this
    // scan: ink is judged between them, whatever the light and the scanner.
    std::array<int, 256> paper{}, printed{};
    int paperCount = 0, printedCount = 0;
    for (int y = 0; y < around.height; ++y) {
        const uchar *s = scan.ptr<uchar>(y);
        const uchar *b = blankGrey.ptr<uchar>(around.y + y) + around.x;
        const uchar *d = blank.dark.ptr<uchar>(around.y + y) + around.x;
        for (int x = 0; x < around.width; ++x) {
            if (d[x] >= 200) {
                ++paper[s[x]];
                ++paperCount;
            } else if (b[x] < 128) {
                ++printed[s[x]];
                ++printedCount;
            }
        }
    }
    const int P = paperCount ? Percentile(paper, paperCount, 0.9) : 255;
    const int D = printedCount >= 5 ? Percentile(printed, printedCount, 0.2) : P - 150;
    const double contrast = std::max(40, P - D);
    const double threshold = P - kInkLevel * contrast;
    const cv::Rect inner = cv::Rect(rect.x() + 1, rect.y() + 1, rect.width() - 2, rect.height() - 2) & around;
    const cv::Rect inPatch(inner.x - around.x, inner.y - around.y, inner.width, inner.height);
    // Across a text field the light may change: there the paper's level is
    // taken pixel by pixel from the scan with every stroke thinner than a
    // few millimetres lifted out.
    cv::Mat paperThere;
    if (kind == TAnswerKind::Text) {
        const int side = kWorkDpi * 3 / 25 | 1;
        const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side, side));
        cv::dilate(scan(inPatch), paperThere, kernel);
        cv::blur(paperThere, paperThere, cv::Size(side, side));
    }
    const double share = kInkLevel * contrast / std::max(P, 1);
    cv::Mat ink(inner.size(), CV_8UC1, cv::Scalar(0));
    int eligible = 0, inked = 0;
    for (int y = 0; y < inner.height; ++y) {
        const uchar *s = scan.ptr<uchar>(inPatch.y + y) + inPatch.x;
        const uchar *d = blank.dark.ptr<uchar>(inner.y + y) + inner.x;
        const uchar *p = paperThere.empty() ? nullptr : paperThere.ptr<uchar>(y);
        uchar *k = ink.ptr<uchar>(y);
        for (int x = 0; x < inner.width; ++x) {
            if (d[x] < 200)
                continue;
            ++eligible;
            if (p ? s[x] < p[x] * (1 - share) : s[x] < threshold) {
                k[x] = 255;
                ++inked;
            }
        }
    }
    if (kind == TAnswerKind::Text)
        JudgeText(StrokePixels(ink), box.reading);
    else
        JudgeCheck(eligible ? double(inked) / eligible : 0, box.reading);
}

// The scan's pixels of `part` of the working page: `toScan` maps the
// working page onto the scan.
void WarpPart(const cv::Mat &page, const cv::Mat &toScan, const cv::Rect &part, cv::Mat &out)
{
    const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, part.x, 0, 1, part.y, 0, 0, 1);
    out.create(part.size(), CV_8UC1);
    cv::warpPerspective(page, out, toScan * shift, part.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar(255));
}

} // namespace

struct TFormReader::TImpl {
    TRenderContext ctx;
    std::unique_ptr<TFormLayout> home;
    // Where the page code lies, as shares of the page, on the default
    // printer page.
    QRectF codeShare;
    int codeModules = 25;
    std::mutex laying;
    std::map<std::array<int, 3>, std::unique_ptr<TFormLayout>> layouts;

    TFormLayout &LayoutFor(const TPrinterPage &printer)
    {
        const std::lock_guard<std::mutex> lock(laying);
        const std::array<int, 3> key{printer.width, printer.height, printer.dpi};
        std::unique_ptr<TFormLayout> &form = layouts[key];
        if (!form) {
            TRenderContext c = ctx;
            c.printer = printer;
            form = LayOut(c);
        }
        return *form;
    }

    std::optional<TFoundCode> FindCode(const cv::Mat &page) const;
};

TFormReader::TFormReader(const TRenderContext &ctx) : d(std::make_unique<TImpl>())
{
    d->ctx = ctx;
    d->home = LayOut(ctx);
    const TPageGeometry &g = d->home->job->Layout().geometry;
    if (d->home->hasMarks && g.PW > 0 && g.PH > 0) {
        const QRectF &c = d->home->marks.code;
        d->codeShare = QRectF(c.x() / g.PW, c.y() / g.PH, c.width() / g.PW, c.height() / g.PH);
    }
    // The size of a code in modules, from a code of this form's length.
    TPageCode sample;
    sample.fingerprint = d->home->fingerprint;
    sample.page = sample.pages = std::max(1, d->home->job->Layout().pages);
    sample.copy = 1000;
    sample.printer = ctx.printer;
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                        .setMargin(0)
                                        .encode(PageCodeText(sample).toStdString(), 0, 0);
    if (matrix.width() > 0)
        d->codeModules = matrix.width();
}

TFormReader::~TFormReader() = default;

const std::vector<TAnswerColumn> &TFormReader::Columns() const { return d->home->columns; }

int TFormReader::Pages() const { return std::max(1, d->home->job->Layout().pages); }

std::optional<TFoundCode> TFormReader::TImpl::FindCode(const cv::Mat &page) const
{
    if (!codeShare.isEmpty()) {
        // Where the code is printed and where it lands on a page scanned
        // upside down, with room for a shifted or scaled scan; read at about
        // three pixels a module, then at the scan's own resolution.
        const double w = codeShare.width() * page.cols, h = codeShare.height() * page.rows;
        const double x = codeShare.x() * page.cols, y = codeShare.y() * page.rows;
        const double slackX = 0.5 * w + 0.03 * page.cols, slackY = 0.5 * h + 0.03 * page.rows;
        const std::array<cv::Rect, 2> areas{
            cv::Rect(int(x - slackX), int(y - slackY), int(w + 2 * slackX), int(h + 2 * slackY)),
            cv::Rect(int(page.cols - x - w - slackX), int(page.rows - y - h - slackY), int(w + 2 * slackX),
                     int(h + 2 * slackY))};
        const double fast = std::min(1.0, 3.2 * (codeModules + 8) / w);
        for (double scale : {fast, 1.0}) {
            for (const cv::Rect &area : areas)
                if (std::optional<TFoundCode> found = ReadCode(page, area, scale, false))
                    return found;
            if (fast >= 0.99)
                break;
        }
    }
    return ReadCode(page, cv::Rect(0, 0, page.cols, page.rows), 1.0, true);
}

void TFormReader::FormFor(const TPrinterPage &printer, QString *fingerprint, const std::vector<TAnswerColumn> **columns)
{
    const TFormLayout &form = d->LayoutFor(printer);
    *fingerprint = form.fingerprint;
    *columns = &form.columns;
}

TPageReading TFormReader::Read(const QImage &grey, bool keepPage)
{
    TPageReading reading;
    const cv::Mat page = MatOf(grey);
    const std::optional<TFoundCode> found = d->FindCode(page);
    if (!found)
        return reading;
    reading.code = found->code;
    TFormLayout &form = d->LayoutFor(found->code.printer);
    if (form.fingerprint != found->code.fingerprint || !form.hasMarks ||
        found->code.page > std::max(1, form.job->Layout().pages)) {
        reading.status = TPageStatus::Foreign;
        return reading;
    }
    // The code as printed and as scanned gives the page's turn, scale and
    // place: enough to find each mark near where it should be.
    const std::optional<std::array<cv::Point2f, 4>> printed = form.SymbolCorners(found->code, found->text);
    if (!printed) {
        reading.status = TPageStatus::NoMarks;
        return reading;
    }
    const cv::Mat similar =
        cv::estimateAffinePartial2D(std::vector<cv::Point2f>(printed->begin(), printed->end()),
                                    std::vector<cv::Point2f>(found->corners.begin(), found->corners.end()));
    if (similar.empty()) {
        reading.status = TPageStatus::NoMarks;
        return reading;
    }
    const double s = std::hypot(similar.at<double>(0, 0), similar.at<double>(1, 0));
    const cv::Point2d codeCentre = Centre(form.marks.code);
    std::vector<cv::Point2f> from, to;
    for (const QRectF &mark : form.marks.marks) {
        const cv::Point2d m = Centre(mark);
        const cv::Point2d guess(
            similar.at<double>(0, 0) * m.x + similar.at<double>(0, 1) * m.y + similar.at<double>(0, 2),
            similar.at<double>(1, 0) * m.x + similar.at<double>(1, 1) * m.y + similar.at<double>(1, 2));
        const double slack = 0.05 * std::hypot(m.x - codeCentre.x, m.y - codeCentre.y) * s + 10;
        if (const std::optional<cv::Point2d> at = FindMark(page, guess, mark.width() * s, slack)) {
            from.emplace_back(float(m.x), float(m.y));
            to.emplace_back(float(at->x), float(at->y));
        }
    }
    cv::Mat transform;
    if (from.size() == 4) {
        transform = cv::getPerspectiveTransform(from, to);
    } else if (from.size() == 3) {
        transform = cv::Mat::eye(3, 3, CV_64F);
        cv::getAffineTransform(from, to).copyTo(transform.rowRange(0, 2));
    } else {
        reading.status = TPageStatus::NoMarks;
        return reading;
    }
    // The marks must put the code where it was read: a stroke or a speck
    // taken for a mark moves it far.
    std::vector<cv::Point2d> codeOnScan;
    cv::perspectiveTransform(std::vector<cv::Point2d>{codeCentre}, codeOnScan, transform);
    if (std::hypot(codeOnScan[0].x - found->centre.x, codeOnScan[0].y - found->centre.y) >
        0.2 * form.marks.code.width() * s + 4) {
        reading.status = TPageStatus::NoMarks;
        return reading;
    }
    const double k = form.Scale();
    const cv::Mat toScan = transform * (cv::Mat_<double>(3, 3) << 1 / k, 0, 0, 0, 1 / k, 0, 0, 0, 1);
    const QSize size = form.WorkSize();
    const cv::Size workSize(size.width(), size.height());
    // The whole page is mapped only when it is kept; else each box with its
    // ring, a small part of the page.
    QImage work;
    cv::Mat whole;
    if (keepPage) {
        work = QImage(size, QImage::Format_Grayscale8);
        if (work.isNull())
            return reading;
        whole = MatOf(work);
        WarpPart(page, toScan, cv::Rect(cv::Point(0, 0), workSize), whole);
    }
    const std::shared_ptr<const TBlank> blank = form.Blank(found->code.page);
    cv::Mat part, smooth;
    for (int c = 0; c < int(form.columns.size()); ++c) {
        const TAnswerColumn &column = form.columns[c];
        for (int b = 0; b < int(column.boxes.size()); ++b) {
            const TAnswerBox &box = column.boxes[b];
            if (box.page != found->code.page)
                continue;
            TPageBox read;
            read.column = c;
            read.box = b;
            const QRectF r = box.rect;
            read.rect = QRect(QPoint(int(std::ceil(r.left() * k)), int(std::ceil(r.top() * k))),
                              QPoint(int(std::floor(r.right() * k)) - 1, int(std::floor(r.bottom() * k)) - 1));
            const cv::Rect around = AroundBox(read.rect, workSize);
            if (read.rect.width() < 3 || read.rect.height() < 3 || around.width < 3 || around.height < 3)
                continue;
            if (keepPage)
                part = whole(around);
            else
                WarpPart(page, toScan, around, part);
            cv::GaussianBlur(part, smooth, cv::Size(3, 3), 0);
            JudgeBox(smooth, around, *blank, column.kind, read.rect, read);
            if (column.kind == TAnswerKind::Text && read.reading.state != TBoxState::Empty) {
                const cv::Rect cut =
                    cv::Rect(read.rect.x() - 2, read.rect.y() - 2, read.rect.width() + 4, read.rect.height() + 4) &
                    around;
                const cv::Mat pixels = part(cv::Rect(cut.x - around.x, cut.y - around.y, cut.width, cut.height));
                read.cut = QImage(cut.width, cut.height, QImage::Format_Grayscale8);
                for (int y = 0; y < cut.height; ++y)
                    std::copy_n(pixels.ptr<uchar>(y), cut.width, read.cut.scanLine(y));
            }
            reading.boxes.push_back(std::move(read));
        }
    }
    reading.status = TPageStatus::Read;
    if (keepPage)
        reading.page = work;
    return reading;
}

bool CountsAsMarked(const TBoxReading &reading)
{
    switch (reading.state) {
    case TBoxState::Marked: return true;
    case TBoxState::Unsure:
        return reading.ink > (kEmptyBelow + kMarkedFrom) / 2 && reading.ink < (kUnsureSolidFrom + kSolidFrom) / 2;
    case TBoxState::Empty:
    case TBoxState::TakenBack: return false;
    }
    return false;
}

QImage OverlayImage(const TPageReading &reading)
{
    QImage image = reading.page.convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    for (const TPageBox &box : reading.boxes) {
        QColor colour;
        switch (box.reading.state) {
        case TBoxState::Marked: colour = QColor(0, 170, 0); break;
        case TBoxState::Empty: colour = QColor(140, 140, 140); break;
        case TBoxState::Unsure: colour = QColor(255, 140, 0); break;
        case TBoxState::TakenBack: colour = QColor(220, 0, 0); break;
        }
        painter.setPen(QPen(colour, 2));
        painter.drawRect(box.rect.adjusted(-2, -2, 2, 2));
        if (box.reading.state != TBoxState::Empty) {
            colour.setAlpha(70);
            painter.fillRect(box.rect, colour);
        }
    }
    return image;
}
