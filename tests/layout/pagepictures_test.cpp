/*
 * Tests how the page's background and logo pictures are loaded into dib handles by LoadBackground,
 * LoadLogo and TPagePictures::Load. The background can be turned gray and lightened from the
 * settings, while the logo keeps the colours the file stores. Before each test the fixture writes
 * a small palette PNG into a fresh temporary folder. The tests compare loaded pixels with the
 * colours that picture was made from, traced through GrayOf and LightenOf. Further tests cover the
 * errors reported for missing or damaged files, decoding large pictures at their drawn size, and
 * where relative names are looked up.
 */
#include "layout/pagepictures.h"

#include "core/settings.h"
#include "tests/pictures/picfixtures.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each test gets its own temporary folder holding the 5 × 3 palette picture at palettePath, so
// files written by one test never reach another.
class Background : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before its body runs, so no test works on a missing
        // folder or file.
        ASSERT_TRUE(dir.isValid());
        palettePath = dir.filePath("texture.png");
        ASSERT_TRUE(WriteBytes(palettePath, PalettePng(IndexedPicture(5, 3, 40), 8)));
    }

    // Sets only the fields the tests vary and leaves every other field at the TLayoutSettings
    // default; hell defaults to 50 and sat to 0.
    TLayoutSettings Settings(const QString &file, bool gray, bool lighten, double hell = 50, double sat = 0) const
    {
        TLayoutSettings s;
        s.FilenameEdit2 = file;
        s.GrayScaleCheck = gray;
        s.LightenCheck = lighten;
        s.HellEd = hell;
        s.SatEd = sat;
        return s;
    }

    // The file's own colour of the stored pixel (x, y).
    uint32_t Original(int x, int y) const
    {
        const QImage image = IndexedPicture(5, 3, 40);
        // The loaded dib numbers its rows from the bottom, so stored row y is row 2 - y of the
        // 3-row image; for example, stored (0, 0) is the image's bottom-left pixel (0, 2).
        const QRgb c = image.pixel(x, 2 - y);
        return Rgb(qRed(c), qGreen(c), qBlue(c));
    }

    QTemporaryDir dir;
    QString palettePath;
};

// With both boxes off, even the extreme values 1 and 200 change nothing: the picture stays at 8
// bits and matches the file opened directly.
TEST_F(Background, UncheckedBoxesKeepTheFileAsItIs)
{
    dib di2 = NoDib();
    LoadBackground(Settings(palettePath, false, false, 1, 200), QString(), di2);
    ASSERT_TRUE(HasPicture(di2));
    EXPECT_EQ(DibBits(di2), 8);
    dib plain = OpenPicture(palettePath);
    EXPECT_TRUE(SamePixels(di2, plain));
    FreeDib(plain);
    FreeDib(di2);
}

// expected maps a pixel's colour in the file to the colour that pixel must have after loading with
// these settings.
struct ProcessCase {
    const char *what;
    bool gray, lighten;
    double hell, sat;
    uint32_t (*expected)(uint32_t original);
};

// With gray and lighten both set, the expected colour lightens the gray value rather than graying
// a lightened colour, so the order of the two steps is part of what is checked.
const ProcessCase kProcessCases[] = {
    {"full brightness keeps the colours", false, true, 100, 0, [](uint32_t c) { return c; }},
    {"brightness 1 is almost white", false, true, 1, 0,
     [](uint32_t c) { return Rgb(LightenOf(Red(c), 1, 0), LightenOf(Green(c), 1, 0), LightenOf(Blue(c), 1, 0)); }},
    {"saturation -100 gives 128", false, true, 100, -100, [](uint32_t) { return Rgb(128, 128, 128); }},
    {"gray only", true, false, 10, 150,
     [](uint32_t c) {
         const int g = GrayOf(c);
         return Rgb(g, g, g);
     }},
    {"gray first, then lightened", true, true, 40, 30,
     [](uint32_t c) {
         const int g = LightenOf(GrayOf(c), 40, 30);
         return Rgb(g, g, g);
     }},
};

