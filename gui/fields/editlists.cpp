// The category list ListView2 and the field list ListView1 of "Felder": how
// the field list and the editors follow the selections, the keys of both
// lists and their column width.

#include "gui/fields/editlists.h"

#include "gui/fields/categorydialogs.h"
#include "gui/fields/fieldstab.h"
#include "gui/main/formsession.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QUndoStack>

#include <array>

// Carriage return plus line feed is replaced first, so "a\r\nb" becomes "a b" and not "a  b".
QString RowCaption(const QString &name)
{
    QString caption = name;
    caption.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    caption.replace(QLatin1Char('\r'), QLatin1Char(' '));
    caption.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return caption;
}

// Every kind of break is first turned into "\n" and then into CR LF. For example, "a\rb\nc"
// becomes "a\r\nb\r\nc". Doing the pairs first keeps "\r\n" from turning into two breaks.
QString StoredName(const QString &boxText)
{
    QString name = boxText;
    name.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    name.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    name.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    name.replace(QChar::LineSeparator, QLatin1Char('\n'));
    name.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return name;
}

namespace {

QString Text(const char16_t *s) { return s ? QString::fromUtf16(s) : QString(); }

// Routes the events of one widget to a function; true swallows the event.
class TEventHook : public QObject {
public:
    // The hook is a child of the watched widget, so it goes with that widget unless
    // DisconnectEditControls deletes it first.
    TEventHook(QObject *watched, std::function<bool(QEvent *)> handler) : QObject(watched), handler(std::move(handler))
    {
        watched->installEventFilter(this);
    }
    // Returning true stops the event before it reaches the widget.
    bool eventFilter(QObject *, QEvent *event) override { return handler(event); }

private:
    std::function<bool(QEvent *)> handler;
};

bool IsKey(QEvent *event, int key)
{
    // Only presses count, so the release of the same key is passed on.
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == key;
}

} // namespace

int TFelderTab::SelectedKat() const
{
    const QList<QTreeWidgetItem *> rows = ListView2->selectedItems();
    // Only the first selected row counts; -1 means no category is selected.
    return rows.isEmpty() ? -1 : ListView2->indexOfTopLevelItem(rows.first());
}

