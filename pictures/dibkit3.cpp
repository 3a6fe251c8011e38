#include "pictures/dibkit3.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Why the last OpenDib of this thread gave no picture, and the size the
// file claimed.
struct TLastError {
    int code = kDibOk;
    int32_t width = 0;
    int32_t height = 0;
};
thread_local TLastError lastError;

dib SetLastError(int code, int32_t width = 0, int32_t height = 0)
{
    lastError = {code, width, height};
    return dib{};
}

// The largest file read into memory: an uncompressed 32-bit BMP of the
// largest picture still fits.
constexpr qint64 kMaxFileBytes = 2 * kDibMaxPixelBytes;

int64_t RowBytes(int64_t width, int bits) { return (width * bits + 31) / 32 * 4; }

bool SizeAllowed(int64_t width, int64_t height, int bits)
{
    return width > 0 && height > 0 && width <= kDibMaxSide && height <= kDibMaxSide &&
           RowBytes(width, bits) * height <= kDibMaxPixelBytes;
}

bool ValidBits(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

bool Inside(const dib &d, int32_t x, int32_t y)
{
    return d.poi && d.pmi && x >= 0 && y >= 0 && x < d.pmi->hdr.biWidth && y < d.pmi->hdr.biHeight;
}

void SetColor(dib &d, int i, QRgb c)
{
    d.pmi->colors[i] = {uint8_t(qBlue(c)), uint8_t(qGreen(c)), uint8_t(qRed(c)), 0};
    d.pal.rgb0[i] = {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)), 0};
}

// Paper is white: a transparent part of a picture shows white.
QRgb OverWhite(QRgb c)
{
    const int a = qAlpha(c);
    auto mix = [a](int v) { return (v * a + 255 * (255 - a) + 127) / 255; };
    return qRgb(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)));
}

void SetPalette(dib &d, const QList<QRgb> &colors)
{
    const int n = std::min<int>(int(colors.size()), 1 << d.pmi->hdr.biBitCount);
    for (int i = 0; i < n; ++i)
        SetColor(d, i, OverWhite(colors[i]));
    d.pmi->hdr.biClrUsed = uint32_t(n);
    d.pal.num = uint16_t(n);
}

uint32_t ReadLE32(const QByteArray &b, qsizetype pos) { return qFromLittleEndian<uint32_t>(b.constData() + pos); }

uint16_t ReadLE16(const QByteArray &b, qsizetype pos) { return qFromLittleEndian<uint16_t>(b.constData() + pos); }

bool IsBmp(const QByteArray &b) { return b.size() >= 30 && b.startsWith("BM"); }

bool IsGif(const QByteArray &b) { return b.startsWith("GIF87a") || b.startsWith("GIF89a"); }

bool HasPngSignature(const QByteArray &b) { return b.startsWith("\x89PNG\r\n\x1a\n"); }

bool IsPng(const QByteArray &b)
{
    return b.size() >= 26 && b.startsWith("\x89PNG\r\n\x1a\n") && b.mid(12, 4) == "IHDR";
}

// Bits per pixel as the file's own header states them (BMP and PNG), else 0.
int FileBitsPerPixel(const QByteArray &b)
{
    if (IsBmp(b))
        return ReadLE32(b, 14) == 12 ? ReadLE16(b, 24) : ReadLE16(b, 28);
    if (IsPng(b)) {
        static const int channels[7] = {1, 0, 3, 1, 2, 0, 4};
        const int type = uint8_t(b[25]);
        return type < 7 ? uint8_t(b[24]) * channels[type] : 0;
    }
    return 0;
}

// The size the file's own header claims (PNG, BMP, GIF's logical screen),
// read before any decoder sees the file; invalid when unknown.
QSize HeaderSize(const QByteArray &b)
{
    if (IsPng(b))
        return QSize(int(std::min<uint32_t>(qFromBigEndian<uint32_t>(b.constData() + 16), INT32_MAX)),
                     int(std::min<uint32_t>(qFromBigEndian<uint32_t>(b.constData() + 20), INT32_MAX)));
    if (IsBmp(b) && b.size() >= 26) {
        if (ReadLE32(b, 14) == 12)
            return QSize(ReadLE16(b, 18), ReadLE16(b, 20));
        const int64_t width = std::abs(int64_t(int32_t(ReadLE32(b, 18))));
        const int64_t height = std::abs(int64_t(int32_t(ReadLE32(b, 22))));
        return QSize(int(std::min<int64_t>(width, INT32_MAX)), int(std::min<int64_t>(height, INT32_MAX)));
    }
    if (IsGif(b) && b.size() >= 10)
        return QSize(ReadLE16(b, 6), ReadLE16(b, 8));
    return QSize();
}

