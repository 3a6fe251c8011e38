#include "scan/scanimage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <poppler-qt6.h>
#include <tiffio.h>

#include <algorithm>
#include <mutex>

namespace {

// Qt refuses a decoded image above this many megabytes: a colour A3 page at
// 600 dpi takes 280.
constexpr int kAllocationLimitMb = 320;

QString PageName(const TScanFile &file, int index)
{
    return file.pages > 1 ? QStringLiteral("%1#%2").arg(file.path).arg(index + 1) : file.path;
}

// libtiff reports through global handlers, which would print on standard
// error; the reasons that matter come back as failed calls.
void SilenceTiff()
{
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

struct TTiffClose {
    void operator()(TIFF *tif) const { TIFFClose(tif); }
};
using TTiffHandle = std::unique_ptr<TIFF, TTiffClose>;

TTiffHandle OpenTiff(const QString &path)
{
    SilenceTiff();
    return TTiffHandle(TIFFOpen(QFile::encodeName(path).constData(), "rm"));
}

std::unique_ptr<Poppler::Document> OpenPdf(const QString &path)
{
    // poppler prints what it repairs on standard error; a file it cannot
    // read comes back as no document.
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant()); });
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (doc && !doc->isLocked()) {
        doc->setRenderHint(Poppler::Document::Antialiasing);
        doc->setRenderHint(Poppler::Document::TextAntialiasing);
        return doc;
    }
    return nullptr;
}

// Halves a grey page until its longer side fits kMaxScanSide.
QImage FitGrey(QImage image)
{
    image = image.convertToFormat(QImage::Format_Grayscale8);
    while (!image.isNull() && std::max(image.width(), image.height()) > kMaxScanSide)
        image = image.scaled(image.width() / 2, image.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Qt's JPEG reader shows a file cut short as far as it goes, grey below:
// a whole file ends with the end-of-image marker (some writers pad after it).
bool HasJpegEnd(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 tail = std::min<qint64>(f.size(), 4096);
    return f.seek(f.size() - tail) && f.read(tail).contains("\xff\xd9");
}

bool TooLarge(qint64 width, qint64 height) { return width <= 0 || height <= 0 || width * height > kMaxScanPixels; }

TError TooLargeError(const QString &name, qint64 width, qint64 height)
{
    return FileError(name, Tx("die Seite ist mit %1 × %2 Pixeln zu groß zum Lesen",
                              {QString::number(width), QString::number(height)}));
}

} // namespace

struct TScanPageLoader::TOpen {
    QString path;
    TTiffHandle tiff;
    std::unique_ptr<Poppler::Document> pdf;
};

bool InspectScanFile(const QString &path, TScanFile *file, TError *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = FileError(path, Tx("Die Datei kann nicht geöffnet werden: %1", {f.errorString()}));
        return false;
    }
    const QByteArray head = f.read(1024);
    f.close();
    file->path = path;
    file->pages = 1;
    if (head.startsWith("\x89PNG\r\n\x1a\n") || head.startsWith("\xff\xd8\xff")) {
        file->kind = TScanFileKind::Image;
        return true;
    }
    if (head.startsWith("II*") || head.startsWith("MM\0*")) {
        file->kind = TScanFileKind::Tiff;
        const TTiffHandle tif = OpenTiff(path);
        const int pages = tif ? TIFFNumberOfDirectories(tif.get()) : 0;
        if (pages <= 0) {
            *error = FileError(path, Tx("die TIFF-Datei ist beschädigt"));
            return false;
        }
        file->pages = pages;
        return true;
    }
    if (head.contains("%PDF-")) {
        const std::unique_ptr<Poppler::Document> doc = OpenPdf(path);
        if (!doc || doc->numPages() <= 0) {
            *error = FileError(path, Tx("die PDF-Datei ist beschädigt oder verschlüsselt"));
            return false;
        }
        file->kind = doc->formType() == Poppler::Document::AcroForm ? TScanFileKind::FilledPdf : TScanFileKind::Pdf;
        file->pages = doc->numPages();
        return true;
    }
    *error = FileError(path, Tx("weder PNG, JPEG, TIFF noch PDF"));
    return false;
}

