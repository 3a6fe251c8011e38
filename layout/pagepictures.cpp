#include "layout/pagepictures.h"

#include "core/settings.h"
#include "layout/picturefile.h"

TError PictureError(const QString &fileName)
{
    int32_t width = 0, height = 0;
    switch (DibLastError(&width, &height)) {
    case kDibOk:
        return TError();
    case kDibTooLarge:
        if (width > 0 && height > 0)
            return FileError(fileName, Tx("Das Bild ist mit %1 × %2 Pixeln größer als erlaubt (höchstens %3 Megapixel)",
                                          {QString::number(width), QString::number(height),
                                           QString::number(kDibMaxFilePixels >> 20)}));
        return FileError(fileName, Tx("Die Bilddatei ist größer als erlaubt"));
    case kDibDamaged:
        return FileError(fileName, Tx("Die Datei ist kein lesbares Bild oder ist beschädigt"));
    default:
        return FileError(fileName, Tx("Die Bilddatei fehlt oder kann nicht gelesen werden"));
    }
}

void LoadBackground(const TLayoutSettings &settings, const QString &projectFile, dib &di2)
{
    FreeDib(di2);
    di2 = OpenPicture(PictureFile(settings.FilenameEdit2, projectFile));
    if (!HasPicture(di2) || (!settings.GrayScaleCheck && !settings.LightenCheck))
        return;
    MakeTrueColor(di2);
    // Without memory for the 24-bit copy the picture keeps its depth and
    // stays unprocessed: the two steps work on 3-byte pixels only.
    if (HasPicture(di2) && settings.GrayScaleCheck)
        MakeGrayscale(di2);
    if (HasPicture(di2) && settings.LightenCheck)
        LightenTexture(di2, settings.HellEd, settings.SatEd);
}

void LoadLogo(const TLayoutSettings &settings, const QString &projectFile, dib &di3)
{
    FreeDib(di3);
    di3 = OpenPicture(PictureFile(settings.FilenameEdit1, projectFile));
}

TPagePictures::~TPagePictures()
{
    FreeDib(di2);
    FreeDib(di3);
}

void TPagePictures::Load(const TLayoutSettings &settings, const QString &projectFile)
{
    LoadBackground(settings, projectFile, di2);
    LoadLogo(settings, projectFile, di3);
}
