// The category and field lists, the commands beside them, the two dialogs,
// undo and the clipboard, driven through the real widgets of the window.

#include "core/clipboardform.h"
#include "gui/fields/categorydialogs.h"
#include "gui/main/mainwindow.h"
#include "gui/widgets/filenameedit.h"
#include "language/messages.h"
#include "tests/core/formfixtures.h"
#include "tests/gui/main/windowfixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

#include <functional>

namespace {

using TCategories = QList<QPair<QString, QStringList>>;
using TAction = std::function<void(TMainForm &)>;

// Record names are stored as UTF-16 pointers; a null pointer becomes a null QString rather than
// being read, so helpers that collect names can pass every record's name straight through.
QString Text(const char16_t *s) { return s ? QString::fromUtf16(s) : QString(); }

// The window's document replaced by categories of text fields (width 5,
// height 1), as Open would show it: the first category selected.
void Load(TMainForm &w, const TCategories &cats)
{
    // Every category is added before DocumentReplaced runs, so the window rebuilds its lists once
    // from the finished document. Tests that edit records directly later call DocumentReplaced
    // again for the same reason.
    w.Session().Doc().NewAll();
    for (const auto &[name, fields] : cats) {
        w.Session().Doc().AddKat(name);
        for (const QString &f : fields)
            w.Session().Doc().AddProd(f, fkText, 5.0, 1.0);
    }
    w.DocumentReplaced();
}

// Lists the names of category kat's fields in document order. A negative index gives an empty
// list, so callers may pass SelectedKat(w) even when no category is selected and compare it with
// an empty field list.
QStringList FieldNames(const TMainForm &w, int kat)
{
    QStringList names;
    if (kat < 0)
        return names;
    const KatRec *k = w.Session().Doc().Kat(kat);
    for (uint32_t j = 0; j < k->prods->count; ++j)
        names << Text(k->prods->At(j)->name);
    return names;
}

// Category names in document order. Tests compare this with the rows of ListView2 to check that
// the list mirrors the document after each command.
QStringList KatNames(const TMainForm &w)
{
    QStringList names;
    for (int i = 0; i < w.Session().Doc().KatCount(); ++i)
        names << Text(w.Session().Doc().Kat(i)->name);
    return names;
}

// Reads only the top-level items' first column, which is all either list shows.
QStringList Rows(const QTreeWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0);
    return rows;
}

// Makes item i the current one rather than only selected it; the tests then expect ListView1 to
// switch to that category's fields.
void SelectKat(TMainForm &w, int i)
{
    Ctl<QTreeWidget>(w, "ListView2")->setCurrentItem(Ctl<QTreeWidget>(w, "ListView2")->topLevelItem(i));
}

// The selection is cleared first, so the given rows replace any earlier selection instead of
// adding to it. Their order does not matter: tests pass unsorted rows such as {3, 1, 2} to check
// how the window picks the first selected field.
void SelectFields(TMainForm &w, const QList<int> &rows)
{
    Ctl<QTreeWidget>(w, "ListView1")->clearSelection();
    for (int j : rows)
        Ctl<QTreeWidget>(w, "ListView1")->topLevelItem(j)->setSelected(true);
}

// The document serialized with the session's settings. Byte equality is the strictest check the
// tests use that undo, cancel or a no-op left everything exactly as it was.
QByteArray Bytes(const TMainForm &w) { return WriteToBytes(w.Session().Doc(), w.Session().Settings()); }

// Tests treat a title ending in "*]" as the marker for unsaved changes and expect it to follow the
// document's changed flag.
bool TitleStarred(const TMainForm &w) { return w.windowTitle().endsWith(QStringLiteral("*]")); }

// A step answering the move-to-category dialog with entry `index`.
TModalScript::Step PickCategory(int index)
{
    // The index is captured by value because the step runs later, once the dialog is open. QVERIFY
    // returns from the lambda on failure, so a dialog of another type is never clicked.
    return [index](QWidget *dialog) {
        auto *f = qobject_cast<TAndereKategorieForm *>(dialog);
        QVERIFY(f);
        Ctl<QComboBox>(*f, "ComboBox1")->setCurrentIndex(index);
        Ctl<QPushButton>(*f, "BitBtn1")->click();
    };
}

// A step that fills the category dialog and confirms it; what the dialog
// showed when it opened goes to *shown.
struct TKatDialogValues {
    // Each member matches one control of the category dialog: name is Edit1, bild is
    // FilenameEdit1, intro is Memo1.
    QString name, bild, intro;
    // BildBreitEd's value.
    double breite = 0;
    // below is RadioButton2 being checked; unter is CheckBox1.
    bool below = false, unter = false;
};

// The braced values follow the order of the members in TKatDialogValues, so any change to that
// struct must change this list to match.
TKatDialogValues Read(const TKategorieBearbeitenForm &f)
{
    return {Ctl<QLineEdit>(f, "Edit1")->text(),
            Ctl<TFilenameEdit>(f, "FilenameEdit1")->text(),
            Ctl<QPlainTextEdit>(f, "Memo1")->toPlainText(),
            Ctl<QDoubleSpinBox>(f, "BildBreitEd")->value(),
            Ctl<QRadioButton>(f, "RadioButton2")->isChecked(),
            Ctl<QCheckBox>(f, "CheckBox1")->isChecked()};
}

// When given, shown is filled before any setter runs, so it records what the dialog displayed on
// opening and not what the step typed. ok picks BitBtn1, which confirms; otherwise it picks
// BitBtn2, the button the tests press to leave without a change.
TModalScript::Step FillKatDialog(const TKatDialogValues &v, TKatDialogValues *shown = nullptr, bool ok = true)
{
    return [v, shown, ok](QWidget *dialog) {
        auto *f = qobject_cast<TKategorieBearbeitenForm *>(dialog);
        QVERIFY(f);
        if (shown)
            *shown = Read(*f);
        Ctl<QLineEdit>(*f, "Edit1")->setText(v.name);
        Ctl<TFilenameEdit>(*f, "FilenameEdit1")->setText(v.bild);
        Ctl<QPlainTextEdit>(*f, "Memo1")->setPlainText(v.intro);
        Ctl<QDoubleSpinBox>(*f, "BildBreitEd")->setValue(v.breite);
        (v.below ? Ctl<QRadioButton>(*f, "RadioButton2") : Ctl<QRadioButton>(*f, "RadioButton1"))->setChecked(true);
        Ctl<QCheckBox>(*f, "CheckBox1")->setChecked(v.unter);
        (ok ? Ctl<QPushButton>(*f, "BitBtn1") : Ctl<QPushButton>(*f, "BitBtn2"))->click();
    };
}

} // namespace

