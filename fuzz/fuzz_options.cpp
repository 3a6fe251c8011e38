// options.dat on arbitrary bytes: the language is the first four bytes
// (little-endian) or 1 for a shorter file, and saving it reads back the same.

#include "core/optionsfile.h"
#include "fuzzcheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

// A static folder lives for the whole process, so every input writes the same options.dat; the
// truncating open below keeps no bytes of an earlier input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    {
        QFile file(QDir(folder).filePath(QStringLiteral("options.dat")));
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "options.dat cannot be written");
        Require(file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size)) == qint64(size),
                "options.dat cannot be written");
    }
    // Expected language: 1 for a file shorter than four bytes, else the first four bytes taken
    // little-endian whatever the host order; memcpy turns them into a signed value, so FF FF FF FF
    // gives -1.
    int32_t expected = 1;
    if (size >= 4) {
        const uint32_t v =
            uint32_t(data[0]) | (uint32_t(data[1]) << 8) | (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 24);
        std::memcpy(&expected, &v, sizeof expected);
    }
    TLanguageOptions options;
    // Seven is neither the reset value 1 nor the default, so the checks see that LoadOptions
    // really writes both fields.
    options.languagesetto = options.language = 7;
    TError error;
    // Loading must succeed exactly when the file holds at least four bytes.
    Require(LoadOptions(options, folder, &error) == (size >= 4),
            "LoadOptions fails on a whole file or accepts a short one");
    Require(error.Failed() == (size < 4), "LoadOptions gives a short file no reason");
    Require(options.languagesetto == expected, "LoadOptions reads another language than the file holds");
    Require(options.language == 1, "LoadOptions does not reset the current language");

    options.language = expected;
    Require(SaveOptions(options, folder), "options.dat cannot be saved");
    // A fresh record, so the language read back can come only from the saved file.
    TLanguageOptions again;
    Require(LoadOptions(again, folder), "the saved options.dat is refused");
    Require(again.languagesetto == expected, "a saved language reads back as another");
    return 0;
}
