#include "core/docedits.h"

#include <algorithm>
#include <utility>
#include <vector>

TDocStep::TDocStep(TFormDocument &doc, const TStepShown &shown, const QString &text, const TDocSelection &before,
                   const TDocSelection &after, TStepMerge merge, qint64 mergeKey)
    : QUndoCommand(text), doc(doc), shown(shown), before(before), after(after), merge(merge), mergeKey(mergeKey)
{
}

void TDocStep::redo()
{
    Apply();
    const TStepTurn turn = applied ? TStepTurn::redone : TStepTurn::done;
    applied = true;
    if (shown)
        shown(after, turn);
}

void TDocStep::undo()
{
    Revert();
    if (shown)
        shown(before, TStepTurn::undone);
}

bool TDocStep::mergeWith(const QUndoCommand *other)
{
    const auto *next = dynamic_cast<const TDocStep *>(other);
    // QUndoStack offers a step that changed nothing as well; it just goes.
    if (!next || next->isObsolete() || next->merge != merge || next->mergeKey != mergeKey || !Absorb(*next))
        return false;
    after = next->after;
    return true;
}

namespace {

// A record that an edit puts into a list or takes out of it, with its index
// inside the list. While the record is in the document the entry is empty,
// so releasing every entry releases exactly what the step holds, whatever
// state a failed allocation left it in.
template <class Rec> struct THeld {
    int32_t at;
    Rec rec;
};

void Put(TFormDocument &doc, int32_t, THeld<KatRec> &h) { doc.PutBackKat(h.at, h.rec); }
void Take(TFormDocument &doc, int32_t, THeld<KatRec> &h) { doc.TakeKat(h.at, h.rec); }
void Free(KatRec &k) { TFormDocument::FreeKat(k); }

void Put(TFormDocument &doc, int32_t kat, THeld<ProdRec> &h) { TFormDocument::PutBackProd(*doc.Kat(kat), h.at, h.rec); }
void Take(TFormDocument &doc, int32_t kat, THeld<ProdRec> &h) { TFormDocument::TakeProd(*doc.Kat(kat), h.at, h.rec); }
void Free(ProdRec &p) { TFormDocument::FreeProd(p); }

// Categories (kat -1) or fields of category `kat` put into their list or
// taken out of it: new, pasted, deleted and cut records. The indexes
// ascend; put in from the first, each lands at its own index, taken out
// from the last, the ones still to come keep theirs.
template <class Rec> class TRecordsStep final : public TDocStep {
public:
    TRecordsStep(TFormDocument &doc, const TStepShown &shown, const QString &text, const TDocSelection &before,
                 const TDocSelection &after, bool inserts, int32_t kat, const QList<int32_t> &at,
                 TStepMerge merge = TStepMerge::none, qint64 mergeKey = 0)
        : TDocStep(doc, shown, text, before, after, merge, mergeKey), inserts(inserts), kat(kat)
    {
        held.reserve(size_t(at.size()));
        for (int32_t i : at)
            held.push_back(THeld<Rec>{i, Rec{}});
    }
    ~TRecordsStep() override
    {
        for (THeld<Rec> &h : held)
            Free(h.rec);
    }

    // The records an insertion puts in, made by the document after the step
    // exists, so that the step owns each from the start.
    std::vector<THeld<Rec>> held;
    // A new category takes the name typed into it in place, once.
    bool takesName = false;

protected:
    void Apply() override { inserts ? PutIn() : TakeOut(); }
    void Revert() override { inserts ? TakeOut() : PutIn(); }
    bool Absorb(const TDocStep &) override { return std::exchange(takesName, false); }

private:
    void PutIn()
    {
        for (THeld<Rec> &h : held)
            Put(doc, kat, h);
    }
    void TakeOut()
    {
        for (auto h = held.rbegin(); h != held.rend(); ++h)
            Take(doc, kat, *h);
    }

    bool inserts;
    int32_t kat;
};

// Two neighbours of the category list (kat -1) or of a field list swapped.
class TSwapStep final : public TDocStep {
public:
    TSwapStep(TFormDocument &doc, const TStepShown &shown, const QString &text, const TDocSelection &before,
              const TDocSelection &after, int32_t kat, int32_t a, int32_t b)
        : TDocStep(doc, shown, text, before, after), kat(kat), first(std::min(a, b)), second(std::max(a, b))
    {
    }

protected:
    void Apply() override { List().Change(first, second); }
    void Revert() override { List().Change(first, second); }
    bool Absorb(const TDocStep &) override { return false; }

private:
    TDynaArray &List() const
    {
        if (kat < 0)
            return *doc.kats;
        return *doc.Kat(kat)->prods;
    }

