// The undo steps of the editing commands on a form with every kind of data:
// each edit against the same change made with the document's own functions,
// its undo back to the form before and its redo forward again, merging, and
// the records the steps hold. The sanitizer build's leak check sees every
// record a step forgets to release.

#include "core/docedits.h"
#include "tests/core/formfixtures.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A deep copy of the categories, to compare a later state with.
std::unique_ptr<TFormDocument> Copy(const TFormDocument &doc)
{
    // CopyKatsFrom fills a fresh document. DocumentDifference then compares a later state against
    // it, and an empty string means equal.
    auto copy = std::make_unique<TFormDocument>();
    copy->CopyKatsFrom(doc);
    return copy;
}

// Renders one notification as, for example, "undone 0 [2]" for category 0 with field 2 selected,
// so the shown list compares as plain strings.
std::string Describe(const TDocSelection &sel, TStepTurn turn)
{
    std::ostringstream s;
    s << (turn == TStepTurn::done ? "done " : turn == TStepTurn::undone ? "undone " : "redone ") << sel.kat << " [";
    for (qsizetype i = 0; i < sel.fields.size(); ++i)
        s << (i ? " " : "") << sel.fields[i];
    s << "]";
    return s.str();
}

// FillRichDocument's form: 0 "Kunde" (properties; fields Name, Lieferung
// with rows and pictures, Ja, Alt of an unknown kind), 1 "Leer" (no
// properties, no fields), 2 "Größe" (properties; one field). One undo stack
// over it, and every selection the steps asked to show.
struct TRig {
    TFormDocument doc;
    QUndoStack stack;
    std::vector<std::string> shown;
    // edits is declared after doc and shown, so both exist when it is built. The callback records
    // every selection a step asks to show, together with whether it was done, undone or redone.
    TDocEdits edits{doc, [this](const TDocSelection &sel, TStepTurn turn) { shown.push_back(Describe(sel, turn)); }};

    TRig() { FillRichDocument(doc); }
    // Empty when nothing has been shown yet.
    std::string LastShown() const { return shown.empty() ? std::string() : shown.back(); }
};

const QString kText = QStringLiteral("Schritt");

// What a copy put on the clipboard: the whole rich form, and fields of two
// categories.
std::unique_ptr<TFormDocument> KatPart()
{
    auto part = std::make_unique<TFormDocument>();
    FillRichDocument(*part);
    return part;
}

std::unique_ptr<TFormDocument> FieldPart()
{
    auto part = std::make_unique<TFormDocument>();
    FillRichDocument(*part);
    // Removing category 1 and the first field of category 0 leaves two categories with three
    // fields and one field. These are the four fields that the paste cases select afterwards.
    part->DeleteKat(1);
    // GetObject(0) picks the category that DeleteProd then works on, the same pattern the
    // expectations below follow.
    part->kats->GetObject(0);
    part->DeleteProd(0);
    return part;
}

using TMake = std::function<std::unique_ptr<TDocStep>(TDocEdits &, const TDocSelection &)>;

// Besides being the selection when the command runs, sel is what undo must show; after is what the
// push and every redo must show.
struct TEditCase {
    const char *name;
    TDocSelection sel; // when the command runs
    TMake make;
    std::function<void(TFormDocument &)> expect; // the same edit by the document's own functions
    TDocSelection after;
};

// A reference into the document, for expectations that set a member of a field directly.
ProdRec &Field(TFormDocument &doc, int32_t kat, uint32_t j) { return *doc.Kat(kat)->prods->At(j); }

