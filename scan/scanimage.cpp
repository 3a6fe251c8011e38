/*
 * Opens scanned files and decodes their pages to grey images for the reader. InspectScanFile tells
 * a file's kind from its leading bytes and counts its pages. TScanPageLoader::Load then decodes
 * one page at a time: a JPEG goes first through libjpeg's own grey decoding, PNG and CMYK JPEG go
 * through QImageReader, TIFF through libtiff and PDF through poppler. Every branch ends in a
 * Format_Grayscale8 image whose longer side is at most kMaxScanSide, and TIFF, PDF and libjpeg
 * check the declared size with TooLarge before allocating. A loader keeps the last TIFF or PDF
 * open in its TOpen, so the pages of one file read in a row open it once.
 */
#include "scan/scanimage.h"

#include "scan/filledpdf.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <poppler-qt6.h>
#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <jpeglib.h>

namespace {

// Qt refuses a decoded image above this many megabytes: a colour A3 page at
// 600 dpi takes 280.
constexpr int kAllocationLimitMb = 320;

// Pages are numbered from 1, and only for files of several pages: index 2 of a three-page "a.tif"
// gives "a.tif#3", while a single-page file keeps its bare path.
QString PageName(const TScanFile &file, int index)
{
    return file.pages > 1 ? QStringLiteral("%1#%2").arg(file.path).arg(index + 1) : file.path;
}

// libtiff reports through global handlers, which would print on standard
// error; the reasons that matter come back as failed calls.
void SilenceTiff()
{
    // The handlers are global to libtiff, so they are cleared once for the process, by whichever
    // loader or thread gets here first.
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
    // The "m" in the mode keeps libtiff from mapping the file into memory; a file that does not
    // open gives an empty handle, which callers report as damaged.
    return TTiffHandle(TIFFOpen(QFile::encodeName(path).constData(), "rm"));
}

std::unique_ptr<Poppler::Document> OpenPdf(const QString &path)
{
    // poppler prints what it repairs on standard error; a file it cannot
    // read comes back as no document.
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant()); });
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    // A locked document, one that needs a password, is treated like one poppler could not load.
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
    // Converting first means each halving scales a single grey channel; a null image leaves the
    // loop at once and comes back null. Example: 9000×6000 becomes 4500×3000, then 2250×1500.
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
    // Only the last 4096 bytes are searched, or the whole file when it is shorter, so padding
    // after the marker is accepted as long as the marker stays within that tail.
    const qint64 tail = std::min<qint64>(f.size(), 4096);
    return f.seek(f.size() - tail) && f.read(tail).contains("\xff\xd9");
}

// Declared ahead for DecodeJpegGrey, defined after it.
bool TooLarge(qint64 width, qint64 height);

// libjpeg ends a failed decoding with a jump back here, and counts the
// warnings of data that is corrupt or cut short.
struct TJpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX] = {};
};

void JpegFail(j_common_ptr info)
{
    // mgr is the first member, so the error manager libjpeg passes back has the address of the
    // TJpegErrors around it.
    TJpegErrors *errors = reinterpret_cast<TJpegErrors *>(info->err);
    info->err->format_message(info, errors->message);
    // The message is formatted before the jump, while info is still valid; the setjmp in
    // DecodeJpegGrey then returns 1.
    std::longjmp(errors->back, 1);
}

void JpegWarning(j_common_ptr info, int level)
{
    // libjpeg passes level -1 for warnings such as corrupt or truncated data, and levels 0 and up
    // for trace messages, which are dropped without printing.
    if (level < 0)
        ++info->err->num_warnings;
}

struct TFileClose {
    void operator()(FILE *f) const { std::fclose(f); }
};

enum class TJpegOutcome { Decoded, Failed, NotGrey };

