// Lookups of TranslateText in a table of 2,000 rows, and the table's part of
// a start over tables of 10 MiB.
//
// Hits change nothing. A miss appends a row and an index entry and rewrites
// translate.dat; "MissWriteFails" measures the miss with a write that is
// attempted and fails at once (the data folder is replaced by a plain file
// after loading), "MissWithWrite" the miss with the real atomic rewrite.
//
// "StartWithTable": what a start does with translate.dat — read it and
// build the index, register the message catalogue (each message the table
// lacks is a new row) and write the table back once — over 10 MiB tables of
// different shapes. Counters: peak_MiB, the growth of the peak memory of a
// start; written_MiB, the size of the table the start
// wrote back. "StartAgain" starts once more from the table the first start
// wrote.

#include "language/transtable.h"
#include "peakgrowth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRows = 2000;

// Interface-like texts: one to four words, mostly capitalised, with a few
// umlauts, spread over the buckets as real captions are.
std::vector<QString> MakeTexts(int count, unsigned seed)
{
    const QString firsts = QString::fromUtf8("ABCDEFGHIJKLMNOPRSTUVWZÄÖÜabdefs");
    const QString letters = QString::fromUtf8("abcdefghiklmnoprstuwzäöüß");
    std::mt19937 rng(seed);
    std::vector<QString> texts;
    while (static_cast<int>(texts.size()) < count) {
        QString text;
        const int words = 1 + static_cast<int>(rng() % 4);
        for (int w = 0; w < words; ++w) {
            if (w > 0)
                text += QLatin1Char(' ');
            text += w == 0 ? firsts.at(static_cast<int>(rng() % firsts.size()))
                           : letters.at(static_cast<int>(rng() % letters.size()));
            const int length = 3 + static_cast<int>(rng() % 9);
            for (int k = 0; k < length; ++k)
                text += letters.at(static_cast<int>(rng() % letters.size()));
        }
        texts.push_back(text + QString::number(texts.size()));
    }
    return texts;
}

const std::vector<QString> &Known()
{
    static const std::vector<QString> texts = MakeTexts(kRows, 1);
    return texts;
}

// A loaded table of the known texts with English, French and Dutch cells,
// in its own folder.
struct Table {
    QTemporaryDir dir;
    QString folder = dir.filePath("data");
    std::unique_ptr<TTranslation> t;

    Table()
    {
        QDir().mkpath(folder);
        TTranslation maker(folder + "/translate.dat");
        maker.language = 0;
        maker.HoldSaves();
        for (int r = 0; r < kRows; ++r) {
            maker.TranslateText(Known()[r]);
            maker.SetCell(r, 1, "en " + Known()[r]);
            maker.SetCell(r, 2, "fr " + Known()[r]);
            maker.SetCell(r, 3, "nl " + Known()[r] + " ");
        }
        maker.ReleaseSaves();
        t = std::make_unique<TTranslation>(folder + "/translate.dat");
        t->BuildTranslation();
    }

    // After this every write of the table fails when it opens the file.
    void BlockWrites()
    {
        QDir(folder).removeRecursively();
        QFile plain(folder);
        plain.open(QIODevice::WriteOnly);
    }
};

void LookupLoop(benchmark::State &state, int32_t language, const std::vector<QString> &inputs)
{
    Table table;
    table.t->language = language;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.t->TranslateText(inputs[i]));
        if (++i == inputs.size())
            i = 0;
    }
    if (table.t->RowCount() != kRows)
        state.SkipWithError("a hit added a row");
    state.SetItemsProcessed(state.iterations());
}

void BM_TranslateHit(benchmark::State &state) { LookupLoop(state, static_cast<int32_t>(state.range(0)), Known()); }
BENCHMARK(BM_TranslateHit)->Arg(0)->Arg(1)->Arg(3);

void BM_TranslateHitWithSpaces(benchmark::State &state)
{
    std::vector<QString> spaced;
    for (const QString &text : Known())
        spaced.push_back("  " + text + " ");
    LookupLoop(state, 1, spaced);
}
BENCHMARK(BM_TranslateHitWithSpaces);