// Every edit of the window; cut is delete with another text.
std::vector<TEditCase> EditCases()
{
    // Each expect makes the same change on a copy through the document's own functions, and
    // RunEdit compares the step's result with it.
    return {
        {"new category",
         {0, {1}},
         [](TDocEdits &e, const TDocSelection &s) { return e.NewKat(kText, s, "Neu"); },
         [](TFormDocument &d) { d.AddKat(QStringLiteral("Neu")); },
         {3, {}}},
        {"rename a category other than the selected one",
         {2, {0}},
         [](TDocEdits &e, const TDocSelection &s) { return e.RenameKat(kText, s, 0, "Kundin"); },
         [](TFormDocument &d) { TFormDocument::SetKatName(*d.Kat(0), QStringLiteral("Kundin")); },
         {0, {}}},
        {"category dialog",
         {0, {1}},
         [](TDocEdits &e, const TDocSelection &s) {
             return e.EditKat(kText, s, {"Kundin", "Neu\r\nText", "k.png", 4.25, 0, false});
         },
         [](TFormDocument &d) {
             // The dialog's result is a rename plus the properties, and the text keeps its \r\n
             // line break unchanged.
             TFormDocument::SetKatName(*d.Kat(0), QStringLiteral("Kundin"));
             d.SetKatProps(*d.Kat(0), QStringLiteral("Neu\r\nText"), QStringLiteral("k.png"), 4.25, 0, false);
         },
         {0, {1}}},
        {"category dialog confirmed first with its defaults",
         {1, {}},
         [](TDocEdits &e, const TDocSelection &s) {
             // Leer has no properties, so confirming the dialog with these defaults still creates
             // them and counts as a change.
             return e.EditKat(kText, s, {"Leer", "", "", 3.0, 0, false});
         },
         [](TFormDocument &d) { d.SetKatProps(*d.Kat(1), QString(), QString(), 3.0, 0, false); },
         {1, {}}},
        {"delete category",
         {0, {1}},
         [](TDocEdits &e, const TDocSelection &s) { return e.DeleteKat(kText, s); },
         [](TFormDocument &d) { d.DeleteKat(0); },
         {0, {}}},
        {"delete the last category",
         {2, {0}},
         [](TDocEdits &e, const TDocSelection &s) { return e.DeleteKat(kText, s); },
         [](TFormDocument &d) { d.DeleteKat(2); },
         {1, {}}},
        {"category up",
         {2, {0}},
         [](TDocEdits &e, const TDocSelection &s) { return e.MoveKat(kText, s, -1); },
         [](TFormDocument &d) { d.kats->Change(1, 2); },
         {1, {0}}},
        {"category down",
         {0, {1, 3}},
         [](TDocEdits &e, const TDocSelection &s) { return e.MoveKat(kText, s, +1); },
         [](TFormDocument &d) { d.kats->Change(0, 1); },
         {1, {1, 3}}},
        {"paste categories",
         {0, {2}},
         [](TDocEdits &e, const TDocSelection &s) { return e.PasteKats(kText, s, *KatPart(), 1); },
         [](TFormDocument &d) {
             const auto part = KatPart();
             // Categories are inserted one by one at 1, 2 and 3 in the part's order, and the
             // selection shown afterwards is the first of them.
             for (int32_t i = 0; i < part->KatCount(); ++i)
                 d.InsertKatCopy(1 + i, *part->Kat(i));
         },
         {1, {}}},
        {"paste categories behind the last",
         {-1, {}},
         [](TDocEdits &e, const TDocSelection &s) { return e.PasteKats(kText, s, *KatPart(), 3); },
         [](TFormDocument &d) {
             const auto part = KatPart();
             // Index 3 is one past the last category, which still counts as a place to paste.
             for (int32_t i = 0; i < part->KatCount(); ++i)
                 d.InsertKatCopy(3 + i, *part->Kat(i));
         },
         {3, {}}},
        {"new text field",
         {2, {0}},
         [](TDocEdits &e, const TDocSelection &s) { return e.NewProd(kText, s, "Feld", fkText, 6.0, 1.25); },
         [](TFormDocument &d) {
             d.kats->GetObject(2);
             // The new field goes behind the last one. So category 2, with one field, selects
             // index 1, and category 0, with four, selects index 4.
             d.AddProd(QStringLiteral("Feld"), fkText, 6.0, 1.25);
         },
         {2, {1}}},
        {"new check box in an empty category",
         {1, {}},
         [](TDocEdits &e, const TDocSelection &s) { return e.NewProd(kText, s, "Feld", fkCheck, 0.5, 0.5); },
         [](TFormDocument &d) {
             d.kats->GetObject(1);
             d.AddProd(QStringLiteral("Feld"), fkCheck, 0.5, 0.5);
         },
         {1, {0}}},
        {"new single-answer box",
         {0, {0, 2}},
         [](TDocEdits &e, const TDocSelection &s) { return e.NewProd(kText, s, "Feld", fkRadio, 4.5, 0.75); },
         [](TFormDocument &d) {
             d.kats->GetObject(0);
             d.AddProd(QStringLiteral("Feld"), fkRadio, 4.5, 0.75);
         },
         {0, {4}}},
        {"delete fields that are not contiguous",
         {0, {0, 2, 3}},
         [](TDocEdits &e, const TDocSelection &s) { return e.DeleteProds(kText, s); },
         [](TFormDocument &d) {
             // Deleting from the highest index down keeps the lower indexes valid for each next
             // deletion.
             d.kats->GetObject(0);
             d.DeleteProd(3);
             d.DeleteProd(2);
             d.DeleteProd(0);
         },
         {0, {}}},
        {"delete the only field",
         {2, {0}},
         [](TDocEdits &e, const TDocSelection &s) { return e.DeleteProds(kText, s); },
         [](TFormDocument &d) {
             d.kats->GetObject(2);
             d.DeleteProd(0);
         },
         {2, {}}},
        {"field up",
         {0, {1, 2}},
         [](TDocEdits &e, const TDocSelection &s) { return e.MoveProd(kText, s, -1); },
         [](TFormDocument &d) { d.Kat(0)->prods->Change(0, 1); },
         {0, {0, 2}}},
        {"field down",
         {0, {1, 3}},
         [](TDocEdits &e, const TDocSelection &s) { return e.MoveProd(kText, s, +1); },
         [](TFormDocument &d) { d.Kat(0)->prods->Change(1, 2); },
         {0, {2, 3}}},
        {"fields to another category",
         {0, {0, 2, 3}},
         [](TDocEdits &e, const TDocSelection &s) { return e.MoveProdsToKat(kText, s, 2); },
         [](TFormDocument &d) {
             // The fields are taken from the highest index down, and each is placed behind those
             // already in category 2. Category 2 therefore receives them as 3, 2, 0 after its own
             // field.
             d.kats->GetObject(0);
             d.MoveProd(3, 2, 1);
             d.MoveProd(2, 2, 2);
             d.MoveProd(0, 2, 3);
         },
         {0, {}}},
        {"field to an empty category",
         {2, {0}},
         [](TDocEdits &e, const TDocSelection &s) { return e.MoveProdsToKat(kText, s, 1); },
         [](TFormDocument &d) {
             d.kats->GetObject(2);
             d.MoveProd(0, 1, 0);
         },
         {2, {}}},
        {"name of the first selected field",
         {0, {1, 3}},
         [](TDocEdits &e, const TDocSelection &s) { return e.ProdName(kText, s, "Neuer\r\nName", 1); },
         [](TFormDocument &d) { TFormDocument::SetProdName(Field(d, 0, 1), QStringLiteral("Neuer\r\nName")); },
         {0, {1, 3}}},
        {"width",
         {0, {3}},
         [](TDocEdits &e, const TDocSelection &s) { return e.ProdWidth(kText, s, 2.5, 1); },
         [](TFormDocument &d) { Field(d, 0, 3).width = 2.5; },
         {0, {3}}},
        {"height",
         {2, {0}},
         [](TDocEdits &e, const TDocSelection &s) { return e.ProdHeight(kText, s, 0.75, 1); },
         [](TFormDocument &d) { Field(d, 2, 0).height = 0.75; },
         {2, {0}}},
        {"kind",
         {0, {0}},
         [](TDocEdits &e, const TDocSelection &s) { return e.ProdKind(kText, s, fkCheck); },
         [](TFormDocument &d) { Field(d, 0, 0).kind = fkCheck; },
         {0, {0}}},
        {"paste fields",
         {2, {0}},
         [](TDocEdits &e, const TDocSelection &s) { return e.PasteProds(kText, s, *FieldPart(), 1); },
         [](TFormDocument &d) {
             const auto part = FieldPart();
             d.kats->GetObject(2);
             int32_t at = 1;
             // Every field of every category in the part is inserted in order from position 1, so
             // the four pasted fields become the selection 1 to 4.
             for (int32_t i = 0; i < part->KatCount(); ++i)
                 for (uint32_t j = 0; j < part->Kat(i)->prods->count; ++j)
                     d.InsertProdCopy(at++, *part->Kat(i)->prods->At(j));
         },
         {2, {1, 2, 3, 4}}},
        {"paste fields into an empty category",
         {1, {}},
         [](TDocEdits &e, const TDocSelection &s) { return e.PasteProds(kText, s, *FieldPart(), 0); },
         [](TFormDocument &d) {
             const auto part = FieldPart();
             d.kats->GetObject(1);
             int32_t at = 0;
             for (int32_t i = 0; i < part->KatCount(); ++i)
                 for (uint32_t j = 0; j < part->Kat(i)->prods->count; ++j)
                     d.InsertProdCopy(at++, *part->Kat(i)->prods->At(j));
         },
         {1, {0, 1, 2, 3}}},
    };
}