bool TooManyPixels(const QSize &size, int bits)
{
    return int64_t(size.width()) * size.height() > kDibMaxFilePixels || !SizeAllowed(size.width(), size.height(), bits);
}

// Walks the run-length codes of a compressed BMP: complete when they reach
// the end-of-picture code or the last row.
bool RleComplete(const QByteArray &b, qsizetype pos, bool rle8, int64_t rows)
{
    int64_t row = 0;
    while (pos + 2 <= b.size()) {
        const uint8_t count = uint8_t(b[pos]);
        const uint8_t code = uint8_t(b[pos + 1]);
        pos += 2;
        if (count != 0)
            continue;
        if (code == 1)
            return true;
        if (code == 0) {
            ++row;
        } else if (code == 2) {
            if (pos + 2 > b.size())
                return false;
            row += uint8_t(b[pos + 1]);
            pos += 2;
        } else {
            const qsizetype n = rle8 ? code : (code + 1) / 2;
            pos += (n + 1) & ~qsizetype(1);
        }
        if (row >= rows)
            return true;
    }
    return false;
}

// Compression 1 (8 bits) or 2 (4 bits): run-length codes that may end
// before every pixel is written.
bool IsRunLengthBmp(const QByteArray &b)
{
    if (!IsBmp(b) || ReadLE32(b, 14) == 12 || b.size() < 34)
        return false;
    const uint32_t compression = ReadLE32(b, 30);
    return compression == 1 || compression == 2;
}

bool BmpComplete(const QByteArray &b)
{
    const uint32_t offBits = ReadLE32(b, 10);
    const uint32_t headerSize = ReadLE32(b, 14);
    int64_t width, height, bits, compression;
    if (headerSize == 12) {
        width = ReadLE16(b, 18);
        height = ReadLE16(b, 20);
        bits = ReadLE16(b, 24);
        compression = 0;
    } else {
        if (b.size() < 34)
            return false;
        width = int32_t(ReadLE32(b, 18));
        height = int32_t(ReadLE32(b, 22));
        bits = ReadLE16(b, 28);
        compression = ReadLE32(b, 30);
    }
    width = std::abs(width);
    height = std::abs(height);
    // Larger than any picture accepted, whatever the data.
    if (width > kDibMaxSide || height > kDibMaxSide || bits > 64)
        return false;
    if (compression == 1 || compression == 2)
        return RleComplete(b, offBits, compression == 1, height);
    if (compression == 0 || compression == 3 || compression == 6)
        return b.size() >= int64_t(offBits) + RowBytes(width, int(bits)) * height;
    return true;
}

// From the start marker over the segments and the coded data of each scan
// to the end marker.
bool JpegComplete(const QByteArray &b)
{
    const auto *p = reinterpret_cast<const uint8_t *>(b.constData());
    const qsizetype size = b.size();
    qsizetype pos = 2;
    for (;;) {
        while (pos < size && p[pos] != 0xFF)
            ++pos;
        while (pos < size && p[pos] == 0xFF)
            ++pos;
        if (pos >= size)
            return false;
        const uint8_t marker = p[pos++];
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (pos + 2 > size)
            return false;
        const qsizetype length = (p[pos] << 8) | p[pos + 1];
        if (length < 2 || pos + length > size)
            return false;
        pos += length;
        if (marker != 0xDA)
            continue;
        for (;;) {
            const void *ff = std::memchr(p + pos, 0xFF, size_t(size - pos));
            if (!ff)
                return false;
            pos = static_cast<const uint8_t *>(ff) - p;
            if (pos + 1 >= size)
                return false;
            const uint8_t next = p[pos + 1];
            if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7))
                break;
            pos += 2;
        }
    }
}

// What a GIF file says about its first picture, the one read: whether its
// data is all there, its colour table and its transparent index.
struct GifFacts {
    bool complete = false;
    QList<QRgb> colors;
    int transparent = -1;
};

