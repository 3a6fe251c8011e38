// The picture loader on arbitrary bytes written to a file, then the
// processing of a background: a refused file says why; an accepted one keeps
// its colours through MakeTrueColor (each pixel the palette colour of its
// value), comes out grey from MakeGrayscale and never darker from lightening,
// and opened for a small place it is scaled in proportion to cover it.

#include "fuzzcheck.h"
#include "pictures/picproc.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

QTemporaryDir *gDir = nullptr;

uint32_t PaletteColour(const dib &d, uint32_t value)
{
    const TPalEntry &e = d.pal.rgb0[value & 0xFF];
    return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
}

bool IsGrey(uint32_t rgb) { return (rgb & 0xFF) == ((rgb >> 8) & 0xFF) && (rgb & 0xFF) == ((rgb >> 16) & 0xFF); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    gDir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = gDir->filePath(QStringLiteral("input"));
    {
        QFile file(path);
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the input file cannot be written");
        Require(file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) == qint64(size),
                "the input file cannot be written");
    }
    dib d = OpenDib(QFile::encodeName(path).constData(), 0, nullptr);
    int32_t claimedWidth = 0, claimedHeight = 0;
    const int outcome = DibLastError(&claimedWidth, &claimedHeight);
    if (!HasPicture(d)) {
        Require(outcome != kDibOk, "a refused picture has no reason");
        deldib(d);
        return 0;
    }
    Require(outcome == kDibOk, "an opened picture reports an error");
    const int32_t w = DibWidth(d), h = DibHeight(d);
    Require(w > 0 && h > 0 && int64_t(w) * h <= kDibMaxFilePixels, "an opened picture is beyond the limits");
    const int bits = DibBits(d);
    Require(bits == 1 || bits == 4 || bits == 8 || bits == 24,
            "an opened picture has a depth the library does not hold");

    // A grid of at most 256 x 256 pixels is checked, so a large picture costs
    // the processing alone.
    const int32_t stepX = std::max(1, w / 256), stepY = std::max(1, h / 256);
    const auto forGrid = [&](const auto &check) {
        size_t i = 0;
        for (int32_t y = 0; y < h; y += stepY) {
            for (int32_t x = 0; x < w; x += stepX)
                check(x, y, i++);
        }
    };
    std::vector<uint32_t> colours;
    forGrid([&](int32_t x, int32_t y, size_t) {
        const uint32_t v = getpixel(d, x, y);
        colours.push_back(bits == 24 ? v : PaletteColour(d, v));
    });
    MakeTrueColor(d);
    Require(HasPicture(d) && DibBits(d) == 24, "MakeTrueColor gives no 24-bit picture");
    Require(DibWidth(d) == w && DibHeight(d) == h, "MakeTrueColor changes the size");
    forGrid([&](int32_t x, int32_t y, size_t i) {
        Require(getpixel(d, x, y) == colours[i], "MakeTrueColor changes a pixel's colour");
    });
    MakeGrayscale(d);
    forGrid([&](int32_t x, int32_t y, size_t i) {
        const uint32_t v = getpixel(d, x, y);
        Require(IsGrey(v), "MakeGrayscale leaves a coloured pixel");
        colours[i] = v & 0xFF;
    });
    // Lightening without a change of contrast never darkens a pixel.
    LightenTexture(d, 50.0 + size % 50, 0.0);
    forGrid([&](int32_t x, int32_t y, size_t i) {
        const uint32_t v = getpixel(d, x, y);
        Require(IsGrey(v) && (v & 0xFF) >= colours[i], "LightenTexture darkens a pixel");
    });
    FreeDib(d);

    // Opened for a place of a few pixels, as a logo is, the picture comes in
    // proportion no larger than the file and no smaller than needed.
    const int32_t needW = size > 0 ? 1 + data[size - 1] % 64 : 1;
    const int32_t needH = size > 1 && (data[size - 2] & 1) ? 1 + data[size - 2] % 64 : 0;
    dib small = OpenDibScaled(QFile::encodeName(path).constData(), needW, needH);
    if (HasPicture(small)) {
        const int32_t sw = DibWidth(small), sh = DibHeight(small);
        Require(sw <= w && sh <= h, "a picture opened for a smaller place is larger than the file");
        Require(sw >= std::min(w, needW) && sh >= std::min(h, needH),
                "a picture opened for a place is smaller than the place");
        Require(small.bytew == (int64_t(sw) * DibBits(small) + 31) / 32 * 4, "a scaled picture has a wrong stride");
    } else {
        Require(DibLastError(nullptr, nullptr) != kDibOk, "a refused scaled picture has no reason");
    }
    FreeDib(small);
    return 0;
}