// How a step leaves the test: never pushed, undone, or applied. A step that
// inserts owns its records in the first two, one that removes in the last.
enum class TEnd { dropped, undone, applied };

// Applies expect to a copy to get the target state. It then checks that building the step leaves
// the document alone, since QUndoStack::push runs redo itself, that the push reaches the target,
// and that three undo/redo cycles move between both states and show the right selections.
void RunEdit(const TEditCase &c, TEnd end)
{
    TRig rig;
    const auto before = Copy(rig.doc);
    const auto expected = Copy(rig.doc);
    c.expect(*expected);
    // A case whose expectation changes nothing could not tell a working step from an empty one.
    ASSERT_NE(DocumentDifference(*expected, *before), std::string()) << "the case changes nothing";

    std::unique_ptr<TDocStep> step = c.make(rig.edits, c.sel);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(DocumentDifference(rig.doc, *before), std::string()) << "changed before the first redo";
    // Returning here destroys the step without it ever being pushed, the first of the three ends
    // that the leak check watches.
    if (end == TEnd::dropped)
        return;
    rig.stack.push(step.release());
    ASSERT_EQ(rig.stack.count(), 1);
    EXPECT_EQ(DocumentDifference(rig.doc, *expected), std::string());
    EXPECT_EQ(rig.LastShown(), Describe(c.after, TStepTurn::done));
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        rig.stack.undo();
        EXPECT_EQ(DocumentDifference(rig.doc, *before), std::string());
        EXPECT_EQ(rig.LastShown(), Describe(c.sel, TStepTurn::undone));
        rig.stack.redo();
        EXPECT_EQ(DocumentDifference(rig.doc, *expected), std::string());
        EXPECT_EQ(rig.LastShown(), Describe(c.after, TStepTurn::redone));
    }
    // Seven notifications: the one from the push, plus an undo and a redo in each of three cycles.
    EXPECT_EQ(rig.shown.size(), 7u);
    // Undoing last makes the stack, which is destroyed with the rig, delete the step in its undone
    // state.
    if (end == TEnd::undone)
        rig.stack.undo();
}