    int32_t kat, first, second;
};

// Fields moved, the records themselves, from the last selected to the first
// each to the end of another category.
class TMoveToKatStep final : public TDocStep {
public:
    TMoveToKatStep(TFormDocument &doc, const TStepShown &shown, const QString &text, const TDocSelection &before,
                   const TDocSelection &after, int32_t from, int32_t to, const QList<int32_t> &rows)
        : TDocStep(doc, shown, text, before, after), from(from), to(to), end(int32_t(doc.Kat(to)->prods->count)),
          rows(rows)
    {
    }

protected:
    void Apply() override
    {
        doc.kats->GetObject(uint32_t(from));
        for (int32_t m = 0; m < int32_t(rows.size()); ++m)
            doc.MoveProd(rows[rows.size() - 1 - m], to, end + m);
    }
    void Revert() override
    {
        // The first selected row arrived last; back from the first row up,
        // each lands at its old index.
        doc.kats->GetObject(uint32_t(to));
        const int32_t n = int32_t(rows.size());
        for (int32_t i = 0; i < n; ++i)
            doc.MoveProd(end + n - 1 - i, from, rows[i]);
    }
    bool Absorb(const TDocStep &) override { return false; }

private:
    int32_t from, to;
    int32_t end; // the target's field count before the step
    QList<int32_t> rows;
};

// A category's name, and with the dialog its properties, exchanged with
// the ones the step holds: applying and reverting are the same swap.
class TKatHeadStep final : public TDocStep {
public:
    TKatHeadStep(TFormDocument &doc, const TStepShown &shown, const QString &text, const TDocSelection &before,
                 const TDocSelection &after, int32_t kat, bool withProps, TStepMerge merge = TStepMerge::none,
                 qint64 mergeKey = 0)
        : TDocStep(doc, shown, text, before, after, merge, mergeKey), kat(kat), withProps(withProps)
    {
    }
    ~TKatHeadStep() override { TFormDocument::FreeKat(head); }

    // Name and properties without a field list, filled in after construction.
    KatRec head{};

    bool ChangesNothing() const
    {
        const KatRec &k = *doc.Kat(kat);
        return WStr(k.name) == WStr(head.name) && (!withProps || TFormDocument::SameKatProps(k.props, head.props));
    }

protected:
    void Apply() override { Swap(); }
    void Revert() override { Swap(); }
    // A rename joins a new category's step; it takes nothing in itself.
    bool Absorb(const TDocStep &) override { return false; }

private:
    void Swap()
    {
        KatRec &k = *doc.Kat(kat);
        std::swap(k.name, head.name);
        if (withProps)
            std::swap(k.props, head.props);
    }

    int32_t kat;
    bool withProps;
};

// A field exchanged with the copy the step holds: before the step that copy
// is the field as edited, after it the field as it was.
class TProdEditStep final : public TDocStep {
public:
    TProdEditStep(TFormDocument &doc, const TStepShown &shown, const QString &text, const TDocSelection &sel,
                  int32_t kat, int32_t field, TStepMerge merge, qint64 mergeKey)
        : TDocStep(doc, shown, text, sel, sel, merge, mergeKey), kat(kat), field(field)
    {
    }
    ~TProdEditStep() override { TFormDocument::FreeProd(other); }

    // Filled in after construction.
    ProdRec other{};

    bool ChangesNothing() const { return TFormDocument::SameProd(Field(), other); }

protected:
    void Apply() override { std::swap(Field(), other); }
    void Revert() override { std::swap(Field(), other); }
    bool Absorb(const TDocStep &) override
    {
        // `next` is applied and goes with its copy of the field in between;
        // what stays is the field as it was before this step. A burst that
        // ends where it began is no step.
        setObsolete(ChangesNothing());
        return true;
    }

private:
    ProdRec &Field() const { return *doc.Kat(kat)->prods->At(uint32_t(field)); }

    int32_t kat, field;
};

bool InRange(int32_t i, uint32_t count) { return i >= 0 && uint32_t(i) < count; }

// The selected rows ascending and each once; empty when one lies outside
// the list.
QList<int32_t> Rows(QList<int32_t> fields, uint32_t count)
{
    std::sort(fields.begin(), fields.end());
    fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
    for (int32_t j : fields)
        if (!InRange(j, count))
            return {};
    return fields;
}

QList<int32_t> Indexes(int32_t first, int32_t n)
{
    QList<int32_t> at;
    for (int32_t i = 0; i < n; ++i)
        at << first + i;
    return at;
}

} // namespace

TDocEdits::TDocEdits(TFormDocument &doc, TStepShown shown) : doc(doc), shown(std::move(shown)) {}