// A JPEG decoded straight to grey by libjpeg, at a half, quarter or eighth
// of its size when it is larger than a page needs: the colour conversion
// and the full-size decoding Qt's reader would do are most of the time a
// page takes. NotGrey for a CMYK file, which libjpeg cannot turn grey.
TJpegOutcome DecodeJpegGrey(const QString &path, QImage *grey, TText *reason)
{
    const std::unique_ptr<FILE, TFileClose> file(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file) {
        *reason = Tx("Die Datei kann nicht geöffnet werden: %1", {QString::fromLocal8Bit(std::strerror(errno))});
        return TJpegOutcome::Failed;
    }
    jpeg_decompress_struct info;
    TJpegErrors errors;
    // The handlers are installed before setjmp and jpeg_create_decompress, so any error from
    // creating or reading reaches JpegFail.
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = JpegFail;
    errors.mgr.emit_message = JpegWarning;
    // setjmp returns 0 on the first pass; JpegFail jumps back here with 1 from anywhere inside
    // libjpeg, and then the decompressor is destroyed, the partly filled image dropped and the
    // formatted message kept as the reason.
    if (setjmp(errors.back)) {
        jpeg_destroy_decompress(&info);
        *grey = QImage();
        *reason = Tx("das Bild kann nicht gelesen werden: %1", {QString::fromLocal8Bit(errors.message)});
        return TJpegOutcome::Failed;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file.get());
    jpeg_read_header(&info, TRUE);
    // The header alone gives the declared size, so a huge picture is refused before any pixel is
    // allocated.
    if (TooLarge(info.image_width, info.image_height)) {
        *reason = Tx("die Seite ist mit %1 × %2 Pixeln zu groß zum Lesen",
                     {QString::number(info.image_width), QString::number(info.image_height)});
        jpeg_destroy_decompress(&info);
        return TJpegOutcome::Failed;
    }
    // libjpeg cannot turn CMYK or YCCK grey; NotGrey makes Load hand the page to Qt's reader.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return TJpegOutcome::NotGrey;
    }
    info.out_color_space = JCS_GRAYSCALE;
    info.scale_num = 1;
    info.scale_denom = 1;
    // The denominator doubles while the longer side at that scale is still above kMaxScanSide, and
    // stops at 8: a 10000 pixel side gives 10000, 5000, then 2500 at a quarter.
    while (info.scale_denom < 8 && std::max(info.image_width, info.image_height) / info.scale_denom > kMaxScanSide)
        info.scale_denom *= 2;
    // output_width and output_height hold the scaled size only once jpeg_start_decompress has run.
    jpeg_start_decompress(&info);
    *grey = QImage(int(info.output_width), int(info.output_height), QImage::Format_Grayscale8);
    // A null QImage means the allocation was refused.
    if (grey->isNull()) {
        jpeg_destroy_decompress(&info);
        *reason = Tx("die Seite ist mit %1 × %2 Pixeln zu groß zum Lesen",
                     {QString::number(info.output_width), QString::number(info.output_height)});
        return TJpegOutcome::Failed;
    }
    while (info.output_scanline < info.output_height) {
        // Each scanline is decoded straight into the image's row, one byte per pixel for the
        // single grey component.
        JSAMPROW row = grey->scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    // The warning count is read before the decompressor is destroyed; any corrupt-data warning
    // fails the whole page rather than keeping a partly grey image.
    const bool whole = errors.mgr.num_warnings == 0;
    jpeg_destroy_decompress(&info);
    if (!whole) {
        *grey = QImage();
        *reason = Tx("das Bild ist unvollständig");
        return TJpegOutcome::Failed;
    }
    return TJpegOutcome::Decoded;
}

// Zero or negative sides count as too large as well; 10000 × 9000 gives 90 million pixels, over
// kMaxScanPixels.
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

