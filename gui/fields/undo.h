#pragma once
// Undo and redo of the editing commands. Each step keeps the whole document
// as it was before and after: a command changes the document as it always
// did, and the window then records the state it left. Restoring a state is
// one deep copy, so no command needs an inverse of its own.

#include "core/document.h"

#include <QList>
#include <QUndoCommand>

#include <functional>
#include <memory>

// The categories of a document and what the lists had selected.
struct TDocSnapshot {
    TFormDocument doc;
    int kat = -1;
    QList<int> fields;
};

// Deep copy of `doc` with the selection.
std::shared_ptr<const TDocSnapshot> TakeSnapshot(const TFormDocument &doc, int kat, const QList<int> &fields);

// Steps that may grow with the next edit of the same kind (typing into the
// name box, stepping a size): their id, and with it a key naming the field.
enum TMergeId {
    mergeNone = -1,
    mergeKatName = 1, // a new category and the name typed into it
    mergeProdName,
    mergeProdWidth,
    mergeProdHeight,
};

class TSnapshotCommand : public QUndoCommand {
public:
    using Restore = std::function<void(const std::shared_ptr<const TDocSnapshot> &)>;
    // The document is already in the state `after`: the first redo that
    // QUndoStack::push runs does nothing.
    TSnapshotCommand(const QString &text, std::shared_ptr<const TDocSnapshot> before,
                     std::shared_ptr<const TDocSnapshot> after, Restore restore, int mergeId = mergeNone,
                     qint64 mergeKey = 0);

    void undo() override;
    void redo() override;
    int id() const override { return mergeId; }
    bool mergeWith(const QUndoCommand *other) override;

    // A new category takes the name typed into it as part of its own step,
    // once.
    bool takesName = false;

private:
    std::shared_ptr<const TDocSnapshot> before, after;
    Restore restore;
    int mergeId;
    qint64 mergeKey;
    bool pushed = false;
};
