#pragma once
// The pages of scanned files, decoded to grey: PNG and JPEG through Qt's
// image readers, TIFF (several pages) through libtiff, PDF (several pages)
// rendered by poppler at 300 dpi. Sizes are checked before anything is
// decoded, so a file declaring a huge picture is refused, not allocated.
#include "core/error.h"

#include <QImage>
#include <QString>

#include <memory>

enum class TScanFileKind { Png, Jpeg, Tiff, Pdf, FilledPdf };

struct TScanFile {
    QString path;
    TScanFileKind kind = TScanFileKind::Png;
    int pages = 0;
};

// The most pixels a page may have once decoded (an A3 sheet at 600 dpi
// holds 70 million).
constexpr qint64 kMaxScanPixels = 80'000'000;
// The resolution scanned PDFs are rendered at.
constexpr int kPdfDpi = 300;

// Looks at a file: its kind from its first bytes and its number of pages. A
// fillable PDF of this program (filled in on screen) is FilledPdf, of one
// page: its answers are read from its fields, not decoded.
// False with *error naming the file and the reason when it is none of the
// kinds or cannot be opened.
bool InspectScanFile(const QString &path, TScanFile *file, TError *error);

// Decodes pages into grey images (Format_Grayscale8). A page wider than a
// sheet needs for reading is decoded at a half or a quarter of its size
// where the format allows it (JPEG), else scaled down after decoding. One
// loader per thread: it keeps the last TIFF or PDF open for its next page.
class TScanPageLoader {
public:
    TScanPageLoader();
    ~TScanPageLoader();
    TScanPageLoader(const TScanPageLoader &) = delete;
    TScanPageLoader &operator=(const TScanPageLoader &) = delete;
    // Page `index` (0-based) of `file`. False with *error naming the file,
    // the page and the reason.
    bool Load(const TScanFile &file, int index, QImage *grey, TError *error);

private:
    struct TOpen;
    std::unique_ptr<TOpen> open;
};

// The longest side a decoded page keeps: a sheet of A4 at about 350 dpi.
// Larger pages are halved until they fit; the reader works at 200 px per
// inch and gains nothing from more.
constexpr int kMaxScanSide = 4200;