QList<int> TFelderTab::SelectedProds() const
{
    QList<int> rows;
    for (QTreeWidgetItem *item : ListView1->selectedItems())
        rows << ListView1->indexOfTopLevelItem(item);
    // selectedItems does not promise row order, so the rows are sorted and first() is the topmost
    // row, which the editors and paste use.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Selects the first category, or none when the document has none.
void TFelderTab::ListKats() { SelectRows(doc.KatCount() > 0 ? 0 : -1, {}); }

void TFelderTab::SelectRows(int kat, const QList<int> &fields)
{
    // The flag makes the change and edit handlers ignore this rebuild even if a signal gets
    // through. The blockers also silence both lists.
    doc.donotupdate = true;
    {
        const QSignalBlocker quiet(ListView2);
        // The rows stay when they already show the document's categories, as
        // after an edit of fields: a form of many categories is not listed
        // again for every step.
        bool same = ListView2->topLevelItemCount() == doc.KatCount();
        // The rows match only if the count and every name agree. For example, after a field edit
        // the names are the same and the rows are kept.
        for (int32_t i = 0; same && i < doc.KatCount(); ++i)
            same = ListView2->topLevelItem(i)->text(0) == Text(doc.Kat(i)->name);
        if (!same) {
            ListView2->clear();
            for (int32_t i = 0; i < doc.KatCount(); ++i) {
                auto *row = new QTreeWidgetItem(ListView2, {Text(doc.Kat(i)->name)});
                // The editable flag allows the in-place rename that ListView2Edited turns into a
                // step.
                row->setFlags(row->flags() | Qt::ItemIsEditable);
            }
        }
        ListView2->clearSelection();
        ListView2->setCurrentItem(nullptr);
        // An out-of-range `kat`, such as -1, leaves no category selected.
        if (kat >= 0 && kat < doc.KatCount()) {
            ListView2->setCurrentItem(ListView2->topLevelItem(kat));
            ListView2->topLevelItem(kat)->setSelected(true);
        }
    }
    doc.donotupdate = false;
    // Called directly because the blocked selection signals did not call it.
    ListProds();
    if (fields.isEmpty())
        return;
    {
        const QSignalBlocker quiet(ListView1);
        // A field index past the end gets null from topLevelItem and is skipped.
        for (int j : fields)
            if (QTreeWidgetItem *row = ListView1->topLevelItem(j))
                row->setSelected(true);
    }
    // Called directly because the selection was made while ListView1's signals were blocked.
    ListView1Click();
}

void TFelderTab::ListProds()
{
    // Painting is off while many rows may be rebuilt at once.
    ListView1->setUpdatesEnabled(false);
    {
        const QSignalBlocker quiet(ListView1);
        ListView1->clear();
        const int k = SelectedKat();
        if (k >= 0 && k < doc.KatCount()) {
            // akat is set to the selected category as the field rows are listed.
            doc.akat = doc.kats->GetObject(uint32_t(k));
            for (uint32_t j = 0; j < doc.akat->prods->count; ++j) {
                const ProdRec *p = doc.akat->prods->At(j);
                // The second cell keeps descr beside the row; no column shows it.
                new QTreeWidgetItem(ListView1, {RowCaption(Text(p->name)), Text(p->descr)});
            }
        }
        // The move, delete, move-to-category and new-text-field buttons work only with a selected
        // category.
        for (QPushButton *b :
             {ProduktNachUntenBtn, ProduktNachObenBtn, ProduktLoeschenBtn, AndereKategorieBtn, NeuesProduktBtn})
            b->setEnabled(k >= 0);
    }
    ListView1->setUpdatesEnabled(true);
    // Clearing the list dropped the field selection, so this empties and disables the editors
    // until a field is chosen.
    ListView1Click();
}

void TFelderTab::ListView2Change()
{
    // Ignored while SelectRows rebuilds, because SelectRows calls ListProds itself.
    if (!doc.donotupdate)
        ListView2Click();
}

void TFelderTab::ListView2Click() { ListProds(); }

void TFelderTab::ListView1Change()
{
    if (!doc.donotupdate)
        ListView1Click();
}

void TFelderTab::ListView1Click()
{
    // Showing a field is not editing it: the editors are filled without
    // their change handlers, so nothing is written back.
    const std::array<QWidget *, 6> editors{ProdNameEd, HochFeldEd, BreitFeldEd, TextCheck, CheckCheck, RadioCheck};
    // The blockers live until the method returns, so the early return also unblocks every editor.
    std::array<std::unique_ptr<QSignalBlocker>, 6> quiet;
    for (size_t i = 0; i < editors.size(); ++i)
        quiet[i] = std::make_unique<QSignalBlocker>(editors[i]);
    // Showing a field ends the current typing burst, so later typing starts a new number.
    ++editBurst;
    const int k = SelectedKat();
    const QList<int> rows = SelectedProds();
    // A missing or out-of-range category or field empties and disables all six editors.
    if (k < 0 || k >= doc.KatCount() || rows.isEmpty() || uint32_t(rows.first()) >= doc.Kat(k)->prods->count) {
        ProdNameEd->setPlainText(QString());
        for (QWidget *w : editors)
            w->setEnabled(false);
        return;
    }
    doc.akat = doc.kats->GetObject(uint32_t(k));
    // With several fields selected, the editors show the first one.
    doc.aprod = doc.akat->prods->GetObject(uint32_t(rows.first()));
    ProdNameEd->setPlainText(Text(doc.aprod->name));
    HochFeldEd->setValue(doc.aprod->height);
    BreitFeldEd->setValue(doc.aprod->width);
    switch (doc.aprod->kind) {
    case fkText: TextCheck->setChecked(true); break;
    case fkCheck: CheckCheck->setChecked(true); break;
    case fkRadio: RadioCheck->setChecked(true); break;
    // An unknown kind leaves the radio buttons as they were.
    default: break;
    }
    for (QWidget *w : editors)
        w->setEnabled(true);
}

// Runs on every resize through the event hook, keeping the one column 10 pixels narrower than the
// list.
void TFelderTab::ListView1Resize() { ListView1->setColumnWidth(0, ListView1->width() - 10); }

void TFelderTab::ListView2Resize() { ListView2->setColumnWidth(0, ListView2->width() - 10); }

void TFelderTab::ConnectEditControls()
{
    // The dialogs are made once here, with the tab as their parent, and are reused for every
    // command.
    KategorieBearbeitenForm = new TKategorieBearbeitenForm(this);
    AndereKategorieForm = new TAndereKategorieForm(this);

    for (QTreeWidget *list : {ListView2, ListView1}) {
        // The last section does not stretch because the resize hooks set the column width
        // themselves.
        list->header()->setStretchLastSection(false);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    // A click on the selected category or F2 renames it in place; a double
    // click opens the dialog instead.
    ListView2->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // Fields are never renamed in the list; their label is edited in ProdNameEd.
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(ListView2, &QTreeWidget::itemSelectionChanged, this, &TFelderTab::ListView2Change);
    connect(ListView2, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *item) { ListView2Edited(ListView2->indexOfTopLevelItem(item)); });
    // A double click opens the category dialog for the selected category.
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { KategorieBearbeitenBtnClick(); });
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TFelderTab::ListView1Change);

    editHooks.push_back(new TEventHook(ListView2, [this](QEvent *event) {
        if (event->type() == QEvent::Resize)
            ListView2Resize();
        // Delete is consumed after running the command, so the list does not also handle the key.
        if (IsKey(event, Qt::Key_Delete)) {
            KategorieLoechenBtnClick();
            return true;
        }
        return false;
    }));
    editHooks.push_back(new TEventHook(ListView1, [this](QEvent *event) {
        if (event->type() == QEvent::Resize)
            ListView1Resize();
        if (IsKey(event, Qt::Key_Delete)) {
            ProduktLoeschenBtnClick();
            return true;
        }
        // Ctrl+A selects every field; Ctrl with any other key passes on.
        if (IsKey(event, Qt::Key_A) && (static_cast<QKeyEvent *>(event)->modifiers() & Qt::ControlModifier)) {
            ListView1->selectAll();
            return true;
        }
        return false;
    }));
    // Enter does not break the label; leaving the box ends a burst of typing.
    // Ctrl+Z and Ctrl+Shift+Z are the window's, not the box's own.
    ProdNameEd->setUndoRedoEnabled(false);
    for (QWidget *editor : std::initializer_list<QWidget *>{ProdNameEd, BreitFeldEd, HochFeldEd}) {
        editHooks.push_back(new TEventHook(editor, [this, editor](QEvent *event) {
            // Losing focus ends the burst, so the next edit in any of the three boxes starts a new
            // number.
            if (event->type() == QEvent::FocusOut)
                ++editBurst;
            if (event->type() == QEvent::ShortcutOverride) {
                auto *key = static_cast<QKeyEvent *>(event);
                // Returning true keeps the box from claiming the key, so the window's undo and
                // redo shortcuts fire instead.
                return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo);
            }
            // Only the name box swallows Return and Enter, so a label cannot get a line break from
            // the keyboard.
            if (editor == ProdNameEd && (IsKey(event, Qt::Key_Return) || IsKey(event, Qt::Key_Enter)))
                return true;
            return false;
        }));
    }

    connect(NewKategorieBtn, &QPushButton::clicked, this, &TFelderTab::NewKategorieBtnClick);
    connect(KategorieBearbeitenBtn, &QPushButton::clicked, this, &TFelderTab::KategorieBearbeitenBtnClick);
    connect(KategorieLoechenBtn, &QPushButton::clicked, this, &TFelderTab::KategorieLoechenBtnClick);
    connect(KategorienachObenBtn, &QPushButton::clicked, this, &TFelderTab::KategorienachObenBtnClick);
    connect(KategorienachuntenBtn, &QPushButton::clicked, this, &TFelderTab::KategorienachuntenBtnClick);
    connect(NeuesProduktBtn, &QPushButton::clicked, this, &TFelderTab::NeuesProduktBtnClick);
    connect(NeuesAnkreuzfeldBtn, &QPushButton::clicked, this, &TFelderTab::NeuesAnkreuzfeldBtnClick);
    connect(NewRadioBtnBtn, &QPushButton::clicked, this, &TFelderTab::NewRadioBtnBtnClick);
    connect(ProduktLoeschenBtn, &QPushButton::clicked, this, &TFelderTab::ProduktLoeschenBtnClick);
    connect(ProduktNachObenBtn, &QPushButton::clicked, this, &TFelderTab::ProduktNachObenBtnClick);
    connect(ProduktNachUntenBtn, &QPushButton::clicked, this, &TFelderTab::ProduktNachUntenBtnClick);
    connect(AndereKategorieBtn, &QPushButton::clicked, this, &TFelderTab::AndereKategorieBtnClick);
    // textChanged fires on every keystroke, and ListView1Click blocks it while it fills the box.
    connect(ProdNameEd, &QPlainTextEdit::textChanged, this, &TFelderTab::ProdNameEdChange);
    connect(BreitFeldEd, &QDoubleSpinBox::valueChanged, this, &TFelderTab::BreitFeldEdChange);
    connect(HochFeldEd, &QDoubleSpinBox::valueChanged, this, &TFelderTab::HochFeldEdChange);
    // toggled also fires for the button being switched off; only the one switched on runs its
    // command.
    connect(TextCheck, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            TextCheckClick();
    });
    connect(CheckCheck, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            CheckCheckClick();
    });
    connect(RadioCheck, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioCheckClick();
    });
    // Fills both lists from the current document once everything is wired.
    DocumentReplaced();
}

void TFelderTab::DisconnectEditControls()
{
    // Deleting a hook also removes its event filter from the widget.
    for (QObject *hook : editHooks)
        delete hook;
    editHooks.clear();
    // Removes every connection from these controls to the tab, including the lambdas, whose
    // context object is `this`.
    for (QObject *control : std::initializer_list<QObject *>{ListView2, ListView1, ProdNameEd, BreitFeldEd, HochFeldEd,
                                                             TextCheck, CheckCheck, RadioCheck})
        disconnect(control, nullptr, this, nullptr);
}