// A Qt Test class in which each private slot is one test. A slot ending in _data fills a table
// that the slot of the same name reads row by row with QFETCH, and runs once for each row.
class EditCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Test mode points the standard writable locations at test folders, so settings written while
    // the windows run stay out of the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void emptyDocumentWaitsForACategory();
    void openFillsTheListsAndSelectsTheFirstCategory();
    void columnSpansTheListLessTen();
    void newCategoryIsNamedInPlace();
    void newFieldOfEachKind_data();
    void newFieldOfEachKind();
    void newFieldWithoutCategoryDoesNothing();
    void selectingShowsWithoutChanging();
    void editorsChangeTheFirstSelectedFieldOnly_data();
    void editorsChangeTheFirstSelectedFieldOnly();
    void ctrlASelectsEveryField();
    void deleteRemovesEverySelectedField_data();
    void deleteRemovesEverySelectedField();
    void moveFieldUpAndDown_data();
    void moveFieldUpAndDown();
    void moveToOtherCategoryArrivesReversed();
    void moveToOtherCategoryWithoutOtherDoesNothing();
    void moveCategoryCarriesFieldsAndProperties();
    void categoryDialogShowsAndSetsProperties();
    void categoryDialogCancelledLeavesEverything();
    void doubleClickOpensTheDialog();
    void deleteCategoryAsks_data();
    void deleteCategoryAsks();
    void everyCommandUndoesToTheBytesBefore_data();
    void everyCommandUndoesToTheBytesBefore();
    void commandsSurviveSaveAndReload();
    void typingIsOneStepPerBurst();
    void undoToTheSavedStateClearsTheStar();
    void pastingWhatIsNoFormChangesNothing_data();
    void pastingWhatIsNoFormChangesNothing();
    void clipboardReaderSurvivesEveryTruncation();
    void copyAndPasteBetweenTwoWindows();
    void cutAndPasteACategory();
    void undoAndRedoShowTheirSelection();
    void undoOfAPasteShowsTheCategoryPastedInto();
    void typingBackToTheStartLeavesNoStep();
};

// A fresh window has no category. The field buttons are disabled, while the check-box and radio
// buttons stay enabled; the test expects that clicking these does nothing.
void EditCommandsTest::emptyDocumentWaitsForACategory()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    QCOMPARE(Ctl<QTreeWidget>(w, "ListView1")->topLevelItemCount(), 0);
    for (QPushButton *b : {Ctl<QPushButton>(w, "NeuesProduktBtn"), Ctl<QPushButton>(w, "ProduktLoeschenBtn"),
                           Ctl<QPushButton>(w, "ProduktNachObenBtn"), Ctl<QPushButton>(w, "ProduktNachUntenBtn"),
                           Ctl<QPushButton>(w, "AndereKategorieBtn")})
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(Ctl<QPushButton>(w, "NeuesAnkreuzfeldBtn")->isEnabled());
    QVERIFY(Ctl<QPushButton>(w, "NewRadioBtnBtn")->isEnabled());
    QVERIFY(!Ctl<QPlainTextEdit>(w, "ProdNameEd")->isEnabled());
    QVERIFY(!Ctl<QDoubleSpinBox>(w, "BreitFeldEd")->isEnabled());
    // Undo is disabled because nothing has happened yet.
    QVERIFY(!Ctl<QAction>(w, "Rckgngig1")->isEnabled());
    // Every category command waits for a selection without asking anything.
    TModalScript script;
    // Clicks every category command and both enabled field buttons. Each must return quietly,
    // without a dialog, and without marking the document changed.
    for (QPushButton *b : {Ctl<QPushButton>(w, "KategorieBearbeitenBtn"), Ctl<QPushButton>(w, "KategorieLoechenBtn"),
                           Ctl<QPushButton>(w, "KategorienachObenBtn"), Ctl<QPushButton>(w, "KategorienachuntenBtn"),
                           Ctl<QPushButton>(w, "NeuesAnkreuzfeldBtn"), Ctl<QPushButton>(w, "NewRadioBtnBtn")})
        b->click();
    // Lets any dialog that a click queued appear before the script's count of unexpected dialogs
    // is read.
    QCoreApplication::processEvents();
    QCOMPARE(script.Unexpected(), 0);
    QCOMPARE(w.Session().Doc().KatCount(), 0);
    QVERIFY(!w.Session().Doc().changed);
}

// Opens the sample document, which must have at least two categories so that category 1 can be
// selected below.
void EditCommandsTest::openFillsTheListsAndSelectsTheFirstCategory()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    QVERIFY(w.OpenFileWithName(f.SampleCopy()));
    QVERIFY(w.Session().Doc().KatCount() > 1);
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView2")), KatNames(w));
    QCOMPARE(SelectedKat(w), 0);
    // Only the count is compared for the first category; the full names are checked for category
    // 1.
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView1")).size(), FieldNames(w, 0).size());
    QVERIFY(Ctl<QPushButton>(w, "NeuesProduktBtn")->isEnabled());
    QVERIFY(!w.Session().Doc().changed);
    // Another category: its fields, and still nothing changed.
    SelectKat(w, 1);
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView1")), FieldNames(w, 1));
    QVERIFY(!w.Session().Doc().changed);
    QVERIFY(!TitleStarred(w));
    // New empties both lists again.
    w.Neu1Click();
    QCOMPARE(Ctl<QTreeWidget>(w, "ListView2")->topLevelItemCount(), 0);
    QCOMPARE(Ctl<QTreeWidget>(w, "ListView1")->topLevelItemCount(), 0);
    QVERIFY(!Ctl<QPushButton>(w, "NeuesProduktBtn")->isEnabled());
}

// Two window sizes check that the first column of each list follows the list's width, always 10
// pixels less. QTRY_COMPARE retries because the layout settles only after the resize events are
// handled.
void EditCommandsTest::columnSpansTheListLessTen()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    for (const QSize size : {QSize(700, 500), QSize(1100, 800)}) {
        w.resize(size);
        QTRY_COMPARE(Ctl<QTreeWidget>(w, "ListView2")->columnWidth(0), Ctl<QTreeWidget>(w, "ListView2")->width() - 10);
        QTRY_COMPARE(Ctl<QTreeWidget>(w, "ListView1")->columnWidth(0), Ctl<QTreeWidget>(w, "ListView1")->width() - 10);
    }
}

// The new category is appended, here as index 1, and selected. It has no fields and no properties,
// and an inline editor is already open in the category list for its name.
void EditCommandsTest::newCategoryIsNamedInPlace()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("Erste"), {QStringLiteral("a")}}});
    const QByteArray before = Bytes(w);
    Ctl<QPushButton>(w, "NewKategorieBtn")->click();
    QCOMPARE(w.Session().Doc().KatCount(), 2);
    QCOMPARE(SelectedKat(w), 1);
    QCOMPARE(Ctl<QTreeWidget>(w, "ListView1")->topLevelItemCount(), 0);
    QVERIFY(!w.Session().Doc().Kat(1)->props);
    // The in-place editor is the QLineEdit inside the list's viewport; keys typed into it and
    // Return commit the name.
    auto *editor = Ctl<QTreeWidget>(w, "ListView2")->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("Kunde"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(KatNames(w), (QStringList{QStringLiteral("Erste"), QStringLiteral("Kunde")}));
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView2")), KatNames(w));
    QVERIFY(w.Session().Doc().changed);
    QVERIFY(TitleStarred(w));
    // Creating and naming are one step.
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), 1);
    Ctl<QAction>(w, "Rckgngig1")->trigger();
    QCOMPARE(Bytes(w), before);
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView2")), QStringList{QStringLiteral("Erste")});
    QVERIFY(!w.Session().Doc().changed);
    // A later rename is a step of its own.
    Ctl<QAction>(w, "Wiederholen1")->trigger();
    QCOMPARE(KatNames(w).last(), QStringLiteral("Kunde"));
    // Editing the item's text directly, outside the in-place editor, also renames the category,
    // but as a second undo step. Undoing it restores only "Kunde".
    Ctl<QTreeWidget>(w, "ListView2")->topLevelItem(1)->setText(0, QStringLiteral("Kundin"));
    QCOMPARE(KatNames(w).last(), QStringLiteral("Kundin"));
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), 2);
    Ctl<QAction>(w, "Rckgngig1")->trigger();
    QCOMPARE(KatNames(w).last(), QStringLiteral("Kunde"));
}

