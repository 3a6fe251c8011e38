#pragma once
// The background and logo of the pages: loaded from the files the settings
// name and processed as the settings say. Relative names are looked up
// beside the project file `projectFile` first (see PictureFile).

#include "core/error.h"
#include "pictures/picproc.h"

struct TLayoutSettings;

// The resolution a background or logo is decoded at, at most, for the size
// it is drawn at on paper: what print shops keep of a photograph. A file far
// larger than its place on the page costs what that place holds.
constexpr int kPictureDpi = 300;

// Why the picture file `fileName` gave no picture, from the image library's
// report of its last open: missing, damaged, or larger than a form needs.
TError PictureError(const QString &fileName);

// FilenameEdit2Change without the preview: frees di2, loads the background
// from settings.FilenameEdit2 at most at the size of its tile at kPictureDpi
// and processes it as the settings say, always starting again from the file. No name is no picture and no error; a named
// file that gives no picture is false with *error (PictureError of the file
// the name stands for).
bool LoadBackground(const TLayoutSettings &settings, const QString &projectFile, dib &di2, TError *error = nullptr);
// FilenameEdit1Change without the preview: frees di3 and loads the logo at
// most at its size at kPictureDpi, with the result of LoadBackground.
bool LoadLogo(const TLayoutSettings &settings, const QString &projectFile, dib &di3, TError *error = nullptr);

// The pictures a drawing uses: the processed background and the logo.
// Owns both; frees them when destroyed.
struct TPagePictures {
    dib di2 = NoDib();
    dib di3 = NoDib();
    TPagePictures() = default;
    ~TPagePictures();
    TPagePictures(const TPagePictures &) = delete;
    TPagePictures &operator=(const TPagePictures &) = delete;
    // Loads both from the settings of the project file `projectFile`; false
    // when either failed, with the background's error before the logo's.
    bool Load(const TLayoutSettings &settings, const QString &projectFile, TError *error = nullptr);
};