TScanPageLoader::TScanPageLoader() : open(std::make_unique<TOpen>()) {}

TScanPageLoader::~TScanPageLoader() = default;

bool TScanPageLoader::Load(const TScanFile &file, int index, QImage *grey, TError *error)
{
    const QString name = PageName(file, index);
    if (open->path != file.path) {
        open->tiff.reset();
        open->pdf.reset();
        open->path.clear();
    }
    switch (file.kind) {
    case TScanFileKind::Image: {
        QImageReader reader(file.path);
        reader.setAllocationLimit(kAllocationLimitMb);
        reader.setAutoTransform(true);
        const QSize size = reader.size();
        if (size.isValid() && TooLarge(size.width(), size.height())) {
            *error = TooLargeError(name, size.width(), size.height());
            return false;
        }
        // JPEG decodes at a half or a quarter of its size for the asking,
        // at a fraction of the time.
        if (size.isValid()) {
            int w = size.width(), h = size.height();
            while (std::max(w, h) > kMaxScanSide) {
                w /= 2;
                h /= 2;
            }
            if (w != size.width())
                reader.setScaledSize(QSize(w, h));
        }
        QImage image;
        if (reader.format() == "jpeg" && !HasJpegEnd(file.path)) {
            *error = FileError(name, Tx("das Bild ist unvollständig"));
            return false;
        }
        if (!reader.read(&image)) {
            *error = FileError(name, Tx("das Bild kann nicht gelesen werden: %1", {reader.errorString()}));
            return false;
        }
        *grey = FitGrey(std::move(image));
        break;
    }
    case TScanFileKind::Tiff: {
        if (!open->tiff) {
            open->tiff = OpenTiff(file.path);
            open->path = file.path;
        }
        TIFF *tif = open->tiff.get();
        uint32_t w = 0, h = 0;
        if (!tif || !TIFFSetDirectory(tif, static_cast<tdir_t>(index)) || !TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) ||
            !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h)) {
            *error = FileError(name, Tx("die TIFF-Datei ist beschädigt"));
            return false;
        }
        if (TooLarge(w, h)) {
            *error = TooLargeError(name, w, h);
            return false;
        }
        QImage rgba(int(w), int(h), QImage::Format_RGBA8888);
        if (rgba.isNull() ||
            !TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<uint32_t *>(rgba.bits()), ORIENTATION_TOPLEFT, 0)) {
            *error = FileError(name, Tx("die TIFF-Datei ist beschädigt"));
            return false;
        }
        *grey = FitGrey(std::move(rgba));
        break;
    }
    case TScanFileKind::Pdf:
    case TScanFileKind::FilledPdf: {
        if (!open->pdf) {
            open->pdf = OpenPdf(file.path);
            open->path = file.path;
        }
        const std::unique_ptr<Poppler::Page> page =
            open->pdf && index < open->pdf->numPages() ? open->pdf->page(index) : nullptr;
        if (!page) {
            *error = FileError(name, Tx("die PDF-Datei ist beschädigt oder verschlüsselt"));
            return false;
        }
        const QSizeF points = page->pageSizeF();
        const qint64 w = qint64(points.width() / 72 * kPdfDpi), h = qint64(points.height() / 72 * kPdfDpi);
        if (TooLarge(w, h)) {
            *error = TooLargeError(name, w, h);
            return false;
        }
        const QImage image = page->renderToImage(kPdfDpi, kPdfDpi);
        if (image.isNull()) {
            *error = FileError(name, Tx("die PDF-Seite kann nicht gezeichnet werden"));
            return false;
        }
        *grey = FitGrey(image);
        break;
    }
    }
    if (grey->isNull()) {
        *error = TooLargeError(name, grey->width(), grey->height());
        return false;
    }
    return true;
}
