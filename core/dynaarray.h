#pragma once
// The one container of the system and the heap strings of its records.

#include "core/error.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <new>
#include <stdexcept>

// Raised after the out-of-memory report; the array keeps its previous block.
class EOutOfMemory : public std::bad_alloc {
public:
    explicit EOutOfMemory(QString text) : text_(std::move(text)) {}
    const char *what() const noexcept override { return "out of memory"; }
    const QString &text() const { return text_; }

private:
    QString text_;
};

// The engine shows no boxes and prints nothing: the window installs the box
// that reports an allocation failure, the command line a line on standard
// error.
using OutOfMemoryReporter = std::function<void(const TError &error)>;
void SetOutOfMemoryReporter(OutOfMemoryReporter reporter);

// Block allocator, replaceable so that tests can make an allocation fail.
using BlockAllocator = void *(*)(std::size_t bytes);
BlockAllocator SetBlockAllocator(BlockAllocator allocator);

// A growable array of fixed-size records in one zero-filled block, reserved
// for 1, 2, 4 ... 64 records and then in steps of 100, with a cursor and an
// external current-record variable: every operation that positions the
// cursor writes the address of the current record into the owner's pointer
// variable.
class TDynaArray {
public:
    // typpoi: address of the owner's pointer variable (of any pointer type),
    // or nullptr.
    TDynaArray(uint32_t thesize, void *typpoi);
    virtual ~TDynaArray();
    TDynaArray(const TDynaArray &) = delete;
    TDynaArray &operator=(const TDynaArray &) = delete;

    void *GetObject(uint32_t Index);
    void *Add();
    // Appends n records in one step: copies of `records`, or zero-filled
    // when it is nullptr. The block grows once to the step that holds them
    // all, so loading n records costs about n, not n². The last one becomes
    // current.
    void *AddMany(uint32_t n, const void *records);
    void *Insert(int32_t nr);
    void Delete(int32_t nr);
    // Drops the records from nr on in one step (their content is the
    // caller's to release first); the block shrinks once.
    void DeleteFrom(uint32_t nr);
    void Change(int32_t nr1, int32_t nr2);
    void Clear();
    void First();
    bool Next();
    bool WhileNext();

    void *aobj = nullptr;
    void *poi = nullptr;
    uint32_t count = 0;
    int32_t aobjnr = -1;
    uint32_t amemsize = 0;
    uint32_t buffersize = 100;
    uint32_t size = 0;

protected:
    bool AllocMoreMem();
    void AllocLessMem();

private:
    void setCurrent(int32_t index);
    void setNone();
    void writeOuter();
    void *recordAt(uint32_t index) const;
    uint32_t blockBytesFor(uint32_t n) const;
    void *allocBlock(uint32_t bytes, int place);

    void *outeraobj = nullptr;
};

// Typed view of a TDynaArray over trivially copyable records; the external
// variable is a T*.
template <class T> class TDynaList : public TDynaArray {
public:
    explicit TDynaList(T **typpoi) : TDynaArray(sizeof(T), typpoi) {}
    T *GetObject(uint32_t Index) { return static_cast<T *>(TDynaArray::GetObject(Index)); }
    T *Add() { return static_cast<T *>(TDynaArray::Add()); }
    T *AddMany(uint32_t n, const T *records) { return static_cast<T *>(TDynaArray::AddMany(n, records)); }
    T *Insert(int32_t nr) { return static_cast<T *>(TDynaArray::Insert(nr)); }
    T *Current() const { return static_cast<T *>(aobj); }
    // Read access without moving the cursor or the external variable.
    T *At(uint32_t Index) const { return static_cast<T *>(poi) + Index; }
};

// Heap UTF-16 strings of the records: (length + 1) × 2 zero-filled bytes,
// always zero-terminated. Allocation failures go through the same report.
char16_t *NewWStr(const QString &text);
void FreeWStr(char16_t *&text);
void ReplaceWStr(char16_t *&text, const QString &newText);
QString WStr(const char16_t *text);
