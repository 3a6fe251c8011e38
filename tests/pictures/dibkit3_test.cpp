/*
 * Checks the picture loader and pixel kit: OpenDib reads PNG, BMP (plain and run-length), GIF and
 * JPEG into a dib of 1, 4, 8 or 24 bits, rows stored bottom-up and padded to four bytes, the
 * palette kept both in pal and in the header's colour table. OpenDibScaled decodes at the size
 * drawn; newdib, getpixel and setpixel make and touch pixels directly. Each file is built in
 * memory by fixture helpers, written to a temporary folder and opened by its encoded name. A
 * refusal leaves a value-initialised dib and sets DibLastError's reason and claimed size.
 */
#include "pictures/dibkit3.h"

#include "tests/peakmemory.h"
#include "tests/pictures/picfixtures.h"

#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Bytes per stored row, padded to a multiple of four: 5 pixels at 24 bits take (120 + 31) / 32 * 4
// = 16 bytes, 33 pixels at 1 bit take 8.
int RowBytes(int width, int bits) { return (width * bits + 31) / 32 * 4; }

// True when every byte of the dib equals a value-initialised one, the state a refused open or
// newdib must leave behind.
bool AllZero(const dib &d)
{
    dib zero{};
    return std::memcmp(&d, &zero, sizeof d) == 0;
}

// Solid blocks of 16 × 16 pixels: lossy coding keeps their colours.
QImage Blocks(QImage::Format format)
{
    // Six colours on a 3 × 2 grid of blocks; (x / 16 + 3 * (y / 16)) % 6 gives each block its own
    // colour, e.g. x 20, y 20 takes colour 4.
    static const QRgb colors[] = {qRgb(200, 30, 30),  qRgb(30, 180, 40),   qRgb(20, 40, 220),
                                  qRgb(240, 240, 40), qRgb(250, 250, 250), qRgb(10, 10, 10)};
    QImage image(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            image.setPixel(x, y, colors[(x / 16 + 3 * (y / 16)) % 6]);
    return image.convertToFormat(format);
}

QImage Noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Seeded, so the noise is the same on every run; the top byte is forced to 0xFF so every pixel
    // is opaque.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xFF000000u);
    return image;
}

QImage Mono33()
{
    // 33 pixels make each row cross a 32-bit word, so the stored rows carry padding bits after the
    // last pixel.
    QImage image(33, 3, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 0, 0));
    image.setColor(1, qRgb(0, 0, 255));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 33; ++x)
            image.setPixel(x, y, (x * 7 + y * 3) % 5 == 0 ? 1 : 0);
    return image;
}

QImage Rgb5x3()
{
    // Every pixel differs by row and column, so swapped rows, columns or colour channels show up.
    QImage image(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgb(50 * x, 80 * y + 10, 200 - 30 * x));
    return image;
}

QImage Gray5x3()
{
    // Grey levels rise by 40 per column and 15 per row.
    QImage image(5, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgb(40 * x + 15 * y, 40 * x + 15 * y, 40 * x + 15 * y));
    return image;
}

QImage AlphaRow()
{
    // Opaque green, fully transparent red and half-transparent red.
    QImage image(3, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 255, 0, 255));
    image.setPixel(1, 0, qRgba(255, 0, 0, 0));
    image.setPixel(2, 0, qRgba(255, 0, 0, 128));
    return image;
}

// The same row as it reads laid over white.
QImage AlphaRowOverWhite()
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0, 255, 0));
    image.setPixel(1, 0, qRgb(255, 255, 255));
    // Half-transparent red over white: red stays 255, green and blue become 255 − 128 = 127.
    image.setPixel(2, 0, qRgb(255, 127, 127));
    return image;
}

QImage GifWithTransparency() { return IndexedPicture(5, 3, 4); }

QImage GifWithTransparencyOverWhite()
{
    QImage image = GifWithTransparency();
    // Entry 1 is made white, the colour the transparent.gif case expects where its GIF, made with
    // MakeGif(..., 1), shows through.
    image.setColor(1, qRgb(255, 255, 255));
    return image;
}

// One file kind to load: how its bytes are made and what OpenDib must give back.
struct LoadCase {
    const char *name; // the file's name, its extension naming the kind
    QByteArray (*bytes)();
    int bits;             // depth of the loaded picture
    QImage (*expected)(); // what the picture shows, top row first
    bool indexed;         // the pixel values are the file's palette indices
    int tolerance;        // per colour channel, for lossy files
};

// Lets Google Test print a case by its file name in failure output.
void PrintTo(const LoadCase &c, std::ostream *os) { *os << c.name; }

// The cases cover loaded depths of 1, 4, 8 and 24 bits. A 2-bit PNG comes out at 8 bits, a GIF
// without its last byte and a JPEG with bytes after its end still load, and alpha is blended onto
// white.
const LoadCase kLoadCases[] = {
    {"mono.png", [] { return Encode(Mono33(), "png"); }, 1, Mono33, true, 0},
    {"mono.bmp", [] { return Encode(Mono33(), "bmp"); }, 1, Mono33, true, 0},
    {"four.png", [] { return PalettePng(IndexedPicture(5, 3, 7), 4); }, 4, [] { return IndexedPicture(5, 3, 7); }, true,
     0},
    {"four.bmp", [] { return Encode(IndexedPicture(5, 3, 7), "bmp"); }, 4, [] { return IndexedPicture(5, 3, 7); }, true,
     0},
    // A palette of few colours in an 8-bit file stays 8 bits.
    {"eight7.png", [] { return PalettePng(IndexedPicture(5, 3, 7), 8); }, 8, [] { return IndexedPicture(5, 3, 7); },
     true, 0},
    {"eight.bmp", [] { return Encode(IndexedPicture(5, 3, 40), "bmp"); }, 8, [] { return IndexedPicture(5, 3, 40); },
     true, 0},
    {"rle8.bmp", [] { return Rle8Bmp(IndexedPicture(5, 3, 40)); }, 8, [] { return IndexedPicture(5, 3, 40); }, true, 0},
    {"two.png", [] { return PalettePng(IndexedPicture(5, 3, 4), 2); }, 8, [] { return IndexedPicture(5, 3, 4); }, true,
     0},
    {"pic.gif", [] { return MakeGif(IndexedPicture(5, 3, 8)); }, 8, [] { return IndexedPicture(5, 3, 8); }, true, 0},
    {"notrailer.gif", [] { return MakeGif(IndexedPicture(5, 3, 8)).chopped(1); }, 8,
     [] { return IndexedPicture(5, 3, 8); }, true, 0},
    {"transparent.gif", [] { return MakeGif(GifWithTransparency(), 1); }, 8, GifWithTransparencyOverWhite, true, 0},
    {"gray.png", [] { return Encode(Gray5x3(), "png"); }, 8, Gray5x3, false, 0},
    {"gray.jpg", [] { return Encode(Blocks(QImage::Format_Grayscale8), "jpg", 100); }, 8,
     [] { return Blocks(QImage::Format_Grayscale8); }, false, 4},
    {"rgb.png", [] { return Encode(Rgb5x3(), "png"); }, 24, Rgb5x3, false, 0},
    {"rgb.bmp", [] { return Encode(Rgb5x3(), "bmp"); }, 24, Rgb5x3, false, 0},
    {"rgb.jpg", [] { return Encode(Blocks(QImage::Format_RGB32), "jpg", 100); }, 24,
     [] { return Blocks(QImage::Format_RGB32); }, false, 12},
    {"trailer.jpg", [] { return Encode(Blocks(QImage::Format_RGB32), "jpg", 100) + "trailing bytes"; }, 24,
     [] { return Blocks(QImage::Format_RGB32); }, false, 12},
    {"alpha.png", [] { return Encode(AlphaRow(), "png"); }, 24, AlphaRowOverWhite, false, 0},
};

