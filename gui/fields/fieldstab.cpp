// The tab "Felder": its controls, their places and the tab's life.

#include "gui/fields/fieldstab.h"

#include "gui/main/formsession.h"
#include "gui/widgets/controls.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The fixed height of the field editor strip at the bottom. TabSheet1Resize splits only the rest
// of the tab's height between the two lists.
constexpr int kFieldEditorHeight = 84;

// The list has one column with a header and no branch markers. The column caption is also given as
// its accessible name.
QTreeWidget *ListView(const QString &name, const QString &column, QWidget *parent)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setColumnCount(1);
    list->setHeaderLabels({column});
    list->setRootIsDecorated(false);
    list->setAccessibleName(column);
    return list;
}

} // namespace

// The edits object gets a callback into StepShown, so every undo or redo step it reports refreshes
// this tab. CreateControls must run before ConnectEditControls, because connecting needs the
// control pointers.
TFelderTab::TFelderTab(TFormSession &session, QWidget *parent)
    : QWidget(parent), session(session), doc(session.Doc()),
      edits(
          std::make_unique<TDocEdits>(doc, [this](const TDocSelection &sel, TStepTurn turn) { StepShown(sel, turn); }))
{
    CreateControls();
    ConnectEditControls();
    connect(&session, &TFormSession::documentReplaced, this, &TFelderTab::DocumentReplaced);
    // A negative field means "category only": the selection is empty and the focus goes to the
    // category list. For example, (2, 5) selects category 2 and field row 5, then focuses
    // ListView1.
    connect(&session, &TFormSession::fieldRequested, this, [this](int kat, int field) {
        SelectRows(kat, field >= 0 ? QList<int>{field} : QList<int>{});
        (field >= 0 ? static_cast<QWidget *>(ListView1) : ListView2)->setFocus();
    });
}

// The controls are disconnected first, while the tab's own members still exist.
TFelderTab::~TFelderTab() { DisconnectEditControls(); }