TDynaList<ProdRec> *TDocEdits::SelectedProds(const TDocSelection &sel) const
{
    if (!InRange(sel.kat, uint32_t(doc.KatCount())))
        return nullptr;
    return doc.Kat(sel.kat)->prods;
}

// ---- categories ----

std::unique_ptr<TDocStep> TDocEdits::NewKat(const QString &text, const TDocSelection &sel, const QString &name)
{
    const int32_t at = doc.KatCount();
    auto step = std::make_unique<TRecordsStep<KatRec>>(doc, shown, text, sel, TDocSelection{at, {}}, true, -1,
                                                       QList<int32_t>{at}, TStepMerge::katName, at);
    step->takesName = true;
    step->held[0].rec = doc.MakeKat(name);
    return step;
}

std::unique_ptr<TDocStep> TDocEdits::RenameKat(const QString &text, const TDocSelection &sel, int32_t index,
                                               const QString &name)
{
    if (!InRange(index, uint32_t(doc.KatCount())))
        return nullptr;
    auto step = std::make_unique<TKatHeadStep>(doc, shown, text, sel, TDocSelection{index, {}}, index, false,
                                               TStepMerge::katName, index);
    TFormDocument::SetKatName(step->head, name);
    step->setObsolete(step->ChangesNothing());
    return step;
}

std::unique_ptr<TDocStep> TDocEdits::EditKat(const QString &text, const TDocSelection &sel, const TKatValues &values)
{
    if (!InRange(sel.kat, uint32_t(doc.KatCount())))
        return nullptr;
    auto step = std::make_unique<TKatHeadStep>(doc, shown, text, sel, sel, sel.kat, true);
    TFormDocument::SetKatName(step->head, values.name);
    doc.SetKatProps(step->head, values.introtext, values.bildname, values.bildbreite, values.bildpos, values.textunter);
    step->setObsolete(step->ChangesNothing());
    return step;
}

std::unique_ptr<TDocStep> TDocEdits::DeleteKat(const QString &text, const TDocSelection &sel)
{
    const int32_t count = doc.KatCount();
    if (!InRange(sel.kat, uint32_t(count)))
        return nullptr;
    // The one that moves up into its place, or the new last one.
    const TDocSelection after{std::min(sel.kat, count - 2), {}};
    return std::make_unique<TRecordsStep<KatRec>>(doc, shown, text, sel, after, false, -1, QList<int32_t>{sel.kat});
}

std::unique_ptr<TDocStep> TDocEdits::MoveKat(const QString &text, const TDocSelection &sel, int delta)
{
    const int32_t to = sel.kat + delta;
    const uint32_t count = uint32_t(doc.KatCount());
    if (!InRange(sel.kat, count) || !InRange(to, count) || to == sel.kat)
        return nullptr;
    return std::make_unique<TSwapStep>(doc, shown, text, sel, TDocSelection{to, sel.fields}, -1, sel.kat, to);
}

std::unique_ptr<TDocStep> TDocEdits::PasteKats(const QString &text, const TDocSelection &sel, const TFormDocument &part,
                                               int32_t at)
{
    if (at < 0 || at > doc.KatCount() || part.KatCount() == 0)
        return nullptr;
    auto step = std::make_unique<TRecordsStep<KatRec>>(doc, shown, text, sel, TDocSelection{at, {}}, true, -1,
                                                       Indexes(at, part.KatCount()));
    for (int32_t i = 0; i < part.KatCount(); ++i)
        step->held[size_t(i)].rec = doc.CopyKat(*part.Kat(i));
    return step;
}

// ---- fields ----

std::unique_ptr<TDocStep> TDocEdits::NewProd(const QString &text, const TDocSelection &sel, const QString &name,
                                             int32_t kind, double width, double height)
{
    const TDynaList<ProdRec> *prods = SelectedProds(sel);
    if (!prods)
        return nullptr;
    const int32_t at = int32_t(prods->count);
    auto step = std::make_unique<TRecordsStep<ProdRec>>(doc, shown, text, sel, TDocSelection{sel.kat, {at}}, true,
                                                        sel.kat, QList<int32_t>{at});
    step->held[0].rec = doc.MakeNewProd(name, kind, width, height);
    return step;
}

std::unique_ptr<TDocStep> TDocEdits::DeleteProds(const QString &text, const TDocSelection &sel)
{
    const TDynaList<ProdRec> *prods = SelectedProds(sel);
    const QList<int32_t> rows = prods ? Rows(sel.fields, prods->count) : QList<int32_t>();
    if (rows.isEmpty())
        return nullptr;
    return std::make_unique<TRecordsStep<ProdRec>>(doc, shown, text, sel, TDocSelection{sel.kat, {}}, false, sel.kat,
                                                   rows);
}

