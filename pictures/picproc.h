#pragma once
// Pictures through the image library: opening a file and the colour
// processing of a background texture.

#include "pictures/dibkit3.h"

#include <QString>

// A descriptor holds a picture when its pixels are set.
inline bool HasPicture(const dib &d) { return d.poi != nullptr; }
// A descriptor without a picture.
dib NoDib();

// deldib, then the descriptor holds no picture.
void FreeDib(dib &d);
// Opens a picture file named as the program shows it (converted to the
// system's 8-bit code page for the library). Missing or unreadable: no picture.
dib OpenPicture(const QString &fileName);
// OpenPicture for a picture drawn at most width × height pixels large: a
// larger file is decoded scaled down to that (OpenDibScaled).
dib OpenPicture(const QString &fileName, int width, int height);

// 1-, 4- and 8-bit pictures become 24-bit; other depths stay as they are.
void MakeTrueColor(dib &d);
void MakeGrayscale(dib &d);
// Contrast (SatEd) and lightening (HellEd) of a 24-bit picture.
void LightenTexture(dib &d, double hellEd, double satEd);
