/*
 * Supports the layout tests by starting one QGuiApplication and the program's StartUp before any
 * test runs, since fonts and text measuring need them. Forms are built in code through TTestForm,
 * whose calls add categories and fields to its document. Layout, Paint and Preview then run the
 * layout pass, the canvas painter and the preview on images sized by PW and PH. The pixel helpers
 * inspect those images. SaveAs and ExportPdf go through the project-file and PDF paths, and any
 * error becomes a test failure carrying its error text.
 */
#include "tests/layout/layoutfixture.h"

#include "core/projectfile.h"
#include "language/errortext.h"
#include "layout/pagepictures.h"
#include "layout/previewpages.h"
#include "layout/startup.h"

#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Fonts and text measuring need the application object, set up as the
// program sets itself up.
class TGuiEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // The values are static because QGuiApplication keeps references to argc and argv for as
        // long as it lives.
        static int argc = 1;
        static char name[] = "layout_test";
        static char *argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
        // Runs only after the application object exists, as the program itself does.
        StartUp();
    }
    void TearDown() override { app.reset(); }

private:
    std::unique_ptr<QGuiApplication> app;
};

// Registered during static initialisation so the environment is in place before main runs the
// tests; gtest owns the environment object.
const testing::Environment *const kGui = testing::AddGlobalTestEnvironment(new TGuiEnvironment);

} // namespace

TPrinterPage A4At600()
{
    QPageLayout paper;
    PaperLayout(QStringLiteral("A4"), &paper);
    return PaperPage(paper, 600);
}

// Clearing the header and both footer texts makes the header and footer bands zero high, so
// content starts at the top margin.
TLayoutSettings PlainSettings()
{
    TLayoutSettings s;
    s.KopfEd.clear();
    s.FussEd.clear();
    s.FussEd2.clear();
    s.BackgroundColorCheck = false;
    return s;
}

void TTestForm::Kat(const QString &name) { doc.AddKat(name); }

void TTestForm::KatWithPicture(const QString &name, const QString &picture, double bildbreite, int bildpos,
                               bool textunter, const QString &intro)
{
    KatRec *kat = doc.AddKat(name);
    doc.SetKatProps(*kat, intro, picture, bildbreite, bildpos, textunter);
}

void TTestForm::Text(const QString &label, double widthCm, double heightCm)
{
    doc.AddProd(label, fkText, widthCm, heightCm);
}

void TTestForm::Check(const QString &label, double sideCm) { doc.AddProd(label, fkCheck, 1, sideCm); }

void TTestForm::Radio(const QString &label, double sideCm) { doc.AddProd(label, fkRadio, 1, sideCm); }

// The 1×1 image at `dpi` serves only as the device for font metrics. The cache resolves pictures
// relative to doc.afilename. Each call builds a new measurer and cache, so no call depends on an
// earlier one.
TPageLayout TTestForm::Layout(int dpi, double zoom) const
{
    QImage device = MakeCanvasImage(1, 1, dpi);
    TTextMeasurer measurer(&device);
    TPictureCache cache(doc.afilename);
    return LayoutForm(doc, settings, TLayoutInput{printer, dpi, zoom}, measurer, cache);
}

int TTestForm::PW(int dpi, double zoom) const
{
    // Scales the printer width from printer pixels to `dpi` and zoom, then truncates; e.g. 4960 px
    // at 600 dpi gives 4960·96/600 = 793.6, so 793 at zoom 100 and 1587 at zoom 200.
    return TruncPx(double(int64_t(printer.width) * dpi) / printer.dpi * zoom / 100);
}

int TTestForm::PH(int dpi, double zoom) const
{
    return TruncPx(double(int64_t(printer.height) * dpi) / printer.dpi * zoom / 100);
}

QImage TTestForm::Paint(int page, bool printing, int dpi, double zoom, bool *more) const
{
    QImage image = MakeCanvasImage(PW(dpi, zoom), PH(dpi, zoom), dpi);
    QPainter painter(&image);
    // Returns whether another page follows; `more` receives it only when given.
    const bool follows = PaintToCanvas(painter, Context(), dpi, image.width(), image.height(), page, zoom, printing);
    // Ends painting before the image is returned or copied.
    painter.end();
    if (more)
        *more = follows;
    return image;
}

QImage TTestForm::Preview(int page, int dpi, double zoom) const
{
    // A fresh preview per call, so nothing drawn before is reused.
    TPreviewPages preview;
    return preview.DrawPart(Context(), dpi, zoom, page, QRect(0, 0, PW(dpi, zoom), PH(dpi, zoom)));
}

std::vector<TPlacedElement> OfType(const TPageLayout &layout, TElementType type)
{
    std::vector<TPlacedElement> out;
    for (const TPlacedElement &e : layout.elements)
        if (e.type == type)
            out.push_back(e);
    return out;
}

std::vector<TPlacedElement> Fields(const TPageLayout &layout) { return OfType(layout, TElementType::Field); }

QString SolidPng(const QTemporaryDir &dir, const QString &name, int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

QColor Rgb(const QImage &image, int x, int y) { return QColor(image.pixel(x, y)); }

int CountColor(const QImage &image, const QRect &area, const QColor &color)
{
    int n = 0;
    // Clipping to the image lets callers pass areas that reach past its edges; QRect's right and
    // bottom are inclusive, hence the `<=` loops.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += QColor(image.pixel(x, y)) == color;
    return n;
}

QRect InkBox(const QImage &image, const QRect &area, const QColor &ground)
{
    QRect box;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (QColor(image.pixel(x, y)) != ground)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

QString TTestForm::SaveAs(const QString &path)
{
    // Set before saving, so the saved file and any later Layout resolve pictures relative to
    // `path`.
    doc.afilename = path;
    TError error;
    EXPECT_TRUE(SaveTheFile(doc, settings, &error)) << ErrorText(error, nullptr).toStdString();
    return path;
}

void TallFieldPages(TTestForm &f)
{
    f.Kat("A");
    // Taller than the content area, this field goes to page 2 and overruns it, so the next field
    // breaks to page 3.
    f.Text("hoch", 5, 30);
    f.Text("klein", 5, 1);
}

void ExportPdf(const QString &fdx, const QString &out, TPdfKind kind, int dpi)
{
    TFormDocument doc;
    TLayoutSettings settings;
    TError error;
    EXPECT_TRUE(OpenFileWithName(fdx, doc, settings, &error)) << ErrorText(error, nullptr).toStdString();
    TPagePictures pictures;
    // Pictures load relative to the file just opened, not to the current folder.
    pictures.Load(settings, doc.afilename);
    QPageLayout paper;
    PaperLayout(QStringLiteral("A4"), &paper);
    const TRenderContext ctx{&doc, &settings, &pictures, PaperPage(paper, dpi)};
    EXPECT_GT(PrintPdfFile(out, ctx, paper, dpi, kind, &error), 0)
        << out.toStdString() << ": " << ErrorText(error, nullptr).toStdString();
}
