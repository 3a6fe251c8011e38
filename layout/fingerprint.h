#pragma once
// The fingerprint of a laid-out form, printed on readable pages and stored
// in fillable PDFs, so that answers coming back are matched with the form
// and the version they were given on.
#include "layout/layoutpass.h"
#include <QString>

class TFormDocument;

// 16 lower-case hex digits over every place and size the pass gave (so
// fields, sizes, fonts, settings and paper all change it) and the names the
// answers are stored under. Another form or another version of the same
// form gives another fingerprint.
QString FormFingerprint(const TFormDocument &doc, const TPageLayout &layout);
