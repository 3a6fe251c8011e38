/*
 * Builds two modal dialogs: one edits a category's name, picture file, picture width, picture
 * position, text placement and intro text, and the other picks a target category from a list. Each
 * dialog is filled by its run method (Edit or Choose), which runs exec(). Only when the dialog is
 * accepted does that method copy the controls back or return the chosen index. OkCancelRow wires
 * OK to accept and Abbrechen to reject for both dialogs. Each time it is shown, the category
 * dialog centres itself, rebuilds its picture filter and puts the caret at the end of the name.
 */
#include "gui/fields/categorydialogs.h"

#include "core/docedits.h"
#include "core/settings.h"
#include "gui/widgets/controls.h"
#include "gui/widgets/filenameedit.h"
#include "pictures/dibkit3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// OK and "Abbrechen" at the bottom right.
QHBoxLayout *OkCancelRow(QDialog *dialog, QPushButton *ok, QPushButton *cancel)
{
    auto *row = new QHBoxLayout;
    // The stretch takes all free width, so the two buttons sit at the right edge.
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    // As the default button, OK is pressed by Enter in controls that do not use the key
    // themselves.
    ok->setDefault(true);
    // The buttons only end exec(); the run methods read the controls after exec() returns.
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

} // namespace

TKategorieBearbeitenForm::TKategorieBearbeitenForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KategorieBearbeitenForm"));
    setWindowTitle(QStringLiteral("Kategorie bearbeiten"));
    setModal(true);

    Edit1 = Named<QLineEdit>("Edit1", this);
    FilenameEdit1 = Named<TFilenameEdit>("FilenameEdit1", this);
    BildBreitEd = Named<QDoubleSpinBox>("BildBreitEd", this);
    // Uses the same limits, step and decimals as the other centimetre editors, which share
    // spin::FieldCm.
    BildBreitEd->setRange(spin::FieldCm.minValue, spin::FieldCm.maxValue);
    BildBreitEd->setSingleStep(spin::FieldCm.step);
    BildBreitEd->setDecimals(spin::FieldCm.decimals);
    BildBreitEd->setAlignment(Qt::AlignRight);
    // This is only a starting value, because Edit overwrites it with the category's width before
    // every run.
    BildBreitEd->setValue(3.0);
    RadioButton1 = Named<QRadioButton>("RadioButton1", this);
    RadioButton1->setText(QStringLiteral("Bild vor Kategorienamen anzeigen"));
    // Both radio buttons end up as children of the dialog, so Qt's auto-exclusivity unchecks one
    // when the other is checked. Edit relies on this.
    RadioButton1->setChecked(true);
    RadioButton2 = Named<QRadioButton>("RadioButton2", this);
    RadioButton2->setText(QStringLiteral("Bild unter Kategorienamen anzeigen"));
    CheckBox1 = Named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("Einführungstext unter dem Bild statt neben dem Bild"));
    Memo1 = Named<QPlainTextEdit>("Memo1", this);
    // Tab moves the focus on instead of inserting a tab character, so the keyboard can leave the
    // intro text.
    Memo1->setTabChangesFocus(true);
    BitBtn3 = Button("BitBtn3", QStringLiteral("Bild auswählen..."), this);
    BitBtn1 = Button("BitBtn1", QStringLiteral("OK"), this);
    BitBtn2 = Button("BitBtn2", QStringLiteral("Abbrechen"), this);

    auto *grid = new QGridLayout;
    grid->addWidget(Caption(QStringLiteral("Name:"), Edit1, this), 0, 0);
    grid->addWidget(Edit1, 0, 1, 1, 2);
    QLabel *bild = Caption(QStringLiteral("Bild:"), FilenameEdit1->Edit(), this);
    // The label's buddy is the line edit inside FilenameEdit1, and that edit also takes the label
    // text as its accessible name.
    FilenameEdit1->Edit()->setAccessibleName(bild->text());
    grid->addWidget(bild, 1, 0);
    grid->addWidget(FilenameEdit1, 1, 1);
    grid->addWidget(BitBtn3, 1, 2);
    // The width scales the pictures as they are added, so it stands out.
    QLabel *breite = Caption(QStringLiteral("Bild Breite in cm:"), BildBreitEd, this);
    for (QWidget *w : std::initializer_list<QWidget *>{breite, BildBreitEd}) {
        QFont bold = w->font();
        bold.setBold(true);
        w->setFont(bold);
        QPalette red = w->palette();
        red.setColor(QPalette::WindowText, Qt::red);
        // WindowText colours the label and Text colours the digits in the spin box's edit field.
        red.setColor(QPalette::Text, Qt::red);
        w->setPalette(red);
    }
    // The hint sits on the spin edit, whose hints are translated; a label's are not.
    BildBreitEd->setToolTip(QStringLiteral("Die Breite VOR dem Hinzufügen der Bilder einstellen."));
    grid->addWidget(breite, 2, 0);
    // Left alignment keeps the spin box at its own width instead of stretching it across column 1.
    grid->addWidget(BildBreitEd, 2, 1, Qt::AlignLeft);
    grid->addWidget(RadioButton1, 3, 1, 1, 2);
    grid->addWidget(RadioButton2, 4, 1, 1, 2);
    grid->addWidget(CheckBox1, 5, 1, 1, 2);
    grid->addWidget(Caption(QStringLiteral("Kategorie Einführungstext:"), Memo1, this), 6, 0, 1, 3);
    grid->addWidget(Memo1, 7, 0, 1, 3);
    // Column 1 takes all extra width, while the labels and the browse button keep their size.
    grid->setColumnStretch(1, 1);

    auto *column = new QVBoxLayout(this);
    // Stretch 1 gives the grid all extra height, so Memo1 in its last row grows with the dialog.
    column->addLayout(grid, 1);
    column->addLayout(OkCancelRow(this, BitBtn1, BitBtn2));
    resize(480, 400);
    connect(BitBtn3, &QPushButton::clicked, this, &TKategorieBearbeitenForm::BitBtn3Click);
}

