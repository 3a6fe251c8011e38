#include "layout/pagepictures.h"

#include "core/settings.h"
#include "layout/picturefile.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels of a length in cm at kPictureDpi, rounded up; 0 for no length
// (which leaves the direction free).
int PicturePixels(double cm)
{
    const double px = std::ceil(cm / 2.54 * kPictureDpi);
    return px >= 1 ? int(std::min<double>(px, kDibMaxSide)) : 0;
}

// Frees `d` and opens the picture a name of the settings stands for, at most
// at the size it is drawn at: width × height cm, a height of 0 following the
// picture's proportions.
bool OpenNamed(const QString &name, const QString &projectFile, double width, double height, dib &d, TError *error)
{
    FreeDib(d);
    if (name.isEmpty())
        return true;
    const QString file = PictureFile(name, projectFile);
    d = OpenPicture(file, PicturePixels(width), PicturePixels(height));
    if (HasPicture(d))
        return true;
    if (error)
        *error = PictureError(file);
    return false;
}

} // namespace

TError PictureError(const QString &fileName)
{
    int32_t width = 0, height = 0;
    switch (DibLastError(&width, &height)) {
    case kDibOk: return TError();
    case kDibTooLarge:
        if (width > 0 && height > 0)
            return FileError(fileName, Tx("Das Bild ist mit %1 × %2 Pixeln größer als erlaubt (höchstens %3 Megapixel)",
                                          {QString::number(width), QString::number(height),
                                           QString::number(kDibMaxFilePixels >> 20)}));
        return FileError(fileName, Tx("Die Bilddatei ist größer als erlaubt"));
    case kDibDamaged: return FileError(fileName, Tx("Die Datei ist kein lesbares Bild oder ist beschädigt"));
    default: return FileError(fileName, Tx("Die Bilddatei fehlt oder kann nicht gelesen werden"));
    }
}

bool LoadBackground(const TLayoutSettings &settings, const QString &projectFile, dib &di2, TError *error)
{
    if (!OpenNamed(settings.FilenameEdit2, projectFile, settings.BreitEd2, settings.SVerh2Check ? 0 : settings.HochEd2,
                   di2, error))
        return false;
    if (!HasPicture(di2) || (!settings.GrayScaleCheck && !settings.LightenCheck))
        return true;
    MakeTrueColor(di2);
    // Without memory for the 24-bit copy the picture keeps its depth and
    // stays unprocessed: the two steps work on 3-byte pixels only.
    if (HasPicture(di2) && settings.GrayScaleCheck)
        MakeGrayscale(di2);
    if (HasPicture(di2) && settings.LightenCheck)
        LightenTexture(di2, settings.HellEd, settings.SatEd);
    return true;
}

bool LoadLogo(const TLayoutSettings &settings, const QString &projectFile, dib &di3, TError *error)
{
    return OpenNamed(settings.FilenameEdit1, projectFile, settings.BreitEd3, settings.sverhlogo ? 0 : settings.HochEd3,
                     di3, error);
}

TPagePictures::~TPagePictures()
{
    FreeDib(di2);
    FreeDib(di3);
}

bool TPagePictures::Load(const TLayoutSettings &settings, const QString &projectFile, TError *error)
{
    const bool background = LoadBackground(settings, projectFile, di2, error);
    TError logoError;
    if (LoadLogo(settings, projectFile, di3, &logoError))
        return background;
    if (background && error)
        *error = std::move(logoError);
    return false;
}
