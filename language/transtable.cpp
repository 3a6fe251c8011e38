#include "language/transtable.h"

#include "core/appfiles.h"
#include "core/binio.h"
#include "core/safefile.h"
#include "language/messages.h"

#include <QFile>
#include <QIODevice>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

namespace {

// Unsigned code-unit order of two zero-terminated texts; a proper prefix
// sorts first because the terminator is the smallest unit.
int CompareW(const char16_t *a, const char16_t *b)
{
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int>(*a) - static_cast<int>(*b);
}

// A cell's text ends at its first zero, so a key with a zero inside never
// equals a stored text, and the comparison never reads past a terminator.
bool EqualsKey(const char16_t *text, const QString &key)
{
    const char16_t *k = reinterpret_cast<const char16_t *>(key.utf16());
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (text[i] == 0 || text[i] != k[i])
            return false;
    }
    return text[key.size()] == 0;
}

// A cell's text ends at its first zero.
QString UpToZero(const QString &text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

[[noreturn]] void ShortRead() { throw EInOutError(Tx("Die Datei endet vorzeitig")); }

// The bytes of translate.dat in memory, read front to back.
class TableBytes {
public:
    explicit TableBytes(const QByteArray &bytes)
        : p_(reinterpret_cast<const uchar *>(bytes.constData())), end_(p_ + bytes.size())
    {
    }
    qint64 Left() const { return end_ - p_; }
    int32_t Int32()
    {
        if (Left() < 4)
            ShortRead();
        const int32_t v = qFromLittleEndian<qint32>(p_);
        p_ += 4;
        return v;
    }
    // One counted text: its code units up to the first zero are copied to
    // `out`, followed by a zero; `out` is advanced. Null `out` skips it.
    void Text(char16_t *&out)
    {
        const int32_t n = Int32();
        if (n < 0)
            throw EInOutError(Tx("Negative Textlänge %1", {QString::number(n)}));
        if (static_cast<qint64>(n) * 2 > Left())
            ShortRead();
        if (out) {
            int32_t i = 0;
            for (; i < n; ++i) {
                const char16_t unit = qFromLittleEndian<quint16>(p_ + 2 * i);
                if (unit == 0)
                    break;
                out[i] = unit;
            }
            out[i] = 0;
            out += i + 1;
        }
        p_ += 2 * static_cast<qint64>(n);
    }

private:
    const uchar *p_;
    const uchar *end_;
};

// Strips every character up to U+0020 from both ends.
QString TrimControls(const char16_t *text)
{
    const QString s = WStr(text);
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}

// The first name beside the damaged file that no earlier damaged copy uses,
// so a copy kept from an earlier damage is never overwritten. Empty when
// every name is taken.
QString DamagedCopyName(const QString &dataFile)
{
    const QString first = dataFile + QStringLiteral(".damaged");
    if (!QFile::exists(first))
        return first;
    for (int n = 2; n < 1000; ++n) {
        const QString name = first + QLatin1Char('.') + QString::number(n);
        if (!QFile::exists(name))
            return name;
    }
    return QString();
}

} // namespace

TTranslation::TTranslation(QString dataFile) : dataFile_(std::move(dataFile))
{
    transtable = new TDynaList<TransRec>(&atrans);
    for (auto &bucket : transindex)
        bucket = new TDynaList<TransIndexRec>(&aindex);
}

TTranslation::~TTranslation()
{
    ClearIndex();
    ClearTable();
    for (auto &bucket : transindex)
        delete bucket;
    delete transtable;
}

void TTranslation::ClearTable()
{
    for (uint32_t r = 0; r < transtable->count; ++r)
        FreeText(transtable->At(r)->cells);
    transtable->Clear();
    buffers_.clear();
    columns_ = kTransColumns;
}

void TTranslation::ClearIndex()
{
    for (auto *bucket : transindex) {
        for (uint32_t i = 0; i < bucket->count; ++i)
            FreeText(bucket->At(i)->text);
        bucket->Clear();
    }
}

bool TTranslation::InReadBuffer(const char16_t *text) const
{
    const std::less<const char16_t *> before;
    for (const ReadBuffer &b : buffers_)
        if (!before(text, b.units.get()) && before(text, b.units.get() + b.size))
            return true;
    return false;
}

void TTranslation::FreeText(char16_t *&text) const
{
    if (InReadBuffer(text))
        text = nullptr;
    else
        FreeWStr(text);
}

const char16_t *TTranslation::CellText(const TransRec &rec, int col) const
{
    if (col < 0 || col >= rec.count || !rec.cells)
        return u"";
    const char16_t *text = rec.cells;
    for (int c = 0; c < col; ++c)
        text += std::char_traits<char16_t>::length(text) + 1;
    return text;
}

