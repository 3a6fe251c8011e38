// Undo steps on a form of 20,000 fields (100 categories of 200): 1,000 edits
// of each kind pushed on a QUndoStack, then every step undone and redone.
// Targets: under 50 MiB of heap for all kinds together, under 5 ms per
// edit with its step, under 16 ms per undo or redo. The steps that keep only
// what an edit changes are set against the whole-document copy the window
// kept before and after each edit.
//
// Counters: heap_MiB is the growth of the heap in use (what malloc handed
// out and got no free for) over the edits, form growth included; steps the
// steps on the stack; undo_us and redo_us the mean time of one undo or redo,
// *_max_us the slowest single edit, undo or redo.

#include "core/docedits.h"
#include "core/document.h"

#include <QUndoStack>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kKats = 100;
constexpr int kFields = 200;
constexpr int kEdits = 1000;
constexpr double kMiB = 1024.0 * 1024.0;

void FillForm(TFormDocument &doc)
{
    for (int k = 0; k < kKats; ++k) {
        KatRec *kat = doc.AddKat(QStringLiteral("Kategorie Nummer %1").arg(k));
        if (k % 2 == 0)
            doc.SetKatProps(*kat, QStringLiteral("Eine kurze Einführung in diese Kategorie."),
                            QStringLiteral("bild%1.png").arg(k), 3.0, 0, false);
        for (int j = 0; j < kFields; ++j)
            doc.AddProd(QStringLiteral("Feldbezeichnung %1 für Größe").arg(j), j % 3, 6.0, 1.25);
    }
}

double HeapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd);
}

using Clock = std::chrono::steady_clock;

double Us(Clock::time_point from) { return std::chrono::duration<double, std::micro>(Clock::now() - from).count(); }

enum class TKind { newField, deleteFields, moveField, width, renameTyped, paste, categoryDialog };
constexpr TKind kKinds[] = {TKind::newField,    TKind::deleteFields, TKind::moveField,     TKind::width,
                            TKind::renameTyped, TKind::paste,        TKind::categoryDialog};

const QString kText = QStringLiteral("Bearbeiten");

// Edit number i (0 to 999) of a kind, spread over the categories and the
// first 150 fields of each, which every category keeps through all kinds.
// Each width is a burst of its own, and so a step; names are typed in
// bursts of ten keys, a hundred steps.
std::unique_ptr<TDocStep> Edit(TDocEdits &edits, const TFormDocument &part, TKind kind, int i)
{
    const int32_t kat = i % kKats;
    const int32_t field = i % 150;
    switch (kind) {
    case TKind::newField: return edits.NewProd(kText, {kat, {}}, QStringLiteral("Neues Feld"), fkText, 6.0, 1.25);
    case TKind::deleteFields: return edits.DeleteProds(kText, {kat, {0, 2}});
    case TKind::moveField: return edits.MoveProd(kText, {kat, {field}}, +1);
    case TKind::width: return edits.ProdWidth(kText, {kat, {field}}, 6.0 + (i % 7 + 1) * 0.25, i);
    case TKind::renameTyped: {
        const int burst = i / 10;
        const QString name = QStringLiteral("Feld %1 ").arg(burst) + QStringLiteral("Vorname123").left(i % 10 + 1);
        return edits.ProdName(kText, {burst % kKats, {burst % 150}}, name, burst);
    }
    case TKind::paste: return edits.PasteProds(kText, {kat, {0}}, part, 1);
    case TKind::categoryDialog:
        return edits.EditKat(kText, {kat, {}},
                             {QStringLiteral("Kategorie Nummer %1").arg(kat), QStringLiteral("Einführung %1").arg(i),
                              QStringLiteral("bild.png"), 3.0, 0, false});
    }
    return nullptr;
}

// Three fields as a copy puts them on the clipboard.
void FillPart(TFormDocument &part)
{
    part.AddKat(QStringLiteral("Kategorie Nummer 0"));
    part.AddProd(QStringLiteral("Name"), fkText, 6.0, 1.25);
    part.AddProd(QStringLiteral("Vorname"), fkText, 6.0, 1.25);
    part.AddProd(QStringLiteral("Ja"), fkCheck, 0.5, 0.5);
}

// Every step undone, then redone, each timed.
void UndoRedoAll(benchmark::State &state, QUndoStack &stack)
{
    double undoSum = 0, undoMax = 0, redoSum = 0, redoMax = 0;
    const int steps = stack.count();
    while (stack.canUndo()) {
        const Clock::time_point t = Clock::now();
        stack.undo();
        const double ms = Us(t);
        undoSum += ms;
        undoMax = std::max(undoMax, ms);
    }
    while (stack.canRedo()) {
        const Clock::time_point t = Clock::now();
        stack.redo();
        const double ms = Us(t);
        redoSum += ms;
        redoMax = std::max(redoMax, ms);
    }
    state.counters["steps"] = steps;
    state.counters["undo_us"] = steps ? undoSum / steps : 0;
    state.counters["undo_max_us"] = undoMax;
    state.counters["redo_us"] = steps ? redoSum / steps : 0;
    state.counters["redo_max_us"] = redoMax;
}