// Only the first 1024 bytes decide the kind; pages starts at 1 and is replaced only for TIFF and
// plain PDF.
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
    if (head.startsWith("\x89PNG\r\n\x1a\n")) {
        file->kind = TScanFileKind::Png;
        return true;
    }
    if (head.startsWith("\xff\xd8\xff")) {
        file->kind = TScanFileKind::Jpeg;
        return true;
    }
    // The TIFF is opened here just to count its directories, one per page; zero directories or a
    // file libtiff cannot open count as damaged.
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
    // The PDF marker may sit anywhere in the first 1024 bytes, not only at the start.
    if (head.contains("%PDF-")) {
        // A fillable PDF of ours holds its answers in its fields: they are
        // read from there, one copy per file.
        f.open(QIODevice::ReadOnly);
        // The whole file is mapped for IsFormidexFilledPdf, and the raw data is used only before
        // close releases the map.
        const uchar *mapped = f.map(0, f.size());
        const bool filled =
            mapped && IsFormidexFilledPdf(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), f.size()));
        f.close();
        // A filled PDF keeps pages at 1 and is not opened by poppler here.
        if (filled) {
            file->kind = TScanFileKind::FilledPdf;
            return true;
        }
        const std::unique_ptr<Poppler::Document> doc = OpenPdf(path);
        if (!doc || doc->numPages() <= 0) {
            *error = FileError(path, Tx("die PDF-Datei ist beschädigt oder verschlüsselt"));
            return false;
        }
        file->kind = TScanFileKind::Pdf;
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
    // Switching to another file drops the cached TIFF and PDF handles; further pages of the same
    // file reuse the open document.
    if (open->path != file.path) {
        open->tiff.reset();
        open->pdf.reset();
        open->path.clear();
    }
    switch (file.kind) {
    case TScanFileKind::Jpeg: {
        TText reason;
        switch (DecodeJpegGrey(file.path, grey, &reason)) {
        case TJpegOutcome::Decoded: return true;
        case TJpegOutcome::Failed: *error = FileError(name, reason); return false;
        case TJpegOutcome::NotGrey: break;
        }
        // Only NotGrey reaches here, handing a CMYK JPEG to the Qt reader below.
        [[fallthrough]];
    }
    case TScanFileKind::Png: {
        QImageReader reader(file.path);
        reader.setAllocationLimit(kAllocationLimitMb);
        reader.setAutoTransform(true);
        // The size comes from the header, before any decoding.
        const QSize size = reader.size();
        if (size.isValid() && TooLarge(size.width(), size.height())) {
            *error = TooLargeError(name, size.width(), size.height());
            return false;
        }
        // JPEG decodes at a half or a quarter of its size for the asking,
        // at a fraction of the time.
        if (size.isValid()) {
            // The same halving as FitGrey, asked of the reader beforehand: 9000×6000 is asked for
            // at 2250×1500, and a size already within kMaxScanSide sets no scaled size.
            int w = size.width(), h = size.height();
            while (std::max(w, h) > kMaxScanSide) {
                w /= 2;
                h /= 2;
            }
            if (w != size.width())
                reader.setScaledSize(QSize(w, h));
        }
        QImage image;
        // Checked before reading, because Qt's reader returns a truncated JPEG as an image without
        // an error.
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
        // The handle and its path stay in the loader for the next page of the same TIFF; a failed
        // open stays empty and is tried again for the next page.
        if (!open->tiff) {
            open->tiff = OpenTiff(file.path);
            open->path = file.path;
        }
        TIFF *tif = open->tiff.get();
        uint32_t w = 0, h = 0;
        // Each page is a directory, selected by index; width and height come from its tags before
        // any pixel is read.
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
        // Cached as for TIFF; both PDF kinds are rendered by poppler here.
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
        // Points are 1/72 inch: an A4 page of 595 × 842 points gives 2479 × 3508 pixels at 300
        // dpi, checked before rendering.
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
    // An empty result from any branch is reported as a page too large to read.
    if (grey->isNull()) {
        *error = TooLargeError(name, grey->width(), grey->height());
        return false;
    }
    return true;
}