// Columns: the button to click, the kind the new record must have, the radio button that must show
// it, and the default width and height set before the click. The kinds 0, 1 and 2 are what the
// test expects for the text, check and radio rows.
void EditCommandsTest::newFieldOfEachKind_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::newRow("text, start defaults") << "NeuesProduktBtn" << 0 << "TextCheck" << 6.0 << 1.25;
    QTest::newRow("check") << "NeuesAnkreuzfeldBtn" << 1 << "CheckCheck" << 6.0 << 1.25;
    QTest::newRow("radio, other defaults") << "NewRadioBtnBtn" << 2 << "RadioCheck" << 4.5 << 0.75;
}

// With field 0 of a and b selected, the new field still goes to the end, as index 2, and takes its
// size from the default spin boxes. It gets one variant with no properties.
void EditCommandsTest::newFieldOfEachKind()
{
    QFETCH(QString, button);
    QFETCH(int, kind);
    QFETCH(QString, radio);
    QFETCH(double, width);
    QFETCH(double, height);
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("K"), {QStringLiteral("a"), QStringLiteral("b")}}});
    Ctl<QDoubleSpinBox>(w, "BreitDefEd")->setValue(width);
    Ctl<QDoubleSpinBox>(w, "HochDefEd")->setValue(height);
    QVERIFY(!w.Session().Doc().changed);
    SelectFields(w, {0});
    w.findChild<QPushButton *>(button)->click();
    QCOMPARE(FieldNames(w, 0),
             (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("Neues Produkt")}));
    const ProdRec &p = *w.Session().Doc().Kat(0)->prods->At(2);
    QCOMPARE(p.kind, kind);
    QCOMPARE(p.width, width);
    QCOMPARE(p.height, height);
    QCOMPARE(p.varianten->count, 1u);
    QCOMPARE(p.varianten->At(0)->props->count, 0u);
    // The selection moves to the new field, and its whole default name is selected in the name
    // editor, so typing replaces it.
    QCOMPARE(SelectedProds(w), QList<int>{2});
    QCOMPARE(Ctl<QPlainTextEdit>(w, "ProdNameEd")->toPlainText(), QStringLiteral("Neues Produkt"));
    QCOMPARE(Ctl<QPlainTextEdit>(w, "ProdNameEd")->textCursor().selectedText(), QStringLiteral("Neues Produkt"));
    QVERIFY(w.findChild<QRadioButton *>(radio)->isChecked());
    QCOMPARE(Ctl<QDoubleSpinBox>(w, "BreitFeldEd")->value(), width);
    QVERIFY(w.Session().Doc().changed);
    // Typing replaces the selected default name.
    QTest::keyClicks(Ctl<QPlainTextEdit>(w, "ProdNameEd"), QStringLiteral("Ort"));
    QCOMPARE(FieldNames(w, 0).last(), QStringLiteral("Ort"));
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView1")).last(), QStringLiteral("Ort"));
}

// With the category selection cleared, the two field buttons that stay enabled must add nothing
// and leave no undo step.
void EditCommandsTest::newFieldWithoutCategoryDoesNothing()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("K"), {}}});
    Ctl<QTreeWidget>(w, "ListView2")->clearSelection();
    QVERIFY(!Ctl<QPushButton>(w, "NeuesProduktBtn")->isEnabled());
    Ctl<QPushButton>(w, "NeuesAnkreuzfeldBtn")->click();
    Ctl<QPushButton>(w, "NewRadioBtnBtn")->click();
    QCOMPARE(w.Session().Doc().Kat(0)->prods->count, 0u);
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), 0);
}

void EditCommandsTest::selectingShowsWithoutChanging()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("K"), {QStringLiteral("a"), QStringLiteral("zwei\r\nZeilen")}}});
    // The record is changed directly and DocumentReplaced is called so the window shows it; the
    // bytes are taken after that, so only what follows is checked.
    ProdRec &p = *w.Session().Doc().Kat(0)->prods->At(0);
    p.width = 6.123456;
    p.kind = fkRadio;
    w.DocumentReplaced();
    const QByteArray before = Bytes(w);
    SelectFields(w, {0});
    // The test expects the width editor to show two decimals, so the stored 6.123456 appears as
    // 6.12.
    QCOMPARE(Ctl<QDoubleSpinBox>(w, "BreitFeldEd")->value(), 6.12);
    QVERIFY(Ctl<QRadioButton>(w, "RadioCheck")->isChecked());
    SelectFields(w, {1});
    // The test expects the line break in the name to be shown as a single space in the field list.
    QCOMPARE(Ctl<QTreeWidget>(w, "ListView1")->topLevelItem(1)->text(0), QStringLiteral("zwei Zeilen"));
    // The defaults are no edit of the selected field.
    Ctl<QDoubleSpinBox>(w, "BreitDefEd")->setValue(2.0);
    Ctl<QDoubleSpinBox>(w, "HochDefEd")->setValue(3.0);
    QCOMPARE(Bytes(w), before);
    QVERIFY(!w.Session().Doc().changed);
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), 0);
}

// Each row pairs an edit made through the window's editor with the same change made directly on
// record 1 of a second, expected document.
void EditCommandsTest::editorsChangeTheFirstSelectedFieldOnly_data()
{
    QTest::addColumn<TAction>("edit");
    QTest::addColumn<TAction>("expect");
    QTest::newRow("width") << TAction([](TMainForm &w) { Ctl<QDoubleSpinBox>(w, "BreitFeldEd")->setValue(9.5); })
                           << TAction([](TMainForm &w) { w.Session().Doc().Kat(0)->prods->At(1)->width = 9.5; });
    QTest::newRow("height") << TAction([](TMainForm &w) { Ctl<QDoubleSpinBox>(w, "HochFeldEd")->setValue(0.5); })
                            << TAction([](TMainForm &w) { w.Session().Doc().Kat(0)->prods->At(1)->height = 0.5; });
    QTest::newRow("kind") << TAction([](TMainForm &w) { Ctl<QRadioButton>(w, "CheckCheck")->click(); })
                          << TAction([](TMainForm &w) { w.Session().Doc().Kat(0)->prods->At(1)->kind = fkCheck; });
    QTest::newRow("name") << TAction([](TMainForm &w) {
        Ctl<QPlainTextEdit>(w, "ProdNameEd")->setPlainText(QStringLiteral("Neu"));
    }) << TAction([](TMainForm &w) {
        TFormDocument::SetProdName(*w.Session().Doc().Kat(0)->prods->At(1), QStringLiteral("Neu"));
    });
}

// With rows {3, 1, 2} selected, the first selected field in list order is row 1 ("b"). Comparing
// the bytes of both windows proves that b alone changed and that c and d were untouched.
void EditCommandsTest::editorsChangeTheFirstSelectedFieldOnly()
{
    QFETCH(TAction, edit);
    QFETCH(TAction, expect);
    const TCategories cats{
        {QStringLiteral("K"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}}};
    TWindowFixture f1, f2;
    TMainForm &w = f1.Window(), &expected = f2.Window();
    Load(w, cats);
    Load(expected, cats);
    SelectFields(w, {3, 1, 2});
    edit(w);
    expect(expected);
    QCOMPARE(Bytes(w), Bytes(expected));
    QVERIFY(TitleStarred(w));
    // The selection survives the edit and is reported in row order.
    QCOMPARE(SelectedProds(w), (QList<int>{1, 2, 3}));
}