// Each test gets its own temporary folder, removed when the fixture is destroyed.
class OpenDibLoads : public ::testing::TestWithParam<LoadCase> {
protected:
    QTemporaryDir dir;
};

TEST_P(OpenDibLoads, KeepsDepthRowsAndPalette)
{
    const LoadCase &c = GetParam();
    const QByteArray bytes = c.bytes();
    ASSERT_FALSE(bytes.isEmpty());
    const QString path = dir.filePath(c.name);
    ASSERT_TRUE(WriteBytes(path, bytes));
    // The expected image fixes width and height; its top row is row 0 of the file.
    const QImage expected = c.expected();
    const int w = expected.width(), h = expected.height();

    dib d = OpenDib(QFile::encodeName(path).constData(), 0, nullptr);
    ASSERT_NE(d.poi, nullptr);
    ASSERT_NE(d.pmi, nullptr);
    EXPECT_NE(d.poih, 0u);
    EXPECT_EQ(DibBits(d), c.bits);
    ASSERT_EQ(DibWidth(d), w);
    ASSERT_EQ(DibHeight(d), h);
    // Rows are padded as RowBytes computes; 5 pixels at 4 bits take 4 bytes.
    EXPECT_EQ(d.bytew, RowBytes(w, c.bits));
    EXPECT_EQ(d.bytew % 4, 0);
    // 40 bytes and one plane are the values of a plain BMP info header.
    EXPECT_EQ(d.pmi->hdr.biSize, 40u);
    EXPECT_EQ(d.pmi->hdr.biPlanes, 1);

    // Compares a stored colour packed as 0xRRGGBB with the expected QRgb, each channel within the
    // case's tolerance.
    auto near = [&](uint32_t got, QRgb want) {
        return std::abs(int(got >> 16 & 0xFF) - qRed(want)) <= c.tolerance &&
               std::abs(int(got >> 8 & 0xFF) - qGreen(want)) <= c.tolerance &&
               std::abs(int(got & 0xFF) - qBlue(want)) <= c.tolerance;
    };
    // The top-left pixel of the file lies in the last stored row (inside
    // the first block for lossy files).
    const int t = c.tolerance ? 2 : 0;
    // For lossy files t = 2 moves the probe two pixels into the first block, away from blurred
    // edges; lossless files probe the corner itself, stored in row h − 1.
    EXPECT_TRUE(near(StoredColor(d, t, h - 1 - t), expected.pixel(t, t)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Lossy coding blurs the edges of the blocks.
            if (c.tolerance && (x % 16 < 2 || x % 16 >= 14 || y % 16 < 2 || y % 16 >= 14))
                continue;
            // File row y is stored at h − 1 − y: with h = 3 the top row is stored row 2.
            const int stored = h - 1 - y;
            EXPECT_TRUE(near(StoredColor(d, x, stored), expected.pixel(x, y)))
                << "x " << x << " y " << y << " got " << std::hex << StoredColor(d, x, stored) << " want "
                << expected.pixel(x, y);
            // For palette pictures the stored value must be the file's own index, not merely an
            // index of the same colour.
            if (c.indexed) {
                EXPECT_EQ(getpixel(d, x, stored), uint32_t(expected.pixelIndex(x, y))) << x << "," << y;
            }
        }
    if (c.indexed) {
        // The palette must hold exactly as many entries as the picture, and biClrUsed must agree.
        ASSERT_EQ(d.pal.num, expected.colorCount());
        EXPECT_EQ(d.pmi->hdr.biClrUsed, uint32_t(expected.colorCount()));
        for (int i = 0; i < expected.colorCount(); ++i) {
            const QRgb want = expected.color(i);
            const TPalEntry &p = d.pal.rgb0[i];
            const TRGBQuad &q = d.pmi->colors[i];
            // Both copies of the palette, pal.rgb0 and the header's colour table, must carry the
            // expected colour.
            EXPECT_EQ(qRgb(p.peRed, p.peGreen, p.peBlue), qRgb(qRed(want), qGreen(want), qBlue(want))) << "entry " << i;
            EXPECT_EQ(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue), qRgb(p.peRed, p.peGreen, p.peBlue)) << "entry " << i;
        }
    }
    // Releases what OpenDib allocated.
    deldib(d);
}

// One test per entry of kLoadCases; PrintTo supplies the file name shown with each.
INSTANTIATE_TEST_SUITE_P(Files, OpenDibLoads, ::testing::ValuesIn(kLoadCases));

TEST(OpenDib, StoresRowsBottomUpInMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rows.bmp");
    ASSERT_TRUE(WriteBytes(path, Encode(Rgb5x3(), "bmp")));
    dib d = OpenDib(QFile::encodeName(path).constData(), 0, nullptr);
    ASSERT_NE(d.poi, nullptr);
    // Bottom row of the file first; blue, green, red bytes.
    const uint8_t *bottom = d.poi;
    // Row 2 of three is the top row of the file; pixel x 1 starts at byte 3, three bytes a pixel.
    const uint8_t *top = d.poi + 2 * d.bytew;
    const QRgb b = Rgb5x3().pixel(1, 2), t = Rgb5x3().pixel(1, 0);
    EXPECT_EQ(bottom[3], qBlue(b));
    EXPECT_EQ(bottom[4], qGreen(b));
    EXPECT_EQ(bottom[5], qRed(b));
    EXPECT_EQ(top[3], qBlue(t));
    EXPECT_EQ(top[4], qGreen(t));
    EXPECT_EQ(top[5], qRed(t));
    deldib(d);
}

// Run-length codes that stop before every pixel is written: an early end of
// the picture, the rest of a row left by an end of line, pixels jumped over.
struct ShortRunCase {
    const char *name;
    int bits;
    QByteArray codes;
    // The stored rows as the file leaves them, bottom row first, one hex
    // digit a pixel: what the codes write, 0 everywhere else.
    std::vector<const char *> rows;
};

void PrintTo(const ShortRunCase &c, std::ostream *os) { *os << c.name; }

