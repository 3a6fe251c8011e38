// The translate.dat reader on arbitrary bytes: damage gives an error with a
// reason; an accepted table written out reads back to the same bytes.

#include "fuzzcheck.h"
#include "language/transtable.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// Serialises a table into memory; a failing writer aborts through Require, so a table that reads
// but cannot be written counts as a broken input, not a skipped one.
QByteArray Write(const TTranslation &table)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TError error;
    Require(table.WriteTable(buffer, &error), "writing the table into memory fails");
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    // An empty file name: the table's rows come only from ReadTable on the buffer.
    TTranslation table{QString()};
    TError error;
    if (!table.ReadTable(buffer, &error)) {
        Require(error.Failed(), "a damaged table gives an error without a reason");
        return 0;
    }
    // Not const, because QBuffer takes a pointer to a modifiable byte array.
    QByteArray first = Write(table);
    QBuffer firstBuffer(&first);
    firstBuffer.open(QIODevice::ReadOnly);
    TTranslation again{QString()};
    Require(again.ReadTable(firstBuffer, &error), "the writer's own table is refused");
    Require(again.RowCount() == table.RowCount(), "reading the written table gives another row count");
    // The second write is compared with the first, not with the input, since an accepted input may
    // be laid out differently from what the writer produces.
    Require(Write(again) == first, "writing, reading and writing the table again changes it");
    return 0;
}