// Both Ctrl+A and Ctrl+Shift+A select every field, starting from a single selected row each time.
// The editors then show the first field, "a", and selecting alone does not mark the document
// changed.
void EditCommandsTest::ctrlASelectsEveryField()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("K"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}});
    SelectFields(w, {2});
    for (const auto mods : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier}) {
        SelectFields(w, {2});
        QTest::keyClick(Ctl<QTreeWidget>(w, "ListView1"), Qt::Key_A, mods);
        QCOMPARE(SelectedProds(w), (QList<int>{0, 1, 2}));
        QCOMPARE(Ctl<QPlainTextEdit>(w, "ProdNameEd")->toPlainText(), QStringLiteral("a"));
    }
    QVERIFY(!w.Session().Doc().changed);
}

void EditCommandsTest::deleteRemovesEverySelectedField_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("button") << false;
    QTest::newRow("Delete key") << true;
}

// Rows {1, 4, 2} of a to e are b, e and c, which leaves a and d. Deleting fields asks nothing, and
// with no field selected afterwards the name editor is disabled.
void EditCommandsTest::deleteRemovesEverySelectedField()
{
    QFETCH(bool, byKey);
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w,
         {{QStringLiteral("K"),
           {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")}}});
    SelectFields(w, {1, 4, 2});
    TModalScript script;
    if (byKey)
        QTest::keyClick(Ctl<QTreeWidget>(w, "ListView1"), Qt::Key_Delete);
    else
        Ctl<QPushButton>(w, "ProduktLoeschenBtn")->click();
    QCOMPARE(FieldNames(w, 0), (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView1")), FieldNames(w, 0));
    QCOMPARE(script.Unexpected(), 0);
    QVERIFY(!Ctl<QPlainTextEdit>(w, "ProdNameEd")->isEnabled());
    QVERIFY(w.Session().Doc().changed);
}

// Columns: the rows selected, the direction, the expected order as the field names joined, and the
// rows selected afterwards.
void EditCommandsTest::moveFieldUpAndDown_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QList<int>>("selectedAfter");
    QTest::newRow("up") << QList<int>{2} << true << "acbd" << QList<int>{1};
    QTest::newRow("down") << QList<int>{1} << false << "acbd" << QList<int>{2};
    QTest::newRow("up at the top") << QList<int>{0} << true << "abcd" << QList<int>{0};
    QTest::newRow("down at the bottom") << QList<int>{3} << false << "abcd" << QList<int>{3};
    // Only the first selected field moves: with rows {1, 3} moving up, b goes to 0 (bacd), the
    // selection follows it to 0, and d stays at 3.
    QTest::newRow("first of several moves") << QList<int>{1, 3} << true << "bacd" << QList<int>{0, 3};
}

void EditCommandsTest::moveFieldUpAndDown()
{
    QFETCH(QList<int>, selected);
    QFETCH(bool, up);
    QFETCH(QString, order);
    QFETCH(QList<int>, selectedAfter);
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w,
         {{QStringLiteral("K"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}}});
    SelectFields(w, selected);
    (up ? Ctl<QPushButton>(w, "ProduktNachObenBtn") : Ctl<QPushButton>(w, "ProduktNachUntenBtn"))->click();
    QCOMPARE(FieldNames(w, 0).join(QString()), order);
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView1")), FieldNames(w, 0));
    QCOMPARE(SelectedProds(w), selectedAfter);
    // Moves blocked at the top or bottom leave the order "abcd" and must not mark the document
    // changed.
    QCOMPARE(w.Session().Doc().changed, order != QStringLiteral("abcd"));
}

// Fields A, B and C (rows 0, 2 and 3) are selected. The dialog lists only the other categories,
// Leer and Ziel, so index 1 is Ziel.
void EditCommandsTest::moveToOtherCategoryArrivesReversed()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("Quelle"),
              {QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("B"), QStringLiteral("C")}},
             {QStringLiteral("Leer"), {}},
             {QStringLiteral("Ziel"), {QStringLiteral("X")}}});
    // Field B gets a second variant with a cell and anzpreis 1, so the check below covers more
    // than a plain name.
    ProdRec &b = *w.Session().Doc().Kat(0)->prods->At(2);
    TFormDocument::SetProdName(b, QStringLiteral("B"));
    w.Session().Doc().AddVariant(b);
    w.Session().Doc().AddCell(*b.varianten->At(1), QStringLiteral("Zelle"));
    b.anzpreis = 1;
    // keep holds a copy of the source category from before the move. B is at index 2 both there
    // (A, x, B, C) and in Ziel afterwards (X, C, B, A), so the two records can be compared
    // directly.
    TFormDocument keep;
    keep.InsertKatCopy(0, *w.Session().Doc().Kat(0));
    w.DocumentReplaced();
    SelectFields(w, {0, 2, 3});
    TModalScript script;
    script.Then([](QWidget *dialog) {
        auto *d = qobject_cast<TAndereKategorieForm *>(dialog);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("In andere Kategorie verschieben"));
        QStringList entries;
        for (int i = 0; i < Ctl<QComboBox>(*d, "ComboBox1")->count(); ++i)
            entries << Ctl<QComboBox>(*d, "ComboBox1")->itemText(i);
        QCOMPARE(entries, (QStringList{QStringLiteral("Leer"), QStringLiteral("Ziel")}));
        QCOMPARE(Ctl<QComboBox>(*d, "ComboBox1")->currentIndex(), 0);
        QVERIFY(!Ctl<QComboBox>(*d, "ComboBox1")->isEditable());
        Ctl<QComboBox>(*d, "ComboBox1")->setCurrentIndex(1);
        Ctl<QPushButton>(*d, "BitBtn1")->click();
    });
    Ctl<QPushButton>(w, "AndereKategorieBtn")->click();
    WaitFor(script);
    QCOMPARE(FieldNames(w, 2),
             (QStringList{QStringLiteral("X"), QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    QCOMPARE(FieldNames(w, 0), QStringList{QStringLiteral("x")});
    QCOMPARE(FieldNames(w, 1), QStringList());
    // The source category stays selected and shows only the field that stayed behind.
    QCOMPARE(SelectedKat(w), 0);
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView1")), QStringList{QStringLiteral("x")});
    // The records travel whole.
    QVERIFY(TFormDocument::SameProd(*w.Session().Doc().Kat(2)->prods->At(2), *keep.Kat(0)->prods->At(2)));
    QVERIFY(w.Session().Doc().changed);

    // Cancelled: nothing moves.
    const QByteArray before = Bytes(w);
    SelectFields(w, {0});
    script.Then(Cancel());
    Ctl<QPushButton>(w, "AndereKategorieBtn")->click();
    WaitFor(script);
    QCOMPARE(Bytes(w), before);
}

// With a single category the dialog still opens, but with no entries. Confirming it moves nothing
// and leaves the document unchanged.
void EditCommandsTest::moveToOtherCategoryWithoutOtherDoesNothing()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("Allein"), {QStringLiteral("a")}}});
    SelectFields(w, {0});
    int entries = -1;
    TModalScript script;
    script.Then([&entries](QWidget *dialog) {
        auto *d = qobject_cast<TAndereKategorieForm *>(dialog);
        QVERIFY(d);
        entries = Ctl<QComboBox>(*d, "ComboBox1")->count();
        Ctl<QPushButton>(*d, "BitBtn1")->click();
    });
    Ctl<QPushButton>(w, "AndereKategorieBtn")->click();
    WaitFor(script);
    QCOMPARE(entries, 0);
    QCOMPARE(FieldNames(w, 0), QStringList{QStringLiteral("a")});
    QVERIFY(!w.Session().Doc().changed);
}