void TTranslation::AppendRow(const QString &source)
{
    TransRec rec = {NewWStr(UpToZero(source)), 1};
    try {
        transtable->AddMany(1, &rec);
    } catch (...) {
        FreeWStr(rec.cells);
        throw;
    }
}

void TTranslation::InsertIndexEntry(const QString &key, int32_t row, int32_t at)
{
    TDynaList<TransIndexRec> *bucket = transindex[BucketOf(key)];
    char16_t *text = NewWStr(key);
    try {
        TransIndexRec *entry = bucket->Insert(at);
        entry->text = text;
        entry->row = row;
    } catch (...) {
        FreeWStr(text);
        throw;
    }
}

bool TTranslation::ReadTable(QIODevice &file, TError *error)
{
    return CatchInOut([&] { ReadRows(file); }, error);
}

void TTranslation::ReadRows(QIODevice &file)
{
    // The whole file at once: a read and a size query for every text made a
    // large table cost seconds.
    const QByteArray bytes = file.readAll();
    TableBytes in(bytes);
    const int32_t columns = in.Int32();
    const int32_t rows = in.Int32();
    if (columns < 0)
        throw EInOutError(Tx("Negative Spaltenzahl %1", {QString::number(columns)}));
    if (rows <= 0)
        return;
    if (columns == 0)
        throw EInOutError(Tx("%1 Zeilen ohne Spalten", {QString::number(rows)}));
    // Every string takes at least its 4-byte count, so at most `fitting`
    // whole rows can follow; of more announced rows the one after them
    // breaks off inside, which ends the loop with the short read.
    const qint64 fitting = in.Left() / (static_cast<qint64>(columns) * 4);
    const qint64 attempts = rows <= fitting ? rows : fitting + 1;
    const int kept = std::min(columns, kTransColumns);
    if (transtable->count == 0)
        columns_ = kept;
    else
        columns_ = std::max(columns_, kept);
    // A text of n code units takes 4 + 2n bytes of the file and n + 1 units
    // here, so half the bytes left hold every text of the file.
    const size_t units = static_cast<size_t>(in.Left() / 2) + 1;
    buffers_.push_back({std::make_unique<char16_t[]>(units), units});
    char16_t *out = buffers_.back().units.get();
    // The rows are reserved in one step and filled in place, so n rows cost
    // about n; what was read before a damage is kept all the same.
    const uint32_t first = transtable->count;
    transtable->AddMany(static_cast<uint32_t>(attempts), nullptr);
    for (qint64 r = 0; r < attempts; ++r) {
        TransRec *rec = transtable->At(first + static_cast<uint32_t>(r));
        rec->cells = out;
        int32_t got = 0;
        try {
            for (; got < columns; ++got) {
                char16_t *skip = nullptr;
                in.Text(got < kTransColumns ? out : skip);
            }
        } catch (const EInOutError &e) {
            // A row broken after a source text keeps the cells read so far.
            const bool keep = got > 0 && rec->cells[0] != 0;
            rec->count = std::min(got, kTransColumns);
            const uint32_t rowsKept = first + static_cast<uint32_t>(r) + (keep ? 1 : 0);
            // Lowering the count cannot fail; only giving back the spare
            // room can, and the records stay whole then.
            try {
                transtable->DeleteFrom(rowsKept);
            } catch (const std::bad_alloc &) {
            }
            throw EInOutError(e.reason(), {Tx("Zeile %1 von %2", {QString::number(r + 1), QString::number(rows)})});
        }
        rec->count = kept;
    }
}

bool TTranslation::WriteTable(QIODevice &file, TError *error) const
{
    return CatchInOut(
        [&] {
            // Written in pieces of about a megabyte: one write per text made
            // a large table slow, one piece for all of it doubled its memory.
            QByteArray out;
            out.reserve(1 << 20);
            auto put32 = [&out](int32_t v) {
                char b[4];
                qToLittleEndian<qint32>(v, b);
                out.append(b, 4);
            };
            put32(columns_);
            put32(static_cast<int32_t>(transtable->count));
            for (uint32_t r = 0; r < transtable->count; ++r) {
                const TransRec &rec = *transtable->At(r);
                for (int c = 0; c < columns_; ++c) {
                    const char16_t *text = CellText(rec, c);
                    const size_t n = std::char_traits<char16_t>::length(text);
                    put32(static_cast<int32_t>(n));
                    const qsizetype at = out.size();
                    out.resize(at + static_cast<qsizetype>(2 * n));
                    qToLittleEndian<quint16>(text, static_cast<qsizetype>(n), out.data() + at);
                }
                if (out.size() >= (1 << 20)) {
                    WriteBytes(file, out.constData(), out.size());
                    out.clear();
                }
            }
            WriteBytes(file, out.constData(), out.size());
        },
        error);
}

