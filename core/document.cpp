/*
 * Builds, copies, compares and releases the records of a form document: categories in `kats`, each
 * with its own list of fields, and each field with variant rows of text cells and a list of
 * pictures, plus optional category properties. A record's strings and lists are separate heap
 * blocks owned by whichever list or holder has the record. Make and Copy functions finish a whole
 * record before it enters a list; on failure they release what they made and rethrow, so the list
 * stays as it was. Take and PutBack hand a record's bytes to an outside holder and back without
 * copying its contents. Setting or clearing the changed flag reports the new title through
 * `titleChanged`.
 */
#include "core/document.h"

#include <QFileInfo>

#include <vector>

#include <cstring>
#include <string_view>
#include <vector>

namespace {

// A null pointer becomes an empty view, so comparing or copying a missing string treats it like an
// empty one.
std::u16string_view View(const char16_t *text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// The record's characters as they are: QString::fromUtf16 would drop a
// leading byte order mark, and a copy must keep every code unit.
QString Raw(const char16_t *text)
{
    // fromRawData does not copy: the QString reads the record's own buffer, so it must be
    // consumed, as every caller here does at once, before that buffer is freed.
    const std::u16string_view v = View(text);
    return QString::fromRawData(reinterpret_cast<const QChar *>(v.data()), static_cast<qsizetype>(v.size()));
}

char16_t *CopyWStr(const char16_t *text) { return NewWStr(Raw(text)); }

// Null and empty texts compare equal.
bool SameText(const char16_t *a, const char16_t *b) { return View(a) == View(b); }

// Compares bits, not values: 0.0 and -0.0 differ, while a NaN matches an identical NaN, so storing
// the same bits again is seen as no change.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <class T, class Same> bool SameList(const TDynaList<T> *a, const TDynaList<T> *b, Same same)
{
    // A null list counts as empty, so a null list and a list with count 0 are the same.
    const uint32_t n = a ? a->count : 0;
    if (n != (b ? b->count : 0))
        return false;
    for (uint32_t i = 0; i < n; ++i)
        if (!same(*a->At(i), *b->At(i)))
            return false;
    return true;
}

} // namespace

TFormDocument::TFormDocument() : kats(new TDynaList<KatRec>(&akat)) {}

TFormDocument::~TFormDocument()
{
    // The window that showed the title may be gone already.
    titleChanged = nullptr;
    // `titleChanged` was cleared first because NewAll ends in SetUnChanged, which would otherwise
    // call it.
    NewAll();
    delete kats;
}

void TFormDocument::DestroyAProd()
{
    // Releases what the record holds; the slot itself stays in its list.
    if (aprod)
        FreeProd(*aprod);
}

void TFormDocument::DestroyAKat()
{
    // Only the field list is released and its pointer nulled; the category's name and properties
    // stay.
    if (akat)
        FreeProdList(akat->prods);
}

void TFormDocument::NewAll()
{
    // Each category's contents are released before Clear drops the slots, which would otherwise
    // lose the only pointers to them.
    for (uint32_t i = 0; i < kats->count; ++i)
        FreeKat(*kats->At(i));
    kats->Clear();
    // These pointed into records that were just released.
    aprod = nullptr;
    abild = nullptr;
    avariante = nullptr;
    aprop = nullptr;
    // With no file name the title falls back to FormName, e.g. the untitled name plus ".fdx".
    afilename.clear();
    SetUnChanged();
}

QString TFormDocument::WindowTitle() const
{
    // A saved file "forms/offer.fdx" shows as "offer.fdx"; the title gets "*]" while `changed` is
    // set.
    const QString name = afilename.isEmpty() ? FormName() + QStringLiteral(".fdx") : QFileInfo(afilename).fileName();
    return maincap + QStringLiteral(" - [") + name + (changed ? QStringLiteral("*]") : QStringLiteral("]"));
}

QString TFormDocument::FormName() const
{
    if (afilename.isEmpty())
        return untitledName ? untitledName() : QStringLiteral("unbenannt");
    // completeBaseName keeps inner dots: "a.b.fdx" gives "a.b".
    return QFileInfo(afilename).completeBaseName();
}

void TFormDocument::SetChanged()
{
    changed = true;
    NotifyTitle();
}

void TFormDocument::SetUnChanged()
{
    changed = false;
    NotifyTitle();
}

void TFormDocument::NotifyTitle()
{
    // Nothing is reported while the main caption is empty or no callback is set.
    if (!maincap.isEmpty() && titleChanged)
        titleChanged(WindowTitle());
}

// ---- making records ----

ProdRec TFormDocument::MakeProd(const QString &name, const QString &descr)
{
    // Zero-initialised, so the catch releases a record whose unmade members are still null.
    ProdRec p{};
    try {
        p.name = NewWStr(name);
        p.descr = NewWStr(descr);
        p.bilder = NewBildList();
        p.varianten = NewVarList();
    } catch (...) {
        FreeProd(p);
        throw;
    }
    return p;
}

KatRec TFormDocument::MakeKat(const QString &name)
{
    KatRec k{};
    try {
        k.name = NewWStr(name);
        k.prods = NewProdList();
    } catch (...) {
        FreeKat(k);
        throw;
    }
    return k;
}

ProdRec TFormDocument::MakeNewProd(const QString &name, int32_t kind, double width, double height)
{
    ProdRec p = MakeProd(name, QString());
    try {
        // A new field starts with one variant row; if that row cannot be added, the whole field is
        // released.
        AddVariant(p);
    } catch (...) {
        FreeProd(p);
        throw;
    }
    p.kind = kind;
    p.width = width;
    p.height = height;
    return p;
}

KatRec *TFormDocument::AddKat(const QString &name)
{
    // Everything the record holds is made before it is appended, so a failed
    // allocation leaves the list as it was.
    KatRec k = MakeKat(name);
    // On a failed insertion PutKat releases `k` itself.
    return PutKat(KatCount(), k);
}

ProdRec *TFormDocument::AddProd(const QString &name, int32_t kind, double width, double height)
{
    // Fields are only added to the category `akat` points at; without one nothing happens.
    if (!akat || !akat->prods)
        return nullptr;
    ProdRec p = MakeNewProd(name, kind, width, height);
    return PutProd(*akat->prods, static_cast<int32_t>(akat->prods->count), p);
}

ProdRec *TFormDocument::AddEmptyProd(const QString &name, const QString &descr)
{
    if (!akat || !akat->prods)
        return nullptr;
    ProdRec p = MakeProd(name, descr);
    return PutProd(*akat->prods, static_cast<int32_t>(akat->prods->count), p);
}

VarRec *TFormDocument::AddVariant(ProdRec &p)
{
    // The cell list is made before its row exists, so if adding the row fails no row owns it and
    // it is deleted here.
    TDynaList<PropRec> *props = NewPropList();
    try {
        VarRec *row = p.varianten->Add();
        row->props = props;
        return row;
    } catch (...) {
        delete props;
        throw;
    }
}

PropRec *TFormDocument::AddCell(VarRec &row, const QString &text)
{
    // The string is made first; if the cell cannot be added it is freed here, since no cell holds
    // it yet.
    char16_t *cell = NewWStr(text);
    try {
        PropRec *rec = row.props->Add();
        rec->text = cell;
        return rec;
    } catch (...) {
        FreeWStr(cell);
        throw;
    }
}

namespace {

// Appends n records made by `make` in one step; when anything fails, every
// record made so far is released.
template <class T, class Make, class Release> T *AppendMade(TDynaList<T> &list, uint32_t n, Make make, Release release)
{
    // Zero records leaves the list untouched and gives nullptr.
    if (n == 0)
        return nullptr;
    std::vector<T> made;
    made.reserve(n);
    try {
        for (uint32_t i = 0; i < n; ++i)
            made.push_back(make());
        // The result lies n-1 records before what AddMany returns; with n = 3 it steps back two.
        // Once AddMany succeeds the list owns the made records and the vector's copies are dropped
        // unreleased.
        return list.AddMany(n, made.data()) - (n - 1);
    } catch (...) {
        for (T &record : made)
            release(record);
        throw;
    }
}

template <class T, class Release> void TrimList(TDynaList<T> *list, uint32_t keep, Release release)
{
    if (!list)
        return;
    // Releases the contents of every record from `keep` on before the slots go; a `keep` at or
    // beyond the count releases nothing.
    for (uint32_t i = keep; i < list->count; ++i)
        release(*list->At(i));
    list->DeleteFrom(keep);
}

} // namespace

KatRec *TFormDocument::AddEmptyKats(uint32_t n)
{
    return AppendMade(
        *kats, n, [this] { return MakeKat(QString()); }, [](KatRec &k) { FreeKat(k); });
}

ProdRec *TFormDocument::AddEmptyProds(KatRec &k, uint32_t n)
{
    return AppendMade(
        *k.prods, n, [this] { return MakeProd(QString(), QString()); }, [](ProdRec &p) { FreeProd(p); });
}

VarRec *TFormDocument::AddEmptyVariants(ProdRec &p, uint32_t n)
{
    return AppendMade(
        *p.varianten, n, [this] { return VarRec{NewPropList()}; },
        [](VarRec &row) {
            delete row.props;
            row.props = nullptr;
        });
}

BildRec *TFormDocument::AddEmptyBilder(ProdRec &p, uint32_t n)
{
    return AppendMade(
        *p.bilder, n,
        [] {
            return BildRec{NewWStr(QString()), 0.0};
        },
        [](BildRec &b) { FreeWStr(b.filename); });
}

void TFormDocument::TrimKats(uint32_t keep)
{
    TrimList(kats, keep, [](KatRec &k) { FreeKat(k); });
    // Cleared on every trim, since it may have pointed at a released category.
    akat = nullptr;
}

void TFormDocument::TrimProds(KatRec &k, uint32_t keep)
{
    TrimList(k.prods, keep, [](ProdRec &p) { FreeProd(p); });
}

void TFormDocument::TrimVariants(ProdRec &p, uint32_t keep)
{
    TrimList(p.varianten, keep, [](VarRec &row) {
        if (!row.props)
            return;
        // Each cell's text is freed before the cell list itself is deleted.
        for (uint32_t c = 0; c < row.props->count; ++c)
            FreeWStr(row.props->At(c)->text);
        delete row.props;
        row.props = nullptr;
    });
}

void TFormDocument::TrimBilder(ProdRec &p, uint32_t keep)
{
    TrimList(p.bilder, keep, [](BildRec &b) { FreeWStr(b.filename); });
}

void TFormDocument::SetProdDescr(ProdRec &p, const QString &descr) { ReplaceWStr(p.descr, descr); }

void TFormDocument::SetBildName(BildRec &b, const QString &filename) { ReplaceWStr(b.filename, filename); }

PropRec *TFormDocument::AddCells(VarRec &row, const QStringList &texts)
{
    // Every cell starts with a null text, and on failure every entry is handed to FreeWStr.
    std::vector<PropRec> cells(size_t(texts.size()), PropRec{nullptr});
    try {
        for (qsizetype i = 0; i < texts.size(); ++i)
            cells[size_t(i)].text = NewWStr(texts[i]);
        return row.props->AddMany(uint32_t(cells.size()), cells.data());
    } catch (...) {
        for (PropRec &cell : cells)
            FreeWStr(cell.text);
        throw;
    }
}

BildRec *TFormDocument::AddBild(ProdRec &p, const QString &filename, double width)
{
    char16_t *name = NewWStr(filename);
    try {
        BildRec *bild = p.bilder->Add();
        bild->filename = name;
        bild->width = width;
        return bild;
    } catch (...) {
        FreeWStr(name);
        throw;
    }
}

void TFormDocument::SetKatProps(KatRec &k, const QString &introtext, const QString &bildname, double bildbreite,
                                int32_t bildpos, bool textunter)
{
    // The new properties are made before the old ones are released, so a failed allocation leaves
    // `k.props` as it was.
    KatProps *fresh = NewKatProps(introtext, bildname, bildbreite, bildpos, textunter);
    FreeKatProps(k.props);
    k.props = fresh;
}

KatProps *TFormDocument::NewKatProps(const QString &introtext, const QString &bildname, double bildbreite,
                                     int32_t bildpos, bool textunter)
{
    // Zero-initialised, so FreeKatProps in the catch sees null for a string not yet made.
    auto *props = new KatProps{};
    try {
        props->introtext = NewWStr(introtext);
        props->bildname = NewWStr(bildname);
    } catch (...) {
        FreeKatProps(props);
        throw;
    }
    props->bildbreite = bildbreite;
    props->bildpos = bildpos;
    props->textunter = textunter;
    return props;
}

ProdRec *TFormDocument::PutProd(TDynaList<ProdRec> &prods, int32_t at, ProdRec &made)
{
    // Takes over `made`: on failure it is released here and the exception passes on, so the caller
    // must not release it again.
    try {
        ProdRec *p = prods.Insert(at);
        *p = made;
        return p;
    } catch (...) {
        FreeProd(made);
        throw;
    }
}

KatRec *TFormDocument::PutKat(int32_t at, KatRec &made)
{
    // Same ownership rule as PutProd: a failed insertion releases `made`.
    try {
        KatRec *k = kats->Insert(at);
        *k = made;
        return k;
    } catch (...) {
        FreeKat(made);
        throw;
    }
}

// ---- taking records out and putting them back ----

void TFormDocument::TakeKat(int32_t i, KatRec &into)
{
    // An index out of range leaves `into` untouched.
    if (i < 0 || i >= KatCount())
        return;
    // The record's bytes move to `into`; the list slot is then dropped without releasing anything,
    // so the record now belongs to `into`.
    into = *Kat(i);
    // aprod may point into the fields that leave with it.
    aprod = nullptr;
    // Delete drops the record before it shrinks the block, so a failure
    // there leaves the record with `into` and out of the list.
    kats->Delete(i);
}

void TFormDocument::TakeProd(KatRec &k, int32_t j, ProdRec &into)
{
    if (!k.prods || j < 0 || j >= static_cast<int32_t>(k.prods->count))
        return;
    // As in TakeKat: the record is handed over whole and the slot dropped unreleased.
    into = *k.prods->At(static_cast<uint32_t>(j));
    k.prods->Delete(j);
}

KatRec *TFormDocument::PutBackKat(int32_t at, KatRec &from)
{
    KatRec *k = kats->Insert(at);
    if (!k)
        return nullptr;
    *k = from;
    // Zeroed, so the holder no longer owns any of the record's pointers and its later release
    // touches nothing the list holds.
    from = KatRec{};
    return k;
}

ProdRec *TFormDocument::PutBackProd(KatRec &k, int32_t at, ProdRec &from)
{
    ProdRec *p = k.prods ? k.prods->Insert(at) : nullptr;
    if (!p)
        return nullptr;
    *p = from;
    from = ProdRec{};
    return p;
}

void TFormDocument::SetKatName(KatRec &k, const QString &name)
{
    // Made before the old name is freed, so a failure keeps the old name.
    char16_t *fresh = NewWStr(name);
    FreeWStr(k.name);
    k.name = fresh;
}

void TFormDocument::SetProdName(ProdRec &p, const QString &name)
{
    char16_t *fresh = NewWStr(name);
    FreeWStr(p.name);
    p.name = fresh;
}

// ---- deleting, copying and moving ----

void TFormDocument::CopyKatsFrom(const TFormDocument &source)
{
    std::vector<KatRec> made;
    made.reserve(static_cast<size_t>(source.KatCount()));
    // With 2 old categories and 3 copies the list briefly holds 5; deleting indexes 1 then 0
    // leaves the copies at 0 to 2.
    const int32_t old = KatCount();
    try {
        for (int32_t i = 0; i < source.KatCount(); ++i)
            made.push_back(CopyKat(*source.Kat(i)));
        // The copies join behind the old categories first: once they are in,
        // nothing is left that could fail.
        if (!made.empty())
            kats->AddMany(static_cast<uint32_t>(made.size()), made.data());
    } catch (...) {
        for (KatRec &k : made)
            FreeKat(k);
        throw;
    }
    // Removed from the back so each index still names an old category when its turn comes.
    for (int32_t i = old - 1; i >= 0; --i) {
        FreeKat(*Kat(i));
        kats->Delete(i);
    }
    // Both pointed into categories just released.
    akat = nullptr;
    aprod = nullptr;
}

void TFormDocument::DeleteKat(int32_t i)
{
    if (i < 0 || i >= KatCount())
        return;
    FreeKat(*Kat(i));
    kats->Delete(i);
}

void TFormDocument::DeleteProd(int32_t j)
{
    if (!akat || !akat->prods || j < 0 || j >= static_cast<int32_t>(akat->prods->count))
        return;
    FreeProd(*akat->prods->At(static_cast<uint32_t>(j)));
    akat->prods->Delete(j);
}

ProdRec TFormDocument::CopyProd(const ProdRec &source)
{
    // Raw keeps every code unit of the source texts.
    ProdRec p = MakeProd(Raw(source.name), Raw(source.descr));
    p.kind = source.kind;
    p.width = source.width;
    p.height = source.height;
    p.anzpreis = source.anzpreis;
    try {
        for (uint32_t v = 0; source.varianten && v < source.varianten->count; ++v) {
            const TDynaList<PropRec> *cells = source.varianten->At(v)->props;
            VarRec *row = AddVariant(p);
            // A source row with a null cell list gives a row without cells.
            for (uint32_t c = 0; cells && c < cells->count; ++c)
                AddCell(*row, Raw(cells->At(c)->text));
        }
        for (uint32_t b = 0; source.bilder && b < source.bilder->count; ++b) {
            const BildRec *bild = source.bilder->At(b);
            AddBild(p, Raw(bild->filename), bild->width);
        }
    } catch (...) {
        FreeProd(p);
        throw;
    }
    return p;
}

KatProps *TFormDocument::CopyKatProps(const KatProps *source)
{
    // No properties copy to no properties, which SameKatProps then treats as equal.
    if (!source)
        return nullptr;
    return NewKatProps(Raw(source->introtext), Raw(source->bildname), source->bildbreite, source->bildpos,
                       source->textunter);
}

KatRec TFormDocument::CopyKat(const KatRec &source)
{
    KatRec k{};
    try {
        k.name = CopyWStr(source.name);
        k.props = CopyKatProps(source.props);
        k.prods = NewProdList();
        for (uint32_t j = 0; source.prods && j < source.prods->count; ++j) {
            ProdRec p = CopyProd(*source.prods->At(j));
            // The list holds j fields at this point, so index j appends; on failure PutProd
            // releases `p` and the catch frees the rest.
            PutProd(*k.prods, static_cast<int32_t>(j), p);
        }
    } catch (...) {
        FreeKat(k);
        throw;
    }
    return k;
}

ProdRec *TFormDocument::InsertProdCopy(int32_t at, const ProdRec &source)
{
    // `at` may equal the count, which appends.
    if (!akat || !akat->prods || at < 0 || at > static_cast<int32_t>(akat->prods->count))
        return nullptr;
    // The copy is made first: `source` may lie in the very list that the
    // insertion moves to a new block.
    ProdRec p = CopyProd(source);
    return PutProd(*akat->prods, at, p);
}

KatRec *TFormDocument::InsertKatCopy(int32_t at, const KatRec &source)
{
    if (at < 0 || at > KatCount())
        return nullptr;
    // Copied before inserting, for the same reason as InsertProdCopy: `source` may lie in `kats`.
    KatRec k = CopyKat(source);
    return PutKat(at, k);
}

ProdRec *TFormDocument::MoveProd(int32_t j, int32_t toKat, int32_t at)
{
    if (!akat || !akat->prods || j < 0 || j >= static_cast<int32_t>(akat->prods->count) || toKat < 0 ||
        toKat >= KatCount())
        return nullptr;
    TDynaList<ProdRec> *to = Kat(toKat)->prods;
    // A move within `akat`'s own list is refused; `at` may equal the target's count to append.
    if (!to || to == akat->prods || at < 0 || at > static_cast<int32_t>(to->count))
        return nullptr;
    // The target takes the record first: if that fails, both lists are as
    // they were. The source then only gives up its bytes.
    const ProdRec moved = *akat->prods->At(static_cast<uint32_t>(j));
    *to->Insert(at) = moved;
    // The source slot goes without releasing anything, since the target now holds the record's
    // pointers.
    akat->prods->Delete(j);
    return to->GetObject(static_cast<uint32_t>(at));
}

// ---- releasing ----

void TFormDocument::FreeProd(ProdRec &p)
{
    FreeWStr(p.name);
    FreeWStr(p.descr);
    if (p.bilder) {
        for (uint32_t b = 0; b < p.bilder->count; ++b)
            FreeWStr(p.bilder->At(b)->filename);
        // List pointers are set to null after deleting, so a second FreeProd on the same record
        // skips them.
        delete p.bilder;
        p.bilder = nullptr;
    }
    if (p.varianten) {
        for (uint32_t v = 0; v < p.varianten->count; ++v) {
            // A reference, so setting it to null changes the row itself.
            TDynaList<PropRec> *&props = p.varianten->At(v)->props;
            if (!props)
                continue;
            for (uint32_t c = 0; c < props->count; ++c)
                FreeWStr(props->At(c)->text);
            delete props;
            props = nullptr;
        }
        delete p.varianten;
        p.varianten = nullptr;
    }
}

void TFormDocument::FreeProdList(TDynaList<ProdRec> *&prods)
{
    if (!prods)
        return;
    for (uint32_t j = 0; j < prods->count; ++j)
        FreeProd(*prods->At(j));
    delete prods;
    prods = nullptr;
}

void TFormDocument::FreeKat(KatRec &k)
{
    // The list and property pointers are nulled by these helpers.
    FreeProdList(k.prods);
    FreeWStr(k.name);
    FreeKatProps(k.props);
}

void TFormDocument::FreeKatProps(KatProps *&props)
{
    if (!props)
        return;
    FreeWStr(props->introtext);
    FreeWStr(props->bildname);
    delete props;
    props = nullptr;
}

// ---- comparing ----

bool TFormDocument::SameProd(const ProdRec &a, const ProdRec &b)
{
    // Compares every member and, deeply, each picture and each cell of each variant row; doubles
    // by their bits.
    return SameText(a.name, b.name) && SameText(a.descr, b.descr) && a.kind == b.kind && SameBits(a.width, b.width) &&
           SameBits(a.height, b.height) && a.anzpreis == b.anzpreis &&
           SameList(a.bilder, b.bilder,
                    [](const BildRec &x, const BildRec &y) {
                        return SameText(x.filename, y.filename) && SameBits(x.width, y.width);
                    }) &&
           SameList(a.varianten, b.varianten, [](const VarRec &x, const VarRec &y) {
               return SameList(x.props, y.props,
                               [](const PropRec &s, const PropRec &t) { return SameText(s.text, t.text); });
           });
}

bool TFormDocument::SameKatProps(const KatProps *a, const KatProps *b)
{
    // Null equals only null: a category without properties differs from one whose properties hold
    // the dialog's defaults.
    if (!a || !b)
        return !a && !b;
    return SameText(a->introtext, b->introtext) && SameText(a->bildname, b->bildname) &&
           SameBits(a->bildbreite, b->bildbreite) && a->bildpos == b->bildpos && a->textunter == b->textunter;
}

bool TFormDocument::SameKat(const KatRec &a, const KatRec &b)
{
    // Categories match when name, properties and every field match in order.
    return SameText(a.name, b.name) && SameKatProps(a.props, b.props) &&
           SameList(a.prods, b.prods, [](const ProdRec &x, const ProdRec &y) { return SameProd(x, y); });
}