// Category B gets properties, and keep copies it before the move, so SameKat shows that fields and
// properties travel with it.
void EditCommandsTest::moveCategoryCarriesFieldsAndProperties()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("A"), {QStringLiteral("a1")}},
             {QStringLiteral("B"), {QStringLiteral("b1"), QStringLiteral("b2")}},
             {QStringLiteral("C"), {}}});
    w.Session().Doc().SetKatProps(*w.Session().Doc().Kat(1), QStringLiteral("Intro"), QStringLiteral("b.png"), 2.5, 1,
                                  true);
    TFormDocument keep;
    keep.InsertKatCopy(0, *w.Session().Doc().Kat(1));
    w.DocumentReplaced();
    SelectKat(w, 1);
    Ctl<QPushButton>(w, "KategorienachObenBtn")->click();
    QCOMPARE(KatNames(w), (QStringList{QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("C")}));
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView2")), KatNames(w));
    QVERIFY(TFormDocument::SameKat(*w.Session().Doc().Kat(0), *keep.Kat(0)));
    QCOMPARE(SelectedKat(w), 0);
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView1")), (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));
    QVERIFY(w.Session().Doc().changed);
    // At the top "Nach oben" does nothing; then down twice to the end, and no further.
    const int steps = Ctl<QUndoStack>(w, "UndoStack")->count();
    Ctl<QPushButton>(w, "KategorienachObenBtn")->click();
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), steps);
    Ctl<QPushButton>(w, "KategorienachuntenBtn")->click();
    Ctl<QPushButton>(w, "KategorienachuntenBtn")->click();
    Ctl<QPushButton>(w, "KategorienachuntenBtn")->click();
    QCOMPARE(KatNames(w), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("B")}));
    QVERIFY(TFormDocument::SameKat(*w.Session().Doc().Kat(2), *keep.Kat(0)));
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), steps + 2);
}

// The dialog is a child of the window, and its title is checked before it is ever shown.
void EditCommandsTest::categoryDialogShowsAndSetsProperties()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("Kunde"), {QStringLiteral("a")}}});
    QCOMPARE(Ctl<TKategorieBearbeitenForm>(w, "KategorieBearbeitenForm")->windowTitle(),
             QStringLiteral("Kategorie bearbeiten"));
    // Never confirmed: the dialog's defaults; OK alone creates the properties.
    TKatDialogValues shown;
    TModalScript script;
    script.Then([&shown](QWidget *dialog) {
        auto *d = qobject_cast<TKategorieBearbeitenForm *>(dialog);
        QVERIFY(d);
        shown = Read(*d);
        // On opening, focus is in the name box with the cursor after its five letters ("Kunde")
        // and nothing selected; the picture chooser's filter offers PNG files.
        QTRY_COMPARE(QApplication::focusWidget(), Ctl<QLineEdit>(*d, "Edit1"));
        QTRY_VERIFY(!Ctl<QLineEdit>(*d, "Edit1")->hasSelectedText());
        QCOMPARE(Ctl<QLineEdit>(*d, "Edit1")->cursorPosition(), 5);
        QVERIFY(Ctl<TFilenameEdit>(*d, "FilenameEdit1")->filter().contains(QStringLiteral("*.png")));
        Ctl<QPushButton>(*d, "BitBtn1")->click();
    });
    Ctl<QPushButton>(w, "KategorieBearbeitenBtn")->click();
    WaitFor(script);
    QCOMPARE(shown.name, QStringLiteral("Kunde"));
    QCOMPARE(shown.breite, 3.0);
    QVERIFY(!shown.below && !shown.unter && shown.bild.isEmpty() && shown.intro.isEmpty());
    // A category without properties opens with width 3.0 and the first position; OK stores exactly
    // those values.
    const KatProps *p = w.Session().Doc().Kat(0)->props;
    QVERIFY(p);
    QCOMPARE(p->bildbreite, 3.0);
    QCOMPARE(p->bildpos, 0);
    QVERIFY(w.Session().Doc().changed);

    // Every control sets its member; the name only the caption.
    script.Then(FillKatDialog(
        {QStringLiteral("Kundin"), QStringLiteral("k.png"), QStringLiteral("Zeile 1\nZeile 2"), 4.25, true, true}));
    Ctl<QPushButton>(w, "KategorieBearbeitenBtn")->click();
    WaitFor(script);
    p = w.Session().Doc().Kat(0)->props;
    QCOMPARE(Text(w.Session().Doc().Kat(0)->name), QStringLiteral("Kundin"));
    QCOMPARE(Ctl<QTreeWidget>(w, "ListView2")->topLevelItem(0)->text(0), QStringLiteral("Kundin"));
    QCOMPARE(Text(p->bildname), QStringLiteral("k.png"));
    QCOMPARE(Text(p->introtext), QStringLiteral("Zeile 1\nZeile 2"));
    QCOMPARE(p->bildbreite, 4.25);
    // below=true chose RadioButton2, which the test expects to store as bildpos 1.
    QCOMPARE(p->bildpos, 1);
    QVERIFY(p->textunter);
    QCOMPARE(FieldNames(w, 0), QStringList{QStringLiteral("a")});

    // The next opening shows what is stored; OK without a change is no step.
    const int steps = Ctl<QUndoStack>(w, "UndoStack")->count();
    script.Then([&shown](QWidget *dialog) {
        shown = Read(*qobject_cast<TKategorieBearbeitenForm *>(dialog));
        Ctl<QPushButton>(*qobject_cast<TKategorieBearbeitenForm *>(dialog), "BitBtn1")->click();
    });
    Ctl<QPushButton>(w, "KategorieBearbeitenBtn")->click();
    WaitFor(script);
    QCOMPARE(shown.bild, QStringLiteral("k.png"));
    QCOMPARE(shown.breite, 4.25);
    QVERIFY(shown.below && shown.unter);
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), steps);
}

// The first step types a picture name and queues the two steps that follow: Cancel for the picture
// chooser, then a check of the category dialog, which is still open.
void EditCommandsTest::categoryDialogCancelledLeavesEverything()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("Kunde"), {QStringLiteral("a")}}});
    const QByteArray before = Bytes(w);
    // The picture chooser cancelled keeps the name the box held.
    TModalScript script;
    script.Then([&script](QWidget *dialog) {
        auto *d = qobject_cast<TKategorieBearbeitenForm *>(dialog);
        QVERIFY(d);
        Ctl<TFilenameEdit>(*d, "FilenameEdit1")->setText(QStringLiteral("alt.png"));
        script.Then(Cancel()).Then([](QWidget *again) {
            auto *d2 = qobject_cast<TKategorieBearbeitenForm *>(again);
            QVERIFY(d2);
            QCOMPARE(Ctl<TFilenameEdit>(*d2, "FilenameEdit1")->text(), QStringLiteral("alt.png"));
            Ctl<QLineEdit>(*d2, "Edit1")->setText(QStringLiteral("Anders"));
            Ctl<QPushButton>(*d2, "BitBtn2")->click();
        });
        // The click is queued, so it runs after this step has returned; only then does the chooser
        // open, and the script's next step answers it.
        QMetaObject::invokeMethod(Ctl<QPushButton>(*d, "BitBtn3"), "click", Qt::QueuedConnection);
    });
    Ctl<QPushButton>(w, "KategorieBearbeitenBtn")->click();
    WaitFor(script);
    QCOMPARE(Bytes(w), before);
    QVERIFY(!w.Session().Doc().Kat(0)->props);
    // The name typed before BitBtn2 was pressed must not reach the list caption; no properties are
    // created either.
    QCOMPARE(Ctl<QTreeWidget>(w, "ListView2")->topLevelItem(0)->text(0), QStringLiteral("Kunde"));
    QVERIFY(!w.Session().Doc().changed);
}

