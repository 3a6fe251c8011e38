/*
 * Draws test scans inside the test process instead of through an external program.
 * QuestionnaireForm fills a TTestForm with a two-page questionnaire. TPrintedForm lays a render
 * context out once and keeps its layout, fingerprint and answer columns. Page then draws one page
 * with its corner marks and page code at any resolution, and Fill inks one box on a page drawn
 * that way. Page and Fill both scale layout units by dpi over the printer's dpi, so the box
 * rectangles land on the drawn pixels. Turned, ThroughJpeg and Degraded then add the effects of
 * glass, compression, noise and lamp.
 */
#include "scanfixture.h"

#include "layout/fingerprint.h"
#include "scan/pagecode.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

void QuestionnaireForm(TTestForm &f)
{
    f.settings = PlainSettings();
    // Room for the corner marks and the page code below the last field.
    f.settings.ObenEd = 10;
    f.settings.UntenEd = 20;
    f.Kat(QStringLiteral("Person"));
    f.Check(QStringLiteral("Mitglied"), 0.5);
    f.Check(QStringLiteral("Newsletter"), 0.5);
    f.Radio(QStringLiteral("ja"), 0.5);
    f.Radio(QStringLiteral("nein"), 0.5);
    f.Radio(QStringLiteral("vielleicht"), 0.5);
    f.Text(QStringLiteral("Name"), 8, 1.2);
    f.Kat(QStringLiteral("Besuch"));
    // A tall text field fills the rest of page 1, so the boxes below come
    // on page 2.
    f.Text(QStringLiteral("Anmerkung"), 12, 16);
    f.Check(QStringLiteral("wieder"), 0.6);
    f.Radio(QStringLiteral("gut"), 0.6);
    f.Radio(QStringLiteral("schlecht"), 0.6);
}

// The 1×1 canvas is kept only for measuring text. The layout, fingerprint and columns all come
// from one layout at the printer's own dpi, so every later page agrees with them.
TPrintedForm::TPrintedForm(const TRenderContext &c) : ctx(c), measure(MakeCanvasImage(1, 1, c.printer.dpi))
{
    TPrintJob job(ctx, &measure, ctx.printer.dpi, ctx.printer.width, ctx.printer.height, 100);
    layout = job.Layout();
    fingerprint = FormFingerprint(*ctx.doc, layout);
    columns = AnswerColumns(*ctx.doc, layout);
}

