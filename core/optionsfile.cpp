/*
 * Keeps the interface language between runs as one int32 in a file in the given folder.
 * LoadOptions fills only `languagesetto`, while SaveOptions writes `language`, so the number read
 * and the number saved are separate fields.
 */
#include "core/optionsfile.h"

#include "core/appfiles.h"
#include "core/binio.h"
#include "core/safefile.h"

#include <QDir>
#include <QFile>

bool LoadOptions(TLanguageOptions &options, const QString &folder, TError *error)
{
    options.languagesetto = 1;
    options.language = 1;
    const QString path = QDir(folder).filePath(kOptionsFileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFile::exists(path))
            return true;
        if (error)
            *error = FileError(path, Tx("Die Datei kann nicht geöffnet werden: %1", {file.errorString()}));
        return false;
    }
    int32_t language = 1;
    if (!CatchInOut([&] { language = ReadInt32(file); }, error)) {
        // The error from the failed read gets the file's path attached here.
        if (error)
            error->file = path;
        return false;
    }
    // Any number read is stored unchecked: 7 stays 7 here, and CheckedLanguageItem later maps it
    // to 1.
    options.languagesetto = language;
    return true;
}

bool SaveOptions(const TLanguageOptions &options, const QString &folder, TError *error)
{
    const int32_t language = options.language;
    return WriteFileSafely(
        QDir(folder).filePath(kOptionsFileName),
        [language](QIODevice &file, TError *failure) {
            return CatchInOut([&] { WriteInt32(file, language); }, failure);
        },
        error);
}

int CheckedLanguageItem(int32_t languagesetto) { return languagesetto >= 0 && languagesetto <= 3 ? languagesetto : 1; }
