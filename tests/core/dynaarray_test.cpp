/*
 * Tests for TDynaList, a growable block of fixed-size records, and for the heap UTF-16 string
 * helpers. The tests pin the block-size rule, the zeroing of new records, and how the list writes
 * the caller's current-record variable as records are added, removed or walked. They also replace
 * the block allocator and the out-of-memory reporter to check what is reported and that records
 * survive a failed allocation. Every test that swaps the allocator or reporter puts back the
 * previous one, so later tests run against the normal allocator.
 */
#include "core/dynaarray.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A 48-byte record: fill() stores the record's index in a, and pad is set to nonzero bytes so that
// any stale memory reused by the list is not all zero by accident.
struct Rec {
    int32_t a;
    int32_t b;
    char pad[40];
};
// The expected byte sizes depend on this size, for example 100 records giving 4800 bytes.
static_assert(sizeof(Rec) == 48);

// Returns true only when all n bytes are zero; when n is 0 it returns true.
bool allZero(const void *p, std::size_t n)
{
    const auto *bytes = static_cast<const unsigned char *>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (bytes[i])
            return false;
    return true;
}

// Appends n records through Add, so record i ends with a == i, which later tests use to check
// order after moves and copies; b is left as Add returned it.
void fill(TDynaList<Rec> &list, int n)
{
    for (int i = 0; i < n; ++i) {
        Rec *r = list.Add();
        r->a = i;
        std::memset(r->pad, 0x5A, sizeof r->pad);
    }
}

} // namespace

// Constructing the list sets the record size (48) and the step (100) but allocates nothing and
// does not write through the variable pointer, so the marker value stays.
TEST(DynaArray, CreateHoldsNoBlockAndLeavesTheVariableAlone)
{
    Rec *cur = reinterpret_cast<Rec *>(0x1234);
    TDynaList<Rec> list(&cur);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.poi, nullptr);
    EXPECT_EQ(list.amemsize, 0u);
    EXPECT_EQ(list.aobjnr, -1);
    EXPECT_EQ(list.buffersize, 100u);
    EXPECT_EQ(list.size, 48u);
    EXPECT_EQ(cur, reinterpret_cast<Rec *>(0x1234));
}

// Every call on an empty list must be a no-op: no block is allocated and the variable stays null.
TEST(DynaArray, EmptyArrayOperationsChangeNothing)
{
    Rec *cur = nullptr;
    TDynaList<Rec> list(&cur);
    list.First();
    EXPECT_EQ(list.aobjnr, -1);
    EXPECT_FALSE(list.WhileNext());
    EXPECT_FALSE(list.Next());
    list.Delete(0);
    list.Change(0, 0);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.poi, nullptr);
    EXPECT_EQ(cur, nullptr);
}

