#pragma once
// The translation table: German source texts and their translations, read
// from translate.dat at start and grown by every text it does not know yet.

#include "core/dynaarray.h"
#include "core/error.h"
#include "language/messages.h"

#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

constexpr int kTransColumns = 20;

struct TransRec {
    char16_t *cells[kTransColumns]; // 0 German, 1 English, 2 French, 3 Dutch, 4-19 spare
};

struct TransIndexRec {
    char16_t *text; // copy of cell 0 when the entry was made
    int32_t row;
};

class TTranslation {
public:
    // dataFile: full path of translate.dat. The table and the 256 buckets
    // exist from here on, empty until BuildTranslation.
    explicit TTranslation(QString dataFile);
    ~TTranslation();
    TTranslation(const TTranslation &) = delete;
    TTranslation &operator=(const TTranslation &) = delete;

    // Reads translate.dat and builds the sorted 256-bucket index; false with
    // *error as LoadTranslation gives it, the table then holding what could
    // be read.
    bool BuildTranslation(TError *error = nullptr);
    // Reads translate.dat into the emptied table (the index is emptied too).
    // No file yet is no error. A damaged file keeps the rows read before the
    // damage and is copied aside before it is first rewritten; it gives false
    // with *error naming the file, the rows kept, the copy and where it broke.
    // A file that exists but cannot be read gives false and is never replaced.
    bool LoadTranslation(TError *error = nullptr);
    // Writes the whole table atomically; false with *error naming the file
    // when it could not. The window tells no one: the rows stay in memory.
    bool SaveTranslation(TError *error = nullptr);

    // The file layout on any device; the caller names the file. ReadTable
    // appends to the table; at a damage it keeps the rows read before it and
    // gives false with the reason and the row. WriteTable gives false with
    // the reason when a write fails.
    bool ReadTable(QIODevice &file, TError *error);
    bool WriteTable(QIODevice &file, TError *error) const;

    QString TranslateText(const QString &text);
    // Message N of the catalogue in the current language; `result` is
    // returned unchanged for a number the catalogue does not hold.
    QString GetMessageText(int32_t n, const QString &result = QString());
    void RegisterMessages();

    // While held, a lookup that adds a row only marks the table as changed;
    // releasing the last hold writes translate.dat once if anything was added.
    // A walk over every window meets hundreds of new texts at a first start.
    void HoldSaves();
    void ReleaseSaves();

    // Sorts entries lo..hi of one bucket by their texts (UTF-16 code units).
    static void SortIndexBucket(TDynaList<TransIndexRec> &bucket, int32_t lo, int32_t hi);
    // The bucket of a text: the low 8 bits of its first code unit.
    static int BucketOf(const QString &text) { return text.isEmpty() ? 0 : text.at(0).unicode() & 0xFF; }

    int32_t language = 1; // current language index, the column every lookup reads
    TDynaList<TransRec> *transtable;
    TransRec *atrans = nullptr;
    TDynaList<TransIndexRec> *transindex[256];
    TransIndexRec *aindex = nullptr;

    // Row access for the translation editor.
    int32_t RowCount() const { return static_cast<int32_t>(transtable->count); }
    // Empty for a row or column outside the table.
    QString Cell(int32_t row, int col) const;
    // Does nothing for a row or column outside the table. A new source text
    // (column 0) matches only after the table is read again.
    void SetCell(int32_t row, int col, const QString &text);
    // Removes a row and renumbers the index entries of the rows after it.
    void DeleteRow(int32_t row);

    const QString &DataFile() const { return dataFile_; }

private:
    void ClearTable();
    void ClearIndex();
    void AppendRow(const QString *cells, int n);
    static TransRec MakeRow(const QString *cells, int n);
    // Appends the rows in one step and empties `rows`; on failure frees them.
    void AppendRows(std::vector<TransRec> &rows);
    // Puts an index entry at position `at` of its bucket, or appends it for -1.
    void InsertIndexEntry(const QString &key, int32_t row, int32_t at);
    // ReadTable's work: raises EInOutError at the damage.
    void ReadRows(QIODevice &file);
    bool KeepDamagedCopy(TError *error);
    TError DamageError(const TText &reason, const QList<TText> &where, int32_t rowsKept) const;

    QString dataFile_;
    int holds_ = 0;
    bool unsaved_ = false;
    // Set while translate.dat is known to be damaged and not yet copied aside.
    bool damaged_ = false;
};
