#pragma once
// The translation table: German source texts and their translations, read
// from translate.dat at start and grown by every text it does not know yet.

#include "core/dynaarray.h"
#include "core/error.h"
#include "language/messages.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

constexpr int kTransColumns = 20;

// One row: its first `count` cells back to back in one block, each ending
// with a zero; the cells after them are empty. Cell 0 German, 1 English,
// 2 French, 3 Dutch, 4-19 spare. A row read from translate.dat lies in the
// table's read buffer, which holds every text of the file once; a row added
// or edited later has a block of its own. (Twenty separate strings a row
// made a table of short rows cost a hundred times its file.)
struct TransRec {
    char16_t *cells;
    int32_t count;
};

struct TransIndexRec {
    char16_t *text; // cell 0 as it was when the entry was made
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
    // reads what is left of the device into memory at once and appends its
    // rows to the table; at a damage it keeps the rows read before it and
    // gives false with the reason and the row. WriteTable writes every row
    // with Columns() cells and gives false with the reason when a write
    // fails.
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
    // Cells a row has in the file: 20 for a new table, else those of the file
    // read (at most 20), widened when a cell beyond them is filled. A table
    // written back keeps the size it was read with.
    int32_t Columns() const { return columns_; }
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
    // Cell `col` of a row: its text up to the zero, an empty text past the
    // cells the row holds.
    const char16_t *CellText(const TransRec &rec, int col) const;
    // Frees a text unless it lies in a read buffer.
    void FreeText(char16_t *&text) const;
    bool InReadBuffer(const char16_t *text) const;
    void AppendRow(const QString &source);
    // Puts an index entry at position `at` of its bucket.
    void InsertIndexEntry(const QString &key, int32_t row, int32_t at);
    // ReadTable's work: raises EInOutError at the damage.
    void ReadRows(QIODevice &file);
    void IndexRows();
    bool KeepDamagedCopy(TError *error);
    TError DamageError(const TText &reason, const QList<TText> &where, int32_t rowsKept) const;

    struct ReadBuffer {
        std::unique_ptr<char16_t[]> units;
        size_t size;
    };
    // The texts of the rows read, each ending with a zero, for as long as
    // the table holds those rows.
    std::vector<ReadBuffer> buffers_;
    int32_t columns_ = kTransColumns;
    QString dataFile_;
    int holds_ = 0;
    bool unsaved_ = false;
    // Set while translate.dat is known to be damaged and not yet copied aside.
    bool damaged_ = false;
};