// A single click selects row 1 first, and the double click at the same spot must open the dialog
// for that category, B.
void EditCommandsTest::doubleClickOpensTheDialog()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("A"), {}}, {QStringLiteral("B"), {}}});
    SelectKat(w, 1);
    QString name;
    TModalScript script;
    script.Then([&name](QWidget *dialog) {
        auto *d = qobject_cast<TKategorieBearbeitenForm *>(dialog);
        QVERIFY(d);
        name = Ctl<QLineEdit>(*d, "Edit1")->text();
        Ctl<QPushButton>(*d, "BitBtn2")->click();
    });
    const QRect r = Ctl<QTreeWidget>(w, "ListView2")->visualItemRect(Ctl<QTreeWidget>(w, "ListView2")->topLevelItem(1));
    QTest::mouseClick(Ctl<QTreeWidget>(w, "ListView2")->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(Ctl<QTreeWidget>(w, "ListView2")->viewport(), Qt::LeftButton, {}, r.center());
    WaitFor(script);
    QCOMPARE(name, QStringLiteral("B"));
}

// Rows cover Yes from the button and from the Delete key, then No and Cancel. The answer is stored
// as an int and cast back when the step is built.
void EditCommandsTest::deleteCategoryAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << false;
    QTest::newRow("Yes by Delete key") << int(QMessageBox::Yes) << true;
    QTest::newRow("No") << int(QMessageBox::No) << false;
    QTest::newRow("Cancel") << int(QMessageBox::Cancel) << true;
}

// The question names the selected category in quotes and offers Yes, No and Cancel. Any answer
// other than Yes must leave the bytes unchanged.
void EditCommandsTest::deleteCategoryAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, byKey);
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("A"), {QStringLiteral("a1")}},
             {QStringLiteral("Weg"), {QStringLiteral("w1"), QStringLiteral("w2")}},
             {QStringLiteral("C"), {QStringLiteral("c1")}}});
    SelectKat(w, 1);
    const QByteArray before = Bytes(w);
    TMessageSeen seen;
    TModalScript script;
    script.Then(Answer(QMessageBox::StandardButton(answer), &seen));
    if (byKey)
        QTest::keyClick(Ctl<QTreeWidget>(w, "ListView2"), Qt::Key_Delete);
    else
        Ctl<QPushButton>(w, "KategorieLoechenBtn")->click();
    WaitFor(script);
    QCOMPARE(seen.text, QStringLiteral("Wollen Sie die folgende Kategorie und alle enthaltenden Formularfelder "
                                       "wirklich endgültig löschen: \"Weg\""));
    QCOMPARE(seen.title, QStringLiteral("Kategorie löschen"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes) {
        QCOMPARE(Bytes(w), before);
        QVERIFY(!w.Session().Doc().changed);
        return;
    }
    QCOMPARE(KatNames(w), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView2")), KatNames(w));
    // The field list shows the category now selected, never the deleted one's.
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView1")), FieldNames(w, SelectedKat(w)));
    QVERIFY(w.Session().Doc().changed);
}

// Each row is a command plus the dialog answers it needs. All rows start from the state set up
// below: B selected, with fields b2 and b3 selected.
void EditCommandsTest::everyCommandUndoesToTheBytesBefore_data()
{
    QTest::addColumn<TAction>("command");
    QTest::addColumn<QList<TModalScript::Step>>("answers");
    using Steps = QList<TModalScript::Step>;
    auto click = [](const char *button) {
        return TAction([button](TMainForm &w) { Ctl<QPushButton>(w, button)->click(); });
    };
    QTest::newRow("new category") << click("NewKategorieBtn") << Steps{};
    QTest::newRow("category dialog") << click("KategorieBearbeitenBtn")
                                     << Steps{FillKatDialog({QStringLiteral("Neu"), QStringLiteral("p.png"),
                                                             QStringLiteral("T"), 2, true, false})};
    // Yes deletes B with its three fields.
    QTest::newRow("delete category") << click("KategorieLoechenBtn") << Steps{Answer(QMessageBox::Yes)};
    QTest::newRow("category up") << click("KategorienachObenBtn") << Steps{};
    QTest::newRow("category down") << click("KategorienachuntenBtn") << Steps{};
    QTest::newRow("rename in place") << TAction([](TMainForm &w) {
        Ctl<QTreeWidget>(w, "ListView2")->topLevelItem(1)->setText(0, QStringLiteral("Umbenannt"));
    }) << Steps{};
    QTest::newRow("new field") << click("NeuesProduktBtn") << Steps{};
    QTest::newRow("new check box") << click("NeuesAnkreuzfeldBtn") << Steps{};
    QTest::newRow("new radio") << click("NewRadioBtnBtn") << Steps{};
    QTest::newRow("delete fields") << click("ProduktLoeschenBtn") << Steps{};
    QTest::newRow("field up") << click("ProduktNachObenBtn") << Steps{};
    QTest::newRow("field down") << click("ProduktNachUntenBtn") << Steps{};
    // The move dialog lists A and C, the categories other than the selected B, so entry 1 moves b2
    // and b3 to C.
    QTest::newRow("other category") << click("AndereKategorieBtn") << Steps{PickCategory(1)};
    QTest::newRow("name") << TAction([](TMainForm &w) {
        QTest::keyClicks(Ctl<QPlainTextEdit>(w, "ProdNameEd"), QStringLiteral("xy"));
    }) << Steps{};
    QTest::newRow("width") << TAction([](TMainForm &w) { Ctl<QDoubleSpinBox>(w, "BreitFeldEd")->setValue(2.5); })
                           << Steps{};
    QTest::newRow("height") << TAction([](TMainForm &w) { Ctl<QDoubleSpinBox>(w, "HochFeldEd")->setValue(2.5); })
                            << Steps{};
    QTest::newRow("kind") << TAction([](TMainForm &w) { Ctl<QRadioButton>(w, "RadioCheck")->click(); }) << Steps{};
    QTest::newRow("cut fields") << TAction([](TMainForm &w) { Ctl<QAction>(w, "Ausschneiden1")->trigger(); })
                                << Steps{};
    // Copy leaves the document unchanged, so the paste is the only undo step the test expects.
    QTest::newRow("paste fields") << TAction([](TMainForm &w) {
        Ctl<QAction>(w, "Kopieren1")->trigger();
        Ctl<QAction>(w, "Einfgen1")->trigger();
    }) << Steps{};
}

void EditCommandsTest::everyCommandUndoesToTheBytesBefore()
{
    QFETCH(TAction, command);
    QFETCH(QList<TModalScript::Step>, answers);
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("A"), {QStringLiteral("a1")}},
             {QStringLiteral("B"), {QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}},
             {QStringLiteral("C"), {}}});
    // B gets properties so that the dialog, move, delete and cut commands have them to store and
    // restore.
    w.Session().Doc().SetKatProps(*w.Session().Doc().Kat(1), QStringLiteral("i"), QString(), 1.5, 0, false);
    w.DocumentReplaced();
    SelectKat(w, 1);
    SelectFields(w, {1, 2});
    const QByteArray before = Bytes(w);
    TModalScript script;
    for (const auto &step : answers)
        script.Then(step);
    command(w);
    WaitFor(script);
    const QByteArray after = Bytes(w);
    // Every command must really change the bytes and leave exactly one step, so undo and redo are
    // each checked against a real difference.
    QVERIFY(after != before);
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), 1);
    QVERIFY(TitleStarred(w));
    Ctl<QAction>(w, "Rckgngig1")->trigger();
    QCOMPARE(Bytes(w), before);
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView2")), KatNames(w));
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView1")), FieldNames(w, SelectedKat(w)));
    QVERIFY(!TitleStarred(w));
    Ctl<QAction>(w, "Wiederholen1")->trigger();
    QCOMPARE(Bytes(w), after);
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView2")), KatNames(w));
    QVERIFY(TitleStarred(w));
}