// Each code string goes into an 8-pixel-wide run-length BMP; rows holds the expected stored rows
// bottom first, and their count sets the height.
const ShortRunCase kShortRunCases[] = {
    {"rle8-ends-after-three-pixels", 8, QByteArray("\x03\x05\0\1", 4), {"55500000", "00000000", "00000000"}},
    {"rle8-end-of-line-then-end", 8, QByteArray("\x02\x07\0\0\x03\x09\0\1", 8), {"77000000", "99900000", "00000000"}},
    {"rle8-jump-over-pixels",
     8,
     QByteArray("\x02\x07\0\x02\x03\x01\x01\x0C\0\1", 10),
     {"77000000", "00000C00", "00000000"}},
    {"rle8-only-the-end-code", 8, QByteArray("\0\1", 2), {"00000000", "00000000", "00000000"}},
    {"rle8-codes-end-with-the-last-row",
     8,
     QByteArray("\x01\x03\0\0\0\0\0\0", 8),
     {"30000000", "00000000", "00000000"}},
    {"rle4-ends-after-three-pixels", 4, QByteArray("\x03\x12\0\1", 4), {"12100000", "00000000", "00000000"}},
    {"rle4-absolute-run-then-end", 4, QByteArray("\0\x03\xAB\xC0\0\1", 6), {"ABC00000", "00000000", "00000000"}},
    {"rle4-jump-then-end-of-line",
     4,
     QByteArray("\0\x02\x05\x00\x02\xEF\0\0\x01\x40\0\1", 12),
     {"00000EF0", "40000000", "00000000"}},
};

class OpenDibShortRuns : public ::testing::TestWithParam<ShortRunCase> {
protected:
    QTemporaryDir dir;
};

// Leaves freed heap blocks of many sizes full of `pattern`, where a decoder
// that does not set every pixel would find them.
void DirtyTheHeap(uint8_t pattern)
{
    // 256 blocks of 16 to 4096 bytes in steps of 16, filled and then freed, so the allocations
    // OpenDib makes next may reuse that memory.
    std::vector<void *> blocks;
    for (size_t size = 16; size <= 4096; size += 16) {
        void *p = std::malloc(size);
        std::memset(p, pattern, size);
        blocks.push_back(p);
    }
    for (void *p : blocks)
        std::free(p);
}

// Every pixel the codes do not write is value 0, the same on every open,
// whatever the memory held before. (The sanitizer build fills fresh heap
// memory with a non-zero byte, so a pixel left unset shows there for sure.)
TEST_P(OpenDibShortRuns, UnwrittenPixelsAreZeroOnEveryOpen)
{
    const ShortRunCase &c = GetParam();
    // The width is fixed at 8 to match the eight hex digits of each expected row.
    const int width = 8, height = int(c.rows.size());
    const QString path = dir.filePath(QString::fromLatin1(c.name) + ".bmp");
    ASSERT_TRUE(WriteBytes(path, RunLengthBmp(c.bits, width, height, 16, c.codes)));
    std::vector<std::vector<uint32_t>> opens;
    // Two different fill patterns: a pixel that picked up old memory would differ between the
    // opens or from the expected 0.
    for (uint8_t pattern : {uint8_t(0xA5), uint8_t(0x5A)}) {
        DirtyTheHeap(pattern);
        dib d = OpenDib(QFile::encodeName(path).constData(), 0, nullptr);
        ASSERT_NE(d.poi, nullptr) << "a run-length picture that ends early is a picture";
        EXPECT_EQ(DibWidth(d), width);
        EXPECT_EQ(DibHeight(d), height);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(getpixel(d, x, y));
        for (int y = 0; y < height; ++y) {
            QString row;
            for (int x = 0; x < width; ++x)
                row += QString::number(pixels[size_t(y * width + x)], 16).toUpper();
            EXPECT_EQ(row.toStdString(), c.rows[size_t(y)]) << "stored row " << y << ", heap full of " << int(pattern);
        }
        opens.push_back(pixels);
        deldib(d);
    }
    EXPECT_EQ(opens[0], opens[1]) << "two opens of the same file differ";
}

