#pragma once
// The form document: categories with their optional properties and their
// fields, held in TDynaArray lists reached through current-record variables.

#include "core/dynaarray.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <type_traits>

enum TFieldKind : int32_t { fkText = 0, fkCheck = 1, fkRadio = 2 };

struct PropRec {
    char16_t *text;
};

struct VarRec {
    TDynaList<PropRec> *props;
};

struct BildRec {
    char16_t *filename;
    double width;
};

struct ProdRec {
    char16_t *name;  // label; may hold CR LF line breaks
    char16_t *descr; // carried through load and save, never shown
    int32_t kind;
    double width;  // cm
    double height; // cm; the side of a check box
    TDynaList<BildRec> *bilder;
    TDynaList<VarRec> *varianten;
    int32_t anzpreis;
};

struct KatProps {
    char16_t *bildname;
    double bildbreite; // cm
    char16_t *introtext;
    int32_t bildpos; // 0 before the name, 1 below it
    bool textunter;  // introduction text below the picture instead of beside it
};

// A category: its fields, and the name and properties that the category list
// shows. Keeping them in the record keeps the list and `kats` index-aligned.
struct KatRec {
    TDynaList<ProdRec> *prods;
    char16_t *name;
    KatProps *props; // nullptr until the dialog was confirmed or a file supplied them
};

// The records are byte images moved by TDynaArray with raw copies.
static_assert(std::is_trivially_copyable_v<PropRec> && std::is_standard_layout_v<PropRec>);
static_assert(std::is_trivially_copyable_v<VarRec> && std::is_standard_layout_v<VarRec>);
static_assert(std::is_trivially_copyable_v<BildRec> && std::is_standard_layout_v<BildRec>);
static_assert(std::is_trivially_copyable_v<ProdRec> && std::is_standard_layout_v<ProdRec>);
static_assert(std::is_trivially_copyable_v<KatProps> && std::is_standard_layout_v<KatProps>);
static_assert(std::is_trivially_copyable_v<KatRec> && std::is_standard_layout_v<KatRec>);

class TFormDocument {
public:
    TFormDocument();
    ~TFormDocument(); // FormDestroy: NewAll without calling titleChanged, then the list itself
    TFormDocument(const TFormDocument &) = delete;
    TFormDocument &operator=(const TFormDocument &) = delete;

    TDynaList<KatRec> *kats;
    KatRec *akat = nullptr;
    ProdRec *aprod = nullptr;
    BildRec *abild = nullptr;
    VarRec *avariante = nullptr;
    PropRec *aprop = nullptr;

    bool changed = false;
    QString afilename;
    QString maincap;
    bool donotupdate = false;

    // Releases what the current field (aprod) holds; the record stays.
    void DestroyAProd();
    // Releases every field of the current category (akat) and its list; the
    // record stays, and so do its name and properties.
    void DestroyAKat();
    // Empties the document: every category, name and property; untitled and
    // unchanged. Layout settings live elsewhere and are not touched.
    void NewAll();

    // Set and clear `changed`, then pass the new WindowTitle() to
    // titleChanged; there is no title to pass before maincap is known.
    void SetChanged();
    void SetUnChanged();
    // maincap + " - [" + document name + "*]" or "]"; untitled: message 24 + ".fdx".
    QString WindowTitle() const;
    // The form's name: the project file's name without its extension; untitled,
    // message 24.
    QString FormName() const;

    // Appends a category named `name` without properties; akat points to it.
    KatRec *AddKat(const QString &name);
    // Appends a field as the program creates it to the current category
    // (akat): empty descr, no pictures, one variant row without cells,
    // anzpreis 0. aprod points to it. Without a current category nothing
    // happens and the result is nullptr.
    ProdRec *AddProd(const QString &name, int32_t kind, double width, double height);
    // Appends a field with the two texts, no variant rows, no pictures and
    // every number 0 to the current category, for a reader to fill in; aprod
    // points to it. Without a current category the result is nullptr.
    ProdRec *AddEmptyProd(const QString &name, const QString &descr);
    // Append to a field's lists; the cursor of that list points to the new
    // record. A failed allocation leaves the list as it was.
    VarRec *AddVariant(ProdRec &p);
    PropRec *AddCell(VarRec &row, const QString &text);
    // Appends all the cells in one step, so a row of n cells costs about n.
    PropRec *AddCells(VarRec &row, const QStringList &texts);
    BildRec *AddBild(ProdRec &p, const QString &filename, double width);
    // Bulk appends for readers that know their counts: n records in one
    // step, each with empty texts and empty lists, to be filled in place;
    // the first of them, nullptr for n = 0. Loading n records costs about n.
    // The Trim functions release and drop the records from `keep` on, for a
    // file that broke off before it filled them.
    KatRec *AddEmptyKats(uint32_t n);
    ProdRec *AddEmptyProds(KatRec &k, uint32_t n);
    VarRec *AddEmptyVariants(ProdRec &p, uint32_t n);
    BildRec *AddEmptyBilder(ProdRec &p, uint32_t n);
    void TrimKats(uint32_t keep);
    static void TrimProds(KatRec &k, uint32_t keep);
    static void TrimVariants(ProdRec &p, uint32_t keep);
    static void TrimBilder(ProdRec &p, uint32_t keep);
    static void SetProdDescr(ProdRec &p, const QString &descr);
    static void SetBildName(BildRec &b, const QString &filename);
    // Gives a category its properties, replacing any it had.
    void SetKatProps(KatRec &k, const QString &introtext, const QString &bildname, double bildbreite, int32_t bildpos,
                     bool textunter);