TEST(DocEdits, EveryEditUndoesToTheFormBeforeAndRedoesToTheFormAfter)
{
    for (const TEditCase &c : EditCases()) {
        for (TEnd end : {TEnd::dropped, TEnd::undone, TEnd::applied}) {
            SCOPED_TRACE(std::string(c.name) + (end == TEnd::dropped  ? ", dropped"
                                                : end == TEnd::undone ? ", destroyed undone"
                                                                      : ", destroyed applied"));
            RunEdit(c, end);
        }
    }
}

TEST(DocEdits, StepsInARowUndoAndRedoThroughEveryState)
{
    // Each step's indexes hold only in the form the steps before it left.
    TRig rig;
    const auto part = FieldPart();
    // Only the first step uses the selection passed in. The others carry their own, such as
    // category 3, which exists only after NewKat.
    const std::vector<TMake> steps = {
        [](TDocEdits &e, const TDocSelection &s) { return e.NewKat(kText, s, "Neu"); },
        [](TDocEdits &e, const TDocSelection &) {
            return e.NewProd(kText, {3, {}}, "a", fkText, 6, 1.25);
        },
        [&part](TDocEdits &e, const TDocSelection &) {
            return e.PasteProds(kText, {3, {0}}, *part, 1);
        },
        [](TDocEdits &e, const TDocSelection &) {
            return e.MoveProd(kText, {3, {2}}, -1);
        },
        [](TDocEdits &e, const TDocSelection &) {
            return e.ProdWidth(kText, {3, {1}}, 9.0, 1);
        },
        [](TDocEdits &e, const TDocSelection &) {
            return e.DeleteKat(kText, {0, {}});
        },
        [](TDocEdits &e, const TDocSelection &) {
            return e.MoveProdsToKat(kText, {2, {0, 1, 4}}, 0);
        },
        [](TDocEdits &e, const TDocSelection &) {
            return e.DeleteProds(kText, {2, {0, 1}});
        },
        [](TDocEdits &e, const TDocSelection &) {
            return e.EditKat(kText, {0, {}}, {"Voll", "i", "", 2, 1, true});
        },
        [](TDocEdits &e, const TDocSelection &) {
            return e.MoveKat(kText, {2, {}}, -1);
        },
        [&part](TDocEdits &e, const TDocSelection &) {
            return e.PasteKats(kText, {0, {}}, *part, 0);
        },
        [](TDocEdits &e, const TDocSelection &) {
            return e.ProdKind(kText, {0, {1}}, fkText);
        },
        [](TDocEdits &e, const TDocSelection &) {
            return e.ProdName(kText, {2, {0}}, "x", 2);
        },
        [](TDocEdits &e, const TDocSelection &) { return e.RenameKat(kText, {}, 1, "Zweite"); },
    };
    std::vector<std::unique_ptr<TFormDocument>> states;
    // states[i] is the form before step i, and states[i + 1] is the form after it.
    states.push_back(Copy(rig.doc));
    for (size_t i = 0; i < steps.size(); ++i) {
        std::unique_ptr<TDocStep> step = steps[i](rig.edits, {0, {}});
        ASSERT_NE(step, nullptr) << "step " << i;
        rig.stack.push(step.release());
        ASSERT_NE(DocumentDifference(rig.doc, *states.back()), std::string()) << "step " << i;
        states.push_back(Copy(rig.doc));
    }
    ASSERT_EQ(rig.stack.count(), int(steps.size()));
    // A second pass shows that steps already undone and redone once can be undone again.
    for (int pass = 0; pass < 2; ++pass) {
        // i-- > 0 runs i from the last index down to 0 and stops before the unsigned index wraps.
        for (size_t i = steps.size(); i-- > 0;) {
            rig.stack.undo();
            EXPECT_EQ(DocumentDifference(rig.doc, *states[i]), std::string()) << "undo to state " << i;
        }
        for (size_t i = 1; i <= steps.size(); ++i) {
            rig.stack.redo();
            EXPECT_EQ(DocumentDifference(rig.doc, *states[i]), std::string()) << "redo to state " << i;
        }
    }
    // Half undone: the stack then holds steps in both states.
    for (int i = 0; i < 7; ++i)
        rig.stack.undo();
    // Seven undos from the end leave the form after the seventh step, states[7].
    EXPECT_EQ(DocumentDifference(rig.doc, *states[7]), std::string());
}