// 100 records fit exactly in a 100-record block (4800 bytes). The 101st record moves the list to a
// 200-record block (9600 bytes), copies the old records over, zeroes the new one and makes it
// current at index 100.
TEST(DynaArray, GrowsInStepsOfHundredRecordsAndCopiesThem)
{
    Rec *cur = nullptr;
    TDynaList<Rec> list(&cur);
    fill(list, 100);
    EXPECT_EQ(list.amemsize, 4800u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(list.At(i)->a, i);

    Rec *r = list.Add();
    EXPECT_EQ(list.amemsize, 9600u);
    EXPECT_EQ(list.count, 101u);
    EXPECT_TRUE(allZero(r, sizeof(Rec)));
    EXPECT_EQ(cur, r);
    EXPECT_EQ(list.aobjnr, 100);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(list.At(i)->a, i);
    // Spare room beyond the last record is zero.
    EXPECT_TRUE(allZero(list.At(101), 99 * sizeof(Rec)));
}

// Deleting the 101st record shrinks the block back to 100 records. Deleting the last record frees
// the block entirely, so the next Add starts again from a one-record block of 48 bytes.
TEST(DynaArray, ShrinksBelowAHundredAndReleasesWhenEmpty)
{
    Rec *cur = nullptr;
    TDynaList<Rec> list(&cur);
    fill(list, 101);
    list.Delete(100);
    EXPECT_EQ(list.amemsize, 4800u);
    EXPECT_EQ(list.count, 100u);
    EXPECT_EQ(list.At(99)->a, 99);
    // Each Delete(0) shifts the remaining records down, so the loop always removes the front
    // record.
    while (list.count > 0)
        list.Delete(0);
    EXPECT_EQ(list.poi, nullptr);
    EXPECT_EQ(list.amemsize, 0u);
    Rec *r = list.Add();
    EXPECT_TRUE(allZero(r, sizeof(Rec)));
    EXPECT_EQ(list.amemsize, 48u);
}

// Below 100 records the block is the next power of two (3 records use 4, 33 use 64). From 65
// records it is capped at one step of 100, and beyond that it is rounded up to a multiple of 100
// (101 records use 200, 250 use 300).
TEST(DynaArray, BlocksDoubleUpToOneStepThenGrowAndShrinkInSteps)
{
    struct Case {
        int records;
        uint32_t blockRecords;
    };
    const Case grown[] = {{1, 1},   {2, 2},    {3, 4},     {5, 8},     {33, 64},
                          {64, 64}, {65, 100}, {100, 100}, {101, 200}, {250, 300}};
    for (const Case &c : grown) {
        Rec *cur = nullptr;
        TDynaList<Rec> list(&cur);
        fill(list, c.records);
        EXPECT_EQ(list.amemsize, c.blockRecords * sizeof(Rec)) << c.records << " added";
        for (int i = 0; i < c.records; ++i)
            EXPECT_EQ(list.At(i)->a, i);
    }
    // Deleting from 101 records: the block follows the count down.
    const Case shrunk[] = {{100, 100}, {65, 100}, {64, 64}, {2, 2}, {1, 1}};
    // After deleting from the front, the kept records hold a = 101 - records + i; for example,
    // when one record is left it holds a == 100. With 65 left the block stays at 100 records,
    // while 64 fit a 64-record block.
    for (const Case &c : shrunk) {
        Rec *cur = nullptr;
        TDynaList<Rec> list(&cur);
        fill(list, 101);
        while (list.count > uint32_t(c.records))
            list.Delete(0);
        EXPECT_EQ(list.amemsize, c.blockRecords * sizeof(Rec)) << c.records << " left";
        for (int i = 0; i < c.records; ++i)
            EXPECT_EQ(list.At(i)->a, 101 - c.records + i);
    }
}

// After the Delete, 6 records remain in the 8-record block, and index 6 still holds the shifted
// record's 0x5A bytes. Add must clear that stale slot rather than hand it out unchanged.
TEST(DynaArray, RecordAppendedIntoSpareRoomIsZeroed)
{
    Rec *cur = nullptr;
    TDynaList<Rec> list(&cur);
    fill(list, 7); // a block of 8, which 6 records keep
    list.Delete(2);
    EXPECT_EQ(list.At(2)->a, 3);
    EXPECT_EQ(list.At(5)->a, 6);
    Rec *r = list.Add(); // lands where the old last record's bytes still lie
    EXPECT_EQ(r, list.At(6));
    EXPECT_TRUE(allZero(r, sizeof(Rec)));
}

// Valid positions run from 0 to count. Inserting at count acts like Add; 4 and -1 are out of
// range, return null and leave the count unchanged.
TEST(DynaArray, InsertAtEndIsAddAndOutOfRangeChangesNothing)
{
    Rec *cur = nullptr;
    TDynaList<Rec> list(&cur);
    fill(list, 3);
    EXPECT_EQ(list.Insert(4), nullptr);
    EXPECT_EQ(list.Insert(-1), nullptr);
    EXPECT_EQ(list.count, 3u);

    Rec *r = list.Insert(3);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r, list.At(3));
    EXPECT_EQ(cur, r);
    EXPECT_EQ(list.aobjnr, 3);
    EXPECT_TRUE(allZero(r, sizeof(Rec)));

    // Inserting at 1 moves records 1 to 3 up one place, turning 0,1,2,0 into 0,0,1,2,0, and makes
    // index 1 current.
    r = list.Insert(1);
    EXPECT_TRUE(allZero(r, sizeof(Rec)));
    const int expected[] = {0, 0, 1, 2, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.At(i)->a, expected[i]) << i;
    EXPECT_EQ(list.aobjnr, 1);
}

// Deleting index 2 resets the cursor, aobj and the shared variable even though record 0 was
// current. Out-of-range deletes are ignored.
TEST(DynaArray, DeleteClearsTheVariableEvenForAnotherRecord)
{
    Rec *cur = nullptr;
    TDynaList<Rec> list(&cur);
    fill(list, 3);
    list.GetObject(0);
    list.Delete(2);
    EXPECT_EQ(cur, nullptr);
    EXPECT_EQ(list.aobj, nullptr);
    EXPECT_EQ(list.aobjnr, -1);
    list.Delete(5); // out of range: ignored, cursor untouched
    list.Delete(-1);
    EXPECT_EQ(list.count, 2u);
}