std::unique_ptr<TDocStep> TDocEdits::MoveProd(const QString &text, const TDocSelection &sel, int delta)
{
    const TDynaList<ProdRec> *prods = SelectedProds(sel);
    const QList<int32_t> rows = prods ? Rows(sel.fields, prods->count) : QList<int32_t>();
    if (rows.isEmpty())
        return nullptr;
    const int32_t i = rows.first();
    const int32_t to = i + delta;
    if (!InRange(to, prods->count) || to == i)
        return nullptr;
    // The rows keep their selection as they trade places.
    TDocSelection after{sel.kat, {}};
    for (int32_t j : rows)
        after.fields << (j == i ? to : j == to ? i : j);
    std::sort(after.fields.begin(), after.fields.end());
    return std::make_unique<TSwapStep>(doc, shown, text, sel, after, sel.kat, i, to);
}

std::unique_ptr<TDocStep> TDocEdits::MoveProdsToKat(const QString &text, const TDocSelection &sel, int32_t target)
{
    const TDynaList<ProdRec> *prods = SelectedProds(sel);
    const QList<int32_t> rows = prods ? Rows(sel.fields, prods->count) : QList<int32_t>();
    if (rows.isEmpty() || !InRange(target, uint32_t(doc.KatCount())) || target == sel.kat)
        return nullptr;
    return std::make_unique<TMoveToKatStep>(doc, shown, text, sel, TDocSelection{sel.kat, {}}, sel.kat, target, rows);
}

std::unique_ptr<TDocStep> TDocEdits::PasteProds(const QString &text, const TDocSelection &sel,
                                                const TFormDocument &part, int32_t at)
{
    const TDynaList<ProdRec> *prods = SelectedProds(sel);
    if (!prods || at < 0 || uint32_t(at) > prods->count)
        return nullptr;
    std::vector<const ProdRec *> fields;
    for (int32_t i = 0; i < part.KatCount(); ++i) {
        const TDynaList<ProdRec> *from = part.Kat(i)->prods;
        for (uint32_t j = 0; from && j < from->count; ++j)
            fields.push_back(from->At(j));
    }
    if (fields.empty())
        return nullptr;
    const QList<int32_t> pasted = Indexes(at, int32_t(fields.size()));
    auto step = std::make_unique<TRecordsStep<ProdRec>>(doc, shown, text, sel, TDocSelection{sel.kat, pasted}, true,
                                                        sel.kat, pasted);
    for (size_t i = 0; i < fields.size(); ++i)
        step->held[i].rec = doc.CopyProd(*fields[i]);
    return step;
}

std::unique_ptr<TDocStep> TDocEdits::EditFirstProd(const QString &text, const TDocSelection &sel,
                                                   const std::function<void(ProdRec &)> &write, TStepMerge merge,
                                                   qint64 burst)
{
    const TDynaList<ProdRec> *prods = SelectedProds(sel);
    const QList<int32_t> rows = prods ? Rows(sel.fields, prods->count) : QList<int32_t>();
    if (rows.isEmpty())
        return nullptr;
    const int32_t field = rows.first();
    const qint64 key = (burst << 42) ^ (qint64(sel.kat) << 21) ^ qint64(field);
    auto step = std::make_unique<TProdEditStep>(doc, shown, text, sel, sel.kat, field, merge, key);
    step->other = doc.CopyProd(*prods->At(uint32_t(field)));
    write(step->other);
    step->setObsolete(step->ChangesNothing());
    return step;
}

std::unique_ptr<TDocStep> TDocEdits::ProdName(const QString &text, const TDocSelection &sel, const QString &name,
                                              qint64 burst)
{
    return EditFirstProd(
        text, sel, [&name](ProdRec &p) { TFormDocument::SetProdName(p, name); }, TStepMerge::prodName, burst);
}

std::unique_ptr<TDocStep> TDocEdits::ProdWidth(const QString &text, const TDocSelection &sel, double width,
                                               qint64 burst)
{
    return EditFirstProd(
        text, sel, [width](ProdRec &p) { p.width = width; }, TStepMerge::prodWidth, burst);
}

std::unique_ptr<TDocStep> TDocEdits::ProdHeight(const QString &text, const TDocSelection &sel, double height,
                                                qint64 burst)
{
    return EditFirstProd(
        text, sel, [height](ProdRec &p) { p.height = height; }, TStepMerge::prodHeight, burst);
}

std::unique_ptr<TDocStep> TDocEdits::ProdKind(const QString &text, const TDocSelection &sel, int32_t kind)
{
    return EditFirstProd(
        text, sel, [kind](ProdRec &p) { p.kind = kind; }, TStepMerge::none, 0);
}
