#pragma once
// Undo steps of the editing commands that keep only what an edit changes:
// the records it put into the document or took out of it, the places of what
// it moved, and one copy of an edited field or of a category's name and
// properties. A step makes its edit on its first redo, which QUndoStack::push
// runs, and every redo after an undo does the same again. A record that is
// out of the document belongs to the step that took it out (or made it) and
// is released through the document when that step is destroyed.

#include "core/document.h"

#include <QList>
#include <QString>
#include <QUndoCommand>

#include <cstdint>
#include <functional>
#include <memory>

// What the two lists show: the selected category (-1 for none) and the
// selected fields of it, ascending.
struct TDocSelection {
    int32_t kat = -1;
    QList<int32_t> fields;
};

// Which redo or undo just changed the document: the first redo, the one of
// QUndoStack::push, is `done`.
enum class TStepTurn { done, undone, redone };

// Called after each redo and undo with the selection to show; the window
// refreshes its lists from the document there. Steps never touch a widget.
using TStepShown = std::function<void(const TDocSelection &sel, TStepTurn turn)>;

// Steps that grow with the next edit of the same kind on the same thing
// (the QUndoCommand id; none is -1, which QUndoStack never merges).
enum class TStepMerge : int {
    none = -1,
    katName = 1, // a new category and the name typed into it in place, once
    prodName,    // typing into a field's name, one step per field and burst
    prodWidth,   // stepping a field's width
    prodHeight,  // stepping a field's height
};

class TDocStep : public QUndoCommand {
public:
    void redo() final;
    void undo() final;
    int id() const final { return int(merge); }
    bool mergeWith(const QUndoCommand *other) final;

protected:
    TDocStep(TFormDocument &doc, const TStepShown &shown, const QString &text, const TDocSelection &before,
             const TDocSelection &after, TStepMerge merge = TStepMerge::none, qint64 mergeKey = 0);

    // Changes the document from the state before the step to the one after,
    // and back. Each is only called in the state the other left.
    virtual void Apply() = 0;
    virtual void Revert() = 0;
    // Whether this step, already applied, takes `next` (same merge kind and
    // key, applied after it) into itself. The selection after is taken over
    // by mergeWith.
    virtual bool Absorb(const TDocStep &next) = 0;

    TFormDocument &doc;

private:
    TStepShown shown;
    TDocSelection before, after;
    TStepMerge merge;
    qint64 mergeKey;
    bool applied = false;
};

// The values of the category dialog: the name and every property.
struct TKatValues {
    QString name;
    QString introtext;
    QString bildname;
    double bildbreite = 3.0;
    int32_t bildpos = 0;
    bool textunter = false;
};

// Makes the steps of the editing commands of one document. `sel` is the
// selection when the command runs, shown again after an undo; every
// category and field index refers to the document as it is then. A command that has nothing to do (no category
// selected, a move beyond the ends, nothing to paste) gives nullptr. The
// document stays untouched until the step's first redo.
class TDocEdits {
public:
    TDocEdits(TFormDocument &doc, TStepShown shown);

    // Categories.
    // Appends a category named `name` without properties and selects it; the
    // name typed in place right afterwards joins this step.
    std::unique_ptr<TDocStep> NewKat(const QString &text, const TDocSelection &sel, const QString &name);
    // Renames category `index`, as typed in place, and selects it.
    std::unique_ptr<TDocStep> RenameKat(const QString &text, const TDocSelection &sel, int32_t index,
                                        const QString &name);
    // The category dialog confirmed for the selected category: name and
    // properties replaced. A category without properties gets them even
    // when the values are the dialog's defaults; otherwise the same values
    // make a step that QUndoStack::push drops.
    std::unique_ptr<TDocStep> EditKat(const QString &text, const TDocSelection &sel, const TKatValues &values);
    // Removes the selected category (delete and cut); the next one, or the
    // last, is selected.
    std::unique_ptr<TDocStep> DeleteKat(const QString &text, const TDocSelection &sel);
    // Swaps the selected category with its neighbour, delta -1 or +1.
    std::unique_ptr<TDocStep> MoveKat(const QString &text, const TDocSelection &sel, int delta);
    // Inserts copies of every category of `part` at `at`, 0 to count, and
    // selects the first of them.
    std::unique_ptr<TDocStep> PasteKats(const QString &text, const TDocSelection &sel, const TFormDocument &part,
                                        int32_t at);

    // Fields of the selected category.
    // Appends a new field as AddProd makes it and selects it alone.
    std::unique_ptr<TDocStep> NewProd(const QString &text, const TDocSelection &sel, const QString &name, int32_t kind,
                                      double width, double height);
    // Removes the selected fields (delete and cut); none stays selected.
    std::unique_ptr<TDocStep> DeleteProds(const QString &text, const TDocSelection &sel);
    // Swaps the first selected field with its neighbour, delta -1 or +1; the
    // selection follows the two rows.
    std::unique_ptr<TDocStep> MoveProd(const QString &text, const TDocSelection &sel, int delta);
    // Moves the selected fields, from the last to the first, each to the end
    // of category `target`: they arrive in reverse order.
    std::unique_ptr<TDocStep> MoveProdsToKat(const QString &text, const TDocSelection &sel, int32_t target);
    // Inserts copies of the fields of every category of `part` at `at`, 0 to
    // count, and selects them.
    std::unique_ptr<TDocStep> PasteProds(const QString &text, const TDocSelection &sel, const TFormDocument &part,
                                         int32_t at);

    // The editors of the first selected field. Name, width and height merge
    // with the step before when it edited the same of the same field in the
    // same `burst` (a number the window changes with each new selection and
    // each time an editor loses the focus). A step that changes nothing is
    // dropped by QUndoStack::push, and so is a merged step that ends where
    // it began.
    std::unique_ptr<TDocStep> ProdName(const QString &text, const TDocSelection &sel, const QString &name,
                                       qint64 burst);
    std::unique_ptr<TDocStep> ProdWidth(const QString &text, const TDocSelection &sel, double width, qint64 burst);
    std::unique_ptr<TDocStep> ProdHeight(const QString &text, const TDocSelection &sel, double height, qint64 burst);
    std::unique_ptr<TDocStep> ProdKind(const QString &text, const TDocSelection &sel, int32_t kind);

private:
    std::unique_ptr<TDocStep> EditFirstProd(const QString &text, const TDocSelection &sel,
                                            const std::function<void(ProdRec &)> &write, TStepMerge merge,
                                            qint64 burst);
    // The selected category's field list, or nullptr.
    TDynaList<ProdRec> *SelectedProds(const TDocSelection &sel) const;

    TFormDocument &doc;
    TStepShown shown;
};