void EditCommandsTest::commandsSurviveSaveAndReload()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("A"), {QStringLiteral("a1"), QStringLiteral("a2")}}, {QStringLiteral("B"), {}}});
    Ctl<QPushButton>(w, "NeuesAnkreuzfeldBtn")->click();
    Ctl<QDoubleSpinBox>(w, "BreitFeldEd")->setValue(3.5);
    SelectFields(w, {0});
    Ctl<QPushButton>(w, "ProduktNachUntenBtn")->click();
    SelectKat(w, 1);
    Ctl<QPushButton>(w, "KategorienachObenBtn")->click();
    // made copies the categories before the save, so the reopened file is compared with the
    // document as the commands left it.
    TFormDocument made;
    made.CopyKatsFrom(w.Session().Doc());
    // afilename is set first so the save has a file to write, the same path reopened below.
    w.Session().Doc().afilename = f.Path(QStringLiteral("gemacht.fdx"));
    Ctl<QPushButton>(w, "SaveBtn")->click();
    QVERIFY(!w.Session().Doc().changed);
    QVERIFY(w.OpenFileWithName(f.Path(QStringLiteral("gemacht.fdx"))));
    QCOMPARE(DocumentDifference(w.Session().Doc(), made), std::string());
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView2")), KatNames(w));
    // Opening a file starts with an empty undo stack.
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), 0);
}

// Typing "bc" after "a" and pressing Return is one step. The test expects the name to read "abc"
// afterwards.
void EditCommandsTest::typingIsOneStepPerBurst()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("K"), {QStringLiteral("a"), QStringLiteral("b")}}});
    SelectFields(w, {0});
    Ctl<QPlainTextEdit>(w, "ProdNameEd")->moveCursor(QTextCursor::End);
    QTest::keyClicks(Ctl<QPlainTextEdit>(w, "ProdNameEd"), QStringLiteral("bc"));
    QTest::keyClick(Ctl<QPlainTextEdit>(w, "ProdNameEd"), Qt::Key_Return);
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), 1);
    QCOMPARE(FieldNames(w, 0).first(), QStringLiteral("abc"));
    // Another field starts another burst.
    SelectFields(w, {1});
    QTest::keyClicks(Ctl<QPlainTextEdit>(w, "ProdNameEd"), QStringLiteral("cd"));
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), 2);
    Ctl<QAction>(w, "Rckgngig1")->trigger();
    QCOMPARE(FieldNames(w, 0), (QStringList{QStringLiteral("abc"), QStringLiteral("b")}));
    Ctl<QAction>(w, "Rckgngig1")->trigger();
    QCOMPARE(FieldNames(w, 0), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

// The save comes between the two commands, so one undo lands exactly on the saved state and must
// clear both the star and the changed flag.
void EditCommandsTest::undoToTheSavedStateClearsTheStar()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("K"), {QStringLiteral("a")}}});
    w.Session().Doc().afilename = f.Path(QStringLiteral("stern.fdx"));
    Ctl<QPushButton>(w, "NeuesProduktBtn")->click();
    QVERIFY(TitleStarred(w));
    Ctl<QPushButton>(w, "SaveBtn")->click();
    QVERIFY(!TitleStarred(w));
    Ctl<QPushButton>(w, "NeuesAnkreuzfeldBtn")->click();
    QVERIFY(TitleStarred(w));
    QTest::keySequence(&w, QKeySequence(QStringLiteral("Ctrl+Z")));
    QVERIFY(!TitleStarred(w));
    QVERIFY(!w.Session().Doc().changed);
    // Undoing past the saved state counts as a change again; Ctrl+Shift+Z then redoes back to the
    // saved state and clears the star.
    Ctl<QAction>(w, "Rckgngig1")->trigger();
    QVERIFY(TitleStarred(w));
    QVERIFY(w.Session().Doc().changed);
    QTest::keySequence(&w, QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    QVERIFY(!TitleStarred(w));
}

void EditCommandsTest::pastingWhatIsNoFormChangesNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("prose") << QByteArray("Einkaufsliste: Milch, Brot");
    // The explicit length keeps the leading zero byte, which a plain C-string constructor would
    // stop at.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe{\"categories\"", 17);
    QTest::newRow("array") << QByteArray("[{\"categories\":[]}]");
    QTest::newRow("truncated") << QByteArray("{\"categories\":[{\"name\":\"K\",\"fields\":[{\"name\":\"a\"");
    QTest::newRow("unknown member") << QByteArray("{\"categories\":[{\"name\":\"K\",\"farbe\":1}]}");
    QTest::newRow("wrong type") << QByteArray("{\"categories\":[{\"name\":\"K\",\"fields\":[{\"width\":\"x\"}]}]}");
    QTest::newRow("no categories") << QByteArray("{\"categories\":[]}");
    // kClipboardLimit letters in the name alone already reach the limit, so the whole text is over
    // it.
    QByteArray huge("{\"categories\":[{\"name\":\"");
    huge.append(QByteArray(kClipboardLimit, 'x'));
    huge.append("\"}]}");
    QTest::newRow("over the limit") << huge;
}

// Each text is offered twice, as plain text and as application/json. The paste must change neither
// the bytes nor the undo stack.
void EditCommandsTest::pastingWhatIsNoFormChangesNothing()
{
    QFETCH(QByteArray, text);
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("K"), {QStringLiteral("a")}}});
    SelectFields(w, {0});
    const QByteArray before = Bytes(w);
    for (bool asJson : {false, true}) {
        // A new QMimeData is made each time because the clipboard takes ownership of the object it
        // is given.
        auto *data = new QMimeData;
        if (asJson)
            data->setData(QStringLiteral("application/json"), text);
        else
            data->setText(QString::fromUtf8(text));
        QGuiApplication::clipboard()->setMimeData(data);
        Ctl<QAction>(w, "Einfgen1")->trigger();
        QCOMPARE(Bytes(w), before);
        QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), 0);
        QVERIFY(!w.Session().Doc().changed);
    }
}

// The full JSON must read back as the same document before its prefixes are tried.
void EditCommandsTest::clipboardReaderSurvivesEveryTruncation()
{
    TFormDocument rich;
    FillRichDocument(rich);
    const QByteArray json = ClipboardJson(rich);
    TFormDocument part;
    QVERIFY(ClipboardForm(json, part));
    QCOMPARE(DocumentDifference(part, rich), std::string());
    // Every prefix from zero bytes up to one byte short is parsed. If the JSON ended in a newline,
    // the prefix missing only that newline would still count as whole.
    for (qsizetype n = 0; n < json.size(); ++n) {
        const QByteArray cut = json.left(n);
        // A prefix of an object is never a whole object, except with only
        // white space missing at the end.
        const bool whole = json.mid(n).trimmed().isEmpty();
        QCOMPARE(ClipboardForm(cut, part), whole);
        if (!whole)
            QCOMPARE(part.KatCount(), 0);
    }
}

