#pragma once
// Errors put into words at the edge of the program, in the interface
// language: the window shows the result in a message box, the command line
// prints it.

#include "core/error.h"

#include <QString>

class TTranslation;

// The text translated through `table` (German as it stands without a
// table), its placeholders filled with the values.
QString TextOf(const TText &text, TTranslation *table);

// "file: reason (where, …, Byte N)"; the parts that are empty are left out.
QString ErrorText(const TError &error, TTranslation *table);