bool TKategorieBearbeitenForm::Edit(TKatValues &values)
{
    Edit1->setText(values.name);
    Memo1->setPlainText(values.introtext);
    FilenameEdit1->setText(values.bildname);
    BildBreitEd->setValue(values.bildbreite);
    (values.bildpos != 0 ? RadioButton2 : RadioButton1)->setChecked(true);
    CheckBox1->setChecked(values.textunter);
    // Cancelling returns before anything is written, so `values` keeps what the caller passed in.
    if (exec() != QDialog::Accepted)
        return false;
    values.name = Edit1->text();
    values.introtext = Memo1->toPlainText();
    values.bildname = FilenameEdit1->text();
    values.bildbreite = BildBreitEd->value();
    values.bildpos = RadioButton1->isChecked() ? 0 : 1;
    values.textunter = CheckBox1->isChecked();
    return true;
}

// Forwards to the filename edit's own browse button, so both buttons run the same file choice.
void TKategorieBearbeitenForm::BitBtn3Click() { FilenameEdit1->BrowseButton()->click(); }

void TKategorieBearbeitenForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is reused, so this runs on every show and not only the first.
    FormShow();
}

void TKategorieBearbeitenForm::FormShow()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FilenameEdit1->setFilter(QtFileFilter(QString::fromLatin1(GetDIBOpenFilter())));
    Edit1->setFocus();
    // Activating the dialog selects the whole name afterwards; the caret
    // belongs after its last character.
    QTimer::singleShot(0, Edit1, [this] {
        Edit1->deselect();
        Edit1->end(false);
    });
}

TAndereKategorieForm::TAndereKategorieForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AndereKategorieForm"));
    setWindowTitle(QStringLiteral("In andere Kategorie verschieben"));
    setModal(true);
    ComboBox1 = Named<QComboBox>("ComboBox1", this);
    // Not editable, so only the listed names can be chosen and the index always maps back into
    // `names`.
    ComboBox1->setEditable(false);
    BitBtn1 = Button("BitBtn1", QStringLiteral("OK"), this);
    BitBtn2 = Button("BitBtn2", QStringLiteral("Abbrechen"), this);
    auto *column = new QVBoxLayout(this);
    column->addWidget(Caption(QStringLiteral("Kategorie:"), ComboBox1, this));
    column->addWidget(ComboBox1);
    column->addStretch(1);
    column->addLayout(OkCancelRow(this, BitBtn1, BitBtn2));
    resize(320, 120);
}

void TAndereKategorieForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
}

int TAndereKategorieForm::Choose(const QStringList &names)
{
    ComboBox1->clear();
    ComboBox1->addItems(names);
    // With no names, the index stays -1 and an accepted dialog also returns -1.
    ComboBox1->setCurrentIndex(names.isEmpty() ? -1 : 0);
    if (exec() != QDialog::Accepted)
        return -1;
    // This is an index into `names`, not into the document's categories, so the caller has to map
    // it back.
    return ComboBox1->currentIndex();
}
