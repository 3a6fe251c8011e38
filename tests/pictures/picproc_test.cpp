/*
 * Tests the picture processing steps on dib pictures: freeing, conversion to 24 bits, grayscale
 * and lightening. Each test builds a picture with newdib or the Indexed helper, sets pixels and
 * runs one step. It then compares getpixel results with values worked out by hand, or by GrayOf
 * and LightenOf, and frees the picture at the end.
 */
#include "pictures/picproc.h"

#include "core/settings.h"
#include "tests/pictures/picfixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// One palette entry per listed colour, stored blue, green, red, then a zero byte.
dib Indexed(int bits, const QList<QRgb> &colors, int width, int height)
{
    TDibInfo info{};
    for (int i = 0; i < colors.size(); ++i)
        info.colors[i] = {uint8_t(qBlue(colors[i])), uint8_t(qGreen(colors[i])), uint8_t(qRed(colors[i])), 0};
    return newdib(width, height, bits, &info, int(colors.size()));
}

// A freed dib reads as empty, with a null pmi and zero width; a second FreeDib and one on NoDib()
// are run as well.
TEST(FreeDib, LeavesNoPointerBehind)
{
    dib d = newdib(3, 3, 8, nullptr, 0);
    ASSERT_TRUE(HasPicture(d));
    FreeDib(d);
    EXPECT_FALSE(HasPicture(d));
    EXPECT_EQ(d.pmi, nullptr);
    EXPECT_EQ(DibWidth(d), 0);
    FreeDib(d);
    dib none = NoDib();
    FreeDib(none);
    EXPECT_FALSE(HasPicture(none));
}

TEST(MakeTrueColor, OneBitTakesItsPaletteColoursInEitherOrder)
{
    // Black first or white first: the darker colour stays dark.
    const QList<QRgb> palettes[] = {
        {qRgb(255, 0, 0), qRgb(0, 255, 0)},
        {qRgb(255, 255, 255), qRgb(0, 0, 0)},
        {qRgb(0, 0, 0), qRgb(255, 255, 255)},
    };
    for (const QList<QRgb> &palette : palettes) {
        // At 1 bit, index 1 goes where x + y is a multiple of 3, everything else taking index 0.
        dib d = Indexed(1, palette, 11, 3);
        ASSERT_TRUE(HasPicture(d));
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x)
                setpixel(d, x, y, (x + y) % 3 == 0);
        MakeTrueColor(d);
        ASSERT_EQ(DibBits(d), 24);
        // 11 pixels × 3 bytes = 33, rounded up to the 4-byte stride of 36.
        EXPECT_EQ(d.bytew, 36);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 11; ++x)
                EXPECT_EQ(getpixel(d, x, y), palette[(x + y) % 3 == 0] & 0xFFFFFFu) << x << "," << y;
        FreeDib(d);
    }
}

TEST(MakeTrueColor, FourAndEightBitsThroughThePalette)
{
    QList<QRgb> colors;
    for (int i = 0; i < 256; ++i)
        colors << qRgb(i, (i * 7) % 256, 255 - i);
    for (int bits : {4, 8}) {
        dib d = Indexed(bits, colors, 9, 4);
        ASSERT_TRUE(HasPicture(d));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x)
                setpixel(d, x, y, uint32_t(x * 5 + y * 3) % (1u << bits));
        MakeTrueColor(d);
        ASSERT_EQ(DibBits(d), 24);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 9; ++x) {
                const QRgb c = colors[int(uint32_t(x * 5 + y * 3) % (1u << bits))];
                EXPECT_EQ(getpixel(d, x, y), Rgb(qRed(c), qGreen(c), qBlue(c))) << bits << ": " << x << "," << y;
            }
        FreeDib(d);
    }
}

TEST(MakeTrueColor, FourBitsHighHalfFirst)
{
    dib d = Indexed(4, {qRgb(0, 0, 0), qRgb(1, 2, 3), qRgb(10, 20, 30)}, 2, 1);
    ASSERT_TRUE(HasPicture(d));
    // The high nibble is pixel 0 (index 2), the low nibble pixel 1 (index 1).
    d.poi[0] = 0x21;
    MakeTrueColor(d);
    EXPECT_EQ(getpixel(d, 0, 0), Rgb(10, 20, 30));
    EXPECT_EQ(getpixel(d, 1, 0), Rgb(1, 2, 3));
    // Blue, green, red in memory.
    EXPECT_EQ(d.poi[0], 30);
    EXPECT_EQ(d.poi[2], 10);
    FreeDib(d);
}

TEST(MakeTrueColor, TrueColourAndNoPictureStayAsTheyAre)
{
    dib d = newdib(4, 4, 24, nullptr, 0);
    uint8_t *pixels = d.poi;
    MakeTrueColor(d);
    // The same pixel buffer shows that no conversion took place.
    EXPECT_EQ(d.poi, pixels);
    FreeDib(d);
    dib none = NoDib();
    MakeTrueColor(none);
    EXPECT_FALSE(HasPicture(none));
}