// Google Test names may hold only letters, digits and underscores, so each '-' of a case name
// becomes '_'.
INSTANTIATE_TEST_SUITE_P(Files, OpenDibShortRuns, ::testing::ValuesIn(kShortRunCases), [](const auto &info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// A file OpenDib must refuse, built by a function so each test makes it afresh.
struct BadFile {
    const char *name;
    QByteArray (*bytes)();
};

void PrintTo(const BadFile &c, std::ostream *os) { *os << c.name; }

// Keeps the leading fraction of the bytes, rounded down: 1000 bytes with keep 0.7 leave 700.
QByteArray Cut(const QByteArray &bytes, double keep) { return bytes.left(qsizetype(bytes.size() * keep)); }

QByteArray WidePng()
{
    // Complete and valid, but wider than any picture accepted.
    const int width = kDibMaxSide + 8;
    return MakePng(width, 1, 1, 0, {}, {QByteArray(width / 8, '\x55')});
}

// Refused are an empty file, junk behind valid signatures, files cut inside their data, headers
// that claim sizes past the limits followed by only 100 bytes, and a complete PNG just wider than
// kDibMaxSide.
const BadFile kBadFiles[] = {
    {"empty.png", [] { return QByteArray(); }},
    {"garbage.png", [] { return QByteArray(600, 'x'); }},
    {"garbage.bmp", [] { return QByteArray("BM") + QByteArray(600, '\xEE'); }},
    {"garbage.gif", [] { return QByteArray("GIF89a") + QByteArray(600, '\x21'); }},
    {"garbage.jpg", [] { return QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(600, '\xFF'); }},
    {"half.png", [] { return Cut(Encode(Noise(64, 64), "png"), 0.5); }},
    {"cutidat.png", [] { return Encode(Noise(64, 64), "png").chopped(30); }},
    {"cut24.bmp", [] { return Encode(Noise(64, 64), "bmp").chopped(10); }},
    {"cut8.bmp", [] { return Encode(IndexedPicture(64, 64, 40), "bmp").chopped(64); }},
    {"cut4.bmp", [] { return Encode(IndexedPicture(64, 64, 7), "bmp").chopped(32); }},
    {"cutrle.bmp", [] { return Rle8Bmp(IndexedPicture(64, 64, 40)).chopped(6); }},
    {"cut.jpg", [] { return Cut(Encode(Noise(64, 64), "jpg", 90), 0.7); }},
    {"noend.jpg", [] { return Encode(Noise(64, 64), "jpg", 90).chopped(2); }},
    {"cut.gif", [] { return Cut(MakeGif(IndexedPicture(64, 64, 40)), 0.8); }},
    {"huge.png", [] { return PngHeaderOnly(100000, 100000, 8, 2) + QByteArray(100, '\0'); }},
    {"huge.bmp", [] { return BmpHeaderOnly(100000, 100000, 24) + QByteArray(100, '\0'); }},
    {"huge1.bmp", [] { return BmpHeaderOnly(100000, 100000, 1) + QByteArray(100, '\0'); }},
    {"hugeneg.bmp", [] { return BmpHeaderOnly(100000, -100000, 8) + QByteArray(100, '\0'); }},
    {"tall.png", [] { return PngHeaderOnly(1, 1 << 30, 8, 2) + QByteArray(100, '\0'); }},
    // Sides within the limit, too many bytes of pixels.
    {"big.png", [] { return PngHeaderOnly(30000, 30000, 8, 3) + QByteArray(100, '\0'); }},
    {"wide.png", WidePng},
};

class OpenDibRefuses : public ::testing::TestWithParam<BadFile> {
protected:
    QTemporaryDir dir;
};

TEST_P(OpenDibRefuses, GivesNoPicture)
{
    const QString path = dir.filePath(GetParam().name);
    ASSERT_TRUE(WriteBytes(path, GetParam().bytes()));
    dib d = OpenDib(QFile::encodeName(path).constData(), 0, nullptr);
    // A refusal gives no pixels and leaves every other field zero as well; deldib is still called
    // on it.
    EXPECT_EQ(d.poi, nullptr);
    EXPECT_TRUE(AllZero(d));
    deldib(d);
}

INSTANTIATE_TEST_SUITE_P(Files, OpenDibRefuses, ::testing::ValuesIn(kBadFiles));

struct CutCase {
    const char *name;
    QByteArray (*bytes)();
    int keepable; // bytes at the end that may go: a GIF's trailer, the
                  // end-of-picture code after the last row of a run-length BMP
};

void PrintTo(const CutCase &c, std::ostream *os) { *os << c.name; }

// keepable 2 spares the run-length end code, 1 the GIF trailer, 12 the PNG's closing IEND chunk of
// length, type and CRC at four bytes each; the cut at exactly those 12 bytes is checked as
// noiend.png in SaysWhyItRefusedBeforeAllocating.
const CutCase kCutCases[] = {
    {"mono.bmp", [] { return Encode(Mono33(), "bmp"); }, 0},
    {"four.bmp", [] { return Encode(IndexedPicture(9, 4, 7), "bmp"); }, 0},
    {"rle8.bmp", [] { return Rle8Bmp(IndexedPicture(9, 4, 40)); }, 2},
    {"rgb.bmp", [] { return Encode(Rgb5x3(), "bmp"); }, 0},
    {"pic.gif", [] { return MakeGif(IndexedPicture(9, 4, 8)); }, 1},
    {"rgb.jpg", [] { return Encode(Noise(16, 16), "jpg", 80); }, 0},
    {"rgb.png", [] { return Encode(Noise(16, 16), "png"); }, 12},
};

class OpenDibCut : public ::testing::TestWithParam<CutCase> {
protected:
    QTemporaryDir dir;
};

// Cut off anywhere before the end of its pixel data, a file gives no picture.
TEST_P(OpenDibCut, EveryShortenedFileIsRefused)
{
    const CutCase &c = GetParam();
    const QByteArray bytes = c.bytes();
    const QByteArray path = QFile::encodeName(dir.filePath(c.name));
    // Every prefix from 0 bytes up to size − keepable − 1 is written and opened: a 100-byte file
    // with keepable 2 gives 98 opens.
    for (qsizetype n = 0; n < bytes.size() - c.keepable; ++n) {
        ASSERT_TRUE(WriteBytes(QFile::decodeName(path), bytes.left(n)));
        dib d = OpenDib(path.constData(), 0, nullptr);
        EXPECT_TRUE(AllZero(d)) << n << " of " << bytes.size() << " bytes";
        deldib(d);
    }
}

// Damaged bytes anywhere: no crash; a picture that still loads is whole.
TEST_P(OpenDibCut, DamagedFilesAreSurvived)
{
    const CutCase &c = GetParam();
    const QByteArray bytes = c.bytes();
    const QByteArray path = QFile::encodeName(dir.filePath(c.name));
    QRandomGenerator random(11);
    // 300 rounds, each overwriting 1 to 4 bytes (1 + round % 4) at random positions with random
    // values; seed 11 keeps the damage repeatable.
    for (int round = 0; round < 300; ++round) {
        QByteArray damaged = bytes;
        for (int k = 0; k < 1 + round % 4; ++k)
            damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
        ASSERT_TRUE(WriteBytes(QFile::decodeName(path), damaged));
        dib d = OpenDib(path.constData(), 0, nullptr);
        // A damaged file may still load; then its sides and row width must agree, and every pixel
        // is read, walking the whole stored rows.
        if (d.poi) {
            EXPECT_GT(DibWidth(d), 0);
            EXPECT_GT(DibHeight(d), 0);
            EXPECT_EQ(d.bytew, RowBytes(DibWidth(d), DibBits(d)));
            for (int y = 0; y < DibHeight(d); ++y)
                for (int x = 0; x < DibWidth(d); ++x)
                    getpixel(d, x, y);
        } else {
            EXPECT_TRUE(AllZero(d));
        }
        deldib(d);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, OpenDibCut, ::testing::ValuesIn(kCutCases));

TEST(OpenDib, NamesThatAreNoPictureFile)
{
    QTemporaryDir dir;
    const QByteArray missing = QFile::encodeName(dir.filePath("missing.png"));
    const QByteArray folder = QFile::encodeName(dir.path());
    // A null name, an empty name, a path that does not exist and a folder each give an all-zero
    // dib.
    for (const char *name : {static_cast<const char *>(nullptr), "", missing.constData(), folder.constData()}) {
        dib d = OpenDib(name, 0, nullptr);
        EXPECT_TRUE(AllZero(d)) << (name ? name : "(null)");
        deldib(d);
    }
}

// A PNG whose text chunk claims about 2 GB that the file does not hold.
QByteArray PngWithHugeTextChunk()
{
    // A 1 × 1 PNG header followed by a text chunk whose declared length is far beyond the 16 bytes
    // that follow it.
    QByteArray b = PngHeaderOnly(1, 1, 8, 0);
    b += QByteArray::fromHex("7FFFFFF0") + "tEXt" + "Comment\0x" + QByteArray(16, 'y');
    return b;
}

// A complete 29-byte GIF whose logical screen is 13,320 × 13,365 pixels.
QByteArray GifWithHugeScreen()
{
    QByteArray b("GIF89a");
    b += QByteArray::fromHex("0834") + QByteArray::fromHex("3534") + QByteArray::fromHex("000000");
    b += QByteArray::fromHex("2C"
                             "0000"
                             "0000"
                             "0100"
                             "0100"
                             "00");
    b += QByteArray::fromHex("02"
                             "024401"
                             "00"
                             "3B");
    return b;
}

TEST(OpenDib, SaysWhyItRefusedBeforeAllocating)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QByteArray bytes;
        int code;
        int32_t width, height;
    };
    // Each case names the expected DibLastError code and the size reported with it: 0 × 0 for
    // damaged files, and width -2 where only the product is checked.
    const Case cases[] = {
        {"ok.png", Encode(Rgb5x3(), "png"), kDibOk, 5, 3},
        {"text2gb.png", PngWithHugeTextChunk(), kDibDamaged, 0, 0},
        {"noiend.png", Encode(Rgb5x3(), "png").chopped(12), kDibDamaged, 0, 0},
        {"screen.gif", GifWithHugeScreen(), kDibTooLarge, 13320, 13365},
        {"huge.png", PngHeaderOnly(100000, 100000, 8, 2) + QByteArray(100, '\0'), kDibTooLarge, 100000, 100000},
        // 8193 × 8193 is just over 64 megapixels, well inside the byte limits.
        {"over64mp.png", PngHeaderOnly(8193, 8193, 1, 0) + QByteArray(100, '\0'), kDibTooLarge, 8193, 8193},
        {"garbage.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(600, '\xFF'), kDibDamaged, 0, 0},
        // A screen 0 pixels wide and 11,142 high with a frame of 9,216 × 512:
        // the picture Qt makes of it is beyond the limits.
        {"zeroscreen.gif", QByteArray::fromBase64("R0lGODlhAACGK4EAAP8AAAD/AAAA/////ywAAAAAACQAAgACBARDcQUAOw=="),
         kDibTooLarge, -2, -2},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(c.name);
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        dib d = OpenDib(QFile::encodeName(path).constData(), 0, nullptr);
        // Both start at -1, so the size checks pass only where DibLastError writes them.
        int32_t w = -1, h = -1;
        EXPECT_EQ(DibLastError(&w, &h), c.code) << c.name;
        EXPECT_EQ(d.poi != nullptr, c.code == kDibOk) << c.name;
        // The product is taken in 64 bits, as sides near 100,000 would overflow 32.
        if (c.width != -2) {
            EXPECT_EQ(w, c.width) << c.name;
            EXPECT_EQ(h, c.height) << c.name;
        } else {
            EXPECT_GT(int64_t(w) * h, kDibMaxFilePixels) << c.name << ": the size it was refused at";
        }
        deldib(d);
    }
    // A missing file reports kDibUnreadable; the size pointers may be null.
    dib d = OpenDib(QFile::encodeName(dir.filePath("missing.png")).constData(), 0, nullptr);
    EXPECT_EQ(DibLastError(nullptr, nullptr), kDibUnreadable);
    deldib(d);
}

TEST(OpenDib, MemoryThatRunsOutIsARefusalNotAnException)
{
    if (kSanitized)
        GTEST_SKIP() << "the address sanitizer needs an unlimited address space";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 700 MiB, inside the file size limit; sparse, so it takes no disk space.
    const QString path = dir.filePath("big.bmp");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("BM"), 2);
        // Only the two signature bytes are written; resize makes up the rest of the length.
        ASSERT_TRUE(file.resize(qint64(700) << 20));
    }
    const QByteArray name = QFile::encodeName(path);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The address-space limit is set in a forked child so it cannot hamper the rest of the test
    // process; the outcome comes back as one character over the pipe.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // Room for what the process maps now and 256 MiB more: reading the
        // whole file cannot fit.
        long pages = 0;
        // The first field of /proc/self/statm is the process's total size in pages.
        if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        // With 50,000 pages of 4 KiB mapped the limit is about 195 MiB plus 256 MiB, far below the
        // 700 MiB file.
        const rlim_t room = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
        const rlimit limit{room, room};
        char outcome = 'l';
        // If the size cannot be read or the limit not set, outcome stays 'l' and the test fails.
        if (pages > 0 && setrlimit(RLIMIT_AS, &limit) == 0) {
            try {
                dib d = OpenDib(name.constData(), 0, nullptr);
                // Only a refusal reported as kDibTooLarge counts; an allocation that fails must
                // become that code, not an exception.
                outcome = d.poi == nullptr && DibLastError(nullptr, nullptr) == kDibTooLarge ? 'r' : 'o';
                deldib(d);
            } catch (...) {
                outcome = 'e';
            }
        }
        // _exit skips the exit handlers the child inherited from the test process; the status
        // tells whether the byte was written.
        _exit(write(fds[1], &outcome, 1) == 1 ? 0 : 3);
    }
    close(fds[1]);
    char outcome = 0;
    // If the child dies without writing, read returns 0 and outcome stays 0, so both expectations
    // fail.
    EXPECT_EQ(read(fds[0], &outcome, 1), 1);
    close(fds[0]);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(outcome, 'r') << "r: refused as too large, e: an exception got out, o: another outcome, "
                               "l: the limit could not be set";
}