GifFacts ScanGif(const QByteArray &b)
{
    GifFacts facts;
    if (b.size() < 13)
        return facts;
    const auto *p = reinterpret_cast<const uint8_t *>(b.constData());
    const qsizetype size = b.size();
    auto tableBytes = [](uint8_t flags) { return (flags & 0x80) ? qsizetype(3) << ((flags & 7) + 1) : 0; };
    auto readTable = [&](qsizetype pos, qsizetype bytes) {
        QList<QRgb> colors;
        for (qsizetype i = pos; i + 3 <= pos + bytes && i + 3 <= size; i += 3)
            colors << qRgb(p[i], p[i + 1], p[i + 2]);
        return colors;
    };
    auto skipBlocks = [&](qsizetype &pos) {
        while (pos < size) {
            const uint8_t n = p[pos++];
            if (n == 0)
                return true;
            pos += n;
        }
        return false;
    };
    const qsizetype globalBytes = tableBytes(p[10]);
    QList<QRgb> colors = readTable(13, globalBytes);
    qsizetype pos = 13 + globalBytes;
    while (pos < size) {
        const uint8_t kind = p[pos++];
        if (kind == 0x21) {
            if (pos + 6 <= size && p[pos] == 0xF9 && p[pos + 1] == 4)
                facts.transparent = (p[pos + 2] & 1) ? p[pos + 5] : -1;
            ++pos;
            if (!skipBlocks(pos))
                return facts;
        } else if (kind == 0x2C) {
            if (pos + 9 > size)
                return facts;
            const qsizetype localBytes = tableBytes(p[pos + 8]);
            if (localBytes)
                colors = readTable(pos + 9, localBytes);
            pos += 9 + localBytes + 1;
            facts.complete = skipBlocks(pos);
            facts.colors = colors;
            return facts;
        } else {
            return facts;
        }
    }
    return facts;
}

// From the signature over every chunk to IEND: each chunk's declared length
// must fit into the bytes that follow it, so no decoder ever reserves
// memory for data the file does not hold.
bool PngComplete(const QByteArray &b)
{
    qsizetype pos = 8;
    while (b.size() - pos >= 12) {
        const uint32_t length = qFromBigEndian<uint32_t>(b.constData() + pos);
        if (length > 0x7FFFFFFFu || length > uint64_t(b.size() - pos - 12))
            return false;
        const bool end = b.mid(pos + 4, 4) == "IEND";
        pos += 12 + qsizetype(length);
        if (end)
            return true;
    }
    return false;
}

// Qt's readers hand out what they could decode of a cut-off BMP, JPEG or
// GIF, and reserve what a PNG chunk claims; such a file counts as damaged.
bool FileComplete(const QByteArray &b)
{
    if (HasPngSignature(b))
        return PngComplete(b);
    if (IsBmp(b))
        return BmpComplete(b);
    if (b.startsWith("\xFF\xD8"))
        return JpegComplete(b);
    if (IsGif(b))
        return ScanGif(b).complete;
    return true;
}

void CopyRowsBottomUp(dib &d, const QImage &image, int64_t rowBytes)
{
    const int h = image.height();
    for (int y = 0; y < h; ++y)
        std::memcpy(d.poi + int64_t(h - 1 - y) * d.bytew, image.constScanLine(y), size_t(rowBytes));
}

dib FromMono(const QImage &source)
{
    const QImage image = source.convertToFormat(QImage::Format_Mono);
    if (image.isNull())
        return dib{};
    dib d = newdib(image.width(), image.height(), 1, nullptr, 0);
    if (!d.poih)
        return d;
    SetPalette(d, image.colorTable());
    const int w = image.width();
    CopyRowsBottomUp(d, image, (w + 7) / 8);
    if (w % 8) {
        // Qt leaves the bits past the last pixel undefined.
        const uint8_t mask = uint8_t(0xFF << (8 - w % 8));
        for (int y = 0; y < image.height(); ++y)
            d.poi[int64_t(y) * d.bytew + w / 8] &= mask;
    }
    return d;
}

bool FitsInFourBits(const QImage &image)
{
    if (image.colorCount() > 16)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *s = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (s[x] > 15)
                return false;
    }
    return true;
}

