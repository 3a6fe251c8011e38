/*
 * Builds undo steps from whole-document snapshots. TakeSnapshot copies the document's categories
 * together with the list selection. TSnapshotCommand hands its before or after snapshot to the
 * restore callback, and merges with a following step that has the same id and key.
 */
#include "gui/fields/undo.h"

std::shared_ptr<const TDocSnapshot> TakeSnapshot(const TFormDocument &doc, int kat, const QList<int> &fields)
{
    auto shot = std::make_shared<TDocSnapshot>();
    shot->doc.CopyKatsFrom(doc);
    shot->kat = kat;
    shot->fields = fields;
    return shot;
}

TSnapshotCommand::TSnapshotCommand(const QString &text, std::shared_ptr<const TDocSnapshot> before,
                                   std::shared_ptr<const TDocSnapshot> after, Restore restore, int mergeId,
                                   qint64 mergeKey)
    : QUndoCommand(text), before(std::move(before)), after(std::move(after)), restore(std::move(restore)),
      mergeId(mergeId), mergeKey(mergeKey)
{
}

void TSnapshotCommand::undo() { restore(before); }

void TSnapshotCommand::redo()
{
    // QUndoStack::push calls redo once, and the edit has already been made by then, so this first
    // call only records that the push happened.
    if (!pushed) {
        pushed = true;
        return;
    }
    restore(after);
}

bool TSnapshotCommand::mergeWith(const QUndoCommand *other)
{
    const auto *next = static_cast<const TSnapshotCommand *>(other);
    if (next->mergeKey != mergeKey)
        return false;
    // A new category's step takes in only one later name edit: takesName is cleared by the first
    // merge, so further typing becomes its own step.
    if (mergeId == mergeKatName) {
        if (!takesName)
            return false;
        takesName = false;
    }
    after = next->after;
    return true;
}
