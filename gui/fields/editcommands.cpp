// The five category commands, the field commands and the property editors
// of the tab "Felder".

#include "gui/fields/fieldstab.h"
#include "gui/main/formsession.h"
#include "gui/fields/categorydialogs.h"
#include "gui/fields/editlists.h"
#include "gui/fields/undo.h"
#include "gui/widgets/filenameedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <cstring>

namespace {

QString Text(const char16_t *s) { return s ? QString::fromUtf16(s) : QString(); }

QTreeWidgetItem *KatRow(const QString &name)
{
    auto *row = new QTreeWidgetItem({name});
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    return row;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

qint64 TFelderTab::FieldKey(int kat, int field) const
{
    return (editBurst << 42) ^ (qint64(kat) << 21) ^ qint64(field);
}

// ---- categories ----

void TFelderTab::NewKategorieBtnClick()
{
    doc.AddKat(QString());
    ListProds();
    QTreeWidgetItem *row = KatRow(QString());
    {
        const QSignalBlocker quiet(ListView2);
        ListView2->addTopLevelItem(row);
    }
    // Selecting the row shows the new category's empty field list.
    ListView2->setCurrentItem(row);
    RecordEdit(Tx("Neue Kategorie"), mergeKatName, doc.KatCount() - 1, true);
    ListView2->editItem(row, 0);
}

void TFelderTab::ListView2Edited(int index)
{
    if (doc.donotupdate || index < 0 || index >= doc.KatCount())
        return;
    const QString name = ListView2->topLevelItem(index)->text(0);
    KatRec &kat = *doc.Kat(index);
    if (name == Text(kat.name))
        return;
    TFormDocument::SetKatName(kat, name);
    ListProds();
    RecordEdit(Tx("Kategorie umbenennen"), mergeKatName, index);
}

void TFelderTab::KategorieBearbeitenBtnClick()
{
    const int k = SelectedKat();
    if (k < 0)
        return;
    TKategorieBearbeitenForm &f = *KategorieBearbeitenForm;
    const KatRec &kat = *doc.Kat(k);
    f.Edit1->setText(Text(kat.name));
    if (const KatProps *p = kat.props) {
        f.Memo1->setPlainText(Text(p->introtext));
        f.FilenameEdit1->setText(Text(p->bildname));
        f.BildBreitEd->setValue(p->bildbreite);
        (p->bildpos != 0 ? f.RadioButton2 : f.RadioButton1)->setChecked(true);
        f.CheckBox1->setChecked(p->textunter);
    } else {
        f.Memo1->setPlainText(QString());
        f.FilenameEdit1->setText(QString());
        f.BildBreitEd->setValue(3.0);
        f.RadioButton1->setChecked(true);
        f.CheckBox1->setChecked(false);
    }
    if (f.exec() != QDialog::Accepted)
        return;
    KatRec &target = *doc.Kat(k);
    const QString name = f.Edit1->text();
    const QString intro = f.Memo1->toPlainText();
    const QString bild = f.FilenameEdit1->text();
    const double breite = f.BildBreitEd->value();
    const int32_t pos = f.RadioButton1->isChecked() ? 0 : 1;
    const bool unter = f.CheckBox1->isChecked();
    const KatProps *old = target.props;
    // A first confirmation creates the properties even when nothing was edited.
    const bool same = name == Text(target.name) && old && intro == Text(old->introtext) &&
                      bild == Text(old->bildname) && SameBits(breite, old->bildbreite) && pos == old->bildpos &&
                      unter == old->textunter;
    if (same)
        return;
    if (name != Text(target.name)) {
        TFormDocument::SetKatName(target, name);
        const QSignalBlocker quiet(ListView2);
        ListView2->topLevelItem(k)->setText(0, name);
    }
    doc.SetKatProps(target, intro, bild, breite, pos, unter);
    RecordEdit(Tx("Kategorie bearbeiten"));
}

void TFelderTab::KategorieLoechenBtnClick()
{
    const int k = SelectedKat();
    if (k < 0)
        return;
    const QString text = session.Message(msgDeleteCategoryQuestion) + QLatin1Char('"') + Text(doc.Kat(k)->name) + QLatin1Char('"');
    QMessageBox box(QMessageBox::Question, session.Message(msgDeleteCategoryTitle), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    if (box.exec() != QMessageBox::Yes)
        return;
    doc.DeleteKat(k);
    doc.akat = nullptr;
    doc.aprod = nullptr;
    // The field list follows the category now selected, never the deleted one.
    SelectRows(std::min(k, doc.KatCount() - 1), {});
    RecordEdit(Tx("Kategorie löschen"));
}

void TFelderTab::MoveKatRow(int delta)
{
    doc.donotupdate = true;
    const int i = SelectedKat();
    const int to = i + delta;
    const bool moves = i >= 0 && to >= 0 && to < doc.KatCount();
    if (moves) {
        doc.kats->Change(std::min(i, to), std::max(i, to));
        const QSignalBlocker quiet(ListView2);
        QTreeWidgetItem *row = ListView2->takeTopLevelItem(i);
        ListView2->insertTopLevelItem(to, row);
        ListView2->setCurrentItem(row);
        row->setSelected(true);
    }
    doc.donotupdate = false;
    if (moves)
        RecordEdit(Tx("Kategorie verschieben"));
}

void TFelderTab::KategorienachObenBtnClick() { MoveKatRow(-1); }

void TFelderTab::KategorienachuntenBtnClick() { MoveKatRow(+1); }

// ---- fields ----

void TFelderTab::NewProd(int32_t kind, const TText &undoText)
{
    const int k = SelectedKat();
    if (k < 0)
        return;
    doc.akat = doc.kats->GetObject(uint32_t(k));
    doc.AddProd(session.Message(msgNewProductName), kind, session.NewFieldWidth(), session.NewFieldHeight());
    ListProds();
    ListView1->setCurrentItem(ListView1->topLevelItem(ListView1->topLevelItemCount() - 1));
    ListView1Click();
    ProdNameEd->selectAll();
    ProdNameEd->setFocus();
    RecordEdit(undoText);
}

void TFelderTab::NeuesProduktBtnClick() { NewProd(fkText, Tx("Neues Feld")); }

void TFelderTab::NeuesAnkreuzfeldBtnClick() { NewProd(fkCheck, Tx("Neues Ankreuzfeld")); }

void TFelderTab::NewRadioBtnBtnClick() { NewProd(fkRadio, Tx("Neues Ankreuzfeld (nur eine Antwort)")); }

void TFelderTab::ProduktLoeschenBtnClick()
{
    const int k = SelectedKat();
    const QList<int> rows = SelectedProds();
    if (k < 0 || rows.isEmpty())
        return;
    doc.akat = doc.kats->GetObject(uint32_t(k));
    // From the last to the first, so the rows still to come keep their index.
    for (auto j = rows.crbegin(); j != rows.crend(); ++j)
        doc.DeleteProd(*j);
    ListProds();
    RecordEdit(Tx("Felder löschen"));
}

void TFelderTab::MoveProdRow(int delta)
{
    doc.donotupdate = true;
    const int k = SelectedKat();
    const QList<int> rows = SelectedProds();
    const int i = rows.isEmpty() ? -1 : rows.first();
    const int to = i + delta;
    const bool moves = k >= 0 && i >= 0 && to >= 0 && to < ListView1->topLevelItemCount();
    if (moves) {
        doc.akat = doc.kats->GetObject(uint32_t(k));
        doc.akat->prods->Change(std::min(i, to), std::max(i, to));
        const QSignalBlocker quiet(ListView1);
        QTreeWidgetItem *row = ListView1->takeTopLevelItem(i);
        ListView1->insertTopLevelItem(to, row);
        // Joins the selection; the other selected rows stay selected.
        row->setSelected(true);
    }
    doc.donotupdate = false;
    if (moves) {
        ListView1Click();
        RecordEdit(Tx("Feld verschieben"));
    }
}

void TFelderTab::ProduktNachObenBtnClick() { MoveProdRow(-1); }

void TFelderTab::ProduktNachUntenBtnClick() { MoveProdRow(+1); }

void TFelderTab::AndereKategorieBtnClick()
{
    const int k = SelectedKat();
    const QList<int> rows = SelectedProds();
    if (k < 0 || rows.isEmpty())
        return;
    QComboBox *list = AndereKategorieForm->ComboBox1;
    list->clear();
    for (int i = 0; i < doc.KatCount(); ++i)
        if (i != k)
            list->addItem(Text(doc.Kat(i)->name));
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
    if (AndereKategorieForm->exec() != QDialog::Accepted || list->currentIndex() < 0)
        return;
    const int picked = list->currentIndex();
    const int target = picked < k ? picked : picked + 1;
    doc.akat = doc.kats->GetObject(uint32_t(k));
    // From the last to the first, each to the end of the target: they arrive
    // in reverse order.
    for (auto j = rows.crbegin(); j != rows.crend(); ++j)
        doc.MoveProd(*j, target, int32_t(doc.Kat(target)->prods->count));
    ListProds();
    RecordEdit(Tx("In andere Kategorie verschieben"));
}

void TFelderTab::EditFirstProd(const std::function<void(ProdRec &)> &write, const TText &undoText, int mergeId)
{
    const int k = SelectedKat();
    const QList<int> rows = SelectedProds();
    if (k < 0 || rows.isEmpty())
        return;
    doc.akat = doc.kats->GetObject(uint32_t(k));
    doc.aprod = doc.akat->prods->GetObject(uint32_t(rows.first()));
    write(*doc.aprod);
    RecordEdit(undoText, mergeId, FieldKey(k, rows.first()));
}

void TFelderTab::ProdNameEdChange()
{
    const QString name = StoredName(ProdNameEd->toPlainText());
    EditFirstProd(
        [&](ProdRec &p) {
            TFormDocument::SetProdName(p, name);
            ListView1->topLevelItem(SelectedProds().first())->setText(0, RowCaption(name));
        },
        Tx("Bezeichnung ändern"), mergeProdName);
}

void TFelderTab::BreitFeldEdChange()
{
    const double v = BreitFeldEd->value();
    EditFirstProd([v](ProdRec &p) { p.width = v; }, Tx("Breite ändern"), mergeProdWidth);
}

void TFelderTab::HochFeldEdChange()
{
    const double v = HochFeldEd->value();
    EditFirstProd([v](ProdRec &p) { p.height = v; }, Tx("Höhe ändern"), mergeProdHeight);
}

void TFelderTab::TextCheckClick() { EditFirstProd([](ProdRec &p) { p.kind = fkText; }, Tx("Art ändern"), -1); }

void TFelderTab::CheckCheckClick()
{
    EditFirstProd([](ProdRec &p) { p.kind = fkCheck; }, Tx("Art ändern"), -1);
}

void TFelderTab::RadioCheckClick()
{
    EditFirstProd([](ProdRec &p) { p.kind = fkRadio; }, Tx("Art ändern"), -1);
}