dib FromIndexed(const QImage &image, int fileBits)
{
    const int w = image.width(), h = image.height();
    const bool four = fileBits == 4 && FitsInFourBits(image);
    dib d = newdib(w, h, four ? 4 : 8, nullptr, 0);
    if (!d.poih)
        return d;
    SetPalette(d, image.colorTable());
    if (!four) {
        CopyRowsBottomUp(d, image, w);
        return d;
    }
    for (int y = 0; y < h; ++y) {
        const uchar *s = image.constScanLine(y);
        uint8_t *row = d.poi + int64_t(h - 1 - y) * d.bytew;
        for (int x = 0; x < w; ++x)
            row[x / 2] |= (x & 1) ? s[x] : uint8_t(s[x] << 4);
    }
    return d;
}

// Qt decodes a GIF to 32 bits; the file's colour table gives the picture
// back its 8 bits. A colour the table lacks (a background outside the
// first picture) leaves it at 24 bits.
dib FromGifColors(const QImage &image, const GifFacts &gif)
{
    if (gif.colors.isEmpty() || (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32))
        return dib{};
    QHash<QRgb, int> index;
    for (int i = int(gif.colors.size()) - 1; i >= 0; --i)
        if (i != gif.transparent)
            index.insert(gif.colors[i] | 0xFF000000u, i);
    const int w = image.width(), h = image.height();
    dib d = newdib(w, h, 8, nullptr, 0);
    if (!d.poih)
        return d;
    for (int y = 0; y < h; ++y) {
        const auto *s = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uint8_t *row = d.poi + int64_t(h - 1 - y) * d.bytew;
        for (int x = 0; x < w; ++x) {
            int v = -1;
            if (qAlpha(s[x]) == 0)
                v = gif.transparent;
            else if (qAlpha(s[x]) == 255)
                v = index.value(s[x], -1);
            if (v < 0 || v >= int(gif.colors.size())) {
                deldib(d);
                return dib{};
            }
            row[x] = uint8_t(v);
        }
    }
    QList<QRgb> colors = gif.colors;
    if (gif.transparent >= 0 && gif.transparent < colors.size())
        colors[gif.transparent] = qRgba(0, 0, 0, 0);
    SetPalette(d, colors);
    return d;
}

dib FromGrayscale(const QImage &image)
{
    dib d = newdib(image.width(), image.height(), 8, nullptr, 0);
    if (!d.poih)
        return d;
    QList<QRgb> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[i] = qRgb(i, i, i);
    SetPalette(d, ramp);
    CopyRowsBottomUp(d, image, image.width());
    return d;
}

dib FromTrueColor(QImage &image)
{
    const bool alpha = image.hasAlphaChannel();
    const QImage source = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image = QImage();
    if (source.isNull())
        return dib{};
    const int w = source.width(), h = source.height();
    dib d = newdib(w, h, 24, nullptr, 0);
    if (!d.poih)
        return d;
    for (int y = 0; y < h; ++y) {
        const auto *s = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uint8_t *row = d.poi + int64_t(h - 1 - y) * d.bytew;
        for (int x = 0; x < w; ++x) {
            const QRgb c = alpha ? OverWhite(s[x]) : s[x];
            row[3 * x] = uint8_t(qBlue(c));
            row[3 * x + 1] = uint8_t(qGreen(c));
            row[3 * x + 2] = uint8_t(qRed(c));
        }
    }
    return d;
}

dib FromImage(QImage &image, int fileBits, const GifFacts &gif)
{
    const int dpmX = image.dotsPerMeterX(), dpmY = image.dotsPerMeterY();
    dib d{};
    switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: d = image.colorCount() >= 2 ? FromMono(image) : FromTrueColor(image); break;
    case QImage::Format_Indexed8:
        d = image.colorCount() >= 1 ? FromIndexed(image, fileBits) : FromTrueColor(image);
        break;
    case QImage::Format_Grayscale8: d = FromGrayscale(image); break;
    default:
        d = FromGifColors(image, gif);
        if (!d.poih)
            d = FromTrueColor(image);
        break;
    }
    if (d.poih) {
        d.pmi->hdr.biXPelsPerMeter = dpmX;
        d.pmi->hdr.biYPelsPerMeter = dpmY;
    }
    return d;
}

