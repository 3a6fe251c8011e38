// The undo steps of the tab "Felder", and cut, copy and paste of fields and
// categories through the system clipboard.

#include "gui/widgets/controls.h"
#include "gui/fields/fieldstab.h"
#include "gui/main/formsession.h"
#include "core/clipboardform.h"
#include "gui/fields/undo.h"
#include "language/errortext.h"
#include "language/transtable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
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

void TFelderTab::DocumentReplaced()
{
    ListKats();
    lastSnapshot = TakeSnapshot(doc, SelectedKat(), {});
}

void TFelderTab::RecordEdit(const TText &text, int mergeId, qint64 mergeKey, bool takesName)
{
    auto after = TakeSnapshot(doc, SelectedKat(), SelectedProds());
    auto *step = new TSnapshotCommand(
        session.Text(text), lastSnapshot, after,
        [this](const std::shared_ptr<const TDocSnapshot> &shot) { RestoreSnapshot(shot); }, mergeId, mergeKey);
    step->takesName = takesName;
    lastSnapshot = after;
    session.UndoStack().push(step);
    session.SyncChangedMark();
    session.AnnounceChanged();
}

void TFelderTab::RestoreSnapshot(const std::shared_ptr<const TDocSnapshot> &shot)
{
    doc.CopyKatsFrom(shot->doc);
    lastSnapshot = shot;
    SelectRows(shot->kat, shot->fields);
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
    if (category) {
        doc.DeleteKat(k);
        SelectRows(std::min(k, doc.KatCount() - 1), {});
    } else {
        doc.akat = doc.kats->GetObject(uint32_t(k));
        for (auto j = rows.crbegin(); j != rows.crend(); ++j)
            doc.DeleteProd(*j);
        ListProds();
    }
    RecordEdit(Tx("Ausschneiden"));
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
    if (category) {
        const int at = k < 0 ? doc.KatCount() : k + 1;
        for (int32_t i = 0; i < part.KatCount(); ++i)
            doc.InsertKatCopy(at + i, *part.Kat(i));
        SelectRows(at, {});
    } else {
        if (k < 0)
            return;
        const QList<int> rows = SelectedProds();
        doc.akat = doc.kats->GetObject(uint32_t(k));
        const int first = rows.isEmpty() ? int(doc.akat->prods->count) : rows.first() + 1;
        QList<int> pasted;
        for (int32_t i = 0; i < part.KatCount(); ++i) {
            const TDynaList<ProdRec> *fields = part.Kat(i)->prods;
            for (uint32_t j = 0; fields && j < fields->count; ++j) {
                pasted << first + int(pasted.size());
                doc.InsertProdCopy(pasted.last(), *fields->At(j));
            }
        }
        if (pasted.isEmpty())
            return;
        SelectRows(k, pasted);
    }
    RecordEdit(Tx("Einfügen"));
}