TEST_F(Background, ProcessingStartsFromTheFile)
{
    // Each case starts from an empty dib. Any processing makes a 24-bit picture even though the
    // file has 8 bits.
    for (const ProcessCase &c : kProcessCases) {
        dib di2 = NoDib();
        LoadBackground(Settings(palettePath, c.gray, c.lighten, c.hell, c.sat), QString(), di2);
        ASSERT_TRUE(HasPicture(di2)) << c.what;
        ASSERT_EQ(DibBits(di2), 24) << c.what;
        // getpixel and Original both count rows from the bottom, so (x, y) names the same pixel on
        // both sides.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(getpixel(di2, x, y), c.expected(Original(x, y))) << c.what << " at " << x << "," << y;
        FreeDib(di2);
    }
}

// Checks a bound that does not depend on LightenOf: at brightness 1 every channel must end at 252
// or above.
TEST_F(Background, BrightnessOneIsAlmostWhite)
{
    dib di2 = NoDib();
    LoadBackground(Settings(palettePath, false, true, 1, 0), QString(), di2);
    ASSERT_TRUE(HasPicture(di2));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint32_t c = getpixel(di2, x, y);
            EXPECT_GE(Red(c), 252);
            EXPECT_GE(Green(c), 252);
            EXPECT_GE(Blue(c), 252);
        }
    FreeDib(di2);
}

TEST_F(Background, BlackAndWhitePicturesKeepTheirColoursWithProcessingOn)
{
    // The left half of each row is drawn in black, the right in white; the
    // file stores black as palette entry 0 or as entry 1, as PNG or BMP.
    const int w = 9, h = 2;
    // Both palette orders are tried, so the result cannot depend on which index holds black.
    for (bool blackFirst : {true, false}) {
        const QList<QRgb> palette = blackFirst ? QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}
                                               : QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)};
        const uint blackIndex = blackFirst ? 0 : 1;
        QImage mono(w, h, QImage::Format_Mono);
        mono.setColorTable(palette);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                mono.setPixel(x, y, x < w / 2 ? blackIndex : 1 - blackIndex);
        QList<QByteArray> rows;
        for (int y = 0; y < h; ++y)
            rows << QByteArray(reinterpret_cast<const char *>(mono.constScanLine(y)), (w + 7) / 8);
        const QString png = dir.filePath(blackFirst ? "black-first.png" : "white-first.png");
        const QString bmp = dir.filePath(blackFirst ? "black-first.bmp" : "white-first.bmp");
        ASSERT_TRUE(WriteBytes(png, MakePng(w, h, 1, 3, palette, rows)));
        ASSERT_TRUE(WriteBytes(bmp, Encode(mono, "bmp")));
        for (const QString &file : {png, bmp}) {
            for (bool gray : {false, true}) {
                dib di2 = NoDib();
                LoadBackground(Settings(file, gray, true, 100, 0), QString(), di2);
                ASSERT_TRUE(HasPicture(di2)) << qPrintable(file);
                ASSERT_EQ(DibBits(di2), 24);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        EXPECT_EQ(getpixel(di2, x, y), x < w / 2 ? 0u : 0xFFFFFFu)
                            << qPrintable(file) << " gray " << gray << " at " << x << "," << y;
                FreeDib(di2);
            }
        }
    }
}

// A second load into a dib that already holds a processed picture must give what a single load
// gives, so each load processes the file and not the picture held before.
TEST_F(Background, ChangingBrightnessTwiceEqualsSettingItOnce)
{
    dib di2 = NoDib();
    LoadBackground(Settings(palettePath, true, true, 70, 20), QString(), di2);
    LoadBackground(Settings(palettePath, true, true, 30, 20), QString(), di2);
    dib once = NoDib();
    LoadBackground(Settings(palettePath, true, true, 30, 20), QString(), once);
    ASSERT_TRUE(HasPicture(di2));
    ASSERT_TRUE(HasPicture(once));
    EXPECT_TRUE(SamePixels(di2, once));
    FreeDib(di2);
    FreeDib(once);
}

