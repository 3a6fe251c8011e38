#include "core/dynaarray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

OutOfMemoryReporter &reporter()
{
    static OutOfMemoryReporter r;
    return r;
}

void *defaultAllocator(std::size_t bytes) { return std::calloc(1, bytes); }

BlockAllocator currentAllocator = defaultAllocator;

[[noreturn]] void reportOutOfMemory(int place, uint64_t bytes)
{
    TError error;
    error.reason = Tx("Error %1 while trying to allocate %2 bytes of RAM. Not enough memory.",
                      {QString::number(place), QString::number(bytes)});
    if (reporter())
        reporter()(error);
    throw EOutOfMemory(FillText(error.reason.source, error.reason.args));
}

} // namespace

void SetOutOfMemoryReporter(OutOfMemoryReporter r) { reporter() = std::move(r); }

BlockAllocator SetBlockAllocator(BlockAllocator allocator)
{
    BlockAllocator old = currentAllocator;
    currentAllocator = allocator ? allocator : defaultAllocator;
    return old;
}

TDynaArray::TDynaArray(uint32_t thesize, void *typpoi) : size(thesize), outeraobj(typpoi) {}

TDynaArray::~TDynaArray()
{
    std::free(poi);
    poi = nullptr;
    aobj = nullptr;
    aobjnr = -1;
}

void TDynaArray::writeOuter()
{
    // The owner's variable may be of any pointer type: copy the address bytes.
    if (outeraobj)
        std::memcpy(outeraobj, &aobj, sizeof aobj);
}

void *TDynaArray::recordAt(uint32_t index) const
{
    return static_cast<char *>(poi) + static_cast<std::size_t>(index) * size;
}

void TDynaArray::setCurrent(int32_t index)
{
    aobjnr = index;
    aobj = recordAt(static_cast<uint32_t>(index));
    writeOuter();
}

void TDynaArray::setNone()
{
    aobjnr = -1;
    aobj = nullptr;
    writeOuter();
}

uint32_t TDynaArray::blockBytesFor(uint32_t n) const
{
    // Up to one step the block doubles from one record: most lists of a form
    // hold one record or a few (a field's variant row, the cells of a row),
    // and a hundred records for each would make most of a large form's
    // memory. From there on, whole steps of `buffersize` records. A block
    // that does not fit the 32-bit size would wrap to a block smaller than
    // the records it must hold, so it is reported as an allocation failure
    // instead.
    uint64_t records = 1;
    if (n > buffersize)
        records = (static_cast<uint64_t>(n - 1) / buffersize + 1) * buffersize;
    else
        while (records < n)
            records = std::min<uint64_t>(records * 2, buffersize);
    const uint64_t bytes = records * size;
    if (bytes > UINT32_MAX)
        reportOutOfMemory(amemsize == 0 ? 1 : 2, bytes);
    return static_cast<uint32_t>(bytes);
}

void *TDynaArray::allocBlock(uint32_t bytes, int place)
{
    void *block = currentAllocator(bytes);
    if (!block)
        reportOutOfMemory(place, bytes);
    std::memset(block, 0, bytes);
    return block;
}

bool TDynaArray::AllocMoreMem()
{
    const uint32_t bytes = blockBytesFor(count);
    if (bytes == amemsize && poi)
        return false;
    if (count == 1 || !poi) {
        void *block = allocBlock(bytes, 1);
        std::free(poi);
        poi = block;
    } else {
        void *block = allocBlock(bytes, 2);
        std::memcpy(block, poi, amemsize);
        std::free(poi);
        poi = block;
    }
    amemsize = bytes;
    return true;
}

void TDynaArray::AllocLessMem()
{
    if (count == 0) {
        std::free(poi);
        poi = nullptr;
        amemsize = 0;
        return;
    }
    const uint32_t bytes = blockBytesFor(count);
    if (bytes == amemsize)
        return;
    void *block = allocBlock(bytes, 3);
    std::memcpy(block, poi, bytes);
    std::free(poi);
    poi = block;
    amemsize = bytes;
}

void *TDynaArray::GetObject(uint32_t Index)
{
    setCurrent(static_cast<int32_t>(Index));
    return aobj;
}

void *TDynaArray::Add()
{
    count += 1;
    bool fresh;
    try {
        fresh = AllocMoreMem();
    } catch (...) {
        count -= 1;
        throw;
    }
    if (!fresh)
        std::memset(recordAt(count - 1), 0, size);
    return GetObject(count - 1);
}

