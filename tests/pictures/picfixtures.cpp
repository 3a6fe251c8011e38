/*
 * Builds picture files in memory for the picture tests and checks what the picture code stores.
 * PNG and BMP bytes are put together from small big- and little-endian writers, with Chunk adding
 * the length and CRC that each PNG chunk needs. GIF data is packed by hand with codes of fixed
 * width, while Encode goes through Qt's image writers instead. StoredColor, Make24 and SamePixels
 * read and build dib pictures through getpixel, setpixel and newdib. GrayOf and LightenOf work out
 * per channel the values the tests expect.
 */
#include "tests/pictures/picfixtures.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Bit-by-bit CRC-32, as PNG chunks carry it: it starts from all ones, and the result is inverted
// at the end.
uint32_t Crc32(const QByteArray &bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= uint8_t(ch);
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is XORed in without a branch; eight shifts consume one byte.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Most significant byte first, as PNG lengths and sizes are stored.
QByteArray BE32(uint32_t v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// Least significant byte first, as BMP and GIF fields are stored.
QByteArray LE32(uint32_t v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray LE16(uint16_t v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// The length field counts the data alone, while the CRC covers type and data but not the length;
// an IEND chunk with empty data is therefore 4 + 4 + 0 + 4 = 12 bytes.
QByteArray Chunk(const char *type, const QByteArray &data)
{
    const QByteArray body = QByteArray(type) + data;
    return BE32(uint32_t(data.size())) + body + BE32(Crc32(body));
}

// 13 bytes of header data: width, height, bit depth and colour type, then compression, filter and
// interlace methods, all zero.
QByteArray Ihdr(int width, int height, int bitDepth, int colorType)
{
    QByteArray d = BE32(uint32_t(width)) + BE32(uint32_t(height));
    d += char(bitDepth);
    d += char(colorType);
    d += QByteArray(3, '\0');
    return Chunk("IHDR", d);
}

// The literal's closing NUL makes the array nine bytes, so callers pass the length 8.
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// A 14-byte file header and a 40-byte info header, each palette entry taking 4 bytes before the
// pixels; for 4 colours and 100 pixel bytes, offBits is 70 and the stated file size 170.
QByteArray BmpHeaders(int width, int height, int bits, int compression, int colors, uint32_t pixelBytes)
{
    const uint32_t offBits = 14 + 40 + 4 * colors;
    QByteArray b = "BM" + LE32(offBits + pixelBytes) + LE32(0) + LE32(offBits);
    b += LE32(40) + LE32(uint32_t(width)) + LE32(uint32_t(height)) + LE16(1) + LE16(uint16_t(bits));
    b += LE32(uint32_t(compression)) + LE32(pixelBytes) + LE32(2835) + LE32(2835) + LE32(uint32_t(colors)) + LE32(0);
    return b;
}

} // namespace

// A failed write returns an empty array rather than whatever the buffer got; quality -1 leaves the
// writer's default.
QByteArray Encode(const QImage &image, const char *format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// With 3 colours row 0 reads 0, 1, 2, 0, … and row 1 starts at 2, so neighbouring pixels and rows
// differ.
QImage IndexedPicture(int width, int height, int colors)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorCount(colors);
    for (int i = 0; i < colors; ++i)
        image.setColor(i, qRgb((i * 67 + 20) % 256, (255 - i * 41 % 256 + 256) % 256, (i * 113 + 7) % 256));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint((x + 2 * y) % colors));
    return image;
}

// The palette loses its alpha, and PLTE is written only for a non-empty palette; the rows must
// already be packed to the bit depth, since only the filter byte is added.
QByteArray MakePng(int width, int height, int bitDepth, int colorType, const QList<QRgb> &palette,
                   const QList<QByteArray> &rows)
{
    QByteArray out = QByteArray(kPngSignature, 8) + Ihdr(width, height, bitDepth, colorType);
    if (!palette.isEmpty()) {
        QByteArray plte;
        for (QRgb c : palette) {
            plte += char(qRed(c));
            plte += char(qGreen(c));
            plte += char(qBlue(c));
        }
        out += Chunk("PLTE", plte);
    }
    QByteArray raw;
    // Each row gets a leading 0, filter type None, so the data needs no prediction.
    for (const QByteArray &row : rows)
        raw += '\0' + row;
    // qCompress puts the length in front of the zlib stream.
    out += Chunk("IDAT", qCompress(raw).mid(4));
    out += Chunk("IEND", QByteArray());
    return out;
}

// perByte pixels share one byte; at 4 bits a width of 5 gives rows of (5 + 1) / 2 = 3 bytes.
QByteArray PalettePng(const QImage &indexed, int bitDepth)
{
    QList<QByteArray> rows;
    const int perByte = 8 / bitDepth;
    for (int y = 0; y < indexed.height(); ++y) {
        QByteArray row((indexed.width() + perByte - 1) / perByte, '\0');
        for (int x = 0; x < indexed.width(); ++x) {
            // The first pixel of a byte takes its highest bits: at 2 bits, x % 4 = 0 shifts by 6
            // and x % 4 = 3 by 0.
            const int shift = 8 - bitDepth * (x % perByte + 1);
            row[x / perByte] = char(uint8_t(row[x / perByte]) | indexed.pixelIndex(x, y) << shift);
        }
        rows << row;
    }
    // Colour type 3 is the palette type, with the image's own colour table as PLTE.
    return MakePng(indexed.width(), indexed.height(), bitDepth, 3, indexed.colorTable(), rows);
}

QByteArray PngHeaderOnly(int width, int height, int bitDepth, int colorType)
{
    return QByteArray(kPngSignature, 8) + Ihdr(width, height, bitDepth, colorType);
}

// No compression, colours or pixels: offBits and the stated file size are both 54.
QByteArray BmpHeaderOnly(int width, int height, int bits) { return BmpHeaders(width, height, bits, 0, 0, 0); }

// BMP rows are stored bottom-up, so y runs from the last row to the first; every pixel is a run of
// length 1 followed by its index.
QByteArray Rle8Bmp(const QImage &indexed)
{
    QByteArray codes;
    for (int y = indexed.height() - 1; y >= 0; --y) {
        for (int x = 0; x < indexed.width(); ++x) {
            codes += char(1);
            codes += char(indexed.pixelIndex(x, y));
        }
        // 00 00 ends a line, and the 00 01 after the last row ends the bitmap.
        codes += QByteArray("\0\0", 2);
    }
    codes += QByteArray("\0\1", 2);
    const int colors = int(indexed.colorCount());
    QByteArray out = BmpHeaders(indexed.width(), indexed.height(), 8, 1, colors, uint32_t(codes.size()));
    for (QRgb c : indexed.colorTable())
        out += LE32(c & 0xFFFFFF);
    return out + codes;
}

QByteArray RunLengthBmp(int bits, int width, int height, int colors, const QByteArray &codes)
{
    // Compression 1 for 8 bits, 2 for any other depth; the codes follow the palette unchanged.
    QByteArray out = BmpHeaders(width, height, bits, bits == 8 ? 1 : 2, colors, uint32_t(codes.size()));
    for (int i = 0; i < colors; ++i)
        out += LE32(uint32_t(i * 0x3B1F47 + 0x102030) & 0xFFFFFF);
    return out + codes;
}

QByteArray MakeGif(const QImage &indexed, int transparent)
{
    // The smallest table of at least 2 entries holding every colour: 5 colours give 3 bits and a
    // table of 8, whose last 3 entries are black.
    int tableBits = 1;
    while ((1 << tableBits) < indexed.colorCount())
        ++tableBits;
    QByteArray out = "GIF89a" + LE16(uint16_t(indexed.width())) + LE16(uint16_t(indexed.height()));
    // The high bit marks a global colour table, and the low bits hold its size as tableBits - 1.
    out += char(0x80 | (tableBits - 1));
    out += QByteArray(2, '\0');
    for (int i = 0; i < (1 << tableBits); ++i) {
        const QRgb c = i < indexed.colorCount() ? indexed.color(i) : 0;
        out += char(qRed(c));
        out += char(qGreen(c));
        out += char(qBlue(c));
    }
    if (transparent >= 0)
        out += QByteArray("\x21\xF9\x04\x01\0\0", 6) + char(transparent) + '\0';
    // An image descriptor at 0, 0 covering the whole picture, with no local table.
    out += ',' + LE16(0) + LE16(0) + LE16(uint16_t(indexed.width())) + LE16(uint16_t(indexed.height())) + '\0';
    // A clear code before every pixel keeps the code width fixed, so the
    // data needs no real compressor.
    const int minCode = std::max(2, tableBits);
    // With 8 colours, minCode is 3 and the width 4; the clear code is then 8 and the end code 9.
    const int width = minCode + 1;
    QByteArray data;
    uint32_t acc = 0;
    int nbits = 0;
    // Codes are packed from the lowest bit up: each code lands above the bits still waiting, and
    // whole bytes leave from the bottom.
    auto put = [&](uint32_t code) {
        acc |= code << nbits;
        nbits += width;
        while (nbits >= 8) {
            data += char(acc & 0xFF);
            acc >>= 8;
            nbits -= 8;
        }
    };
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x) {
            put(1u << minCode);
            put(uint32_t(indexed.pixelIndex(x, y)));
        }
    // The end-of-information code, one above the clear code.
    put((1u << minCode) + 1);
    // The last partial byte goes out padded with zero bits.
    if (nbits > 0)
        data += char(acc & 0xFF);
    // The LZW minimum code size comes before the data sub-blocks.
    out += char(minCode);
    // Sub-blocks of at most 255 bytes, each led by its length; a zero-length block and ';' close
    // the file.
    for (qsizetype pos = 0; pos < data.size(); pos += 255) {
        const QByteArray block = data.mid(pos, 255);
        out += char(block.size());
        out += block;
    }
    out += '\0';
    out += ';';
    return out;
}

bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

uint32_t StoredColor(const dib &d, int x, int y)
{
    const uint32_t v = getpixel(d, x, y);
    if (DibBits(d) == 24)
        return v;
    // Below 24 bits the low byte of the stored value is the palette index.
    const TPalEntry &e = d.pal.rgb0[v & 0xFF];
    return uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue;
}

dib Make24(int width, int height, uint32_t (*color)(int x, int y))
{
    // No palette, and color is called once per pixel.
    dib d = newdib(width, height, 24, nullptr, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            setpixel(d, x, y, color(x, y));
    return d;
}

uint32_t Rgb(int r, int g, int b) { return uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

int Red(uint32_t c) { return int(c >> 16 & 0xFF); }

int Green(uint32_t c) { return int(c >> 8 & 0xFF); }

int Blue(uint32_t c) { return int(c & 0xFF); }

// Integer weights out of 100, truncated: pure red gives 7650 / 100 = 76.
int GrayOf(uint32_t c) { return (30 * Red(c) + 59 * Green(c) + 11 * Blue(c)) / 100; }

// Contrast scales distance from 128 by (s + 100) / 100, truncated and limited to 0..255; h then
// moves toward white, where 100 keeps the value. For c = 0, h = 50, s = 0, c1 is 0 and the result
// trunc(127.5) = 127.
int LightenOf(int c, int h, int s)
{
    int c1 = int(std::trunc(double((c - 128) * (s + 100)) / 100.0)) + 128;
    c1 = c1 < 0 ? 0 : (c1 > 255 ? 255 : c1);
    return int(std::trunc(255.0 - (255.0 - c1) * h / 100.0));
}

bool SamePixels(const dib &a, const dib &b)
{
    // Row padding is compared too, but memcmp runs only once sizes and strides match.
    return DibWidth(a) == DibWidth(b) && DibHeight(a) == DibHeight(b) && DibBits(a) == DibBits(b) &&
           a.bytew == b.bytew && std::memcmp(a.poi, b.poi, size_t(a.bytew) * DibHeight(a)) == 0;
}