    // Replace a name, releasing the old block.
    static void SetKatName(KatRec &k, const QString &name);
    static void SetProdName(ProdRec &p, const QString &name);
    // Replaces every category with a deep copy of those of `source`; the
    // copies are complete before the old categories are released, so a failed
    // allocation leaves the document as it was. afilename, changed and the
    // title stay; akat and aprod point nowhere afterwards.
    void CopyKatsFrom(const TFormDocument &source);

    // Deletes category i with all it holds.
    void DeleteKat(int32_t i);
    // Deletes field j of the current category.
    void DeleteProd(int32_t j);

    // Complete records that belong to no list yet: a category as AddKat
    // makes it, a field as AddProd makes it, and deep copies of records of
    // this document or another. Their owner puts them into a list with
    // PutBackKat / PutBackProd or releases them with FreeKat / FreeProd. On
    // a failed allocation what was made is released before the exception
    // passes on.
    KatRec MakeKat(const QString &name);
    ProdRec MakeNewProd(const QString &name, int32_t kind, double width, double height);
    ProdRec CopyProd(const ProdRec &source);
    KatRec CopyKat(const KatRec &source);

    // Move a record out of its list without releasing anything it holds:
    // `into`, empty before, owns it afterwards, also when the list fails to
    // shrink its block and the exception passes on. An index out of range
    // leaves both as they were. TakeKat leaves akat and aprod pointing
    // nowhere.
    void TakeKat(int32_t i, KatRec &into);
    static void TakeProd(KatRec &k, int32_t j, ProdRec &into);
    // Move a complete record into a list at `at`, 0 to count; `from` is
    // empty afterwards and akat / aprod point to the record. A failed
    // allocation or an index out of range leaves the list as it was and the
    // record in `from` (the result is nullptr for the index).
    KatRec *PutBackKat(int32_t at, KatRec &from);
    static ProdRec *PutBackProd(KatRec &k, int32_t at, ProdRec &from);

    // Insert a deep copy of `source` (which may belong to this document or
    // another) at index `at`, 0 to count; the copy is complete before it is
    // inserted, so a failed allocation leaves the lists as they were. The
    // field goes into the current category (aprod points to it; nullptr
    // without a current category), the category into `kats` (akat points to it).
    ProdRec *InsertProdCopy(int32_t at, const ProdRec &source);
    KatRec *InsertKatCopy(int32_t at, const KatRec &source);
    // Moves field j of the current category into category `toKat` at index
    // `at`, the record itself with everything it holds; akat stays on the
    // source, aprod points to the moved field. Indexes out of range or the
    // current category as target: nothing happens and the result is nullptr.
    ProdRec *MoveProd(int32_t j, int32_t toKat, int32_t at);

    // Release everything a record holds and null its pointers; the record
    // itself stays where it is.
    static void FreeProd(ProdRec &p);
    static void FreeKat(KatRec &k);
    static void FreeKatProps(KatProps *&props);

    // Equality of every member: strings by content, doubles bit for bit (so
    // -0 and NaN payloads count), lists element by element; a missing list or
    // string equals an empty one. Properties must be present in both or neither.
    static bool SameProd(const ProdRec &a, const ProdRec &b);
    static bool SameKat(const KatRec &a, const KatRec &b);
    static bool SameKatProps(const KatProps *a, const KatProps *b);

    int32_t KatCount() const { return static_cast<int32_t>(kats->count); }
    KatRec *Kat(int32_t i) const { return kats->At(static_cast<uint32_t>(i)); }

    // Message 24 in the current language; set by the owner of the catalogue.
    std::function<QString()> untitledName;
    // Shows a new window title; set by the window.
    std::function<void(const QString &title)> titleChanged;

private:
    // New lists with their record sizes and current-record variables.
    TDynaList<ProdRec> *NewProdList() { return new TDynaList<ProdRec>(&aprod); }
    TDynaList<BildRec> *NewBildList() { return new TDynaList<BildRec>(&abild); }
    TDynaList<VarRec> *NewVarList() { return new TDynaList<VarRec>(&avariante); }
    TDynaList<PropRec> *NewPropList() { return new TDynaList<PropRec>(&aprop); }

    // A field with the two texts and empty lists, in no list yet.
    ProdRec MakeProd(const QString &name, const QString &descr);
    static KatProps *CopyKatProps(const KatProps *source);
    static KatProps *NewKatProps(const QString &introtext, const QString &bildname, double bildbreite, int32_t bildpos,
                                 bool textunter);
    static void FreeProdList(TDynaList<ProdRec> *&prods);
    // Insert a complete record into a list; when that fails the record is
    // released, so the caller never holds it half-owned.
    static ProdRec *PutProd(TDynaList<ProdRec> &prods, int32_t at, ProdRec &made);
    KatRec *PutKat(int32_t at, KatRec &made);
    void NotifyTitle();
};