// ---- merging ----

struct TMergeCase {
    // The pushes run in order, and groups must add up to their count.
    const char *name;
    std::vector<TMake> pushes;
    std::vector<int> groups; // how many pushes each step of the stack took in
};

// The burst number groups typing: pushes for the same field with the same number merge, and a new
// number starts a new step.
TMake Name(TDocSelection sel, const char *name, qint64 burst)
{
    return [=](TDocEdits &e, const TDocSelection &) { return e.ProdName(kText, sel, name, burst); };
}

TMake Width(TDocSelection sel, double width, qint64 burst)
{
    return [=](TDocEdits &e, const TDocSelection &) { return e.ProdWidth(kText, sel, width, burst); };
}

TMake Height(TDocSelection sel, double height, qint64 burst)
{
    return [=](TDocEdits &e, const TDocSelection &) { return e.ProdHeight(kText, sel, height, burst); };
}

TMake Kind(TDocSelection sel, int32_t kind)
{
    return [=](TDocEdits &e, const TDocSelection &) { return e.ProdKind(kText, sel, kind); };
}

TMake Rename(int32_t index, const char *name)
{
    return [=](TDocEdits &e, const TDocSelection &) { return e.RenameKat(kText, {index, {}}, index, name); };
}

TMake NewKat()
{
    return [](TDocEdits &e, const TDocSelection &) { return e.NewKat(kText, {0, {}}, QString()); };
}

