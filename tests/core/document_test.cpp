/*
 * Tests the form document model, where categories hold fields and each field has variant rows of
 * cells and a list of pictures. The document builds these through its Add and Make functions. It
 * keeps a current category and field (akat, aprod), which the adding, deleting, moving and copying
 * calls act on, and it reports a window title through callbacks. The record tests compare records
 * member by member and check that copies share no heap block with their source. They also make
 * allocations fail through TFailingAllocation, to show that a failed operation leaves the document
 * and the caller's record as they were.
 */
#include "core/document.h"
#include "tests/core/formfixtures.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Three categories of several fields each, with properties and carried data,
// so that releasing them exercises every string and nested list.
void Fill(TFormDocument &doc)
{
    // Each new category becomes current, so the inner loop's fields go into it. AddEmptyProd
    // starts a field without variant rows, so each field ends with one empty row and one row
    // holding a cell.
    for (int i = 0; i < 3; ++i) {
        KatRec *k = doc.AddKat(QStringLiteral("Kategorie %1").arg(i));
        doc.SetKatProps(*k, QStringLiteral("Intro"), QStringLiteral("bild.png"), 3.0, 1, true);
        for (int j = 0; j < 4; ++j) {
            ProdRec *p = doc.AddEmptyProd(QStringLiteral("Feld %1.%2").arg(i).arg(j), QStringLiteral("zweiter Text"));
            // kind cycles through 0, 1, 2, 0 across the four fields of a category.
            p->kind = j % 3;
            p->width = 6.0;
            p->height = 1.25;
            doc.AddBild(*p, QStringLiteral("a.jpg"), 2);
            doc.AddVariant(*p);
            doc.AddCell(*doc.AddVariant(*p), QStringLiteral("Zelle"));
        }
    }
}

// Names of the fields of category kat in list order. kat must exist and have a field list, because
// Kat's result is used unchecked.
QStringList FieldNames(const TFormDocument &doc, int32_t kat)
{
    QStringList names;
    const KatRec *k = doc.Kat(kat);
    for (uint32_t j = 0; j < k->prods->count; ++j)
        names << WStr(k->prods->At(j)->name);
    return names;
}

} // namespace

TEST(FormDocument, NewFieldStartsAsTheProgramCreatesIt)
{
    TFormDocument doc;
    doc.AddKat(QStringLiteral("Kunde"));
    // The field goes into the category AddKat just made current and becomes the current field
    // itself. Its name keeps CR LF exactly as given.
    const ProdRec *p = doc.AddProd(QStringLiteral("Zwei\r\nZeilen"), fkRadio, 6.0, 1.25);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, doc.aprod);
    EXPECT_EQ(WStr(p->name), QStringLiteral("Zwei\r\nZeilen"));
    // The second text is empty yet allocated, unlike the category's props, which stay null until
    // SetKatProps.
    EXPECT_EQ(WStr(p->descr), QString());
    EXPECT_NE(p->descr, nullptr);
    EXPECT_EQ(p->kind, fkRadio);
    EXPECT_EQ(p->width, 6.0);
    EXPECT_EQ(p->height, 1.25);
    EXPECT_EQ(p->anzpreis, 0);
    EXPECT_EQ(p->bilder->count, 0u);
    // A field made by AddProd starts with one empty variant row and no pictures.
    ASSERT_EQ(p->varianten->count, 1u);
    EXPECT_EQ(p->varianten->At(0)->props->count, 0u);
    EXPECT_EQ(doc.Kat(0)->props, nullptr);
}

TEST(FormDocument, NewFieldWithoutACategoryDoesNothing)
{
    TFormDocument doc;
    // With no category yet there is nowhere to put the field.
    EXPECT_EQ(doc.AddProd(QStringLiteral("x"), fkText, 6.0, 1.25), nullptr);
    doc.AddKat(QStringLiteral("K"));
    // Deleting the current category clears akat, so AddProd is refused again.
    doc.DeleteKat(0);
    EXPECT_EQ(doc.akat, nullptr);
    EXPECT_EQ(doc.AddProd(QStringLiteral("x"), fkText, 6.0, 1.25), nullptr);
}

TEST(FormDocument, NewAllEmptiesTheDocumentAndMakesItUntitled)
{
    TFormDocument doc;
    doc.maincap = QStringLiteral("Formular");
    Fill(doc);
    doc.afilename = QStringLiteral("/daten/Kunden.fdx");
    doc.SetChanged();
    // NewAll clears the categories, both current pointers, the file name and the changed flag. The
    // title then falls back to the untitled name with the .fdx suffix.
    doc.NewAll();
    EXPECT_EQ(doc.KatCount(), 0);
    EXPECT_EQ(doc.akat, nullptr);
    EXPECT_EQ(doc.aprod, nullptr);
    EXPECT_TRUE(doc.afilename.isEmpty());
    EXPECT_FALSE(doc.changed);
    EXPECT_EQ(doc.WindowTitle(), QStringLiteral("Formular - [unbenannt.fdx]"));
    // The emptied document takes new categories as before.
    doc.AddKat(QStringLiteral("Neu"));
    EXPECT_EQ(doc.KatCount(), 1);
}