bool TTranslation::LoadTranslation(TError *error)
{
    ClearIndex();
    ClearTable();
    damaged_ = false;
    QFile file(dataFile_);
    TError failure;
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFile::exists(dataFile_))
            return true;
        // A file that is there but cannot be read still holds a
        // translator's work: it must not be replaced without a copy.
        failure = DamageError(Tx("Die Datei kann nicht gelesen werden: %1", {file.errorString()}), {}, 0);
    } else if (!ReadTable(file, &failure)) {
        failure = DamageError(failure.reason, failure.where, RowCount());
    } else {
        return true;
    }
    damaged_ = true;
    if (error)
        *error = std::move(failure);
    return false;
}

bool TTranslation::BuildTranslation(TError *error)
{
    const bool loaded = LoadTranslation(error);
    // Without memory for the whole index a text left out is looked up as a
    // new one and added again: nothing is lost.
    TError failure;
    const bool indexed = CatchInOut([this] { IndexRows(); }, &failure);
    for (auto *bucket : transindex) {
        if (bucket->count > 0)
            SortIndexBucket(*bucket, 0, static_cast<int32_t>(bucket->count) - 1);
    }
    if (!indexed && loaded && error) {
        failure.file = dataFile_;
        *error = std::move(failure);
    }
    return loaded && indexed;
}

void TTranslation::IndexRows()
{
    // Each bucket grows once to the entries it gets. An entry of a row just
    // read shares cell 0 in the read buffer, which no edit changes; a row
    // with a block of its own gets a copy.
    uint32_t counts[256] = {};
    for (uint32_t r = 0; r < transtable->count; ++r) {
        const char16_t *source = CellText(*transtable->At(r), 0);
        if (source[0] != 0)
            ++counts[source[0] & 0xFF];
    }
    uint32_t next[256];
    for (int b = 0; b < 256; ++b)
        next[b] = transindex[b]->count;
    try {
        for (int b = 0; b < 256; ++b)
            if (counts[b] > 0)
                transindex[b]->AddMany(counts[b], nullptr);
        for (uint32_t r = 0; r < transtable->count; ++r) {
            TransRec &rec = *transtable->At(r);
            const char16_t *source = CellText(rec, 0);
            if (source[0] == 0)
                continue;
            TransIndexRec *entry = transindex[source[0] & 0xFF]->At(next[source[0] & 0xFF]);
            entry->text = InReadBuffer(rec.cells) ? rec.cells : NewWStr(WStr(source));
            entry->row = static_cast<int32_t>(r);
            ++next[source[0] & 0xFF];
        }
    } catch (...) {
        // Entries that got no text are dropped again.
        for (int b = 0; b < 256; ++b) {
            try {
                transindex[b]->DeleteFrom(next[b]);
            } catch (const std::bad_alloc &) {
            }
        }
        throw;
    }
}

TError TTranslation::DamageError(const TText &reason, const QList<TText> &where, int32_t rowsKept) const
{
    const QString copy = DamagedCopyName(dataFile_);
    TError e;
    e.file = dataFile_;
    e.reason = copy.isEmpty()
                   ? Tx("Die Übersetzungstabelle ist beschädigt; %1 Zeilen wurden gelesen. Da kein Name für "
                        "eine Kopie frei ist, bleibt die Datei, wie sie ist.",
                        {QString::number(rowsKept)})
                   : Tx("Die Übersetzungstabelle ist beschädigt; %1 Zeilen wurden gelesen. Sie wird nach „%2“ "
                        "kopiert, bevor sie neu geschrieben wird.",
                        {QString::number(rowsKept), copy});
    e.where << reason << where;
    return e;
}

bool TTranslation::KeepDamagedCopy(TError *error)
{
    if (!QFile::exists(dataFile_)) {
        damaged_ = false;
        return true;
    }
    const QString copy = DamagedCopyName(dataFile_);
    if (copy.isEmpty()) {
        if (error)
            *error = FileError(dataFile_, Tx("Die beschädigte Übersetzungstabelle wird nicht überschrieben, da "
                                             "kein Name für eine Kopie frei ist"));
        return false;
    }
    if (!QFile::copy(dataFile_, copy)) {
        if (error)
            *error = FileError(dataFile_, Tx("Die beschädigte Übersetzungstabelle wird nicht überschrieben, da sie "
                                             "nicht nach „%1“ kopiert werden kann",
                                             {copy}));
        return false;
    }
    damaged_ = false;
    return true;
}

bool TTranslation::SaveTranslation(TError *error)
{
    if (damaged_ && !KeepDamagedCopy(error))
        return false;
    return WriteFileSafely(
        dataFile_, [this](QIODevice &file, TError *failure) { return WriteTable(file, failure); }, error);
}