TEST(DocEdits, EditorsAndTheNewCategoryNameMergeAsTheWindowTypes)
{
    // ProdName changes only the first selected field, so f1 edits field 1 and f2 edits field 2 of
    // category 0, while other is field 0 of category 2.
    const TDocSelection f1{0, {1, 2}}, f2{0, {2}}, other{2, {0}};
    // Merging needs the same command, the same field and the same burst. A kind change and a
    // rename never merge, and a new category merges only with the first rename of itself.
    const std::vector<TMergeCase> cases = {
        {"name typed in one burst", {Name(f1, "L", 7), Name(f1, "Li", 7), Name(f1, "Lie", 7)}, {3}},
        {"name typed in two bursts", {Name(f1, "L", 7), Name(f1, "Li", 7), Name(f1, "Lie", 8)}, {2, 1}},
        {"two fields in one burst", {Name(f1, "x", 7), Name(f2, "y", 7), Name(f2, "yz", 7)}, {1, 2}},
        {"the same row of another category", {Width({0, {0}}, 1, 7), Width({2, {0}}, 2, 7)}, {1, 1}},
        {"width stepped", {Width(f1, 1.5, 7), Width(f1, 2.0, 7), Width(f1, 2.5, 7)}, {3}},
        {"height stepped, then width", {Height(other, 1, 7), Height(other, 2, 7), Width(other, 3, 7)}, {2, 1}},
        {"kind never merges", {Kind(f1, fkText), Kind(f1, fkCheck)}, {1, 1}},
        {"a new category takes the name typed into it once", {NewKat(), Rename(3, "Neu"), Rename(3, "Neuer")}, {2, 1}},
        {"a rename of another category is a step of its own", {NewKat(), Rename(2, "Anders")}, {1, 1}},
        {"renames never merge", {Rename(1, "A"), Rename(1, "AB")}, {1, 1}},
    };
    for (const TMergeCase &c : cases) {
        SCOPED_TRACE(c.name);
        TRig rig;
        std::vector<std::unique_ptr<TFormDocument>> states; // before the first push, after each step
        states.push_back(Copy(rig.doc));
        size_t next = 0;
        for (int group : c.groups) {
            for (int i = 0; i < group; ++i) {
                // The selection passed in is ignored, because each push carries its own.
                std::unique_ptr<TDocStep> step = c.pushes[next++](rig.edits, {});
                ASSERT_NE(step, nullptr);
                // QUndoStack offers each push to the top step, which takes it in when their ids
                // match and its mergeWith accepts.
                rig.stack.push(step.release());
            }
            states.push_back(Copy(rig.doc));
        }
        // One stack step per group proves which pushes merged.
        ASSERT_EQ(rig.stack.count(), int(c.groups.size()));
        for (size_t g = c.groups.size(); g-- > 0;) {
            rig.stack.undo();
            EXPECT_EQ(DocumentDifference(rig.doc, *states[g]), std::string()) << "undo to " << g;
        }
        for (size_t g = 1; g <= c.groups.size(); ++g) {
            rig.stack.redo();
            EXPECT_EQ(DocumentDifference(rig.doc, *states[g]), std::string()) << "redo to " << g;
        }
    }
}