// The size a picture of `stored` pixels is decoded at to have at least
// `need` columns and rows (a side of 0 or less is free), in proportion and
// rounded up; invalid when it is not to be scaled. Whole numbers only: a
// picture needed n pixels wide comes exactly n wide.
QSize ScaledSize(const QSize &stored, const QSize &need)
{
    const int64_t w = stored.width(), h = stored.height();
    const int64_t nw = std::max(need.width(), 0), nh = std::max(need.height(), 0);
    if (w <= 0 || h <= 0 || (nw == 0 && nh == 0))
        return QSize();
    // The side whose need is the larger share of it decides the scale.
    if (nw * h >= nh * w) {
        if (nw >= w)
            return QSize();
        return QSize(int(nw), int(std::max<int64_t>(1, (h * nw + w - 1) / w)));
    }
    if (nh >= h)
        return QSize();
    return QSize(int(std::max<int64_t>(1, (w * nh + h - 1) / h)), int(nh));
}

dib ReadDib(const char *filename, QSize need)
{
    SetLastError(kDibUnreadable);
    if (!filename || !*filename)
        return dib{};
    const QString name = QFile::decodeName(filename);
    // Regular files only: a pipe or device would block or never end.
    const QFileInfo info(name);
    if (!info.isFile() || info.size() <= 0)
        return dib{};
    if (info.size() > kMaxFileBytes)
        return SetLastError(kDibTooLarge);
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return dib{};
    QByteArray bytes = file.readAll();
    file.close();
    const int fileBits = FileBitsPerPixel(bytes);
    // Qt decodes to at least 8 bits a pixel unless the file has 1 bit.
    const int decodedBits = fileBits == 1 ? 1 : 8;
    const QSize header = HeaderSize(bytes);
    if (header.isValid() && !header.isEmpty() && TooManyPixels(header, decodedBits))
        return SetLastError(kDibTooLarge, header.width(), header.height());
    if (!FileComplete(bytes))
        return SetLastError(kDibDamaged);
    const GifFacts gif = IsGif(bytes) ? ScanGif(bytes) : GifFacts();

    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size Qt's reader finds (a JPEG's frame) decides too, before it
    // allocates anything.
    const QSize claimed = reader.size();
    if (claimed.isValid() && TooManyPixels(claimed, decodedBits))
        return SetLastError(kDibTooLarge, claimed.width(), claimed.height());
    // Qt's own limit, in MB, counts its 32-bit pixels of a picture that ends
    // up with 24.
    reader.setAllocationLimit(int(kDibMaxPixelBytes * 4 / 3 >> 20));
    // Photos are stored as the camera was held and say how to turn them.
    reader.setAutoTransform(true);
    // A picture drawn smaller than its file comes at the size it is drawn.
    // A reader that scales while it decodes (JPEG) is told the size before;
    // its frame size is the picture's. The reader scales before it turns the
    // picture.
    if (reader.supportsOption(QImageIOHandler::ScaledSize) && claimed.isValid()) {
        QSize storedNeed = need;
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            storedNeed.transpose();
        const QSize scaled = ScaledSize(claimed, storedNeed);
        if (scaled.isValid())
            reader.setScaledSize(scaled);
    }
    // Qt's reader leaves the pixels that run-length codes skip (an early end
    // of the picture, a jump) as the memory happened to be. Handed a blank
    // picture of the right size and format it decodes into that one, so
    // every skipped pixel is value 0, as readers of such files show it.
    QImage image;
    const uchar *blank = nullptr;
    if (IsRunLengthBmp(bytes) && header.isValid() && !header.isEmpty()) {
        image = QImage(header, QImage::Format_Indexed8);
        if (image.isNull())
            return SetLastError(kDibTooLarge, header.width(), header.height());
        image.fill(0);
        blank = image.constBits();
    }
    if (!reader.read(&image) || image.isNull())
        return SetLastError(kDibDamaged);
    // Decoded elsewhere, the skipped pixels are undefined: no picture is
    // better than one that differs from run to run.
    if (blank && image.constBits() != blank)
        return SetLastError(kDibDamaged);
    // The decoded size has the last word: a GIF whose screen has a side of
    // 0 says nothing beforehand, and Qt sizes its picture by the frames.
    if (TooManyPixels(image.size(), decodedBits))
        return SetLastError(kDibTooLarge, image.width(), image.height());
    // Other readers decode the whole picture and scale it afterwards, as is
    // done here, from the size it really has: what a GIF's frames claim
    // beforehand can differ. A run-length picture is scaled only once every
    // pixel is known.
    const QSize after = ScaledSize(image.size(), need);
    if (after.isValid()) {
        image = image.scaled(after, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull())
            return SetLastError(kDibTooLarge);
    }
    const int width = image.width(), height = image.height();
    dib d = FromImage(image, fileBits, gif);
    SetLastError(d.poih ? kDibOk : kDibTooLarge, width, height);
    return d;
}

} // namespace

