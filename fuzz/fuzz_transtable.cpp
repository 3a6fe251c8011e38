// The translate.dat reader on arbitrary bytes: damage raises EInOutError
// with a reason; an accepted table written out reads back to the same bytes.

#include "core/binio.h"
#include "fuzzcheck.h"
#include "language/transtable.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

QByteArray Write(const TTranslation &table)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    table.WriteTable(buffer);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    TTranslation table{QString()};
    try {
        table.ReadTable(buffer);
    } catch (const EInOutError &e) {
        Require(!e.reason().source.isEmpty(), "a damaged table raises an error without a reason");
        return 0;
    }
    QByteArray first = Write(table);
    QBuffer firstBuffer(&first);
    firstBuffer.open(QIODevice::ReadOnly);
    TTranslation again{QString()};
    try {
        again.ReadTable(firstBuffer);
    } catch (const EInOutError &) {
        Require(false, "the writer's own table is refused");
    }
    Require(again.RowCount() == table.RowCount(), "reading the written table gives another row count");
    Require(Write(again) == first, "writing, reading and writing the table again changes it");
    return 0;
}