TEST(DocEdits, MergedStepShowsTheFirstSelectionOnUndoAndTheLastOnRedo)
{
    TRig rig;
    // NewKat selects the new category as 3, and the rename of it that follows merges into the same
    // step.
    rig.stack.push(rig.edits.NewKat(kText, {0, {2}}, QString()).release());
    rig.stack.push(rig.edits.RenameKat(kText, {3, {}}, 3, QStringLiteral("Neu")).release());
    ASSERT_EQ(rig.stack.count(), 1);
    rig.stack.undo();
    EXPECT_EQ(rig.LastShown(), "undone 0 [2]");
    rig.stack.redo();
    EXPECT_EQ(rig.LastShown(), "redone 3 []");
    // The redo also restores the name typed in, not only the new category.
    EXPECT_EQ(WStr(rig.doc.Kat(3)->name), QStringLiteral("Neu"));
}

TEST(DocEdits, BurstThatEndsWhereItBeganLeavesNoStep)
{
    TRig rig;
    // A width step beneath gives the stack something to undo after the name burst is gone.
    rig.stack.push(rig.edits.ProdWidth(kText, {2, {0}}, 1.0, 1).release());
    const auto before = Copy(rig.doc);
    // The name of field 2 in category 0, Ja, is typed away and back, so the merged step ends with
    // no change and leaves the stack.
    for (const char *name : {"Jax", "Jaxy", "Jax", "Ja"})
        rig.stack.push(rig.edits.ProdName(kText, {0, {2}}, QString::fromUtf8(name), 2).release());
    EXPECT_EQ(rig.stack.count(), 1);
    EXPECT_EQ(DocumentDifference(rig.doc, *before), std::string());
    // The step before it is still the one undone next.
    rig.stack.undo();
    // ProdWidth had set the width to 1.0, and undo restores 18.0; index 0 shows that nothing is
    // left to undo.
    EXPECT_EQ(Field(rig.doc, 2, 0).width, 18.0);
    EXPECT_EQ(rig.stack.index(), 0);
}

TEST(DocEdits, EditThatChangesNothingIsNoStep)
{
    // Each value equals what the rich form already holds, so the pushed step is removed at once.
    const std::vector<std::pair<const char *, TMake>> cases = {
        {"same name", Name({0, {2}}, "Ja", 1)},
        {"same width", Width({2, {0}}, 18.0, 1)},
        {"same height", Height({2, {0}}, 2.5, 1)},
        {"same kind", Kind({0, {0}}, fkText)},
        {"same category name", Rename(1, "Leer")},
        {"same dialog values",
         [](TDocEdits &e, const TDocSelection &) {
             return e.EditKat(kText, {2, {}}, {QStringLiteral("Größe"), "", "", 3.0, 0, false});
         }},
    };
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        TRig rig;
        const auto before = Copy(rig.doc);
        std::unique_ptr<TDocStep> step = make(rig.edits, {});
        ASSERT_NE(step, nullptr);
        rig.stack.push(step.release());
        EXPECT_EQ(rig.stack.count(), 0);
        // Not even the redo run by the push asked for a selection to be shown.
        EXPECT_TRUE(rig.shown.empty());
        EXPECT_EQ(DocumentDifference(rig.doc, *before), std::string());
    }
}