// Change swaps two whole records byte for byte and leaves the cursor on its second index. Equal
// indexes leave the content as it was, and out-of-range indexes change nothing.
TEST(DynaArray, ChangeSwapsBytesAndLeavesCursorOnSecond)
{
    Rec *cur = nullptr;
    TDynaList<Rec> list(&cur);
    fill(list, 3);
    list.Change(0, 2);
    EXPECT_EQ(list.At(0)->a, 2);
    EXPECT_EQ(list.At(2)->a, 0);
    EXPECT_EQ(cur, list.At(2));
    EXPECT_EQ(list.aobjnr, 2);
    list.Change(1, 1);
    EXPECT_EQ(list.At(1)->a, 1);
    list.Change(0, 3); // out of range
    list.Change(-1, 0);
    EXPECT_EQ(list.At(0)->a, 2);
}

// The loop idiom is First followed by WhileNext. Inside the loop cur is the visited record and
// aobjnr already points one past it. After the 250th record aobjnr equals the count and further
// calls return false.
TEST(DynaArray, IterationIdiomVisitsEveryRecordOnce)
{
    Rec *cur = nullptr;
    TDynaList<Rec> list(&cur);
    fill(list, 250);
    int visited = 0;
    list.First();
    while (list.WhileNext()) {
        EXPECT_EQ(cur->a, visited);
        EXPECT_EQ(list.aobjnr, visited + 1);
        ++visited;
    }
    EXPECT_EQ(visited, 250);
    EXPECT_EQ(list.aobjnr, 250);
    EXPECT_FALSE(list.WhileNext());
}

// With no current record (aobjnr -1), Next moves to index 0 and returns true. On the last record
// it returns false and keeps aobjnr where it is.
TEST(DynaArray, NextIsPrefixStyleFromNoCurrentRecord)
{
    Rec *cur = nullptr;
    TDynaList<Rec> list(&cur);
    fill(list, 2);
    list.Delete(1); // no current record now
    ASSERT_EQ(list.aobjnr, -1);
    EXPECT_TRUE(list.Next());
    EXPECT_EQ(list.aobjnr, 0);
    EXPECT_EQ(cur, list.At(0));
    EXPECT_FALSE(list.Next());
    EXPECT_EQ(list.aobjnr, 0);
}

// Both lists write the same variable and the most recent call wins. Clear on one list nulls the
// variable even though it last pointed into the other list.
TEST(DynaArray, ArraysSharingAVariableBothWriteIt)
{
    Rec *cur = nullptr;
    TDynaList<Rec> one(&cur);
    TDynaList<Rec> two(&cur);
    fill(one, 2);
    fill(two, 2);
    one.GetObject(1);
    EXPECT_EQ(cur, one.At(1));
    two.First();
    EXPECT_EQ(cur, two.At(0));
    one.Clear();
    EXPECT_EQ(cur, nullptr);
    EXPECT_EQ(one.poi, nullptr);
    EXPECT_EQ(one.amemsize, 0u);
}

namespace {

// allocations counts block allocations from 0, and failAt is the index of the one allocation to
// refuse; the value -1 never matches.
int allocations = 0;
int failAt = -1;
// calloc zero-fills each block it returns.
void *failingAllocator(std::size_t bytes)
{
    if (allocations++ == failAt)
        return nullptr;
    return std::calloc(1, bytes);
}

struct AllocFailure {
    int failAt;
    int recordsBefore; // records added before the failing operation
    bool byDelete;     // the failing operation is a Delete (shrink), else an Add
    const char *place;
};

} // namespace

class DynaArrayOutOfMemory : public ::testing::TestWithParam<AllocFailure> {};

// The reporter formats the message into reported, and the thrown EOutOfMemory must carry the same
// text. The allocator and reporter are restored before the checks run.
TEST_P(DynaArrayOutOfMemory, ReportsThePlaceAndKeepsTheRecords)
{
    const AllocFailure c = GetParam();
    QString reported;
    SetOutOfMemoryReporter([&](const TError &e) { reported = FillText(e.reason.source, e.reason.args); });
    allocations = 0;
    failAt = c.failAt;
    BlockAllocator old = SetBlockAllocator(failingAllocator);

    Rec *cur = nullptr;
    TDynaList<Rec> list(&cur);
    try {
        fill(list, c.recordsBefore);
        if (c.byDelete)
            list.Delete(list.count - 1);
        else
            list.Add();
        ADD_FAILURE() << "no failure raised";
    } catch (const EOutOfMemory &e) {
        EXPECT_EQ(e.text(), reported);
    }
    SetBlockAllocator(old);
    SetOutOfMemoryReporter(nullptr);

    EXPECT_TRUE(reported.startsWith(QStringLiteral("Error ") + c.place + " while trying to allocate "))
        << qPrintable(reported);
    EXPECT_TRUE(reported.endsWith(" bytes of RAM. Not enough memory.")) << qPrintable(reported);
    // The array still holds every record it had, intact.
    const uint32_t expectedCount = c.byDelete ? uint32_t(c.recordsBefore - 1) : uint32_t(c.recordsBefore);
    EXPECT_EQ(list.count, c.byDelete ? expectedCount : uint32_t(c.recordsBefore));
    for (uint32_t i = 0; i < list.count && i < expectedCount; ++i)
        EXPECT_EQ(list.At(i)->a, int(i));
}