TEST(FormDocument, WindowTitles)
{
    struct Case {
        const char *file;
        bool changed;
        const char *untitled; // message 24, or nullptr for no catalogue
        const char *title;
    };
    // A changed document gets an asterisk after the name. Without a file, the untitled name plus
    // .fdx is shown, taken from untitledName when it is set. A file without a suffix is shown as
    // its last path part, with no .fdx added.
    const Case cases[] = {
        {"/daten/Kunden.fdx", true, nullptr, "Formular - [Kunden.fdx*]"},
        {"/daten/Kunden.fdx", false, nullptr, "Formular - [Kunden.fdx]"},
        {"", false, nullptr, "Formular - [unbenannt.fdx]"},
        {"", true, "untitled", "Formular - [untitled.fdx*]"},
        {"relativ/ohne endung", false, "sans titre", "Formular - [ohne endung]"},
    };
    // Each case checks the title twice: from WindowTitle, and from the titleChanged callback that
    // SetChanged and SetUnChanged call.
    for (const Case &c : cases) {
        TFormDocument doc;
        doc.maincap = QStringLiteral("Formular");
        // untitledName replaces the built-in untitled name only in the cases that give one.
        if (c.untitled)
            doc.untitledName = [&] { return QString::fromUtf8(c.untitled); };
        doc.afilename = QString::fromUtf8(c.file);
        QString shown;
        doc.titleChanged = [&](const QString &t) { shown = t; };
        if (c.changed)
            doc.SetChanged();
        else
            doc.SetUnChanged();
        EXPECT_EQ(doc.changed, c.changed) << c.title;
        EXPECT_EQ(doc.WindowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(shown, QString::fromUtf8(c.title));
    }
}

TEST(FormDocument, FormNames)
{
    struct Case {
        const char *file;
        const char *untitled; // message 24, or nullptr for no catalogue
        const char *name;
    };
    // The form name is the last path part minus only its final suffix, so Kunden.2024.fdx keeps
    // .2024. An empty file name gives the untitled name.
    const Case cases[] = {
        {"/daten/Kundenfragebogen.fdx", nullptr, "Kundenfragebogen"},
        {"/daten/Kunden.2024.fdx", "untitled", "Kunden.2024"},
        {"relativ/ohne endung", nullptr, "ohne endung"},
        {"", nullptr, "unbenannt"},
        {"", "sans titre", "sans titre"},
    };
    for (const Case &c : cases) {
        TFormDocument doc;
        if (c.untitled)
            doc.untitledName = [&] { return QString::fromUtf8(c.untitled); };
        doc.afilename = QString::fromUtf8(c.file);
        EXPECT_EQ(doc.FormName().toStdString(), c.name) << c.file;
    }
}

TEST(FormDocument, ChangedStateIsKeptBeforeTheTitleExistsAndShownOnceItDoes)
{
    TFormDocument doc;
    QStringList shown;
    doc.titleChanged = [&](const QString &t) { shown << t; };
    doc.SetChanged();
    EXPECT_TRUE(doc.changed);
    doc.SetUnChanged();
    EXPECT_FALSE(doc.changed);
    doc.SetChanged();
    // Until maincap is set, SetChanged and SetUnChanged only update the flag and never call
    // titleChanged.
    EXPECT_TRUE(shown.isEmpty()) << "no title to show without the base title";

    doc.maincap = QStringLiteral("Formular");
    doc.SetChanged();
    doc.SetUnChanged();
    // Setting afilename alone sends no title; the next SetChanged shows the new name. So exactly
    // three titles arrive, one for each call made after maincap was set.
    doc.afilename = QStringLiteral("/daten/Kunden.fdx");
    doc.SetChanged();
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("Formular - [unbenannt.fdx*]"), QStringLiteral("Formular - [unbenannt.fdx]"),
                           QStringLiteral("Formular - [Kunden.fdx*]")}));
    EXPECT_TRUE(doc.changed);
}

TEST(FormDocument, DeletingACategoryKeepsTheOthersWithTheirOwnFields)
{
    TFormDocument doc;
    Fill(doc);
    // Removing the middle category shifts the last one to index 1, with its fields and properties.
    doc.DeleteKat(1);
    ASSERT_EQ(doc.KatCount(), 2);
    EXPECT_EQ(WStr(doc.Kat(0)->name), QStringLiteral("Kategorie 0"));
    EXPECT_EQ(WStr(doc.Kat(1)->name), QStringLiteral("Kategorie 2"));
    EXPECT_EQ(FieldNames(doc, 1).value(0), QStringLiteral("Feld 2.0"));
    EXPECT_NE(doc.Kat(1)->props, nullptr);
    // Indexes outside 0 to KatCount()-1 are ignored.
    doc.DeleteKat(5);
    doc.DeleteKat(-1);
    EXPECT_EQ(doc.KatCount(), 2);
}

TEST(FormDocument, DeletingAFieldReleasesItAndKeepsTheOrder)
{
    TFormDocument doc;
    Fill(doc);
    // GetObject makes category 2 current, and DeleteProd acts on the current category's fields.
    doc.kats->GetObject(2);
    doc.DeleteProd(0);
    // An index past the end removes nothing.
    doc.DeleteProd(99);
    EXPECT_EQ(FieldNames(doc, 2),
              (QStringList{QStringLiteral("Feld 2.1"), QStringLiteral("Feld 2.2"), QStringLiteral("Feld 2.3")}));
}

TEST(FormDocument, MovingACategoryMovesItsNameFieldsAndPropertiesTogether)
{
    TFormDocument doc;
    Fill(doc);
    // Freeing the first category's properties leaves its props null. That null marks where this
    // category ends up after the move.
    TFormDocument::FreeKatProps(doc.Kat(0)->props);
    // After Change(1, 0), the old second category comes first and the old first one, now without
    // properties, comes second.
    doc.kats->Change(1, 0);
    EXPECT_EQ(WStr(doc.Kat(0)->name), QStringLiteral("Kategorie 1"));
    EXPECT_EQ(FieldNames(doc, 0).value(0), QStringLiteral("Feld 1.0"));
    EXPECT_NE(doc.Kat(0)->props, nullptr);
    EXPECT_EQ(doc.Kat(1)->props, nullptr);
}