TEST_F(Background, NoFileNoPicture)
{
    // The empty name and the missing file are each checked after a picture has first been loaded
    // into the same dib.
    for (const QString &name : {QString(), dir.filePath("missing.png")}) {
        dib di2 = NoDib();
        EXPECT_TRUE(LoadBackground(Settings(palettePath, false, true), QString(), di2));
        ASSERT_TRUE(HasPicture(di2));
        // A picture held before is released and not kept.
        TError error;
        // Only the empty name counts as success; a missing file returns false.
        EXPECT_EQ(LoadBackground(Settings(name, false, true), QString(), di2, &error), name.isEmpty())
            << name.toStdString();
        // For the empty name, error.file stays empty, matching name; for the missing file, it
        // holds that file's name.
        EXPECT_EQ(error.file, name) << "no name is no error; a missing file is one naming it";
        EXPECT_FALSE(HasPicture(di2)) << name.toStdString();
        // Besides HasPicture being false, the pointer itself is reset, so a later FreeDib finds
        // nothing to release.
        EXPECT_EQ(di2.pmi, nullptr);
        FreeDib(di2);
    }
}

TEST_F(Background, PictureThatDoesNotLoadIsAnErrorSayingWhy)
{
    // The file starts with the PNG signature but holds no picture after it, so it fails while
    // decoding, not while opening.
    ASSERT_TRUE(WriteBytes(dir.filePath("damaged.png"), QByteArray("\x89PNG\r\n\x1a\n and no picture")));
    // A folder named like a picture gets the same reason as a missing file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    struct Case {
        const char *name;
        const char *reason; // empty: loads
    };
    const Case cases[] = {
        {"texture.png", ""},
        {"missing.png", "Die Bilddatei fehlt oder kann nicht gelesen werden"},
        {"folder.png", "Die Bilddatei fehlt oder kann nicht gelesen werden"},
        {"damaged.png", "Die Datei ist kein lesbares Bild oder ist beschädigt"},
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        // An empty reason marks the one case that loads.
        const bool loads = *c.reason == 0;
        TLayoutSettings s = Settings(file, true, true);
        // The logo is given the same file, so both loaders are checked against each case and must
        // report the same way.
        s.FilenameEdit1 = file;
        dib di2 = NoDib(), di3 = NoDib();
        TError background, logo;
        EXPECT_EQ(LoadBackground(s, QString(), di2, &background), loads) << c.name;
        EXPECT_EQ(LoadLogo(s, QString(), di3, &logo), loads) << c.name;
        for (const TError *e : {&background, &logo}) {
            EXPECT_EQ(e->file, loads ? QString() : file) << c.name;
            EXPECT_EQ(e->reason.source, QString::fromUtf8(c.reason)) << c.name;
        }
        EXPECT_EQ(HasPicture(di2), loads) << c.name;
        EXPECT_EQ(HasPicture(di3), loads) << c.name;
        FreeDib(di2);
        FreeDib(di3);
    }
}

TEST_F(Background, LogoIsNotProcessedAndNamedFromTheCurrentFolder)
{
    // The default logo name is used as it stands; it must be non-empty for the relative lookup
    // below to mean anything.
    const QString logoName = TLayoutSettings().FilenameEdit1;
    ASSERT_FALSE(logoName.isEmpty());
    ASSERT_TRUE(WriteBytes(dir.filePath(logoName), MakeGif(IndexedPicture(5, 3, 8))));
    const QString before = QDir::currentPath();
    // The current folder is changed so that the default relative name finds the GIF. It is
    // restored before the first ASSERT that could end the test.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TLayoutSettings s = Settings(palettePath, true, true);
    dib di3 = NoDib();
    LoadLogo(s, QString(), di3);
    QDir::setCurrent(before);
    ASSERT_TRUE(HasPicture(di3));
    // Gray and lighten are both on, yet the logo stays at 8 bits with its own colours.
    EXPECT_EQ(DibBits(di3), 8);
    // Stored row 2 of the 3-row logo is image row 0, because rows are stored from the bottom.
    EXPECT_EQ(StoredColor(di3, 1, 2), [] {
        const QRgb c = IndexedPicture(5, 3, 8).pixel(1, 0);
        return Rgb(qRed(c), qGreen(c), qBlue(c));
    }());
    FreeDib(di3);
}