// 100 records used the blocks 1, 2, 4, 8, 16, 32, 64 and 100, which is eight allocations numbered
// 0 to 7. So allocation 8 is the 200-record block for the 101st Add. 101 records take nine
// allocations, so allocation 9 is the shrink when deleting back to 100.
INSTANTIATE_TEST_SUITE_P(Places, DynaArrayOutOfMemory,
                         // 100 records took the blocks of 1, 2, 4 ... 64 and 100.
                         ::testing::Values(AllocFailure{0, 0, false, "1"},    // first block
                                           AllocFailure{8, 100, false, "2"},  // growing to 200 records
                                           AllocFailure{9, 101, true, "3"})); // shrinking back to 100

// When the very first block fails, the request is one record of 48 bytes, and the list stays empty
// with no block.
TEST(DynaArray, FirstBlockReportNamesTheBytes)
{
    QString reported;
    SetOutOfMemoryReporter([&](const TError &e) { reported = FillText(e.reason.source, e.reason.args); });
    allocations = 0;
    failAt = 0;
    BlockAllocator old = SetBlockAllocator(failingAllocator);
    Rec *cur = nullptr;
    TDynaList<Rec> list(&cur);
    EXPECT_THROW(list.Add(), EOutOfMemory);
    SetBlockAllocator(old);
    SetOutOfMemoryReporter(nullptr);
    EXPECT_EQ(reported, "Error 1 while trying to allocate 48 bytes of RAM. Not enough memory.");
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.poi, nullptr);
}

// A 200-record block of 50,000,000-byte records is 10,000,000,000 bytes, which exceeds
// 4,294,967,295. The size must be refused with EOutOfMemory instead of being truncated to 32 bits.
TEST(DynaArray, BlockBeyondThirtyTwoBitsIsRefusedNotWrapped)
{
    SetOutOfMemoryReporter([](const TError &) {});
    // 50 MB records: a block of 200 of them does not fit 32 bits.
    TDynaArray huge(50'000'000u, nullptr);
    EXPECT_THROW(huge.AddMany(101, nullptr), EOutOfMemory);
    EXPECT_EQ(huge.count, 0u);
    EXPECT_EQ(huge.poi, nullptr);
    SetOutOfMemoryReporter(nullptr);
}

// Worked cases: 3 records minus one leaves 2, and adding 97 gives 99, which uses a 100-record
// block. 100 + 1000 gives 1100. With 49 kept and 0 added, the block stays at 64 and no allocation
// happens.
TEST(DynaArray, AddManyAppendsInOneStepWithTheUsualBlockSize)
{
    struct Case {
        int before; // records already there, then one deleted so stale bytes lie behind the end
        uint32_t n;
        bool copies; // from records, else zero-filled
        uint32_t blockRecords;
    };
    const Case cases[] = {{0, 1, true, 1},     {0, 250, true, 300},     {7, 1, false, 8},
                          {3, 97, false, 100}, {101, 1000, true, 1100}, {50, 0, true, 64}};
    for (const Case &c : cases) {
        Rec *cur = nullptr;
        TDynaList<Rec> list(&cur);
        fill(list, c.before);
        if (c.before > 0)
            list.Delete(c.before - 1);
        const uint32_t kept = list.count;
        std::vector<Rec> source(c.n);
        for (uint32_t i = 0; i < c.n; ++i) {
            source[i] = Rec{};
            source[i].a = 1000 + int(i);
        }
        int blocks = 0;
        allocations = 0;
        failAt = -1;
        // A captureless lambda can convert to the allocator function type; this one counts
        // allocations and never fails.
        BlockAllocator old = SetBlockAllocator([](std::size_t bytes) {
            ++allocations;
            return std::calloc(1, bytes);
        });
        Rec *last = list.AddMany(c.n, c.copies ? source.data() : nullptr);
        blocks = allocations;
        SetBlockAllocator(old);

        const uint32_t total = kept + c.n;
        ASSERT_EQ(list.count, total) << c.before << "+" << c.n;
        // At most one allocation is expected; there are none when nothing is added or the existing
        // block already has room.
        EXPECT_LE(blocks, 1) << "one block for the whole append";
        EXPECT_EQ(list.amemsize, c.blockRecords * uint32_t(sizeof(Rec))) << c.before << "+" << c.n;
        for (uint32_t i = 0; i < kept; ++i)
            EXPECT_EQ(list.At(i)->a, int(i));
        for (uint32_t i = 0; i < c.n; ++i) {
            if (c.copies)
                EXPECT_EQ(list.At(kept + i)->a, 1000 + int(i));
            else
                EXPECT_TRUE(allZero(list.At(kept + i), sizeof(Rec))) << i;
        }
        // When anything was appended, the returned pointer and the variable both refer to the
        // final record.
        if (c.n > 0) {
            EXPECT_EQ(last, list.At(total - 1));
            EXPECT_EQ(cur, last);
        }
    }
}