void TTranslation::SortIndexBucket(TDynaList<TransIndexRec> &bucket, int32_t lo, int32_t hi)
{
    // The smaller part is sorted by recursion and the larger one by the
    // loop, so the stack stays shallow on any input; the order is the same.
    while (lo < hi) {
        int32_t i = lo;
        int32_t j = hi;
        const std::u16string pivot(bucket.At(static_cast<uint32_t>(lo + (hi - lo) / 2))->text);
        do {
            while (CompareW(bucket.At(static_cast<uint32_t>(i))->text, pivot.c_str()) < 0)
                ++i;
            while (CompareW(bucket.At(static_cast<uint32_t>(j))->text, pivot.c_str()) > 0)
                --j;
            if (i <= j) {
                std::swap(*bucket.At(static_cast<uint32_t>(i)), *bucket.At(static_cast<uint32_t>(j)));
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j)
                SortIndexBucket(bucket, lo, j);
            lo = i;
        } else {
            if (i < hi)
                SortIndexBucket(bucket, i, hi);
            hi = j;
        }
    }
}

QString TTranslation::TranslateText(const QString &text)
{
    qsizetype leading = 0;
    while (leading < text.size() && text.at(leading) == QLatin1Char(' '))
        ++leading;
    if (leading == text.size())
        return text;
    qsizetype trailing = 0;
    while (text.at(text.size() - 1 - trailing) == QLatin1Char(' '))
        ++trailing;
    const QString key = text.mid(leading, text.size() - leading - trailing);

    // The bucket is kept sorted: found by binary search, a new text is put
    // where it belongs.
    TDynaList<TransIndexRec> *bucket = transindex[BucketOf(key)];
    const std::u16string k(reinterpret_cast<const char16_t *>(key.utf16()), size_t(key.size()));
    uint32_t lo = 0;
    uint32_t hi = bucket->count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (CompareW(bucket->At(mid)->text, k.c_str()) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < bucket->count && EqualsKey(bucket->At(lo)->text, key)) {
        const TransIndexRec *entry = bucket->At(lo);
        if (language < 0 || language >= kTransColumns)
            return text;
        const char16_t *cell = CellText(*transtable->At(static_cast<uint32_t>(entry->row)), language);
        if (cell[0] == 0)
            return text;
        return QString(leading, QLatin1Char(' ')) + TrimControls(cell) + QString(trailing, QLatin1Char(' '));
    }

    AppendRow(key);
    InsertIndexEntry(key, RowCount() - 1, static_cast<int32_t>(lo));
    if (holds_ > 0)
        unsaved_ = true;
    else
        SaveTranslation();
    return text;
}

void TTranslation::HoldSaves() { ++holds_; }

void TTranslation::ReleaseSaves()
{
    if (holds_ == 0 || --holds_ > 0 || !unsaved_)
        return;
    unsaved_ = false;
    SaveTranslation();
}

QString TTranslation::GetMessageText(int32_t n, const QString &result)
{
    const char16_t *german = MessageText(n);
    if (!german)
        return result;
    return TranslateText(QString::fromUtf16(german));
}

void TTranslation::RegisterMessages()
{
    for (int i = 0; i < MessageCount(); ++i)
        TranslateText(QString::fromUtf16(Messages()[i].text));
}

QString TTranslation::Cell(int32_t row, int col) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= kTransColumns)
        return QString();
    return WStr(CellText(*transtable->At(static_cast<uint32_t>(row)), col));
}

void TTranslation::SetCell(int32_t row, int col, const QString &text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= kTransColumns)
        return;
    TransRec &rec = *transtable->At(static_cast<uint32_t>(row));
    // The row gets a new block: its cells with the one replaced, without
    // the empty ones at its end.
    QStringList cells;
    for (int c = 0; c < std::max(rec.count, col + 1); ++c)
        cells << (c == col ? UpToZero(text) : WStr(CellText(rec, c)));
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    char16_t *block = NewWStr(cells.join(QChar(0)));
    FreeText(rec.cells);
    rec.cells = block;
    rec.count = static_cast<int32_t>(cells.size());
    columns_ = std::max(columns_, rec.count);
}

void TTranslation::DeleteRow(int32_t row)
{
    if (row < 0 || row >= RowCount())
        return;
    FreeText(transtable->At(static_cast<uint32_t>(row))->cells);
    for (auto *bucket : transindex) {
        uint32_t i = 0;
        while (i < bucket->count) {
            TransIndexRec *entry = bucket->At(i);
            if (entry->row == row) {
                FreeText(entry->text);
                bucket->Delete(static_cast<int32_t>(i));
                continue;
            }
            if (entry->row > row)
                entry->row -= 1;
            ++i;
        }
    }
    transtable->Delete(row);
}
