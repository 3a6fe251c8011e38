// Start-up of the main window in English, from creating it to its first
// showing, which runs the walk over every window.
//
// "EmptyTable": a first start with no translate.dat (oldRows 0), or with an
// old table of 2,000 rows that holds none of the windows' texts; every text
// the walk looks up is a miss and becomes a new row, and the table is written
// once when the walk ends. "ShippedTable": the table that comes with the
// program, where every text is found. "EmptyTableWritingAfterEachMiss": the
// same misses, in the same order, into the same table written after every
// one of them, as the walk did before it held its writes: the cost the walk
// no longer pays.

#include "gui/main/mainwindow.h"
#include "language/transtable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void WriteEnglishOptions(const QTemporaryDir &dir)
{
    QFile options(dir.filePath(QStringLiteral("options.dat")));
    options.open(QIODevice::WriteOnly);
    const char english[4] = {1, 0, 0, 0};
    options.write(english, 4);
}

// A translate.dat of `rows` texts that no window shows: an old table.
QString OldTable(const QTemporaryDir &dir, int rows)
{
    const QString path = dir.filePath(QStringLiteral("old.dat"));
    TTranslation table(path);
    table.BuildTranslation();
    table.HoldSaves();
    for (int r = 0; r < rows; ++r)
        table.TranslateText(QStringLiteral("Alter Text %1").arg(r));
    table.ReleaseSaves();
    return path;
}

// Creating the window and showing it once, over a copy of `table` (none
// when empty).
void StartWindow(benchmark::State &state, const QString &table)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        WriteEnglishOptions(*dir);
        if (!table.isEmpty())
            QFile::copy(table, dir->filePath(QStringLiteral("translate.dat")));
        state.ResumeTiming();

        auto window =
            std::make_unique<TMainForm>(QStringList(), dir->path() + QLatin1Char('/'), dir->path() + QLatin1Char('/'));
        window->show();

        state.PauseTiming();
        window->findChild<QTimer *>(QStringLiteral("Timer1"))->stop();
        window.reset();
        dir.reset();
        state.ResumeTiming();
    }
}

void BM_StartUp_EmptyTable(benchmark::State &state)
{
    QTemporaryDir old;
    StartWindow(state, state.range(0) > 0 ? OldTable(old, int(state.range(0))) : QString());
}
BENCHMARK(BM_StartUp_EmptyTable)->ArgName("oldRows")->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_StartUp_ShippedTable(benchmark::State &state) { StartWindow(state, QStringLiteral(FORMIDEX_TRANSLATE_DAT)); }
BENCHMARK(BM_StartUp_ShippedTable)->Unit(benchmark::kMillisecond);

// The texts a first start looks up, in the order it looks them up.
QStringList FirstStartTexts()
{
    QTemporaryDir dir;
    WriteEnglishOptions(dir);
    {
        TMainForm window(QStringList(), dir.path() + QLatin1Char('/'), dir.path() + QLatin1Char('/'));
        window.show();
        window.findChild<QTimer *>(QStringLiteral("Timer1"))->stop();
    }
    TTranslation table(dir.filePath(QStringLiteral("translate.dat")));
    table.BuildTranslation();
    QStringList texts;
    for (int32_t r = 0; r < table.RowCount(); ++r)
        texts << table.Cell(r, 0);
    return texts;
}

void BM_StartUp_EmptyTableWritingAfterEachMiss(benchmark::State &state)
{
    const QStringList texts = FirstStartTexts();
    QTemporaryDir old;
    const QString oldTable = state.range(0) > 0 ? OldTable(old, int(state.range(0))) : QString();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        if (!oldTable.isEmpty())
            QFile::copy(oldTable, dir.filePath(QStringLiteral("translate.dat")));
        TTranslation table(dir.filePath(QStringLiteral("translate.dat")));
        table.BuildTranslation();
        table.language = 1;
        state.ResumeTiming();
        for (const QString &text : texts)
            benchmark::DoNotOptimize(table.TranslateText(text));
    }
    state.counters["misses"] = double(texts.size());
}
BENCHMARK(BM_StartUp_EmptyTableWritingAfterEachMiss)
    ->ArgName("oldRows")
    ->Arg(0)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond);

} // namespace
