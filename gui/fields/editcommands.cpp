// The five category commands, the field commands and the property editors
// of the tab "Felder".

#include "gui/fields/categorydialogs.h"
#include "gui/fields/editlists.h"
#include "gui/fields/fieldstab.h"
#include "gui/main/formsession.h"

#include <QDoubleSpinBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

// A null name pointer yields an empty QString instead of being read.
QString Text(const char16_t *s) { return s ? QString::fromUtf16(s) : QString(); }

} // namespace

// ---- categories ----

void TFelderTab::NewKategorieBtnClick()
{
    // Taken before the push, the old count is the row just past the existing categories, where the
    // new one appears. For example, with 3 categories row 3 opens for renaming.
    const int at = doc.KatCount();
    if (!Push(edits->NewKat(session.Text(Tx("Neue Kategorie")), Selection(), QString())))
        return;
    ListView2->editItem(ListView2->topLevelItem(at), 0);
}

void TFelderTab::ListView2Edited(int index)
{
    // SelectRows sets donotupdate while it rebuilds the list, so item changes from that rebuild
    // are ignored. An index outside the categories is ignored as well.
    if (doc.donotupdate || index < 0 || index >= doc.KatCount())
        return;
    const QString name = ListView2->topLevelItem(index)->text(0);
    // If the name is unchanged, no undo step is pushed, for example when an in-place edit is
    // closed without typing.
    if (name == Text(doc.Kat(index)->name))
        return;
    // The row being edited stays; only the field list follows.
    if (Push(edits->RenameKat(session.Text(Tx("Kategorie umbenennen")), Selection(), index, name), true))
        ListProds();
}

void TFelderTab::KategorieBearbeitenBtnClick()
{
    const int k = SelectedKat();
    if (k < 0)
        return;
    const KatRec &kat = *doc.Kat(k);
    TKatValues values;
    values.name = Text(kat.name);
    // Without props, the introduction, picture and layout values keep TKatValues' defaults.
    if (const KatProps *p = kat.props) {
        values.introtext = Text(p->introtext);
        values.bildname = Text(p->bildname);
        values.bildbreite = p->bildbreite;
        values.bildpos = p->bildpos;
        values.textunter = p->textunter;
    }
    if (!KategorieBearbeitenForm->Edit(values))
        return;
    Push(edits->EditKat(session.Text(Tx("Kategorie bearbeiten")), Selection(), values));
}

void TFelderTab::KategorieLoechenBtnClick()
{
    const int k = SelectedKat();
    if (k < 0)
        return;
    const QString text =
        session.Message(msgDeleteCategoryQuestion) + QLatin1Char('"') + Text(doc.Kat(k)->name) + QLatin1Char('"');
    QMessageBox box(QMessageBox::Question, session.Message(msgDeleteCategoryTitle), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    // Only Yes deletes; No, Cancel and closing the box all leave the category.
    if (box.exec() != QMessageBox::Yes)
        return;
    Push(edits->DeleteKat(session.Text(Tx("Kategorie löschen")), Selection()));
}

void TFelderTab::MoveKatRow(int delta)
{
    // A delta of -1 moves up one row and +1 moves down one row. Push returns false for a null or
    // obsolete step.
    Push(edits->MoveKat(session.Text(Tx("Kategorie verschieben")), Selection(), delta));
}

void TFelderTab::KategorienachObenBtnClick() { MoveKatRow(-1); }

void TFelderTab::KategorienachuntenBtnClick() { MoveKatRow(+1); }

// ---- fields ----

void TFelderTab::NewProd(int32_t kind, const TText &undoText)
{
    if (!Push(edits->NewProd(session.Text(undoText), Selection(), session.Message(msgNewProductName), kind,
                             session.NewFieldWidth(), session.NewFieldHeight())))
        return;
    // Push rebuilt the list from the step's selection, and this then selects the last row.
    ListView1->setCurrentItem(ListView1->topLevelItem(ListView1->topLevelItemCount() - 1));
    // The whole default name is selected, so typing replaces it.
    ProdNameEd->selectAll();
    ProdNameEd->setFocus();
}

void TFelderTab::NeuesProduktBtnClick() { NewProd(fkText, Tx("Neues Feld")); }

void TFelderTab::NeuesAnkreuzfeldBtnClick() { NewProd(fkCheck, Tx("Neues Ankreuzfeld")); }

void TFelderTab::NewRadioBtnBtnClick() { NewProd(fkRadio, Tx("Neues Ankreuzfeld (nur eine Antwort)")); }

void TFelderTab::ProduktLoeschenBtnClick()
{
    Push(edits->DeleteProds(session.Text(Tx("Felder löschen")), Selection()));
}

void TFelderTab::MoveProdRow(int delta)
{
    Push(edits->MoveProd(session.Text(Tx("Feld verschieben")), Selection(), delta));
}

void TFelderTab::ProduktNachObenBtnClick() { MoveProdRow(-1); }

void TFelderTab::ProduktNachUntenBtnClick() { MoveProdRow(+1); }

void TFelderTab::AndereKategorieBtnClick()
{
    const int k = SelectedKat();
    const QList<int> rows = SelectedProds();
    // This needs a category and at least one selected field in it.
    if (k < 0 || rows.isEmpty())
        return;
    QStringList others;
    for (int i = 0; i < doc.KatCount(); ++i)
        if (i != k)
            others << Text(doc.Kat(i)->name);
    const int picked = AndereKategorieForm->Choose(others);
    if (picked < 0)
        return;
    // `others` leaves out category k, so picks from k onward shift up by one. With 4 categories
    // and k=1, the list holds 0, 2 and 3, so pick 1 means category 2.
    const int target = picked < k ? picked : picked + 1;
    Push(edits->MoveProdsToKat(session.Text(Tx("In andere Kategorie verschieben")), Selection(), target));
}

void TFelderTab::ProdNameEdChange()
{
    // Every keystroke pushes a step. editBurst is raised when the box loses focus or another field
    // is shown, so the typing between those moments carries one number.
    const QString name = StoredName(ProdNameEd->toPlainText());
    const TDocSelection sel = Selection();
    if (Push(edits->ProdName(session.Text(Tx("Bezeichnung ändern")), sel, name, editBurst), true))
        ListView1->topLevelItem(sel.fields.first())->setText(0, RowCaption(name));
}

void TFelderTab::BreitFeldEdChange()
{
    Push(edits->ProdWidth(session.Text(Tx("Breite ändern")), Selection(), BreitFeldEd->value(), editBurst), true);
}

void TFelderTab::HochFeldEdChange()
{
    Push(edits->ProdHeight(session.Text(Tx("Höhe ändern")), Selection(), HochFeldEd->value(), editBurst), true);
}

// The radio buttons call these only when switched on, so one change of kind pushes one step.
void TFelderTab::TextCheckClick() { Push(edits->ProdKind(session.Text(Tx("Art ändern")), Selection(), fkText), true); }

void TFelderTab::CheckCheckClick()
{
    Push(edits->ProdKind(session.Text(Tx("Art ändern")), Selection(), fkCheck), true);
}

void TFelderTab::RadioCheckClick()
{
    Push(edits->ProdKind(session.Text(Tx("Art ändern")), Selection(), fkRadio), true);
}