TEST_F(Background, PagePicturesLoadBoth)
{
    ASSERT_TRUE(WriteBytes(dir.filePath("logo.bmp"), Encode(IndexedPicture(4, 4, 40), "bmp")));
    TLayoutSettings s = Settings(palettePath, false, true, 100, 0);
    s.FilenameEdit1 = dir.filePath("logo.bmp");
    TPagePictures pictures;
    EXPECT_TRUE(pictures.Load(s, QString()));
    ASSERT_TRUE(HasPicture(pictures.di2));
    ASSERT_TRUE(HasPicture(pictures.di3));
    // The background is processed, so it has 24 bits; the logo is not, so it keeps the 8 bits of
    // its BMP.
    EXPECT_EQ(DibBits(pictures.di2), 24);
    EXPECT_EQ(DibBits(pictures.di3), 8);
    // Loading again replaces both; the destructor releases them.
    s.FilenameEdit1.clear();
    // An empty logo name is no error, so the load succeeds and only di3 is left without a picture.
    EXPECT_TRUE(pictures.Load(s, QString()));
    EXPECT_TRUE(HasPicture(pictures.di2));
    EXPECT_FALSE(HasPicture(pictures.di3));
    // Either picture missing fails the load; the background's error comes first.
    TError error;
    s.FilenameEdit1 = dir.filePath("nologo.bmp");
    // A missing logo fails the load but keeps the background that loaded.
    EXPECT_FALSE(pictures.Load(s, QString(), &error));
    EXPECT_EQ(error.file, dir.filePath("nologo.bmp"));
    EXPECT_TRUE(HasPicture(pictures.di2));
    s.FilenameEdit2 = dir.filePath("nobackground.png");
    // With both files missing, the error names the background's file.
    EXPECT_FALSE(pictures.Load(s, QString(), &error));
    EXPECT_EQ(error.file, dir.filePath("nobackground.png"));
}

// A picture file larger than its place on the page is decoded at most at
// kPictureDpi of the size it is drawn at; the proportions of a picture
// drawn in proportion are kept, a tile of its own height covers both sides.
TEST_F(Background, LargePicturesAreDecodedAtTheSizeTheyAreDrawn)
{
    const QString large = dir.filePath("large.png");
    // The file is 3000 × 1500 pixels, a 2:1 ratio, far more than a few centimetres need at
    // kPictureDpi.
    ASSERT_TRUE(WriteBytes(large, PalettePng(IndexedPicture(3000, 1500, 40), 8)));
    auto pixels = [](double cm) { return int(std::ceil(cm / 2.54 * kPictureDpi)); };
    TLayoutSettings s = Settings(large, false, false);
    s.FilenameEdit1 = large;
    s.BreitEd2 = 4;
    s.SVerh2Check = true;
    s.BreitEd3 = 1.5;
    s.sverhlogo = true;
    TPagePictures pictures;
    ASSERT_TRUE(pictures.Load(s, QString()));
    EXPECT_EQ(DibWidth(pictures.di2), pixels(4));
    // Drawn in proportion at 4 cm wide, the height is half the width rounded up, keeping the
    // file's 2:1 ratio.
    EXPECT_EQ(DibHeight(pictures.di2), (pixels(4) + 1) / 2);
    EXPECT_EQ(DibWidth(pictures.di3), pixels(1.5));
    EXPECT_EQ(DibHeight(pictures.di3), (pixels(1.5) + 1) / 2);

    // Stretched to a tile of 4 × 5 cm: its 5 cm of rows need the larger scale.
    s.SVerh2Check = false;
    s.HochEd2 = 5;
    s.sverhlogo = false;
    s.HochEd3 = 0.5;
    ASSERT_TRUE(pictures.Load(s, QString()));
    // The 5 cm of rows need pixels(5), more than the width of 4 cm does, so the height's scale
    // wins. The width then follows at 2 × pixels(5).
    EXPECT_EQ(DibHeight(pictures.di2), pixels(5));
    EXPECT_EQ(DibWidth(pictures.di2), 2 * pixels(5));
    // For the logo, 1.5 cm wide at 2:1 needs 0.75 cm of rows, more than the 0.5 cm asked for, so
    // the width's scale wins.
    EXPECT_EQ(DibWidth(pictures.di3), pixels(1.5));
    EXPECT_EQ(DibHeight(pictures.di3), (pixels(1.5) + 1) / 2);

    // Drawn larger than the file, it stays as the file has it.
    s.BreitEd2 = 400;
    s.HochEd2 = 0.1;
    ASSERT_TRUE(pictures.Load(s, QString()));
    // 400 cm exceeds what the file's 3000 columns give, so the picture is not scaled. With no
    // processing on, it keeps its 8 bits.
    EXPECT_EQ(DibWidth(pictures.di2), 3000);
    EXPECT_EQ(DibBits(pictures.di2), 8);
}