TEST(MakeTrueColor, WithoutRoomForTheCopyThePictureStays)
{
    // As 24 bits this picture would pass the byte limit.
    dib d = newdib(kDibMaxSide, 5462, 1, nullptr, 0);
    ASSERT_TRUE(HasPicture(d));
    uint8_t *pixels = d.poi;
    MakeTrueColor(d);
    EXPECT_EQ(d.poi, pixels);
    EXPECT_EQ(DibBits(d), 1);
    // Steps for 3-byte pixels leave other depths alone.
    d.poi[0] = 0x5A;
    MakeGrayscale(d);
    LightenTexture(d, 50, 0);
    EXPECT_EQ(d.poi[0], 0x5A);
    FreeDib(d);
}

TEST(MakeGrayscale, WeightsRedGreenBlue)
{
    const uint32_t colors[] = {Rgb(255, 0, 0),     Rgb(0, 255, 0),  Rgb(0, 0, 255),
                               Rgb(255, 255, 255), Rgb(10, 20, 30), Rgb(1, 1, 1)};
    // For 10, 20, 30 the weighted sum is 300 + 1180 + 330 = 1810, so the gray is 18.
    const int expected[] = {76, 150, 28, 255, 18, 1};
    dib d = newdib(6, 1, 24, nullptr, 0);
    ASSERT_TRUE(HasPicture(d));
    for (int x = 0; x < 6; ++x)
        setpixel(d, x, 0, colors[x]);
    // Six pixels fill bytes 0..17, so byte 18 lies in the padding of a 20-byte row, which must not
    // change.
    d.poi[18] = 0xAB; // row padding
    MakeGrayscale(d);
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(getpixel(d, x, 0), Rgb(expected[x], expected[x], expected[x])) << x;
        EXPECT_EQ(expected[x], GrayOf(colors[x]));
    }
    EXPECT_EQ(d.poi[18], 0xAB);
    FreeDib(d);
}

// The edit values are doubles so the cases can check fractions cut to whole numbers.
struct LightenCase {
    uint32_t color;
    double hellEd, satEd;
    uint32_t expected;
};

TEST(LightenTexture, Examples)
{
    // Case 0, 77, 255 with s = -100 scales the contrast by 0, so every channel becomes 128 before
    // h acts.
    const LightenCase cases[] = {
        {Rgb(0, 0, 0), 50, 0, Rgb(127, 127, 127)},
        {Rgb(255, 0, 0), 50, 0, Rgb(255, 127, 127)},
        {Rgb(12, 130, 250), 100, 0, Rgb(12, 130, 250)},
        {Rgb(0, 100, 254), 1, 0, Rgb(252, 253, 254)},
        {Rgb(0, 77, 255), 100, -100, Rgb(128, 128, 128)},
        {Rgb(0, 77, 255), 50, -100, Rgb(191, 191, 191)},
        // (c - 128) × 3: below 0 and above 255 are limited.
        {Rgb(100, 200, 127), 100, 200, Rgb(44, 255, 125)},
        // The division truncates toward zero: -1.5 becomes -1.
        {Rgb(127, 0, 129), 100, 50, Rgb(127, 0, 129)},
        {Rgb(10, 10, 10), 33, 0, Rgb(174, 174, 174)},
        // Whole numbers of the spin edits: 50.9 is 50, -0.5 is 0.
        {Rgb(0, 0, 0), 50.9, 0, Rgb(127, 127, 127)},
        {Rgb(0, 0, 0), 100, -0.5, Rgb(0, 0, 0)},
        {Rgb(0, 0, 0), 100, -1, Rgb(2, 2, 2)},
    };
    for (const LightenCase &c : cases) {
        dib d = newdib(1, 1, 24, nullptr, 0);
        ASSERT_TRUE(HasPicture(d));
        setpixel(d, 0, 0, c.color);
        LightenTexture(d, c.hellEd, c.satEd);
        EXPECT_EQ(getpixel(d, 0, 0), c.expected) << std::hex << c.color << std::dec << " h " << c.hellEd << " s "
                                                 << c.satEd << " got " << std::hex << getpixel(d, 0, 0);
        FreeDib(d);
    }
}

// The row is set again before each h and s pair, because LightenTexture changes it in place.
TEST(LightenTexture, EveryByteFollowsTheRule)
{
    dib d = newdib(256, 1, 24, nullptr, 0);
    ASSERT_TRUE(HasPicture(d));
    for (int h : {1, 37, 100}) {
        for (int s : {-100, -33, 0, 71, 200}) {
            for (int c = 0; c < 256; ++c)
                setpixel(d, c, 0, Rgb(c, 255 - c, c / 2));
            LightenTexture(d, h, s);
            for (int c = 0; c < 256; ++c)
                ASSERT_EQ(getpixel(d, c, 0), Rgb(LightenOf(c, h, s), LightenOf(255 - c, h, s), LightenOf(c / 2, h, s)))
                    << "c " << c << " h " << h << " s " << s;
        }
    }
    FreeDib(d);
}

} // namespace