TEST(FormDocument, DestroyAKatReleasesTheFieldsButKeepsTheRecord)
{
    TFormDocument doc;
    Fill(doc);
    // DestroyAKat frees the current category's fields and nulls prods. The record and its name
    // stay in the list.
    doc.kats->GetObject(0);
    doc.DestroyAKat();
    EXPECT_EQ(doc.Kat(0)->prods, nullptr);
    EXPECT_EQ(WStr(doc.Kat(0)->name), QStringLiteral("Kategorie 0"));
    // The destructor releases the rest, a category without a field list included.
}

TEST(FormDocument, DestructionDoesNotCallTheTitleBack)
{
    int shown = 0;
    {
        // The destructor must not report a title, even though maincap is set and titleChanged is
        // connected.
        TFormDocument doc;
        doc.maincap = QStringLiteral("Formular");
        doc.titleChanged = [&](const QString &) { ++shown; };
    }
    EXPECT_EQ(shown, 0);
}

// ---- copying, comparing, moving and releasing records ----

namespace {

// Builds a double with every exponent bit set and the payload in the mantissa. By IEEE 754 a
// nonzero payload makes a NaN, so different payloads give NaNs that differ only in their bits.
double NaNWithPayload(uint64_t payload)
{
    const uint64_t bits = 0x7FF0000000000000u | payload;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// A field with every member set and carried data in every list.
struct FieldValues {
    QString name = QStringLiteral("Preis\r\nje Stück");
    QString descr = QStringLiteral("zweiter Text");
    int32_t kind = fkCheck;
    // A width of 0.0 lets the -0.0 case change only the sign bit.
    double width = 0.0;
    double height = 1.25;
    int32_t anzpreis = 1;
    // Three rows with two, one and no cells, so both row boundaries and empty rows are under test.
    QList<QStringList> rows = {{QStringLiteral("rot"), QStringLiteral("9,90")}, {QStringLiteral("blau")}, {}};
    // The second picture's width is a NaN, so equal fields are only found equal if the comparison
    // works on bits.
    QList<QPair<QString, double>> pictures = {{QStringLiteral("a.jpg"), 2.5},
                                              {QStringLiteral("b.gif"), NaNWithPayload(1)}};
};

// A second, different field with one empty row and no pictures.
FieldValues OtherField()
{
    FieldValues f;
    f.name = QStringLiteral("Menge");
    f.kind = fkText;
    f.rows = {{}};
    f.pictures.clear();
    return f;
}

struct KatValues {
    QString name = QStringLiteral("Kunde");
    bool hasProps = true;
    QString introtext = QStringLiteral("Bitte ausfüllen.");
    QString bildname = QStringLiteral("bild.png");
    // Zero for the same reason as width: -0.0 then differs in the sign bit alone.
    double bildbreite = 0.0;
    int32_t bildpos = 1;
    bool textunter = true;
    // Two fields with the full one first, so the number, order and contents of fields all count in
    // comparisons.
    QList<FieldValues> fields = {FieldValues(), OtherField()};
};

// Appends the field to the current category.
void AddField(TFormDocument &doc, const FieldValues &f)
{
    // AddEmptyProd appends to the current category, which is the last one added. Rows and cells,
    // then pictures, are appended in the order given.
    ProdRec *p = doc.AddEmptyProd(f.name, f.descr);
    p->kind = f.kind;
    p->width = f.width;
    p->height = f.height;
    p->anzpreis = f.anzpreis;
    for (const QStringList &cells : f.rows) {
        VarRec *row = doc.AddVariant(*p);
        for (const QString &cell : cells)
            doc.AddCell(*row, cell);
    }
    for (const auto &pic : f.pictures)
        doc.AddBild(*p, pic.first, pic.second);
}

void AddCategory(TFormDocument &doc, const KatValues &k)
{
    // The new category becomes current, so AddField fills it.
    KatRec *kat = doc.AddKat(k.name);
    if (k.hasProps)
        doc.SetKatProps(*kat, k.introtext, k.bildname, k.bildbreite, k.bildpos, k.textunter);
    for (const FieldValues &f : k.fields)
        AddField(doc, f);
}

// Every heap block a record holds: strings, lists and the lists' record blocks.
void Blocks(const ProdRec &p, std::vector<const void *> &out)
{
    // poi is taken as each list's record block. Both lists must exist, so a field whose members
    // were destroyed cannot be passed here.
    out.insert(out.end(), {p.name, p.descr, p.bilder, p.bilder->poi, p.varianten, p.varianten->poi});
    for (uint32_t b = 0; b < p.bilder->count; ++b)
        out.push_back(p.bilder->At(b)->filename);
    for (uint32_t v = 0; v < p.varianten->count; ++v) {
        const TDynaList<PropRec> *cells = p.varianten->At(v)->props;
        out.insert(out.end(), {cells, cells->poi});
        for (uint32_t c = 0; c < cells->count; ++c)
            out.push_back(cells->At(c)->text);
    }
}

void Blocks(const KatRec &k, std::vector<const void *> &out)
{
    // Requires properties and a field list; props is dereferenced unchecked.
    out.insert(out.end(), {k.name, k.props, k.props->introtext, k.props->bildname, k.prods, k.prods->poi});
    for (uint32_t j = 0; j < k.prods->count; ++j)
        Blocks(*k.prods->At(j), out);
}

// The blocks of `copy` that `original` holds too; an empty list without a
// block (nullptr) is no sharing.
std::vector<const void *> Shared(const std::vector<const void *> &original, const std::vector<const void *> &copy)
{
    // Pointers from original go into a set. Each non-null block of copy found there counts as
    // shared, duplicates included.
    std::set<const void *> mine(original.begin(), original.end());
    std::vector<const void *> shared;
    for (const void *b : copy)
        if (b && mine.count(b))
            shared.push_back(b);
    return shared;
}

// Unchecked: kat and j must be in range.
const ProdRec &Field(const TFormDocument &doc, int32_t kat, uint32_t j) { return *doc.Kat(kat)->prods->At(j); }

// Two documents are equal when they have as many categories and SameKat holds for each pair at the
// same index.
bool SameDocuments(const TFormDocument &a, const TFormDocument &b)
{
    if (a.KatCount() != b.KatCount())
        return false;
    for (int32_t i = 0; i < a.KatCount(); ++i)
        if (!TFormDocument::SameKat(*a.Kat(i), *b.Kat(i)))
            return false;
    return true;
}

} // namespace

TEST(FormDocumentRecords, CompareSeesEverySingleMemberOfAField)
{
    struct Case {
        const char *what;
        std::function<void(FieldValues &)> change;
    };
    // Each case changes exactly one member of the full field, and only "nothing" keeps the two
    // fields equal. The comparison is exact: CR LF against LF, -0 against 0, the next
    // representable double, a NaN's payload and a letter's case all count as different.
    const Case cases[] = {
        {"nothing", [](FieldValues &) {}},
        {"name", [](FieldValues &f) { f.name += QLatin1Char(' '); }},
        {"name with LF for CR LF",
         [](FieldValues &f) { f.name.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }},
        {"descr", [](FieldValues &f) { f.descr.clear(); }},
        {"kind", [](FieldValues &f) { f.kind = fkRadio; }},
        {"width -0 for 0", [](FieldValues &f) { f.width = -0.0; }},
        {"height one step up", [](FieldValues &f) { f.height = std::nextafter(f.height, 2.0); }},
        {"anzpreis", [](FieldValues &f) { f.anzpreis = 0; }},
        {"a cell text", [](FieldValues &f) { f.rows[0][1] = QStringLiteral("9,91"); }},
        {"an extra empty row", [](FieldValues &f) { f.rows.append(QStringList()); }},
        {"an extra empty cell", [](FieldValues &f) { f.rows[2].append(QString()); }},
        {"a cell moved to the next row",
         [](FieldValues &f) {
             // The cells match in flattened order but are split across rows differently, so rows
             // must be compared one by one, not as one sequence.
             f.rows = {{QStringLiteral("rot")}, {QStringLiteral("9,90"), QStringLiteral("blau")}, {}};
         }},
        {"a picture's filename", [](FieldValues &f) { f.pictures[0].first = QStringLiteral("A.jpg"); }},
        {"a picture's width", [](FieldValues &f) { f.pictures[0].second = 2.25; }},
        {"a picture's NaN payload", [](FieldValues &f) { f.pictures[1].second = NaNWithPayload(2); }},
        {"a picture fewer", [](FieldValues &f) { f.pictures.removeLast(); }},
    };
    for (const Case &c : cases) {
        FieldValues changed;
        c.change(changed);
        const bool same = std::string(c.what) == "nothing";
        TFormDocument doc;
        doc.AddKat(QStringLiteral("K"));
        // Both fields sit in one category and are built by the same helper, so only the changed
        // member differs.
        AddField(doc, FieldValues());
        AddField(doc, changed);
        const ProdRec &a = Field(doc, 0, 0);
        const ProdRec &b = Field(doc, 0, 1);
        EXPECT_TRUE(TFormDocument::SameProd(a, a)) << "a NaN equals itself bit for bit";
        EXPECT_EQ(TFormDocument::SameProd(a, b), same) << c.what;
        // Both orders are checked, so the comparison must be symmetric, including when one side
        // has an extra or a missing list entry.
        EXPECT_EQ(TFormDocument::SameProd(b, a), same) << c.what;
    }
}

TEST(FormDocumentRecords, CompareSeesEverySingleMemberOfACategory)
{
    struct Case {
        const char *what;
        std::function<void(KatValues &)> change;
    };
    // The same approach for a category: its own members, whether it has properties, and its fields
    // in number, order and content.
    const Case cases[] = {
        {"nothing", [](KatValues &) {}},
        {"name", [](KatValues &k) { k.name = QStringLiteral("Kunden"); }},
        {"properties absent", [](KatValues &k) { k.hasProps = false; }},
        {"introtext", [](KatValues &k) { k.introtext.clear(); }},
        {"bildname", [](KatValues &k) { k.bildname = QStringLiteral("bild.PNG"); }},
        {"bildbreite -0 for 0", [](KatValues &k) { k.bildbreite = -0.0; }},
        {"bildpos", [](KatValues &k) { k.bildpos = 0; }},
        {"textunter", [](KatValues &k) { k.textunter = false; }},
        {"a field's anzpreis", [](KatValues &k) { k.fields[1].anzpreis = 2; }},
        {"a field's cell", [](KatValues &k) { k.fields[0].rows[1][0] = QStringLiteral("grün"); }},
        {"an extra field", [](KatValues &k) { k.fields.append(OtherField()); }},
        {"fields in the other order", [](KatValues &k) { std::swap(k.fields[0], k.fields[1]); }},
        {"no fields", [](KatValues &k) { k.fields.clear(); }},
    };
    for (const Case &c : cases) {
        KatValues changed;
        c.change(changed);
        const bool same = std::string(c.what) == "nothing";
        TFormDocument doc;
        AddCategory(doc, KatValues());
        AddCategory(doc, changed);
        EXPECT_EQ(TFormDocument::SameKat(*doc.Kat(0), *doc.Kat(1)), same) << c.what;
        EXPECT_EQ(TFormDocument::SameKat(*doc.Kat(1), *doc.Kat(0)), same) << c.what;
    }
}

TEST(FormDocumentRecords, CopyOfACategoryIsEqualSharesNoBlockAndOutlivesTheOriginal)
{
    TFormDocument doc;
    AddCategory(doc, KatValues());
    TFormDocument other;
    other.AddKat(QStringLiteral("davor"));

    // Copies into another document at index 0, ahead of that document's one existing category. The
    // copy becomes its current category.
    const KatRec *copy = other.InsertKatCopy(0, *doc.Kat(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy, other.akat);
    ASSERT_EQ(other.KatCount(), 2);
    EXPECT_EQ(WStr(other.Kat(1)->name), QStringLiteral("davor"));
    EXPECT_TRUE(TFormDocument::SameKat(*doc.Kat(0), *other.Kat(0)));

    std::vector<const void *> original, copied;
    Blocks(*doc.Kat(0), original);
    Blocks(*other.Kat(0), copied);
    // Equal block counts and no common pointer show that every string and list was allocated anew.
    EXPECT_EQ(copied.size(), original.size());
    EXPECT_TRUE(Shared(original, copied).empty());

    // Freeing the original must not touch the copy, which still matches a freshly built category.
    doc.NewAll();
    TFormDocument fresh;
    AddCategory(fresh, KatValues());
    EXPECT_TRUE(TFormDocument::SameKat(*fresh.Kat(0), *other.Kat(0)));
}

TEST(FormDocumentRecords, CopyOfAFieldGoesWhereAskedAndOutlivesTheOriginal)
{
    TFormDocument doc;
    AddCategory(doc, KatValues());
    // Makes category 0 current, because InsertProdCopy works on the current category.
    doc.kats->GetObject(0);

    // The copy of field 0 goes in at index 1, pushing Menge from 1 to 2.
    const ProdRec *copy = doc.InsertProdCopy(1, Field(doc, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy, doc.aprod);
    ASSERT_EQ(doc.Kat(0)->prods->count, 3u);
    EXPECT_TRUE(TFormDocument::SameProd(Field(doc, 0, 0), Field(doc, 0, 1)));
    EXPECT_EQ(WStr(Field(doc, 0, 2).name), QStringLiteral("Menge"));
    std::vector<const void *> original, copied;
    Blocks(Field(doc, 0, 0), original);
    Blocks(Field(doc, 0, 1), copied);
    EXPECT_TRUE(Shared(original, copied).empty());

    // After the original is deleted, the copy, now at index 0, still equals a fresh first field.
    doc.DeleteProd(0);
    TFormDocument fresh;
    AddCategory(fresh, KatValues());
    EXPECT_TRUE(TFormDocument::SameProd(Field(fresh, 0, 0), Field(doc, 0, 0)));

    // Beyond the end, or without a current category, nothing is inserted.
    doc.kats->GetObject(0);
    // With two fields, index 2 would append, but 3 and -1 are refused. InsertKatCopy likewise
    // refuses index 2 with one category, and a document without a current category takes no field
    // copy.
    EXPECT_EQ(doc.InsertProdCopy(3, Field(fresh, 0, 0)), nullptr);
    EXPECT_EQ(doc.InsertProdCopy(-1, Field(fresh, 0, 0)), nullptr);
    EXPECT_EQ(doc.InsertKatCopy(2, *fresh.Kat(0)), nullptr);
    EXPECT_EQ(doc.Kat(0)->prods->count, 2u);
    TFormDocument empty;
    EXPECT_EQ(empty.InsertProdCopy(0, Field(fresh, 0, 0)), nullptr);
}

TEST(FormDocumentRecords, CopyWithinAListThatMovesToANewBlockReadsTheSourceFirst)
{
    // A full block of 100 records: the insertion moves the list, the source with it.
    TFormDocument doc;
    // 100 categories, each with the two fields from KatValues. The last one stays current and gets
    // fields F2 to F99, so it holds 100 fields and index j holds F<j> for every j from 2 up.
    for (int i = 0; i < 100; ++i) {
        KatValues k;
        k.name = QStringLiteral("K%1").arg(i);
        AddCategory(doc, k);
    }
    for (int j = 2; j < 100; ++j) {
        FieldValues f;
        f.name = QStringLiteral("F%1").arg(j);
        AddField(doc, f);
    }
    ASSERT_EQ(doc.Kat(99)->prods->count, 100u);

    // The source is field 50 of the very list that grows, so it must be read before the list
    // moves. The copy lands at 0, and the source shifts to 51.
    ASSERT_NE(doc.InsertProdCopy(0, Field(doc, 99, 50)), nullptr);
    EXPECT_TRUE(TFormDocument::SameProd(Field(doc, 99, 0), Field(doc, 99, 51)));
    EXPECT_EQ(WStr(Field(doc, 99, 0).name), QStringLiteral("F50"));

    // The same with the category list: copying category 99 to index 0 leaves the source at index
    // 100.
    ASSERT_NE(doc.InsertKatCopy(0, *doc.Kat(99)), nullptr);
    ASSERT_EQ(doc.KatCount(), 101);
    EXPECT_TRUE(TFormDocument::SameKat(*doc.Kat(0), *doc.Kat(100)));
    EXPECT_EQ(WStr(doc.Kat(0)->name), QStringLiteral("K99"));
}

TEST(FormDocumentRecords, FailedCopyLeavesTheDocumentAsItWas)
{
    // 100 categories, the last of them with 100 fields: both insertions need a
    // new block after the copy is complete, so every allocation of the copy
    // and the insertion itself get their turn to fail.
    const auto build = [](TFormDocument &doc) {
        // Same layout as the previous test, except that the extra fields are copies of OtherField.
        for (int i = 0; i < 100; ++i) {
            KatValues k;
            k.name = QStringLiteral("K%1").arg(i);
            AddCategory(doc, k);
        }
        for (int j = 2; j < 100; ++j)
            AddField(doc, OtherField());
    };
    TFormDocument reference;
    build(reference);

    struct Case {
        std::function<bool(TFormDocument &)> copy;
        // Heap blocks of the copy (strings and list blocks, empty lists have
        // none; a list's block grows through 1, 2, 4 records as the copy
        // appends them) and one for the target list. The first field: 2
        // texts, 3 row blocks (1, 2, 4 rows), 3 cell texts and 3 cell blocks
        // (1, 2 cells; 1 cell), 2 picture names and 2 picture blocks.
        int allocations;
    };
    // For the category copy, 15 and 3 are its two fields (the second has two texts and one empty
    // row's block), and the final 1 is the target list. The remaining numbers are the category's
    // own blocks and its field list. The field copy needs only the first field's 15 blocks and the
    // target list.
    const Case cases[] = {
        {[](TFormDocument &doc) { return doc.InsertKatCopy(3, *doc.Kat(0)) != nullptr; }, 3 + 2 + 15 + 3 + 1},
        {[](TFormDocument &doc) { return doc.InsertProdCopy(3, Field(doc, 99, 0)) != nullptr; }, 15 + 1},
    };
    for (const Case &c : cases) {
        int failures = 0;
        // Pass n lets allocation n fail. The copy throws until n reaches the number of allocations
        // it makes and then succeeds, so failures ends up counting them.
        for (int n = 0;; ++n) {
            TFormDocument doc;
            build(doc);
            bool done = false;
            try {
                TFailingAllocation fail(n);
                done = c.copy(doc);
            } catch (const EOutOfMemory &) {
                ++failures;
                // A failure at any point must leave the document equal to the untouched reference.
                EXPECT_TRUE(SameDocuments(doc, reference)) << "allocation " << n;
                continue;
            }
            EXPECT_TRUE(done);
            // The successful pass shows the copy does change the document, so the equality checks
            // of the failing passes were not true anyway.
            EXPECT_FALSE(SameDocuments(doc, reference));
            break;
        }
        EXPECT_EQ(failures, c.allocations);
    }
}

TEST(FormDocumentRecords, AddingToAFieldFailsWithoutATrace)
{
    struct Case {
        const char *what;
        int blocks; // the new text first, then the block of the list it goes into
        bool inRow; // goes into a variant row, which is there beforehand
        std::function<void(TFormDocument &, ProdRec &)> add;
        std::function<uint32_t(const ProdRec &)> count;
    };
    const Case cases[] = {
        {"picture", 2, false, [](TFormDocument &doc, ProdRec &p) { doc.AddBild(p, QStringLiteral("a.jpg"), 2); },
         [](const ProdRec &p) { return p.bilder->count; }},
        {"cell", 2, true,
         [](TFormDocument &doc, ProdRec &p) { doc.AddCell(*p.varianten->At(0), QStringLiteral("Zelle")); },
         [](const ProdRec &p) { return p.varianten->At(0)->props->count; }},
        {"variant row", 1, false, [](TFormDocument &doc, ProdRec &p) { doc.AddVariant(p); },
         [](const ProdRec &p) { return p.varianten->count; }},
    };
    for (const Case &c : cases) {
        // n runs up to blocks. Each n below blocks fails one needed allocation and must leave the
        // list empty; n equal to blocks fails none, so the add succeeds with one entry.
        for (int n = 0; n <= c.blocks; ++n) {
            TFormDocument doc;
            doc.AddKat(QStringLiteral("K"));
            // AddEmptyProd gives a field with no rows and no pictures, so each count starts at 0.
            // The cell case first adds the row it writes into, before the failing scope begins.
            ProdRec *p = doc.AddEmptyProd(QStringLiteral("F"), QString());
            if (c.inRow)
                doc.AddVariant(*p);
            TFailingAllocation fail(n);
            if (n < c.blocks) {
                EXPECT_THROW(c.add(doc, *p), EOutOfMemory) << c.what << " " << n;
                EXPECT_EQ(c.count(*p), 0u) << c.what << " " << n;
            } else {
                c.add(doc, *p);
                EXPECT_EQ(c.count(*p), 1u) << c.what;
            }
        }
    }
}

TEST(FormDocumentRecords, MovingAFieldTakesTheRecordItselfAndCanBeUndone)
{
    TFormDocument doc;
    Fill(doc);
    TFormDocument reference;
    Fill(reference);
    doc.kats->GetObject(0);
    // Kept to show that the moved record owns the same name block.
    const char16_t *name = Field(doc, 0, 1).name;

    // Moves field 1 of the current category 0 to category 2 at index 0. Category 0 stays current,
    // and the moved field becomes the current field.
    ProdRec *moved = doc.MoveProd(1, 2, 0);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved, doc.aprod);
    EXPECT_EQ(moved->name, name) << "moved, not copied";
    EXPECT_EQ(doc.akat, doc.Kat(0));
    EXPECT_EQ(FieldNames(doc, 0),
              (QStringList{QStringLiteral("Feld 0.0"), QStringLiteral("Feld 0.2"), QStringLiteral("Feld 0.3")}));
    EXPECT_EQ(FieldNames(doc, 2).value(0), QStringLiteral("Feld 0.1"));
    // Category 2 had four fields, so the moved one makes five.
    EXPECT_EQ(FieldNames(doc, 2).size(), 5);
    EXPECT_TRUE(TFormDocument::SameProd(*moved, Field(reference, 0, 1)));

    doc.kats->GetObject(2);
    // Moving field 0 of category 2 to index 1 of category 0 restores the original layout.
    ASSERT_NE(doc.MoveProd(0, 0, 1), nullptr);
    EXPECT_TRUE(SameDocuments(doc, reference));

    // Refused: the same category, a field or category that does not exist, a
    // place beyond the end of the target.
    doc.kats->GetObject(1);
    EXPECT_EQ(doc.MoveProd(0, 1, 0), nullptr);
    EXPECT_EQ(doc.MoveProd(4, 0, 0), nullptr);
    EXPECT_EQ(doc.MoveProd(0, 3, 0), nullptr);
    EXPECT_EQ(doc.MoveProd(0, -1, 0), nullptr);
    // The target has four fields, so index 4 would append but 5 is past the end.
    EXPECT_EQ(doc.MoveProd(0, 0, 5), nullptr);
    EXPECT_TRUE(SameDocuments(doc, reference));
}

TEST(FormDocumentRecords, MoveThatCannotGrowTheTargetLeavesBothCategories)
{
    TFormDocument doc;
    Fill(doc);
    // The added category is empty, so its field list has no block and the first field moved in
    // needs one.
    doc.AddKat(QStringLiteral("Leer"));
    TFormDocument reference;
    Fill(reference);
    reference.AddKat(QStringLiteral("Leer"));
    doc.kats->GetObject(1);
    {
        TFailingAllocation fail(0);
        // Moves field 2 of category 1 to the empty category 3. With the first allocation failing,
        // the move throws, and the comparison below shows neither category changed.
        EXPECT_THROW(doc.MoveProd(2, 3, 0), EOutOfMemory);
    }
    EXPECT_TRUE(SameDocuments(doc, reference));
}

TEST(FormDocumentRecords, EveryWayOfReleasingLeavesNothingBehind)
{
    // The sanitizer build's leak check sees whatever these forget.
    TFormDocument doc;
    Fill(doc);
    // Category 3, from KatValues, holds two fields.
    AddCategory(doc, KatValues());

    doc.kats->GetObject(3);
    // SetKatProps on a category that already has properties replaces them, as the new introtext
    // shows.
    doc.SetKatProps(*doc.akat, QStringLiteral("neu"), QString(), 1, 0, false);
    EXPECT_EQ(WStr(doc.akat->props->introtext), QStringLiteral("neu"));

    doc.akat->prods->GetObject(0);
    // DestroyAProd frees the current field's contents and nulls each pointer, but leaves the
    // record in the list.
    doc.DestroyAProd();
    const ProdRec &gone = Field(doc, 3, 0);
    EXPECT_EQ(gone.name, nullptr);
    EXPECT_EQ(gone.descr, nullptr);
    EXPECT_EQ(gone.bilder, nullptr);
    EXPECT_EQ(gone.varianten, nullptr);
    // Deleting works on the emptied record with its null members, and then on the other field.
    doc.DeleteProd(0);
    doc.DeleteProd(0);
    EXPECT_EQ(doc.Kat(3)->prods->count, 0u);

    doc.DeleteKat(0);
    doc.kats->GetObject(0);
    doc.DestroyAKat();
    KatRec &k = *doc.Kat(1);
    // FreeKat nulls the members it frees, here on a record still inside the document.
    TFormDocument::FreeKat(k);
    EXPECT_EQ(k.prods, nullptr);
    EXPECT_EQ(k.name, nullptr);
    EXPECT_EQ(k.props, nullptr);
    // A record released once is released again harmlessly with the rest.
    doc.NewAll();
    EXPECT_EQ(doc.KatCount(), 0);
}

TEST(FormDocumentRecords, MadeRecordsAreTheOnesTheAddFunctionsAppend)
{
    TFormDocument doc;
    doc.AddKat(QStringLiteral("Kunde"));
    // Uses the same arguments as MakeNewProd below, so the two fields can be compared.
    doc.AddProd(QStringLiteral("Ort"), fkRadio, 4.5, 0.75);
    KatRec k = doc.MakeKat(QStringLiteral("Kunde"));
    ProdRec p = doc.MakeNewProd(QStringLiteral("Ort"), fkRadio, 4.5, 0.75);
    // A made field equals an appended one, including the empty variant row AddProd starts with.
    EXPECT_TRUE(TFormDocument::SameProd(p, Field(doc, 0, 0)));
    // The category made by MakeKat has no fields, so the appended field is removed before the
    // categories are compared.
    doc.DeleteProd(0);
    EXPECT_TRUE(TFormDocument::SameKat(k, *doc.Kat(0)));
    // Made records belong to the caller and are freed here.
    TFormDocument::FreeKat(k);
    TFormDocument::FreeProd(p);
}

TEST(FormDocumentRecords, TakenOutAndPutBackIsTheRecordItself)
{
    TFormDocument doc;
    Fill(doc);
    TFormDocument reference;
    Fill(reference);

    {
        SCOPED_TRACE("field");
        std::vector<const void *> before, taken;
        Blocks(Field(doc, 1, 2), before);
        ProdRec p{};
        // TakeProd removes field 2 of category 1 and hands its record to p.
        TFormDocument::TakeProd(*doc.Kat(1), 2, p);
        EXPECT_EQ(FieldNames(doc, 1),
                  (QStringList{QStringLiteral("Feld 1.0"), QStringLiteral("Feld 1.1"), QStringLiteral("Feld 1.3")}));
        Blocks(p, taken);
        // The same pointers in the same order show the record was moved, not copied.
        EXPECT_EQ(taken, before) << "moved, not copied";
        EXPECT_TRUE(TFormDocument::SameProd(p, Field(reference, 1, 2)));
        // PutBackProd inserts p at index 2, makes it the current field and clears p, so p no
        // longer owns the blocks.
        const ProdRec *back = TFormDocument::PutBackProd(*doc.Kat(1), 2, p);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back, doc.aprod);
        EXPECT_EQ(back->name, before[0]);
        EXPECT_EQ(p.name, nullptr);
        EXPECT_EQ(p.varianten, nullptr);
        EXPECT_TRUE(SameDocuments(doc, reference));
    }
    {
        SCOPED_TRACE("category");
        doc.kats->GetObject(1);
        // aprod points into category 1's fields, so TakeKat must clear it as well as akat.
        doc.aprod = doc.akat->prods->At(0);
        std::vector<const void *> before, taken;
        Blocks(*doc.Kat(1), before);
        KatRec k{};
        // TakeKat removes category 1, with its fields and properties, into k.
        doc.TakeKat(1, k);
        ASSERT_EQ(doc.KatCount(), 2);
        EXPECT_EQ(WStr(doc.Kat(1)->name), QStringLiteral("Kategorie 2"));
        EXPECT_EQ(doc.akat, nullptr);
        EXPECT_EQ(doc.aprod, nullptr) << "pointed into the fields that left";
        Blocks(k, taken);
        EXPECT_EQ(taken, before);
        const KatRec *back = doc.PutBackKat(1, k);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back, doc.akat);
        EXPECT_EQ(k.name, nullptr);
        EXPECT_EQ(k.prods, nullptr);
        EXPECT_EQ(k.props, nullptr);
        EXPECT_TRUE(SameDocuments(doc, reference));
    }
    {
        SCOPED_TRACE("indexes out of range");
        ProdRec p{};
        // Category 0 has four fields, so index 4 and index -1 are refused and p stays empty.
        TFormDocument::TakeProd(*doc.Kat(0), 4, p);
        TFormDocument::TakeProd(*doc.Kat(0), -1, p);
        EXPECT_EQ(p.name, nullptr);
        KatRec k{};
        // With three categories, index 3 is refused.
        doc.TakeKat(3, k);
        EXPECT_EQ(k.name, nullptr);
        EXPECT_TRUE(SameDocuments(doc, reference));
        k = doc.MakeKat(QStringLiteral("neu"));
        const char16_t *name = k.name;
        // With three categories, index 3 would append; 4 and -1 are refused, and the record stays
        // unchanged with the caller.
        EXPECT_EQ(doc.PutBackKat(4, k), nullptr);
        EXPECT_EQ(doc.PutBackKat(-1, k), nullptr);
        EXPECT_EQ(k.name, name);
        p = doc.MakeNewProd(QStringLiteral("neu"), fkText, 1, 1);
        // Index 5 is past the end of four fields, so p keeps its blocks.
        EXPECT_EQ(TFormDocument::PutBackProd(*doc.Kat(0), 5, p), nullptr);
        EXPECT_NE(p.name, nullptr);
        EXPECT_TRUE(SameDocuments(doc, reference));
        // Refused records are still the caller's to free.
        TFormDocument::FreeKat(k);
        TFormDocument::FreeProd(p);
    }
}