TEST(PictureNames, RelativeNamesAreLookedUpBesideTheProjectFileThenInTheCurrentFolder)
{
    // A project folder with its pictures, opened while another folder is
    // current; that folder holds a picture of the same name, and one of its own.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("project/pics"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("elsewhere"));
    const QString project = dir.filePath("project/form.fdx");
    // Each picture gets its own width, so the width of a loaded dib tells which file was found.
    const auto picture = [&](const char *path, int width) {
        ASSERT_TRUE(WriteBytes(dir.filePath(path), Encode(IndexedPicture(width, 2, 4), "bmp")));
    };
    picture("project/logo.bmp", 4);
    picture("project/pics/sub.bmp", 5);
    picture("elsewhere/logo.bmp", 6);
    picture("elsewhere/onlyhere.bmp", 3);
    const TCurrentFolder current(dir.filePath("elsewhere"));
    ASSERT_TRUE(current.Entered());

    struct Case {
        QString name;
        QString projectFile;
        int width; // 0: no picture
    };
    // The two logo.bmp files show that the one beside the project file wins over the current
    // folder's. onlyhere.bmp falls back to the current folder, and without a project file only the
    // current folder is searched. sub.bmp fails because subfolders are not searched.
    const Case cases[] = {
        {"logo.bmp", project, 4},     {"pics/sub.bmp", project, 5},
        {"onlyhere.bmp", project, 3}, {dir.filePath("elsewhere/logo.bmp"), project, 6},
        {"logo.bmp", QString(), 6},   {"nowhere.bmp", project, 0},
        {"sub.bmp", project, 0},
    };
    for (const Case &c : cases) {
        TLayoutSettings s;
        s.FilenameEdit2 = c.name;
        s.FilenameEdit1 = c.name;
        s.LightenCheck = true;
        TPagePictures pictures;
        const std::string what = (c.name + " of " + c.projectFile).toStdString();
        EXPECT_EQ(pictures.Load(s, c.projectFile), c.width > 0) << what;
        EXPECT_EQ(HasPicture(pictures.di2), c.width > 0) << what;
        EXPECT_EQ(HasPicture(pictures.di3), c.width > 0) << what;
        if (c.width > 0) {
            EXPECT_EQ(DibWidth(pictures.di2), c.width) << what;
            EXPECT_EQ(DibWidth(pictures.di3), c.width) << what;
            // LightenCheck is on, so the background must be processed wherever its file was found.
            EXPECT_EQ(DibBits(pictures.di2), 24) << what << ": the background is processed as before";
        }
    }
}

} // namespace