// A failed AddMany of 5 records leaves all 100 existing records in place, and a count of
// UINT32_MAX is refused before anything is resized.
TEST(DynaArray, AddManyThatCannotGetItsBlockKeepsTheRecords)
{
    SetOutOfMemoryReporter([](const TError &) {});
    Rec *cur = nullptr;
    TDynaList<Rec> list(&cur);
    fill(list, 100);
    allocations = 0;
    failAt = 0;
    BlockAllocator old = SetBlockAllocator(failingAllocator);
    EXPECT_THROW(list.AddMany(5, nullptr), EOutOfMemory);
    SetBlockAllocator(old);
    SetOutOfMemoryReporter(nullptr);
    ASSERT_EQ(list.count, 100u);
    EXPECT_EQ(list.At(99)->a, 99);
    // A count that does not fit 32 bits is refused, not wrapped.
    SetOutOfMemoryReporter([](const TError &) {});
    EXPECT_THROW(list.AddMany(UINT32_MAX, nullptr), EOutOfMemory);
    SetOutOfMemoryReporter(nullptr);
    EXPECT_EQ(list.count, 100u);
}

// Worked cases: cutting 250 records at 101 leaves a 200-record block, and cutting at 0 frees the
// block. Cutting at 250 or at 400 removes nothing and keeps the 300-record block, while 5 records
// cut at 2 leave a 2-record block.
TEST(DynaArray, DeleteFromDropsTheTailInOneStep)
{
    struct Case {
        int before;
        uint32_t from;
        uint32_t left;
        uint32_t blockRecords;
    };
    const Case cases[] = {
        {250, 101, 101, 200}, {250, 0, 0, 0}, {250, 250, 250, 300}, {250, 400, 250, 300}, {5, 2, 2, 2}};
    for (const Case &c : cases) {
        Rec *cur = nullptr;
        TDynaList<Rec> list(&cur);
        fill(list, c.before);
        allocations = 0;
        BlockAllocator old = SetBlockAllocator([](std::size_t bytes) {
            ++allocations;
            return std::calloc(1, bytes);
        });
        list.DeleteFrom(c.from);
        SetBlockAllocator(old);
        ASSERT_EQ(list.count, c.left) << c.before << " from " << c.from;
        EXPECT_LE(allocations, 1);
        EXPECT_EQ(list.amemsize, c.blockRecords * uint32_t(sizeof(Rec)));
        for (uint32_t i = 0; i < list.count; ++i)
            EXPECT_EQ(list.At(i)->a, int(i));
        // The variable is checked only when records were actually removed.
        if (c.from < uint32_t(c.before)) {
            EXPECT_EQ(cur, nullptr);
        }
    }
}

// The test string has 16 code units, so index 16 is the terminator. Replacing with an empty text
// still leaves a buffer holding just the terminator, FreeWStr nulls the pointer, and WStr of null
// gives an empty QString.
TEST(HeapStrings, ZeroTerminatedCopies)
{
    char16_t *s = NewWStr("Zeile 1\r\nZeile 2");
    EXPECT_EQ(WStr(s), "Zeile 1\r\nZeile 2");
    EXPECT_EQ(s[16], u'\0');
    ReplaceWStr(s, "");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0], u'\0');
    FreeWStr(s);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(WStr(nullptr), "");
    // Every code unit comes back, a leading byte order mark included.
    char16_t *bom = NewWStr(QString(QChar(0xFEFF)) + "x");
    EXPECT_EQ(WStr(bom).size(), 2);
    EXPECT_EQ(WStr(bom).at(0).unicode(), 0xFEFF);
    FreeWStr(bom);
}