TEST(FormDocumentRecords, PutBackThatCannotGrowTheListLeavesTheRecordWithTheCaller)
{
    // An empty list has no block yet: the first record needs one.
    TFormDocument doc;
    KatRec k = doc.MakeKat(QStringLiteral("Kunde"));
    const char16_t *name = k.name;
    {
        TFailingAllocation fail(0);
        // The document has no categories, so its list has no block yet. With that allocation
        // failing, the put-back throws and k keeps its name.
        EXPECT_THROW(doc.PutBackKat(0, k), EOutOfMemory);
    }
    EXPECT_EQ(doc.KatCount(), 0);
    EXPECT_EQ(k.name, name);
    // A retry without a failure succeeds with the same record.
    ASSERT_NE(doc.PutBackKat(0, k), nullptr);

    ProdRec p = doc.MakeNewProd(QStringLiteral("Ort"), fkText, 6, 1.25);
    name = p.name;
    {
        TFailingAllocation fail(0);
        // The new category has an empty field list, so the same holds for PutBackProd.
        EXPECT_THROW(TFormDocument::PutBackProd(*doc.Kat(0), 0, p), EOutOfMemory);
    }
    EXPECT_EQ(doc.Kat(0)->prods->count, 0u);
    EXPECT_EQ(p.name, name);
    TFormDocument::FreeProd(p);
}

