#pragma once
// A form opened to be printed, exported or read back: the document, its
// settings and its background and logo, loaded together as every mode
// that draws or reads its pages needs them.

#include "core/document.h"
#include "core/error.h"
#include "core/settings.h"
#include "layout/pagepictures.h"
#include "layout/renderer.h"

#include <QString>

struct TLoadedForm {
    TFormDocument doc;
    TLayoutSettings settings;
    TPagePictures pictures;
    // Opens the project file at `path` and loads the pictures it names.
    // False with *error naming the file and the reason.
    bool Open(const QString &path, TError *error);
    TRenderContext Context(const TPrinterPage &printer) const
    {
        return TRenderContext{&doc, &settings, &pictures, printer};
    }
};