extern "C" {

dib OpenDib(const char *filename, int, void *)
{
    // No exception may leave the C interface. Memory that runs out while
    // the file is read or decoded refuses the picture as too large.
    try {
        return ReadDib(filename, QSize());
    } catch (const std::bad_alloc &) {
        return SetLastError(kDibTooLarge);
    } catch (...) {
        return SetLastError(kDibDamaged);
    }
}

dib OpenDibScaled(const char *filename, int32_t width, int32_t height)
{
    try {
        return ReadDib(filename, QSize(width, height));
    } catch (const std::bad_alloc &) {
        return SetLastError(kDibTooLarge);
    } catch (...) {
        return SetLastError(kDibDamaged);
    }
}

int DibLastError(int32_t *width, int32_t *height)
{
    if (width)
        *width = lastError.width;
    if (height)
        *height = lastError.height;
    return lastError.code;
}

dib newdib(int32_t width, int32_t height, int32_t bits, const TDibInfo *info, int32_t numColors)
{
    if (!ValidBits(bits) || !SizeAllowed(width, height, bits))
        return dib{};
    const int64_t bytew = RowBytes(width, bits);
    auto *pmi = static_cast<TDibInfo *>(std::calloc(1, sizeof(TDibInfo)));
    auto *poi = static_cast<uint8_t *>(std::calloc(size_t(bytew * height), 1));
    if (!pmi || !poi) {
        std::free(pmi);
        std::free(poi);
        return dib{};
    }
    dib d{};
    d.pmi = pmi;
    d.poi = poi;
    d.poih = 1;
    d.pmih = 1;
    d.bytew = int32_t(bytew);
    d.ispal = bits <= 8;
    d.pal.ver = 0x300;
    TDibInfoHeader &h = pmi->hdr;
    h.biSize = sizeof(TDibInfoHeader);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(bits);
    h.biSizeImage = uint32_t(bytew * height);
    const int n = info ? std::clamp(numColors, 0, bits <= 8 ? 1 << bits : 0) : 0;
    for (int i = 0; i < n; ++i) {
        const TRGBQuad &c = info->colors[i];
        SetColor(d, i, qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue));
    }
    h.biClrUsed = uint32_t(n);
    d.pal.num = uint16_t(n);
    return d;
}

void deldib(dib d)
{
    std::free(d.poi);
    std::free(d.pmi);
}

uint32_t getpixel(dib d, int32_t x, int32_t y)
{
    if (!Inside(d, x, y))
        return 0;
    const uint8_t *row = d.poi + int64_t(y) * d.bytew;
    switch (d.pmi->hdr.biBitCount) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
    case 8: return row[x];
    case 24: {
        const uint8_t *p = row + 3 * int64_t(x);
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
    default: return 0;
    }
}

void setpixel(dib d, int32_t x, int32_t y, uint32_t value)
{
    if (!Inside(d, x, y))
        return;
    uint8_t *row = d.poi + int64_t(y) * d.bytew;
    switch (d.pmi->hdr.biBitCount) {
    case 1: {
        const uint8_t bit = uint8_t(0x80 >> (x % 8));
        row[x / 8] = (value & 1) ? row[x / 8] | bit : row[x / 8] & ~bit;
        break;
    }
    case 4:
        row[x / 2] = (x & 1) ? uint8_t((row[x / 2] & 0xF0) | (value & 0x0F))
                             : uint8_t((row[x / 2] & 0x0F) | (value & 0x0F) << 4);
        break;
    case 8: row[x] = uint8_t(value); break;
    case 24: {
        uint8_t *p = row + 3 * int64_t(x);
        p[0] = uint8_t(value);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value >> 16);
        break;
    }
    default: break;
    }
}

const char *GetDIBOpenFilter()
{
    return "Bilder (*.png;*.jpg;*.jpeg;*.gif;*.bmp)|*.png;*.jpg;*.jpeg;*.gif;*.bmp|Alle Dateien (*.*)|*.*";
}

} // extern "C"