TEST(DocEdits, CommandsWithNothingToDoMakeNoStep)
{
    TFormDocument empty;
    TFormDocument noFields;
    noFields.AddKat(QStringLiteral("ohne Felder"));
    // Each command returns nullptr for indexes out of range, moves past either end, empty
    // selections and pastes with nothing in them. One past the last category is still a place to
    // paste, so 4 is beyond it while 3 was allowed.
    const std::vector<std::pair<const char *, std::function<std::unique_ptr<TDocStep>(TDocEdits &)>>> cases = {
        {"rename a category that is not there", [](TDocEdits &e) { return e.RenameKat(kText, {}, 3, "x"); }},
        {"dialog without a category",
         [](TDocEdits &e) {
             return e.EditKat(kText, {-1, {}}, {});
         }},
        {"delete without a category",
         [](TDocEdits &e) {
             return e.DeleteKat(kText, {-1, {}});
         }},
        {"delete a category that is not there",
         [](TDocEdits &e) {
             return e.DeleteKat(kText, {3, {}});
         }},
        {"first category up",
         [](TDocEdits &e) {
             return e.MoveKat(kText, {0, {}}, -1);
         }},
        {"last category down",
         [](TDocEdits &e) {
             return e.MoveKat(kText, {2, {}}, +1);
         }},
        {"paste categories beyond the end", [](TDocEdits &e) { return e.PasteKats(kText, {}, *KatPart(), 4); }},
        {"paste no categories", [&empty](TDocEdits &e) { return e.PasteKats(kText, {}, empty, 0); }},
        {"new field without a category",
         [](TDocEdits &e) {
             return e.NewProd(kText, {-1, {}}, "x", fkText, 1, 1);
         }},
        {"delete no fields",
         [](TDocEdits &e) {
             return e.DeleteProds(kText, {0, {}});
         }},
        {"delete a field that is not there",
         [](TDocEdits &e) {
             return e.DeleteProds(kText, {0, {1, 4}});
         }},
        {"first field up",
         [](TDocEdits &e) {
             return e.MoveProd(kText, {0, {0, 1}}, -1);
         }},
        {"last field down",
         [](TDocEdits &e) {
             return e.MoveProd(kText, {0, {3}}, +1);
         }},
        {"fields to their own category",
         [](TDocEdits &e) {
             return e.MoveProdsToKat(kText, {0, {1}}, 0);
         }},
        {"fields to no category",
         [](TDocEdits &e) {
             return e.MoveProdsToKat(kText, {0, {1}}, 3);
         }},
        {"no fields to another category",
         [](TDocEdits &e) {
             return e.MoveProdsToKat(kText, {0, {}}, 1);
         }},
        {"paste fields without a category", [](TDocEdits &e) { return e.PasteProds(kText, {}, *FieldPart(), 0); }},
        {"paste fields beyond the end",
         [](TDocEdits &e) {
             // Category 2 has one field, so 1 is the last place to paste and 2 is beyond it.
             return e.PasteProds(kText, {2, {}}, *FieldPart(), 2);
         }},
        {"paste categories without fields",
         [&noFields](TDocEdits &e) {
             return e.PasteProds(kText, {0, {}}, noFields, 0);
         }},
        {"edit without a selected field",
         [](TDocEdits &e) {
             return e.ProdWidth(kText, {0, {}}, 2, 1);
         }},
        {"edit a field that is not there",
         [](TDocEdits &e) {
             // Category 1 has no fields, so field 0 is not there.
             return e.ProdKind(kText, {1, {0}}, fkCheck);
         }},
    };
    // One rig serves every case, since none of them may change it.
    TRig rig;
    const auto before = Copy(rig.doc);
    for (const auto &[name, make] : cases)
        EXPECT_EQ(make(rig.edits), nullptr) << name;
    EXPECT_EQ(DocumentDifference(rig.doc, *before), std::string());
}

// ---- records held by the steps ----

TEST(DocEdits, StepThatCannotMakeItsRecordsLeavesNothingBehind)
{
    // Each allocation of the copies fails once in turn; the copies made
    // before it are the step's, released with it.
    TRig rig;
    const auto part = KatPart();
    const auto before = Copy(rig.doc);
    int failures = 0;
    // n chooses which allocation fails. The loop ends at the first n beyond every allocation the
    // paste makes, when PasteKats succeeds.
    for (int n = 0;; ++n) {
        const TFailingAllocation failing(n);
        try {
            std::unique_ptr<TDocStep> step = rig.edits.PasteKats(kText, {0, {}}, *part, 1);
            // The step that succeeds is dropped without being pushed when the loop leaves its
            // scope.
            break;
        } catch (const EOutOfMemory &) {
            ++failures;
        }
    }
    // More than 20 runs failed, so many separate allocations were each made to fail.
    EXPECT_GT(failures, 20);
    // No run, failing or not, touched the document, since no step was pushed.
    EXPECT_EQ(DocumentDifference(rig.doc, *before), std::string());
}

} // namespace
