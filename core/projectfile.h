#pragma once
// The project file (.fdx): the categories with their fields (part A), the
// layout settings (B), nine fonts (C) and the optional trailing sections
// D1..D9 that later versions appended. Little-endian, no header; 8-bit texts
// in Windows-1252, font face names in UTF-16LE.

#include "core/error.h"

#include <QString>

class QIODevice;
class TFormDocument;
struct TLayoutSettings;

// Reads a whole project from `file` into the document (emptied first with
// NewAll) and the settings (each value taken as its control takes it; values
// of optional sections the file lacks stay as they are).
//
// On success the document is untitled and unchanged. On a damaged file
// (it ends early, holds a negative text length or a count that the remaining
// bytes cannot hold) the result is false and *error says what broke where:
// the section, the category, field, row, cell or setting, the item and its
// byte offset.
// What was read stays for rescue, untitled and marked changed, so that a
// save asks for a new name instead of overwriting the damaged file.
// donotupdate is cleared in either case.
bool ReadProject(QIODevice &file, TFormDocument &doc, TLayoutSettings &settings, TError *error);

// Writes the complete format, every section included. False with the
// reason in *error when the device fails or memory runs out; the caller
// names the file.
bool WriteProject(QIODevice &file, const TFormDocument &doc, const TLayoutSettings &settings, TError *error);

// Opens `path` read-only and reads it with ReadProject. A file that cannot be
// opened gives false with the reason in *error and leaves the document as it
// was. On success afilename is `path` and the document is unchanged; on a
// damaged file the rescue state above. The error names `path`.
bool OpenFileWithName(const QString &path, TFormDocument &doc, TLayoutSettings &settings, TError *error);

// Writes the document to doc.afilename through a temporary file that replaces
// the old one only when everything was written, so a failed save leaves the
// previous file whole. On failure false and *error names the file and the
// reason; changed and afilename stay as they were. The caller marks the
// document unchanged on success.
bool SaveTheFile(TFormDocument &doc, const TLayoutSettings &settings, TError *error);