// The focused list decides what is copied: fields while ListView1 has focus, and the selected
// category while ListView2 has it.
void EditCommandsTest::copyAndPasteBetweenTwoWindows()
{
    TWindowFixture f1, f2;
    TMainForm &from = f1.Window(), &to = f2.Window();
    FillRichDocument(from.Session().Doc());
    from.DocumentReplaced();
    // Rows 1 and 3 of the rich document are copied; the clipboard text is expected to name
    // "Lieferung".
    SelectFields(from, {1, 3});
    Ctl<QTreeWidget>(from, "ListView1")->setFocus();
    Ctl<QAction>(from, "Kopieren1")->trigger();
    QVERIFY(!from.Session().Doc().changed);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data->hasFormat(QStringLiteral("application/json")));
    QVERIFY(data->text().contains(QStringLiteral("\"Lieferung\"")));

    Load(to, {{QStringLiteral("Z"), {QStringLiteral("z1"), QStringLiteral("z2")}}});
    SelectFields(to, {0});
    // With z1 selected, the two fields are inserted right after it and become the selection, rows
    // 1 and 2.
    Ctl<QAction>(to, "Einfgen1")->trigger();
    QCOMPARE(FieldNames(to, 0), (QStringList{QStringLiteral("z1"), QStringLiteral("Lieferung"), QStringLiteral("Alt"),
                                             QStringLiteral("z2")}));
    QCOMPARE(SelectedProds(to), (QList<int>{1, 2}));
    // i=0 compares pasted row 1 with source row 1; i=1 compares pasted row 2 with source row 3.
    for (int i : {0, 1})
        QVERIFY(TFormDocument::SameProd(*to.Session().Doc().Kat(0)->prods->At(uint32_t(1 + i)),
                                        *from.Session().Doc().Kat(0)->prods->At(uint32_t(i == 0 ? 1 : 3))));
    QCOMPARE(Ctl<QUndoStack>(to, "UndoStack")->count(), 1);

    // A category: after the selected one, with properties and fields.
    SelectKat(from, 0);
    Ctl<QTreeWidget>(from, "ListView2")->setFocus();
    Ctl<QAction>(from, "Kopieren1")->trigger();
    // A pasted category goes after the selected one, here as index 1, and is selected.
    SelectKat(to, 0);
    Ctl<QAction>(to, "Einfgen1")->trigger();
    QCOMPARE(to.Session().Doc().KatCount(), 2);
    QVERIFY(TFormDocument::SameKat(*to.Session().Doc().Kat(1), *from.Session().Doc().Kat(0)));
    QCOMPARE(SelectedKat(to), 1);
    QCOMPARE(Rows(Ctl<QTreeWidget>(to, "ListView2")), KatNames(to));
}

// Cutting A leaves B and C. Selecting C (index 1) and pasting appends A after it; the two steps
// undo back to A, B, C with nothing marked changed.
void EditCommandsTest::cutAndPasteACategory()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("A"), {QStringLiteral("a1")}},
             {QStringLiteral("B"), {QStringLiteral("b1")}},
             {QStringLiteral("C"), {}}});
    SelectKat(w, 0);
    Ctl<QTreeWidget>(w, "ListView2")->setFocus();
    Ctl<QAction>(w, "Ausschneiden1")->trigger();
    QCOMPARE(KatNames(w), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    SelectKat(w, 1);
    Ctl<QAction>(w, "Einfgen1")->trigger();
    QCOMPARE(KatNames(w), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
    QCOMPARE(FieldNames(w, 2), QStringList{QStringLiteral("a1")});
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), 2);
    Ctl<QAction>(w, "Rckgngig1")->trigger();
    Ctl<QAction>(w, "Rckgngig1")->trigger();
    QCOMPARE(KatNames(w), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    QVERIFY(!w.Session().Doc().changed);
}

// With b1 and b3 selected in B, "down" moves b1 to row 1 while b3 is already last, giving b2, b1,
// b3 and selection {1, 2}.
void EditCommandsTest::undoAndRedoShowTheirSelection()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("A"), {QStringLiteral("a1")}},
             {QStringLiteral("B"), {QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}}});
    SelectKat(w, 1);
    SelectFields(w, {0, 2});
    Ctl<QPushButton>(w, "ProduktNachUntenBtn")->click();
    QCOMPARE(SelectedProds(w), (QList<int>{1, 2}));
    // Undo from another category switches back to B and restores that step's selection, with b1 as
    // the first selected field shown in the editor.
    SelectKat(w, 0);
    Ctl<QAction>(w, "Rckgngig1")->trigger();
    QCOMPARE(SelectedKat(w), 1);
    QCOMPARE(SelectedProds(w), (QList<int>{0, 2}));
    QCOMPARE(Ctl<QPlainTextEdit>(w, "ProdNameEd")->toPlainText(), QStringLiteral("b1"));
    Ctl<QAction>(w, "Wiederholen1")->trigger();
    QCOMPARE(SelectedKat(w), 1);
    QCOMPARE(SelectedProds(w), (QList<int>{1, 2}));
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView1")),
             (QStringList{QStringLiteral("b2"), QStringLiteral("b1"), QStringLiteral("b3")}));
}

// Field a2 is copied from K1 and pasted after b1 in K2. Undo and redo from K1 must each switch to
// K2 and show its fields and selection as they were.
void EditCommandsTest::undoOfAPasteShowsTheCategoryPastedInto()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("K1"), {QStringLiteral("a1"), QStringLiteral("a2")}},
             {QStringLiteral("K2"), {QStringLiteral("b1")}}});
    SelectKat(w, 0);
    SelectFields(w, {1});
    Ctl<QAction>(w, "Kopieren1")->trigger();
    SelectKat(w, 1);
    SelectFields(w, {0});
    Ctl<QAction>(w, "Einfgen1")->trigger();
    QCOMPARE(FieldNames(w, 1), (QStringList{QStringLiteral("b1"), QStringLiteral("a2")}));
    // Back in K1, the undo shows K2 as it was before the paste.
    SelectKat(w, 0);
    Ctl<QAction>(w, "Rckgngig1")->trigger();
    QCOMPARE(SelectedKat(w), 1);
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView1")), QStringList{QStringLiteral("b1")});
    QCOMPARE(SelectedProds(w), QList<int>{0});
    SelectKat(w, 0);
    Ctl<QAction>(w, "Wiederholen1")->trigger();
    QCOMPARE(SelectedKat(w), 1);
    QCOMPARE(Rows(Ctl<QTreeWidget>(w, "ListView1")), (QStringList{QStringLiteral("b1"), QStringLiteral("a2")}));
    QCOMPARE(SelectedProds(w), QList<int>{1});
}

// Typing "xy" and deleting both letters returns the name to "a". The test expects the burst's step
// to vanish and the star to clear.
void EditCommandsTest::typingBackToTheStartLeavesNoStep()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    Load(w, {{QStringLiteral("K"), {QStringLiteral("a")}}});
    SelectFields(w, {0});
    auto *box = Ctl<QPlainTextEdit>(w, "ProdNameEd");
    box->moveCursor(QTextCursor::End);
    QTest::keyClicks(box, QStringLiteral("xy"));
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), 1);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(FieldNames(w, 0), QStringList{QStringLiteral("a")});
    QCOMPARE(Ctl<QUndoStack>(w, "UndoStack")->count(), 0);
    QVERIFY(!TitleStarred(w));
}

// QTEST_MAIN creates the application object the widgets need and runs every test slot above in
// order.
QTEST_MAIN(EditCommandsTest)
#include "editcommands_test.moc"