// Example: a printer of 600 dpi asked for 300 dpi gives k = 0.5, so the image is half the printer
// page in each direction. The painter is scaled by 0.5 so that layout coordinates still draw in
// place.
QImage TPrintedForm::Page(int page, int copy, int dpi) const
{
    const double k = double(dpi) / ctx.printer.dpi;
    QImage image = MakeCanvasImage(int(ctx.printer.width * k), int(ctx.printer.height * k), ctx.printer.dpi);
    // Each page gets a fresh print job on the shared measuring canvas. The const_cast is there
    // because the job takes a non-const pointer from a const method.
    TPrintJob job(ctx, const_cast<QImage *>(&measure), ctx.printer.dpi, ctx.printer.width, ctx.printer.height, 100);
    TScanMarks marks;
    TError error;
    // Without room for the marks the page cannot be scanned. This is reported as a gtest failure,
    // and a null image is returned.
    if (!ScanMarksFor(job.Layout(), &marks, &error)) {
        ADD_FAILURE() << "no room for the marks: " << error.reason.source.toStdString() << " "
                      << error.reason.args.join(QLatin1Char(' ')).toStdString();
        return QImage();
    }
    TPageCode code;
    code.fingerprint = fingerprint;
    code.page = page;
    // The page count is never given as 0, even for an empty layout.
    code.pages = std::max(1, layout.pages);
    code.copy = copy;
    code.printer = ctx.printer;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(k, k);
    job.DrawPage(painter, page);
    DrawScanMarks(painter, marks, code);
    painter.end();
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// The box rectangle is scaled by the same k as Page uses, so `dpi` must match the one the page was
// drawn at. mm is pixels per millimetre, for example 300 / 25.4 ≈ 11.8 px at 300 dpi. The ink is
// painted on an RGB32 copy and converted back to grey 8-bit.
void TPrintedForm::Fill(QImage &page, int dpi, int column, int box, TPen pen) const
{
    const double k = double(dpi) / ctx.printer.dpi;
    const QRectF layoutRect = columns[size_t(column)].boxes[size_t(box)].rect;
    const QRectF r(layoutRect.x() * k, layoutRect.y() * k, layoutRect.width() * k, layoutRect.height() * k);
    const double mm = dpi / 25.4;
    QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    QPainter p(&rgb);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(25, 30, 90);
    switch (pen) {
    case TPen::None: break;
    case TPen::Tick: {
        p.setPen(QPen(ink, 0.5 * mm, Qt::SolidLine, Qt::RoundCap));
        QPainterPath path(QPointF(r.left() + 0.15 * r.width(), r.top() + 0.55 * r.height()));
        path.lineTo(r.left() + 0.4 * r.width(), r.bottom() - 0.1 * r.height());
        // The tick's last stroke ends 10 % right of and 20 % above the box, as a quick hand
        // overshoots.
        path.lineTo(r.right() + 0.1 * r.width(), r.top() - 0.2 * r.height());
        p.drawPath(path);
        break;
    }
    case TPen::Cross:
        p.setPen(QPen(ink, 0.4 * mm, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(r.topLeft() + QPointF(0.1 * r.width(), 0.1 * r.height()),
                   r.bottomRight() - QPointF(0.1 * r.width(), 0.1 * r.height()));
        p.drawLine(r.topRight() + QPointF(-0.1 * r.width(), 0.1 * r.height()),
                   r.bottomLeft() + QPointF(0.1 * r.width(), -0.1 * r.height()));
        break;
    case TPen::Dot:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(r.center(), 0.3 * r.width(), 0.3 * r.height());
        break;
    // Only the top-left is inset by 3 %, so the fill reaches the box's right and bottom edges.
    case TPen::Solid: p.fillRect(r.adjusted(0.03 * r.width(), 0.03 * r.height(), 0, 0), ink); break;
    // A light grey (150) thin cross, kept 15 % inside the box.
    case TPen::Faint:
        p.setPen(QPen(QColor(150, 150, 150), 0.3 * mm, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(r.topLeft() + QPointF(0.15 * r.width(), 0.15 * r.height()),
                   r.bottomRight() - QPointF(0.15 * r.width(), 0.15 * r.height()));
        p.drawLine(r.topRight() + QPointF(-0.15 * r.width(), 0.15 * r.height()),
                   r.bottomLeft() + QPointF(0.15 * r.width(), -0.15 * r.height()));
        break;
    // Twelve zigzag segments 2.5 mm apart from 3 mm in reach 30.5 mm from the box's left edge.
    // That runs well past a small box.
    case TPen::Scribble: {
        p.setPen(QPen(ink, 0.4 * mm, Qt::SolidLine, Qt::RoundCap));
        QPainterPath path(QPointF(r.left() + 2 * mm, r.top() + r.height() / 2));
        for (int i = 0; i < 12; ++i)
            path.lineTo(r.left() + (3 + 2.5 * i) * mm, r.top() + r.height() * (i % 2 ? 0.3 : 0.7));
        p.drawPath(path);
        break;
    }
    }
    p.end();
    page = rgb.convertToFormat(QImage::Format_Grayscale8);
}

// The border is a twentieth of the width on each side, for example 124 px for a page 2480 px wide.
// The page is turned and scaled about the centre of the larger image.
QImage Turned(const QImage &page, double degrees, double scale)
{
    // A scanner's glass is larger than the sheet: a turned sheet keeps its
    // corners on the scan.
    const int border = page.width() / 20;
    QImage out(page.size() + QSize(2 * border, 2 * border), QImage::Format_RGB32);
    out.fill(QColor(235, 235, 235));
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(out.width() / 2.0, out.height() / 2.0);
    p.rotate(degrees);
    p.scale(scale, scale);
    p.translate(-page.width() / 2.0, -page.height() / 2.0);
    p.drawImage(0, 0, page);
    p.end();
    return out.convertToFormat(QImage::Format_Grayscale8);
}

// Encodes into memory and decodes again, so the result carries JPEG's artefacts at `quality`
// without touching disk.
QImage ThroughJpeg(const QImage &page, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "JPEG", quality);
    QImage back;
    back.loadFromData(bytes, "JPEG");
    return back.convertToFormat(QImage::Format_Grayscale8);
}

// The light factor falls linearly from 1 at x = 0 toward `dim` at the right edge. With dim 0.7,
// mid-page gives 1 − 0.3 × 0.5 = 0.85, so white 255 becomes about 217 before noise. Results are
// clamped to 0–255. The same seed gives the same noise.
QImage Degraded(const QImage &page, double sigma, double dim, unsigned seed)
{
    QImage out = page.convertToFormat(QImage::Format_Grayscale8);
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, sigma);
    for (int y = 0; y < out.height(); ++y) {
        uchar *line = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const double light = 1 - (1 - dim) * x / out.width();
            line[x] = uchar(std::clamp(line[x] * light + noise(random), 0.0, 255.0));
        }
    }
    return out;
}