// A JPEG of `image` with an Exif block saying how the picture is turned.
QByteArray JpegWithOrientation(const QImage &image, int orientation)
{
    // Quality 100 keeps the colours of the plain halves close.
    const QByteArray jpeg = Encode(image, "jpg", 100);
    QByteArray tiff = QByteArray::fromHex("49492A0008000000"
                                          "0100"
                                          "1201"
                                          "0300"
                                          "01000000");
    tiff += char(orientation);
    tiff += QByteArray::fromHex("000000"
                                "00000000");
    // The payload is the Exif identifier with its two zero bytes, then the TIFF block.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1 = QByteArray::fromHex("FFE1");
    // The segment length is big-endian and counts its own two bytes: a 32-byte payload gives 0x00
    // 0x22.
    app1 += char((payload.size() + 2) >> 8);
    app1 += char((payload.size() + 2) & 0xFF);
    // The APP1 segment goes right after the two-byte start-of-image marker, ahead of everything
    // the encoder wrote.
    return jpeg.left(2) + app1 + payload + jpeg.mid(2);
}

TEST(OpenDib, PhotosAreTurnedAsTheirExifSays)
{
    // 16 × 8, left half red, right half blue; orientation 6 means the picture
    // is shown turned 90° clockwise: 8 × 16, red on top.
    QImage photo(16, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            photo.setPixel(x, y, x < 8 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    ASSERT_TRUE(WriteBytes(path, JpegWithOrientation(photo, 6)));
    dib d = OpenDib(QFile::encodeName(path).constData(), 0, nullptr);
    ASSERT_NE(d.poi, nullptr);
    EXPECT_EQ(DibWidth(d), 8);
    EXPECT_EQ(DibHeight(d), 16);
    // Stored rows run bottom-up: the top row is the last.
    const uint32_t top = getpixel(d, 4, 13), bottom = getpixel(d, 4, 2);
    // Stored row 13 of 16 is shown row 2, in the red top half; stored row 2 is shown row 13, in
    // the blue bottom half.
    EXPECT_GT(Red(top), 200);
    EXPECT_LT(Blue(top), 60);
    EXPECT_GT(Blue(bottom), 200);
    EXPECT_LT(Red(bottom), 60);
    deldib(d);
}

// ---- decoding at the size a picture is drawn at ----

struct ScaledCase {
    const char *name;
    QByteArray (*bytes)();
    QSize need;     // the most pixels it is drawn at (0: free)
    QSize expected; // the picture's size after opening
    int bits;
};

void PrintTo(const ScaledCase &c, std::ostream *os) { *os << c.name; }

// Blocks enlarged to 400 × 200, a 2:1 picture, saved losslessly.
QByteArray Rgb400x200() { return Encode(Blocks(QImage::Format_RGB32).scaled(400, 200), "png"); }
QByteArray Indexed400x200() { return PalettePng(IndexedPicture(400, 200, 40), 8); }

// A GIF of one colour whose screen and only frame declare 8,192 × 8,192
// pixels, exactly at the limit of picture files, in 34 bytes.
QByteArray GifAtTheLimit()
{
    QByteArray gif("GIF89a\x00\x20\x00\x20\x80\x00\x00", 13);
    gif += QByteArray("\x20\x60\xA0\xFF\xFF\xFF", 6);
    gif += QByteArray("\x2C\x00\x00\x00\x00\x00\x20\x00\x20\x00", 10);
    gif += QByteArray("\x02\x01\x2C\x00\x3B", 5);
    return gif;
}

// A damaged GIF of a 2 × 8,194 screen whose later frames make Qt's reader
// claim 2 × 22,759 beforehand; decoded, it is 2 × 8,194 (found by fuzzing).
QByteArray GifClaimingTaller()
{
    return QByteArray::fromBase64(
        "R0lGODlhAgACIIEAAP8AAAD/AAAA/////ywAsodYALBgAAAAAAIBAAABTkcNChoKAENxBQBCTYIAAP/Y/9sAQ///LABbAAAAAgAzAMQAAAIEBE"
        "NxBQBCTYIAAP/Y/9sAQwAAAQEBAQF6AVRYdAEB9klGIf8LTkVUU0NBUEUyLjBCTQACAAAA6h4XIQAAAABHAQEBAQEBAQEBAQEBAQARAAACAQMA"
        "AAD///9F////////////AAAA/wDaOwxkRK4DAQACAAMAAD8AA//ZYAA=");
}

// For 400 × 200: width 100 gives 100 × 50; 100 × 80 needs height 80 and so gives 160 × 80; height
// 33 gives 66 × 33. An 8-bit picture that is scaled comes back at 24 bits in indexed-scaled, while
// the GIF and run-length cases keep 8.
const ScaledCase kScaledCases[] = {
    {"width-bound", Rgb400x200, QSize(100, 0), QSize(100, 50), 24},
    // Both sides must be covered: the taller need decides.
    {"both-bounds", Rgb400x200, QSize(100, 80), QSize(160, 80), 24},
    {"height-bound", Rgb400x200, QSize(0, 20), QSize(40, 20), 24},
    {"rounded-up", Rgb400x200, QSize(0, 33), QSize(66, 33), 24},
    // Never enlarged, and kept as it is, depth and all, when it fits.
    {"smaller-than-needed", Indexed400x200, QSize(1000, 0), QSize(400, 200), 8},
    {"one-side-fits", Indexed400x200, QSize(100, 200), QSize(400, 200), 8},
    {"no-bound", Indexed400x200, QSize(0, 0), QSize(400, 200), 8},
    {"indexed-scaled", Indexed400x200, QSize(200, 0), QSize(200, 100), 24},
    {"gif-at-the-limit", GifAtTheLimit, QSize(300, 0), QSize(300, 300), 24},
    // Scaled from the size decoded, not from what was claimed before.
    {"gif-claiming-taller", GifClaimingTaller, QSize(1, 0), QSize(1, 4097), 8},
    {"gif-claiming-taller-unscaled", GifClaimingTaller, QSize(0, 0), QSize(2, 8194), 8},
    {"run-length-scaled", [] { return RunLengthBmp(8, 64, 32, 16, QByteArray("\x03\x05\0\1", 4)); }, QSize(16, 0),
     QSize(16, 8), 8},
};

class OpenDibScaledSizes : public ::testing::TestWithParam<ScaledCase> {
protected:
    QTemporaryDir dir;
};

TEST_P(OpenDibScaledSizes, DecodesAtTheSizeDrawn)
{
    const ScaledCase &c = GetParam();
    // The .pic extension names none of the file kinds, yet every case must open.
    const QString path = dir.filePath(QString::fromLatin1(c.name) + ".pic");
    ASSERT_TRUE(WriteBytes(path, c.bytes()));
    // The needed width and height are passed directly, 0 for a free side.
    dib d = OpenDibScaled(QFile::encodeName(path).constData(), c.need.width(), c.need.height());
    ASSERT_NE(d.poi, nullptr);
    EXPECT_EQ(DibLastError(nullptr, nullptr), kDibOk);
    EXPECT_EQ(DibWidth(d), c.expected.width());
    EXPECT_EQ(DibHeight(d), c.expected.height());
    EXPECT_EQ(DibBits(d), c.bits);
    // A scaled result keeps its rows padded as RowBytes says.
    EXPECT_EQ(d.bytew, RowBytes(DibWidth(d), DibBits(d)));
    deldib(d);
}

INSTANTIATE_TEST_SUITE_P(Files, OpenDibScaledSizes, ::testing::ValuesIn(kScaledCases), [](const auto &info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// Scaled down, a picture shows what it showed: the colours of its parts, and
// for a run-length picture that ends early, colour 0 where it wrote nothing.
TEST(OpenDibScaled, KeepsWhatThePictureShows)
{
    QTemporaryDir dir;
    const QString blocks = dir.filePath("blocks.png");
    // 480 × 320: blocks of 160 × 160, scaled to 48 × 32, blocks of 16.
    ASSERT_TRUE(WriteBytes(blocks, Encode(Blocks(QImage::Format_RGB32).scaled(480, 320), "png")));
    dib d = OpenDibScaled(QFile::encodeName(blocks).constData(), 48, 0);
    ASSERT_NE(d.poi, nullptr);
    ASSERT_EQ(DibWidth(d), 48);
    ASSERT_EQ(DibHeight(d), 32);
    // The unscaled 48 × 32 picture, which the scaled result should match.
    const QImage expected = Blocks(QImage::Format_RGB32);
    // Probe points sit well inside blocks, away from blurred edges: x 4, 20 and 43 fall in the
    // three block columns, y 4 and 27 in the two block rows.
    for (int y : {4, 27})
        for (int x : {4, 20, 43}) {
            // Stored row y is shown row 31 − y: y 4 reads shown row 27.
            const QRgb want = expected.pixel(x, 31 - y);
            const uint32_t got = getpixel(d, x, y);
            EXPECT_NEAR(Red(got), qRed(want), 2) << x << "," << y;
            EXPECT_NEAR(Green(got), qGreen(want), 2) << x << "," << y;
            EXPECT_NEAR(Blue(got), qBlue(want), 2) << x << "," << y;
        }
    deldib(d);

    const QString rle = dir.filePath("short.bmp");
    // The four bottom rows value 5, then the end: the rest stays value 0.
    ASSERT_TRUE(WriteBytes(
        rle, RunLengthBmp(8, 64, 32, 16, QByteArray("\x40\x05\0\0", 4).repeated(4) + QByteArray("\0\1", 2))));
    // The plain open gives the reference colours for the scaled one.
    dib plain = OpenDib(QFile::encodeName(rle).constData(), 0, nullptr);
    // Width 16 from 64 is a quarter, so 32 rows become 8: stored row 0 matches plain row 0 and row
    // 7 matches row 31.
    dib small = OpenDibScaled(QFile::encodeName(rle).constData(), 16, 0);
    ASSERT_NE(plain.poi, nullptr);
    ASSERT_NE(small.poi, nullptr);
    ASSERT_EQ(DibHeight(small), 8);
    EXPECT_EQ(StoredColor(small, 8, 0), StoredColor(plain, 8, 0));
    EXPECT_EQ(StoredColor(small, 8, 7), StoredColor(plain, 8, 31));
    // The two colours must differ, or the comparisons above would prove nothing.
    EXPECT_NE(StoredColor(plain, 8, 0), StoredColor(plain, 8, 31));
    deldib(plain);
    deldib(small);
}

// A photo turned by its Exif orientation is scaled for the way it is shown.
TEST(OpenDibScaled, TurnedPhotosAreScaledAsShown)
{
    QImage photo(160, 80, QImage::Format_RGB32);
    // One colour throughout: only the sizes matter here.
    photo.fill(qRgb(200, 40, 40));
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    ASSERT_TRUE(WriteBytes(path, JpegWithOrientation(photo, 6)));
    // Shown as 80 × 160 after turning, width 40 halves it to 40 × 80; scaling the stored 160 × 80
    // by width would give 40 × 20.
    dib d = OpenDibScaled(QFile::encodeName(path).constData(), 40, 0);
    ASSERT_NE(d.poi, nullptr);
    EXPECT_EQ(DibWidth(d), 40);
    EXPECT_EQ(DibHeight(d), 80);
    deldib(d);
}

// The limits still hold for the size the file claims, whatever is needed.
TEST(OpenDibScaled, RefusesWhatOpenDibRefuses)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.png");
    ASSERT_TRUE(WriteBytes(path, PngHeaderOnly(100000, 100000, 8, 2) + QByteArray(100, '\0')));
    // Needing only 10 × 10 does not get a 100,000-square header past the limits; the reported
    // width is still the one claimed.
    dib d = OpenDibScaled(QFile::encodeName(path).constData(), 10, 10);
    EXPECT_TRUE(AllZero(d));
    int32_t w = 0, h = 0;
    EXPECT_EQ(DibLastError(&w, &h), kDibTooLarge);
    EXPECT_EQ(w, 100000);
    const QString cut = dir.filePath("cut.gif");
    // Three bytes cut from the end leave the GIF damaged.
    ASSERT_TRUE(WriteBytes(cut, GifAtTheLimit().chopped(3)));
    d = OpenDibScaled(QFile::encodeName(cut).constData(), 10, 10);
    EXPECT_TRUE(AllZero(d));
    EXPECT_EQ(DibLastError(nullptr, nullptr), kDibDamaged);
}

TEST(OpenDib, ReadsUtf8Names)
{
    QTemporaryDir dir;
    // ä, ö and ü in UTF-8; QFile::encodeName turns the path into the bytes the file system uses.
    const QString path = dir.filePath(QString::fromUtf8("Hintergrund \xC3\xA4\xC3\xB6\xC3\xBC.png"));
    ASSERT_TRUE(WriteBytes(path, Encode(Rgb5x3(), "png")));
    dib d = OpenDib(QFile::encodeName(path).constData(), 0, nullptr);
    EXPECT_NE(d.poi, nullptr);
    deldib(d);
}

TEST(NewDib, ZeroFilledWithHeader)
{
    // Each depth with widths that do and do not fill whole 32-bit words: 17 pixels at 4 bits take
    // 12 bytes.
    for (int bits : {1, 4, 8, 24}) {
        for (int width : {1, 3, 17, 33}) {
            dib d = newdib(width, 5, bits, nullptr, 0);
            ASSERT_NE(d.poih, 0u) << bits << " " << width;
            ASSERT_NE(d.poi, nullptr);
            EXPECT_EQ(d.bytew, RowBytes(width, bits));
            EXPECT_EQ(DibWidth(d), width);
            EXPECT_EQ(DibHeight(d), 5);
            EXPECT_EQ(DibBits(d), bits);
            EXPECT_EQ(d.pmi->hdr.biSize, 40u);
            EXPECT_EQ(d.pmi->hdr.biPlanes, 1);
            // biSizeImage counts the padded rows.
            EXPECT_EQ(d.pmi->hdr.biSizeImage, uint32_t(d.bytew * 5));
            EXPECT_EQ(d.pal.num, 0);
            const std::vector<uint8_t> zero(size_t(d.bytew) * 5, 0);
            EXPECT_EQ(std::memcmp(d.poi, zero.data(), zero.size()), 0);
            deldib(d);
        }
    }
}

TEST(NewDib, CopiesTheColourTable)
{
    TDibInfo info{};
    for (int i = 0; i < 256; ++i)
        info.colors[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
    struct {
        int bits, numColors, copied;
    } cases[] = {{8, 256, 256}, {8, 10, 10}, {4, 16, 16}, {4, 256, 16}, {1, 2, 2}, {1, 256, 2}, {8, -3, 0}};
    for (const auto &c : cases) {
        dib d = newdib(4, 2, c.bits, &info, c.numColors);
        ASSERT_NE(d.poih, 0u);
        EXPECT_EQ(d.pal.num, c.copied) << c.bits << " " << c.numColors;
        EXPECT_EQ(d.pmi->hdr.biClrUsed, uint32_t(c.copied));
        for (int i = 0; i < 256; ++i) {
            const TPalEntry &p = d.pal.rgb0[i];
            const TRGBQuad &q = d.pmi->colors[i];
            if (i < c.copied) {
                EXPECT_EQ(p.peRed, info.colors[i].rgbRed);
                EXPECT_EQ(p.peGreen, info.colors[i].rgbGreen);
                EXPECT_EQ(p.peBlue, info.colors[i].rgbBlue);
                // Only the first three bytes of the quad are compared.
                EXPECT_EQ(std::memcmp(&q, &info.colors[i], 3), 0);
            } else {
                // Entries past the copied count stay zero in both tables.
                EXPECT_EQ(p.peRed | p.peGreen | p.peBlue | q.rgbRed | q.rgbGreen | q.rgbBlue, 0);
            }
        }
        deldib(d);
    }
}

TEST(NewDib, RefusesImpossibleSizesAndDepths)
{
    // Sides must be positive and at most kDibMaxSide, 16, 32 and 0 bits are refused, and 16384 ×
    // 24 bits is 49,152 bytes a row, times 10,923 rows 536,887,296 bytes.
    struct {
        int32_t width, height, bits;
    } cases[] = {
        {0, 5, 8},
        {5, 0, 24},
        {-1, 5, 24},
        {5, -7, 1},
        {5, 5, 16},
        {5, 5, 32},
        {5, 5, 0},
        {kDibMaxSide + 1, 1, 8},
        {1, kDibMaxSide + 1, 1},
        {INT32_MAX, INT32_MAX, 24},
        // 16384 × 3 bytes × 10923 rows is just over the byte limit.
        {16384, 10923, 24},
    };
    for (const auto &c : cases) {
        // A refused newdib has no header handle and leaves every field zero.
        dib d = newdib(c.width, c.height, c.bits, nullptr, 0);
        EXPECT_EQ(d.poih, 0u) << c.width << "x" << c.height << "x" << c.bits;
        EXPECT_TRUE(AllZero(d));
        deldib(d);
    }
    // Each side exactly at kDibMaxSide is still allowed while the other is 1.
    for (const auto &c : {std::pair{kDibMaxSide, 1}, std::pair{1, kDibMaxSide}}) {
        dib d = newdib(c.first, c.second, 24, nullptr, 0);
        EXPECT_NE(d.poih, 0u) << c.first << "x" << c.second;
        deldib(d);
    }
}

struct PixelCase {
    int bits;
    int x, y;
    uint32_t value;
    int offset;   // byte of the pixel within the rows
    uint8_t byte; // that byte afterwards, starting from zero
    uint32_t readBack;
};

TEST(Pixels, PackingOfEachDepth)
{
    // In a 13 × 3 picture rows take 4, 8, 16 and 40 bytes at 1, 4, 8 and 24 bits. 1-bit pixels
    // fill a byte from its top bit (x 9 is 0x40 in byte 1), 4-bit pixel 0 takes the high nibble,
    // 24-bit values go low byte first (0x56 at offset 6, 0x12 at 8), and values wider than the
    // depth are cut.
    const PixelCase cases[] = {
        {1, 0, 0, 1, 0, 0x80, 1},
        {1, 9, 0, 1, 1, 0x40, 1},
        {1, 7, 1, 3, 4 + 0, 0x01, 1}, // only the lowest bit counts
        {4, 0, 0, 0xA, 0, 0xA0, 0xA},
        {4, 1, 0, 0x5, 0, 0x05, 0x5},
        {4, 3, 1, 0x1F, 8 + 1, 0x0F, 0xF},
        {8, 3, 1, 200, 16 + 3, 200, 200},
        {24, 2, 1, 0x123456, 40 + 6, 0x56, 0x123456},
        {24, 2, 1, 0x123456, 40 + 8, 0x12, 0x123456},
        {24, 0, 0, 0xFFFFFF, 1, 0xFF, 0xFFFFFF},
    };
    for (const PixelCase &c : cases) {
        // 13 pixels leave padding at the end of the rows at every depth.
        dib d = newdib(13, 3, c.bits, nullptr, 0);
        ASSERT_NE(d.poih, 0u);
        ASSERT_EQ(d.bytew, RowBytes(13, c.bits));
        setpixel(d, c.x, c.y, c.value);
        EXPECT_EQ(d.poi[c.offset], c.byte) << c.bits << " bits at " << c.x << "," << c.y;
        EXPECT_EQ(getpixel(d, c.x, c.y), c.readBack);
        deldib(d);
    }
}

TEST(Pixels, RoundTripLeavesNeighboursAlone)
{
    for (int bits : {1, 4, 8, 24}) {
        // The largest value of each depth.
        const uint32_t mask = bits == 24 ? 0xFFFFFF : (1u << bits) - 1;
        dib a = newdib(13, 3, bits, nullptr, 0);
        dib b = newdib(13, 3, bits, nullptr, 0);
        ASSERT_NE(a.poih, 0u);
        ASSERT_NE(b.poih, 0u);
        // Values spread over the whole range of the depth, masked to fit.
        auto value = [mask](int x, int y) { return uint32_t(x * 0x2F1D3 + y * 0x51 + 1) & mask; };
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 13; ++x)
                setpixel(a, x, y, value(x, y));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 13; ++x) {
                EXPECT_EQ(getpixel(a, x, y), value(x, y)) << bits << " bits at " << x << "," << y;
                // A value read from one picture stores the same pixel in another.
                setpixel(b, x, y, getpixel(a, x, y));
            }
        // Whole rows, padding included, must match: newdib clears the padding and writing pixels
        // must not touch it.
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(std::memcmp(a.poi + y * a.bytew, b.poi + y * b.bytew, size_t(a.bytew)), 0) << bits;
        deldib(a);
        deldib(b);
    }
}

TEST(Pixels, OutsideThePictureNothingHappens)
{
    for (int bits : {1, 4, 8, 24}) {
        dib d = newdib(5, 2, bits, nullptr, 0);
        ASSERT_NE(d.poih, 0u);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 5; ++x)
                setpixel(d, x, y, 0xFFFFFF);
        const std::vector<uint8_t> before(d.poi, d.poi + 2 * d.bytew);
        // One step past each edge, and the extreme coordinates where a byte offset computed
        // naively would overflow.
        for (auto [x, y] :
             std::initializer_list<std::pair<int, int>>{{-1, 0}, {5, 0}, {0, -1}, {0, 2}, {INT32_MIN, INT32_MAX}}) {
            setpixel(d, x, y, 0);
            EXPECT_EQ(getpixel(d, x, y), 0u) << bits << " bits at " << x << "," << y;
        }
        EXPECT_EQ(std::memcmp(before.data(), d.poi, before.size()), 0) << bits;
        deldib(d);
    }
    // A value-initialised dib without pixels reads 0 and ignores writes.
    EXPECT_EQ(getpixel(dib{}, 0, 0), 0u);
    setpixel(dib{}, 0, 0, 1);
}

TEST(OpenFilter, ListsWhatOpenDibReads)
{
    // Four parts split at '|': a description, its patterns, then the catch-all description and
    // pattern.
    const QByteArray filter(GetDIBOpenFilter());
    const QList<QByteArray> parts = filter.split('|');
    ASSERT_EQ(parts.size(), 4);
    EXPECT_TRUE(parts[0].startsWith("Bilder ("));
    EXPECT_EQ(parts[2], "Alle Dateien (*.*)");
    EXPECT_EQ(parts[3], "*.*");
    const QList<QByteArray> supported = QImageReader::supportedImageFormats();
    const QList<QByteArray> patterns = parts[1].split(';');
    for (const char *ext : {"png", "jpg", "jpeg", "gif", "bmp"})
        EXPECT_TRUE(patterns.contains(QByteArray("*.") + ext)) << ext;
    for (const QByteArray &pattern : patterns) {
        ASSERT_TRUE(pattern.startsWith("*."));
        // Each pattern minus its "*." must be a format Qt's image reader supports, and must appear
        // in the description.
        EXPECT_TRUE(supported.contains(pattern.mid(2))) << pattern.constData();
        EXPECT_TRUE(parts[0].contains(pattern)) << pattern.constData();
    }
}

} // namespace
