// Edits through the main window on a form of 20,000 fields (100 categories of
// 200 text fields), opened from a project file as a user opens one: 1,000
// edits driven through the window's own controls, then every step undone
// and redone on the window's undo stack.
//
// "NewField": 1,000 clicks on "Neues Feld" in the first category.
// "FieldWidth": 1,000 widths, each typed into a different field than the one
// before, so that every edit is a step of its own.
//
// Counters: rss_MiB and heap_MiB are the growth of the resident memory and
// of the heap in use (malloc's in-use blocks plus its mmapped ones) over the
// 1,000 edits, *_per_edit the same divided by the edits; edit_ms, undo_ms and
// redo_ms the mean time of one edit, undo or redo with the events it leaves
// processed, *_max_ms the slowest one. The benchmark's time is that of the
// edits alone.

#include "core/document.h"
#include "core/error.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "gui/main/mainwindow.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kKats = 100;
constexpr int kFields = 200;
constexpr int kEdits = 1000;
constexpr double kMiB = 1024.0 * 1024.0;

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

double HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

// Resident pages of the process, from the second number of /proc/self/statm.
double ResidentBytes()
{
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    long size = 0, resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    return read == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) : 0;
}

void WriteEnglishOptions(const QTemporaryDir &dir)
{
    QFile options(dir.filePath(QStringLiteral("options.dat")));
    options.open(QIODevice::WriteOnly);
    const char english[4] = {1, 0, 0, 0};
    options.write(english, 4);
}

bool WriteForm(const QString &path)
{
    TFormDocument doc;
    for (int k = 0; k < kKats; ++k) {
        doc.AddKat(QStringLiteral("Kategorie Nummer %1").arg(k));
        for (int j = 0; j < kFields; ++j)
            doc.AddProd(QStringLiteral("Feldbezeichnung %1 für Größe").arg(j), fkText, 6.0, 1.25);
    }
    doc.afilename = path;
    TLayoutSettings settings;
    TError error;
    return SaveTheFile(doc, settings, &error);
}

// The page of the tab that holds `control` brought to the front, as a user
// sees it before working in it.
void ShowPageOf(QWidget *control)
{
    for (QWidget *page = control; page; page = page->parentWidget())
        for (QWidget *up = page->parentWidget(); up; up = up->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(up); tabs && tabs->indexOf(page) >= 0) {
                tabs->setCurrentWidget(page);
                break;
            }
}

// The main window over a temporary data folder, shown, with the form open
// and its first category selected.
struct TOpenWindow {
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> window;
    QTreeWidget *kats = nullptr;
    QTreeWidget *fields = nullptr;
    QUndoStack *undo = nullptr;
    QPushButton *newField = nullptr;
    QDoubleSpinBox *width = nullptr;

    bool Open()
    {
        WriteEnglishOptions(dir);
        const QString form = dir.filePath(QStringLiteral("gross.fdx"));
        if (!WriteForm(form))
            return false;
        window =
            std::make_unique<TMainForm>(QStringList(), dir.path() + QLatin1Char('/'), dir.path() + QLatin1Char('/'));
        window->show();
        // The question whether to open the sample form would block the run.
        window->findChild<QTimer *>(QStringLiteral("Timer1"))->stop();
        QApplication::processEvents();
        if (!window->OpenFileWithName(form))
            return false;
        kats = window->findChild<QTreeWidget *>(QStringLiteral("ListView2"));
        fields = window->findChild<QTreeWidget *>(QStringLiteral("ListView1"));
        undo = window->findChild<QUndoStack *>(QStringLiteral("UndoStack"));
        newField = window->findChild<QPushButton *>(QStringLiteral("NeuesProduktBtn"));
        width = window->findChild<QDoubleSpinBox *>(QStringLiteral("BreitFeldEd"));
        if (!kats || !fields || !undo || !newField || !width || kats->topLevelItemCount() != kKats)
            return false;
        ShowPageOf(kats);
        kats->setCurrentItem(kats->topLevelItem(0));
        QApplication::processEvents();
        return fields->topLevelItemCount() == kFields;
    }
};

struct TTimes {
    double sum = 0, max = 0;
    int count = 0;
    void Add(double ms)
    {
        sum += ms;
        max = std::max(max, ms);
        ++count;
    }
    double Mean() const { return count ? sum / count : 0; }
};

// 1,000 edits made by `edit(i)`, each followed by the events it posted, then
// every step undone and redone the same way.
void EditUndoRedo(benchmark::State &state, const std::function<void(TOpenWindow &, int)> &edit)
{
    for (auto _ : state) {
        state.PauseTiming();
        TOpenWindow open;
        if (!open.Open()) {
            state.SkipWithError("the form did not open in the window");
            return;
        }
        const int stepsBefore = open.undo->count();
        const double rssBefore = ResidentBytes();
        const double heapBefore = HeapInUse();
        state.ResumeTiming();

        TTimes edits;
        for (int i = 0; i < kEdits; ++i) {
            const Clock::time_point t = Clock::now();
            edit(open, i);
            QApplication::processEvents();
            edits.Add(Ms(t));
        }

        state.PauseTiming();
        const double rssGrowth = ResidentBytes() - rssBefore;
        const double heapGrowth = HeapInUse() - heapBefore;
        const int steps = open.undo->count() - stepsBefore;
        TTimes undos, redos;
        for (int i = 0; i < steps; ++i) {
            const Clock::time_point t = Clock::now();
            open.undo->undo();
            QApplication::processEvents();
            undos.Add(Ms(t));
        }
        const bool restored = open.fields->topLevelItemCount() == kFields;
        for (int i = 0; i < steps; ++i) {
            const Clock::time_point t = Clock::now();
            open.undo->redo();
            QApplication::processEvents();
            redos.Add(Ms(t));
        }
        if (steps != kEdits)
            state.SkipWithError("the edits did not make one step each");
        else if (!restored)
            state.SkipWithError("undoing every step did not bring back the form's list");

        state.counters["steps"] = steps;
        state.counters["rss_MiB"] = rssGrowth / kMiB;
        state.counters["heap_MiB"] = heapGrowth / kMiB;
        state.counters["rss_MiB_per_edit"] = rssGrowth / kMiB / kEdits;
        state.counters["heap_MiB_per_edit"] = heapGrowth / kMiB / kEdits;
        state.counters["edit_ms"] = edits.Mean();
        state.counters["edit_max_ms"] = edits.max;
        state.counters["undo_ms"] = undos.Mean();
        state.counters["undo_max_ms"] = undos.max;
        state.counters["redo_ms"] = redos.Mean();
        state.counters["redo_max_ms"] = redos.max;
        open.window.reset();
        state.ResumeTiming();
    }
}

void BM_WindowEdit_NewField(benchmark::State &state)
{
    EditUndoRedo(state, [](TOpenWindow &open, int) { open.newField->click(); });
}
BENCHMARK(BM_WindowEdit_NewField)->Iterations(1)->Unit(benchmark::kMillisecond);

// Field i % 150 of the first category gets a width other than the one it
// had: a field comes back every 150 edits, when i % 7 has moved on.
void BM_WindowEdit_FieldWidth(benchmark::State &state)
{
    EditUndoRedo(state, [](TOpenWindow &open, int i) {
        open.fields->setCurrentItem(open.fields->topLevelItem(i % 150));
        open.width->setValue(6.0 + (i % 7 + 1) * 0.25);
    });
}
BENCHMARK(BM_WindowEdit_FieldWidth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