void *TDynaArray::AddMany(uint32_t n, const void *records)
{
    if (n == 0)
        return aobj;
    const uint32_t before = count;
    if (n > UINT32_MAX - before)
        reportOutOfMemory(before == 0 ? 1 : 2, (static_cast<uint64_t>(before) + n) * size);
    count += n;
    try {
        AllocMoreMem();
    } catch (...) {
        count = before;
        throw;
    }
    // The old block may hold what deleted records left behind its end.
    if (records)
        std::memcpy(recordAt(before), records, static_cast<std::size_t>(n) * size);
    else
        std::memset(recordAt(before), 0, static_cast<std::size_t>(n) * size);
    return GetObject(count - 1);
}

void *TDynaArray::Insert(int32_t nr)
{
    if (nr < 0 || static_cast<uint32_t>(nr) > count)
        return nullptr;
    count += 1;
    try {
        AllocMoreMem();
    } catch (...) {
        count -= 1;
        throw;
    }
    std::memmove(recordAt(static_cast<uint32_t>(nr) + 1), recordAt(static_cast<uint32_t>(nr)),
                 static_cast<std::size_t>(count - static_cast<uint32_t>(nr) - 1) * size);
    std::memset(recordAt(static_cast<uint32_t>(nr)), 0, size);
    setCurrent(nr);
    return aobj;
}

void TDynaArray::Delete(int32_t nr)
{
    if (nr < 0 || static_cast<uint32_t>(nr) >= count)
        return;
    for (uint32_t i = static_cast<uint32_t>(nr); i + 1 < count; ++i)
        std::memcpy(recordAt(i), recordAt(i + 1), size);
    DeleteFrom(count - 1);
}

void TDynaArray::DeleteFrom(uint32_t nr)
{
    if (nr >= count)
        return;
    count = nr;
    try {
        AllocLessMem();
    } catch (...) {
        // The old block still holds every remaining record.
        setNone();
        throw;
    }
    setNone();
}

void TDynaArray::Change(int32_t nr1, int32_t nr2)
{
    if (nr1 < 0 || nr2 < 0 || static_cast<uint32_t>(nr1) >= count || static_cast<uint32_t>(nr2) >= count)
        return;
    std::vector<char> buffer(size);
    std::memcpy(buffer.data(), recordAt(static_cast<uint32_t>(nr1)), size);
    std::memmove(recordAt(static_cast<uint32_t>(nr1)), recordAt(static_cast<uint32_t>(nr2)), size);
    std::memcpy(recordAt(static_cast<uint32_t>(nr2)), buffer.data(), size);
    setCurrent(nr2);
}

void TDynaArray::Clear()
{
    count = 0;
    std::free(poi);
    poi = nullptr;
    amemsize = 0;
    setNone();
}

void TDynaArray::First()
{
    if (count == 0)
        return;
    setCurrent(0);
}

bool TDynaArray::Next()
{
    if (count == 0 || aobjnr < -1 || aobjnr >= static_cast<int64_t>(count) - 1)
        return false;
    setCurrent(aobjnr + 1);
    return true;
}

bool TDynaArray::WhileNext()
{
    if (count == 0 || aobjnr < 0 || static_cast<uint32_t>(aobjnr) >= count)
        return false;
    setCurrent(aobjnr);
    aobjnr += 1;
    return true;
}

// ---- heap strings of the records ----

char16_t *NewWStr(const QString &text)
{
    const std::size_t bytes = (static_cast<std::size_t>(text.size()) + 1) * 2;
    auto *block = static_cast<char16_t *>(currentAllocator(bytes));
    if (!block)
        reportOutOfMemory(1, bytes);
    std::memset(block, 0, bytes);
    std::memcpy(block, text.utf16(), static_cast<std::size_t>(text.size()) * 2);
    return block;
}

void FreeWStr(char16_t *&text)
{
    std::free(text);
    text = nullptr;
}

void ReplaceWStr(char16_t *&text, const QString &newText)
{
    char16_t *fresh = NewWStr(newText);
    FreeWStr(text);
    text = fresh;
}

QString WStr(const char16_t *text)
{
    // The code units as they are: QString::fromUtf16 would drop a leading
    // byte order mark, which is a character of the text here.
    if (!text)
        return QString();
    return QString(reinterpret_cast<const QChar *>(text), qsizetype(std::char_traits<char16_t>::length(text)));
}
