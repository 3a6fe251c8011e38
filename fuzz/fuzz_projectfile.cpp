// The project-file reader on arbitrary bytes: a refused file names its
// reason; an accepted one survives writing and reading again. The first read
// may normalise (settings pass through their spin edits), so the writes
// after the second and third reads are compared.

#include "core/document.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "fuzzcheck.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray Write(const TFormDocument &doc, const TLayoutSettings &settings)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TError error;
    Require(WriteProject(buffer, doc, settings, &error), "writing the project into memory fails");
    return bytes;
}

// Reads `bytes` into a fresh document and writes it again; false when the
// reader refuses them.
bool Reread(const QByteArray &bytes, QByteArray &written)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TFormDocument doc;
    TLayoutSettings settings;
    TError error;
    if (!ReadProject(buffer, doc, settings, &error))
        return false;
    written = Write(doc, settings);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    TFormDocument doc;
    TLayoutSettings settings;
    TError error;
    if (!ReadProject(buffer, doc, settings, &error)) {
        Require(error.Failed(), "a refused project file has no reason");
        Require(doc.changed, "a damaged project file is not marked changed for rescue");
        return 0;
    }
    Require(!doc.changed, "an accepted project file is marked changed");
    const QByteArray first = Write(doc, settings);
    QByteArray second, third;
    Require(Reread(first, second), "the writer's own project file is refused");
    Require(Reread(second, third), "the writer's own project file is refused the second time");
    Require(second == third, "writing, reading and writing again changes the project file");
    return 0;
}
