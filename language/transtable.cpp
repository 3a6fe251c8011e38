#include "language/transtable.h"

#include "core/appfiles.h"
#include "core/binio.h"
#include "core/safefile.h"
#include "language/messages.h"

#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <cstring>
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
    for (uint32_t r = 0; r < transtable->count; ++r) {
        for (char16_t *&cell : transtable->At(r)->cells)
            FreeWStr(cell);
    }
    transtable->Clear();
}

void TTranslation::ClearIndex()
{
    for (auto *bucket : transindex) {
        for (uint32_t i = 0; i < bucket->count; ++i)
            FreeWStr(bucket->At(i)->text);
        bucket->Clear();
    }
}

TransRec TTranslation::MakeRow(const QString *cells, int n)
{
    // A failed allocation frees the strings made so far: no row with
    // missing cells is left behind.
    TransRec rec = {};
    try {
        for (int c = 0; c < kTransColumns; ++c)
            rec.cells[c] = NewWStr(c < n ? cells[c] : QString());
    } catch (...) {
        for (char16_t *&cell : rec.cells)
            FreeWStr(cell);
        throw;
    }
    return rec;
}

void TTranslation::AppendRows(std::vector<TransRec> &rows)
{
    try {
        transtable->AddMany(static_cast<uint32_t>(rows.size()), rows.data());
    } catch (...) {
        for (TransRec &rec : rows)
            for (char16_t *&cell : rec.cells)
                FreeWStr(cell);
        rows.clear();
        throw;
    }
    rows.clear();
}

void TTranslation::AppendRow(const QString *cells, int n)
{
    std::vector<TransRec> row{MakeRow(cells, n)};
    AppendRows(row);
}

void TTranslation::InsertIndexEntry(const QString &key, int32_t row, int32_t at)
{
    TDynaList<TransIndexRec> *bucket = transindex[BucketOf(key)];
    char16_t *text = NewWStr(key);
    try {
        TransIndexRec *entry = at < 0 ? bucket->Add() : bucket->Insert(at);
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
    const int32_t columns = ReadInt32(file);
    const int32_t rows = ReadInt32(file);
    if (columns < 0)
        throw EInOutError(Tx("Negative Spaltenzahl %1", {QString::number(columns)}));
    if (rows <= 0)
        return;
    if (columns == 0)
        throw EInOutError(Tx("%1 Zeilen ohne Spalten", {QString::number(rows)}));
    // Every string takes at least its 4-byte count, so at most `fitting`
    // whole rows can follow; of more announced rows the one after them
    // breaks off inside, which ends the loop with the short read.
    const qint64 fitting = BytesLeft(file) / (static_cast<qint64>(columns) * 4);
    const qint64 attempts = rows <= fitting ? rows : fitting + 1;
    // The rows are collected and appended in one step, so n rows cost about
    // n; what was read before a damage is appended all the same.
    std::vector<TransRec> collected;
    collected.reserve(static_cast<size_t>(std::min<qint64>(attempts, fitting)));
    QString cells[kTransColumns];
    try {
        for (qint64 r = 0; r < attempts; ++r) {
            int32_t got = 0;
            try {
                for (; got < columns; ++got) {
                    QString s = ReadStringW(file);
                    if (got < kTransColumns)
                        cells[got] = std::move(s);
                }
            } catch (const EInOutError &e) {
                // A row broken after a source text keeps the cells read so far.
                if (got > 0 && !cells[0].isEmpty())
                    collected.push_back(MakeRow(cells, got < kTransColumns ? got : kTransColumns));
                AppendRows(collected);
                throw EInOutError(e.reason(), {Tx("Zeile %1 von %2", {QString::number(r + 1), QString::number(rows)})});
            }
            collected.push_back(MakeRow(cells, columns < kTransColumns ? columns : kTransColumns));
        }
    } catch (const std::bad_alloc &) {
        for (TransRec &rec : collected)
            for (char16_t *&cell : rec.cells)
                FreeWStr(cell);
        throw;
    }
    AppendRows(collected);
}

bool TTranslation::WriteTable(QIODevice &file, TError *error) const
{
    return CatchInOut(
        [&] {
            WriteInt32(file, kTransColumns);
            WriteInt32(file, static_cast<int32_t>(transtable->count));
            for (uint32_t r = 0; r < transtable->count; ++r) {
                for (const char16_t *cell : transtable->At(r)->cells)
                    WriteStringW(file, WStr(cell));
            }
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
    const bool indexed = CatchInOut(
        [this] {
            for (uint32_t r = 0; r < transtable->count; ++r) {
                const char16_t *source = transtable->At(r)->cells[0];
                if (source[0] != 0)
                    InsertIndexEntry(WStr(source), static_cast<int32_t>(r), -1);
            }
        },
        &failure);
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
        const char16_t *cell = transtable->At(static_cast<uint32_t>(entry->row))->cells[language];
        if (cell[0] == 0)
            return text;
        return QString(leading, QLatin1Char(' ')) + TrimControls(cell) + QString(trailing, QLatin1Char(' '));
    }

    QString cells[1] = {key};
    AppendRow(cells, 1);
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
    return WStr(transtable->At(static_cast<uint32_t>(row))->cells[col]);
}

void TTranslation::SetCell(int32_t row, int col, const QString &text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= kTransColumns)
        return;
    ReplaceWStr(transtable->At(static_cast<uint32_t>(row))->cells[col], text);
}

void TTranslation::DeleteRow(int32_t row)
{
    if (row < 0 || row >= RowCount())
        return;
    for (char16_t *&cell : transtable->At(static_cast<uint32_t>(row))->cells)
        FreeWStr(cell);
    for (auto *bucket : transindex) {
        uint32_t i = 0;
        while (i < bucket->count) {
            TransIndexRec *entry = bucket->At(i);
            if (entry->row == row) {
                FreeWStr(entry->text);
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