void BM_TranslateMissWriteFails(benchmark::State &state)
{
    const std::vector<QString> unknown = MakeTexts(kRows, 2);
    for (auto _ : state) {
        state.PauseTiming();
        Table table;
        table.BlockWrites();
        state.ResumeTiming();
        for (const QString &text : unknown)
            benchmark::DoNotOptimize(table.t->TranslateText(text));
        state.PauseTiming();
        if (table.t->RowCount() != 2 * kRows)
            state.SkipWithError("a miss did not add its row");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_TranslateMissWriteFails)->Unit(benchmark::kMillisecond);

void BM_TranslateMissWithWrite(benchmark::State &state)
{
    const std::vector<QString> unknown = MakeTexts(static_cast<int>(state.max_iterations), 3);
    Table table;
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(table.t->TranslateText(unknown[i++]));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("table grows from 2000 rows by one per lookup");
}
BENCHMARK(BM_TranslateMissWithWrite)->Iterations(200)->Unit(benchmark::kMicrosecond);

// ---- a start over a large table ----

constexpr int kTableBytes = 10 << 20;

void PutInt32(QByteArray &out, int32_t value)
{
    char bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    out.append(bytes, 4);
}

void PutText(QByteArray &out, const QString &text)
{
    PutInt32(out, int32_t(text.size()));
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
}

// Tables of kTableBytes in the file layout: column count, row count, rows.
enum Shape { kEmptyRows, kShortRows, kFourLanguages, kOneLongText };
const char *const kShapeNames[] = {"one empty cell a row", "one short text a row", "20 columns, 4 languages filled",
                                   "one row of one long text"};

QByteArray TableOfShape(Shape shape)
{
    QByteArray rows;
    int32_t columns = 1, count = 0;
    const int room = kTableBytes - 8;
    switch (shape) {
    case kEmptyRows:
        for (; rows.size() + 4 <= room; ++count)
            PutInt32(rows, 0);
        break;
    case kShortRows: {
        // Texts of one to three characters, as many different ones as fit.
        for (uint32_t n = 0; rows.size() + 10 <= room; ++count, ++n) {
            QString text(QChar(char16_t(0x41 + n % 26)));
            for (uint32_t rest = n / 26; rest > 0 && text.size() < 3; rest /= 300)
                text += QChar(char16_t(0xC0 + rest % 300));
            PutText(rows, text);
        }
        break;
    }
    case kFourLanguages: {
        columns = 20;
        const std::vector<QString> texts = MakeTexts(200000, 4);
        for (const QString &text : texts) {
            QByteArray row;
            PutText(row, text);
            PutText(row, "en " + text);
            PutText(row, "fr " + text);
            PutText(row, "nl " + text);
            for (int c = 4; c < columns; ++c)
                PutInt32(row, 0);
            if (rows.size() + row.size() > room)
                break;
            rows += row;
            ++count;
        }
        break;
    }
    case kOneLongText:
        PutText(rows, QString(room / 2 - 2, QChar(u'ü')));
        count = 1;
        break;
    }
    QByteArray table;
    PutInt32(table, columns);
    PutInt32(table, count);
    return table + rows;
}

// The table's part of a start; gives the size of the table written back.
qint64 StartOver(const QString &path)
{
    TTranslation table(path);
    table.BuildTranslation();
    table.language = 1;
    table.HoldSaves();
    table.RegisterMessages();
    table.ReleaseSaves();
    return QFileInfo(path).size();
}

bool WriteTable(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Each iteration starts over a fresh copy of the table; `again` first lets
// one start write it back and then starts over what it wrote.
void StartLoop(benchmark::State &state, bool again)
{
    const auto shape = static_cast<Shape>(state.range(0));
    const QByteArray bytes = TableOfShape(shape);
    QTemporaryDir dir;
    const QString path = dir.filePath("translate.dat");
    auto prepare = [&] {
        WriteTable(path, bytes);
        if (again)
            StartOver(path);
    };
    qint64 written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        written = StartOver(path);
    }
    prepare();
    state.counters["read_MiB"] = double(QFileInfo(path).size()) / (1 << 20);
    state.counters["peak_MiB"] = double(PeakGrowthKiB([&] { StartOver(path); })) / 1024;
    state.counters["written_MiB"] = double(written) / (1 << 20);
    state.SetLabel(kShapeNames[shape]);
}

void BM_StartWithTable(benchmark::State &state) { StartLoop(state, false); }
BENCHMARK(BM_StartWithTable)->DenseRange(kEmptyRows, kOneLongText)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StartAgain(benchmark::State &state) { StartLoop(state, true); }
BENCHMARK(BM_StartAgain)->DenseRange(kEmptyRows, kOneLongText)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