void TFelderTab::CreateControls()
{
    QWidget *page = this;

    // None of the three panels is in a layout of the tab. TabSheet1Resize places them by hand on
    // every resize.
    categoryPanel = new QWidget(page);
    categoryPanel->setObjectName(QStringLiteral("Panel2"));
    auto *catRow = new QHBoxLayout(categoryPanel);
    ListView2 = ListView(QStringLiteral("ListView2"), QStringLiteral("Kategorie"), categoryPanel);
    // Categories allow a single selection. The field list below uses extended selection, so
    // SelectedProds can return several rows.
    ListView2->setSelectionMode(QAbstractItemView::SingleSelection);
    catRow->addWidget(ListView2, 1);
    auto *catButtons = new QVBoxLayout;
    NewKategorieBtn = Button("NewKategorieBtn", QStringLiteral("Neue Kategorie"), categoryPanel);
    KategorieBearbeitenBtn = Button("KategorieBearbeitenBtn", QStringLiteral("Bearbeiten"), categoryPanel);
    KategorienachObenBtn = Button("KategorienachObenBtn", QStringLiteral("Nach oben"), categoryPanel);
    KategorieLoechenBtn = Button("KategorieLoechenBtn", QStringLiteral("Löschen"), categoryPanel);
    KategorienachuntenBtn = Button("KategorienachuntenBtn", QStringLiteral("Nach unten"), categoryPanel);
    for (QPushButton *b :
         {NewKategorieBtn, KategorieBearbeitenBtn, KategorienachObenBtn, KategorieLoechenBtn, KategorienachuntenBtn})
        catButtons->addWidget(b);
    catButtons->addStretch(1);
    catRow->addLayout(catButtons);

    fieldPanel = new QWidget(page);
    fieldPanel->setObjectName(QStringLiteral("Panel3"));
    auto *fieldRow = new QHBoxLayout(fieldPanel);
    ListView1 = ListView(QStringLiteral("ListView1"), QStringLiteral("Bezeichnung"), fieldPanel);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fieldRow->addWidget(ListView1, 1);
    auto *fieldButtons = new QGridLayout;
    NeuesProduktBtn = Button("NeuesProduktBtn", QStringLiteral("Neues Feld"), fieldPanel);
    ProduktLoeschenBtn = Button("ProduktLoeschenBtn", QStringLiteral("Löschen"), fieldPanel);
    ProduktNachObenBtn = Button("ProduktNachObenBtn", QStringLiteral("Nach oben"), fieldPanel);
    ProduktNachUntenBtn = Button("ProduktNachUntenBtn", QStringLiteral("Nach unten"), fieldPanel);
    AndereKategorieBtn = Button("AndereKategorieBtn", QStringLiteral("Andere Kateg."), fieldPanel);
    NeuesAnkreuzfeldBtn = Button("NeuesAnkreuzfeldBtn", QStringLiteral("Neues Ankreuzfeld"), fieldPanel);
    NewRadioBtnBtn = Button("NewRadioBtnBtn", QStringLiteral("Neues Ankreuzfeld (nur eine Antwort)"), fieldPanel);
    // r counts the grid rows used. After the seven buttons r is 7, and the stretch on row 7 keeps
    // the buttons together at the top.
    int r = 0;
    for (QPushButton *b : {NeuesProduktBtn, ProduktLoeschenBtn, ProduktNachObenBtn, ProduktNachUntenBtn,
                           AndereKategorieBtn, NeuesAnkreuzfeldBtn, NewRadioBtnBtn})
        fieldButtons->addWidget(b, r++, 0);
    fieldButtons->setRowStretch(r, 1);
    fieldRow->addLayout(fieldButtons);
    // An empty document: nothing selected, so the field commands wait.
    for (QPushButton *b :
         {NeuesProduktBtn, ProduktLoeschenBtn, ProduktNachObenBtn, ProduktNachUntenBtn, AndereKategorieBtn})
        b->setEnabled(false);

    fieldEditorPanel = new QWidget(page);
    fieldEditorPanel->setObjectName(QStringLiteral("Panel1"));
    auto *editor = new QGridLayout(fieldEditorPanel);
    editor->setContentsMargins(8, 4, 8, 4);
    ProdNameEd = new QPlainTextEdit(fieldEditorPanel);
    ProdNameEd->setObjectName(QStringLiteral("ProdNameEd"));
    ProdNameEd->setTabChangesFocus(true);
    TextCheck = new QRadioButton(QStringLiteral("Text"), fieldEditorPanel);
    TextCheck->setObjectName(QStringLiteral("TextCheck"));
    TextCheck->setChecked(true);
    CheckCheck = new QRadioButton(QStringLiteral("Ankreuzfeld"), fieldEditorPanel);
    CheckCheck->setObjectName(QStringLiteral("CheckCheck"));
    RadioCheck = new QRadioButton(QStringLiteral("Ankreuzfeld (nur eine Antwort möglich)"), fieldEditorPanel);
    RadioCheck->setObjectName(QStringLiteral("RadioCheck"));
    BreitFeldEd = CmSpin(QStringLiteral("BreitFeldEd"), 7.0, fieldEditorPanel);
    HochFeldEd = CmSpin(QStringLiteral("HochFeldEd"), 1.0, fieldEditorPanel);
    editor->addWidget(Caption(QStringLiteral("Bezeichnung:"), ProdNameEd, fieldEditorPanel), 0, 0, Qt::AlignTop);
    // The name box spans rows 0 to 2 of column 1, next to the three radio buttons in column 2.
    // Column 1 takes the extra width.
    editor->addWidget(ProdNameEd, 0, 1, 3, 1);
    editor->addWidget(TextCheck, 0, 2);
    editor->addWidget(CheckCheck, 1, 2);
    editor->addWidget(RadioCheck, 2, 2);
    // The width and height rows start at column 3, to the right of the radio buttons.
    AddCmRow(editor, 0, 3, QStringLiteral("Breite:"), BreitFeldEd, fieldEditorPanel);
    AddCmRow(editor, 1, 3, QStringLiteral("Höhe:"), HochFeldEd, fieldEditorPanel);
    editor->setColumnStretch(1, 1);
    ProdNameEd->setPlainText(QString());
    // The list is typed explicitly because it mixes edits, spin boxes and radio buttons, which
    // have no common type to deduce. All editors start disabled until a field is chosen.
    for (QWidget *w :
         std::initializer_list<QWidget *>{ProdNameEd, BreitFeldEd, HochFeldEd, TextCheck, CheckCheck, RadioCheck})
        w->setEnabled(false);
}

void TFelderTab::TabSheet1Resize()
{
    QWidget *page = this;
    // Worked example: a height of 500 gives h = (500 - 84) / 2 = 208. The categories take 0 to
    // 208, the fields 208 to 416 and the editor 416 to 500.
    const int h = (page->height() - kFieldEditorHeight) / 2;
    categoryPanel->setGeometry(0, 0, page->width(), h);
    fieldPanel->setGeometry(0, h, page->width(), h);
    fieldEditorPanel->setGeometry(0, page->height() - kFieldEditorHeight, page->width(), kFieldEditorHeight);
}

void TFelderTab::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first, then the panels are placed for the new size.
    QWidget::resizeEvent(event);
    TabSheet1Resize();
}