// 1,000 edits of one kind; the benchmark's time is the time per edit with
// its step.
void BM_UndoSteps(benchmark::State &state, TKind kind)
{
    TFormDocument doc;
    FillForm(doc);
    TFormDocument part;
    FillPart(part);
    QUndoStack stack;
    TDocEdits edits(doc, nullptr);
    double editMax = 0;
    int i = 0;
    const double heapBefore = HeapInUse();
    for (auto _ : state) {
        const Clock::time_point t = Clock::now();
        std::unique_ptr<TDocStep> step = Edit(edits, part, kind, i++);
        if (!step) {
            state.SkipWithError("edit without a step");
            break;
        }
        stack.push(step.release());
        editMax = std::max(editMax, Us(t));
    }
    state.counters["heap_MiB"] = (HeapInUse() - heapBefore) / kMiB;
    state.counters["edit_max_us"] = editMax;
    UndoRedoAll(state, stack);
}

BENCHMARK_CAPTURE(BM_UndoSteps, new_field, TKind::newField)->Iterations(kEdits)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UndoSteps, delete_fields, TKind::deleteFields)->Iterations(kEdits)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UndoSteps, move_field, TKind::moveField)->Iterations(kEdits)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UndoSteps, width, TKind::width)->Iterations(kEdits)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UndoSteps, rename_typed, TKind::renameTyped)->Iterations(kEdits)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UndoSteps, paste_fields, TKind::paste)->Iterations(kEdits)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_UndoSteps, category_dialog, TKind::categoryDialog)
    ->Iterations(kEdits)
    ->Unit(benchmark::kMicrosecond);

// 1,000 edits of every kind on one form and one stack, kind after kind; the
// heap target holds for this one. The time is per edit.
void BM_UndoStepsAllKinds(benchmark::State &state)
{
    TFormDocument doc;
    FillForm(doc);
    TFormDocument part;
    FillPart(part);
    QUndoStack stack;
    TDocEdits edits(doc, nullptr);
    double editMax = 0;
    int edited = 0;
    const double heapBefore = HeapInUse();
    for (auto _ : state) {
        for (TKind kind : kKinds) {
            for (int i = 0; i < kEdits; ++i) {
                const Clock::time_point t = Clock::now();
                std::unique_ptr<TDocStep> step = Edit(edits, part, kind, i);
                if (!step) {
                    state.SkipWithError("edit without a step");
                    return;
                }
                stack.push(step.release());
                editMax = std::max(editMax, Us(t));
                ++edited;
            }
        }
    }
    state.counters["heap_MiB"] = (HeapInUse() - heapBefore) / kMiB;
    state.counters["edits"] = edited;
    state.counters["edit_max_us"] = editMax;
    state.SetItemsProcessed(edited);
    UndoRedoAll(state, stack);
}
BENCHMARK(BM_UndoStepsAllKinds)->Iterations(1)->Unit(benchmark::kMillisecond);

// Before: each edit (a width here) followed by a deep copy of the whole
// document that the step keeps, as the window once recorded undo; an undo or redo copied
// a kept state back into the document. Ten edits are enough to see the
// cost; at 1,000 the copies would not fit into memory.
void BM_WholeDocumentCopyPerEdit(benchmark::State &state)
{
    TFormDocument doc;
    FillForm(doc);
    std::vector<std::unique_ptr<TFormDocument>> kept;
    int i = 0;
    const double heapBefore = HeapInUse();
    for (auto _ : state) {
        doc.Kat(i % kKats)->prods->At(uint32_t(i % kFields))->width = 6.0 + (i % 7 + 1) * 0.25;
        ++i;
        kept.push_back(std::make_unique<TFormDocument>());
        kept.back()->CopyKatsFrom(doc);
    }
    state.counters["heap_MiB_per_edit"] = (HeapInUse() - heapBefore) / kMiB / i;
    double restoreSum = 0, restoreMax = 0;
    for (size_t k = kept.size(); k-- > 0;) {
        const Clock::time_point t = Clock::now();
        doc.CopyKatsFrom(*kept[k]);
        const double ms = Us(t);
        restoreSum += ms;
        restoreMax = std::max(restoreMax, ms);
    }
    state.counters["undo_us"] = restoreSum / double(kept.size());
    state.counters["undo_max_us"] = restoreMax;
}
BENCHMARK(BM_WholeDocumentCopyPerEdit)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
