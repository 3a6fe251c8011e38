// The undo steps of the tab "Felder", and cut, copy and paste of fields and
// categories through the system clipboard.

#include "core/clipboardform.h"
#include "gui/fields/fieldstab.h"
#include "gui/main/formsession.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTreeWidget>
#include <QUndoStack>

namespace {

const QString kJsonMime = QStringLiteral("application/json");
// What a copy of ours held, so a paste knows fields from a category; text
// from elsewhere goes by the focus.
const QString kPartMime = QStringLiteral("application/x-formidex-part");
const QByteArray kPartFields = QByteArrayLiteral("fields");
const QByteArray kPartCategory = QByteArrayLiteral("category");

} // namespace

void TFelderTab::DocumentReplaced() { ListKats(); }

TDocSelection TFelderTab::Selection() const { return TDocSelection{SelectedKat(), SelectedProds()}; }

bool TFelderTab::Push(std::unique_ptr<TDocStep> step, bool inPlace)
{
    if (!step || step->isObsolete())
        return false;
    pushingInPlace = inPlace;
    session.UndoStack().push(step.release());
    pushingInPlace = false;
    session.SyncChangedMark();
    return true;
}

void TFelderTab::StepShown(const TDocSelection &sel, TStepTurn turn)
{
    if (turn != TStepTurn::done || !pushingInPlace) {
        // The records they pointed to may have left the document.
        doc.akat = nullptr;
        doc.aprod = nullptr;
        SelectRows(sel.kat, sel.fields);
    }
    session.SyncChangedMark();
    session.AnnounceChanged();
}

// ---- clipboard ----

bool TFelderTab::CategoryInFocus() const
{
    // The window's focus widget, so it holds while a menu has the focus.
    return window()->focusWidget() == ListView2 || SelectedProds().isEmpty();
}

bool TFelderTab::CopySelection(bool cut)
{
    const int k = SelectedKat();
    if (k < 0)
        return false;
    const bool category = CategoryInFocus();
    const QList<int> rows = SelectedProds();
    TFormDocument part;
    if (category) {
        part.InsertKatCopy(0, *doc.Kat(k));
    } else {
        // The fields travel in a category of their own, named like theirs.
        part.AddKat(QString::fromUtf16(doc.Kat(k)->name ? doc.Kat(k)->name : u""));
        for (int j : rows)
            part.InsertProdCopy(int32_t(part.akat->prods->count), *doc.Kat(k)->prods->At(uint32_t(j)));
    }
    auto *data = new QMimeData;
    const QByteArray json = ClipboardJson(part);
    data->setData(kJsonMime, json);
    data->setText(QString::fromUtf8(json));
    data->setData(kPartMime, category ? kPartCategory : kPartFields);
    QGuiApplication::clipboard()->setMimeData(data);
    if (!cut)
        return true;
    const QString text = session.Text(Tx("Ausschneiden"));
    Push(category ? edits->DeleteKat(text, Selection()) : edits->DeleteProds(text, Selection()));
    return true;
}

void TFelderTab::Kopieren1Click() { CopySelection(false); }

void TFelderTab::Ausschneiden1Click() { CopySelection(true); }

void TFelderTab::Einfgen1Click()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    const QByteArray json = data->hasFormat(kJsonMime) ? data->data(kJsonMime) : data->text().toUtf8();
    TFormDocument part;
    if (!ClipboardForm(json, part) || part.KatCount() == 0)
        return;
    const QByteArray kind = data->data(kPartMime);
    const bool category = kind == kPartCategory || (kind != kPartFields && CategoryInFocus());
    const int k = SelectedKat();
    const QString text = session.Text(Tx("Einfügen"));
    if (category) {
        Push(edits->PasteKats(text, Selection(), part, k < 0 ? doc.KatCount() : k + 1));
        return;
    }
    if (k < 0)
        return;
    const QList<int> rows = SelectedProds();
    const int at = rows.isEmpty() ? int(doc.Kat(k)->prods->count) : rows.first() + 1;
    Push(edits->PasteProds(text, Selection(), part, at));
}