TEST(FormDocumentRecords, TakeThatCannotShrinkTheListLeavesTheRecordWithTheCaller)
{
    // 101 records fill two steps of the block; 100 fit into one, so taking
    // one out allocates the smaller block.
    TFormDocument doc;
    doc.AddKat(QStringLiteral("Viele"));
    // AddProd appends to the single current category, giving 101 fields.
    for (int j = 0; j < 101; ++j)
        doc.AddProd(QStringLiteral("Feld %1").arg(j), fkText, 6, 1.25);
    const char16_t *name = Field(doc, 0, 40).name;
    ProdRec p{};
    {
        TFailingAllocation fail(0);
        // The failing allocation is the smaller block, and TakeProd throws.
        EXPECT_THROW(TFormDocument::TakeProd(*doc.Kat(0), 40, p), EOutOfMemory);
    }
    // Even so, p owns the taken record and the list has dropped it: 100 fields remain, with Feld
    // 41 now at 40 and Feld 100 at 99.
    EXPECT_EQ(p.name, name);
    ASSERT_EQ(doc.Kat(0)->prods->count, 100u);
    EXPECT_EQ(WStr(Field(doc, 0, 40).name), QStringLiteral("Feld 41"));
    EXPECT_EQ(WStr(Field(doc, 0, 99).name), QStringLiteral("Feld 100"));
    TFormDocument::FreeProd(p);
}
