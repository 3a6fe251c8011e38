// The clipboard reader on arbitrary bytes, then the paste: a refused text
// leaves the part empty; an accepted one written as clipboard JSON reads back
// to the same categories and the same bytes. Pasted as categories and as
// fields into a document, the copies equal what was pasted, and the part and
// the document's own category stay as they were.

#include "core/clipboardform.h"
#include "core/document.h"
#include "fuzzcheck.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

bool SameKats(const TFormDocument &a, const TFormDocument &b)
{
    if (a.KatCount() != b.KatCount())
        return false;
    for (int32_t i = 0; i < a.KatCount(); ++i) {
        if (!TFormDocument::SameKat(*a.Kat(i), *b.Kat(i)))
            return false;
    }
    return true;
}

// A document of one category with two fields, as the window has it before
// the paste; a second copy of it is kept to compare with afterwards.
void MakeTarget(TFormDocument &doc)
{
    doc.AddKat(QStringLiteral("Vorhanden"));
    doc.AddProd(QStringLiteral("Name"), fkText, 8.0, 1.0);
    doc.AddProd(QStringLiteral("Ja"), fkCheck, 0.0, 0.5);
}

// Every category of `part` inserted at `at` in `doc`, as a paste with a
// category in focus does.
void PasteCategories(const TFormDocument &part, int32_t at)
{
    TFormDocument doc, before;
    MakeTarget(doc);
    MakeTarget(before);
    for (int32_t i = 0; i < part.KatCount(); ++i)
        Require(doc.InsertKatCopy(at + i, *part.Kat(i)) != nullptr, "a pasted category is not inserted");
    Require(doc.KatCount() == before.KatCount() + part.KatCount(), "pasting categories loses or adds some");
    for (int32_t i = 0; i < part.KatCount(); ++i)
        Require(TFormDocument::SameKat(*doc.Kat(at + i), *part.Kat(i)),
                "a pasted category differs from the copied one");
    const int32_t kept = at == 0 ? part.KatCount() : 0;
    Require(TFormDocument::SameKat(*doc.Kat(kept), *before.Kat(0)), "pasting categories changes the one already there");
}

// Every field of every category of `part` inserted after the first field of
// the document's category, as a paste with a field selected does.
void PasteFields(const TFormDocument &part)
{
    TFormDocument doc, before;
    MakeTarget(doc);
    MakeTarget(before);
    doc.akat = doc.Kat(0);
    int32_t at = 1, pasted = 0;
    for (int32_t i = 0; i < part.KatCount(); ++i) {
        const TDynaList<ProdRec> *fields = part.Kat(i)->prods;
        for (uint32_t j = 0; fields && j < fields->count; ++j) {
            Require(doc.InsertProdCopy(at + pasted, *fields->At(j)) != nullptr, "a pasted field is not inserted");
            Require(TFormDocument::SameProd(*doc.Kat(0)->prods->At(uint32_t(at + pasted)), *fields->At(j)),
                    "a pasted field differs from the copied one");
            ++pasted;
        }
    }
    const TDynaList<ProdRec> *now = doc.Kat(0)->prods, *was = before.Kat(0)->prods;
    Require(now->count == was->count + uint32_t(pasted), "pasting fields loses or adds some");
    Require(TFormDocument::SameProd(*now->At(0), *was->At(0)) &&
                TFormDocument::SameProd(*now->At(now->count - 1), *was->At(1)),
            "pasting fields changes the fields around them");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    TFormDocument part;
    if (!ClipboardForm(input, part)) {
        Require(part.KatCount() == 0, "a refused clipboard text leaves categories behind");
        return 0;
    }
    const QByteArray first = ClipboardJson(part);
    TFormDocument again;
    Require(ClipboardForm(first, again), "the clipboard's own JSON is refused");
    Require(SameKats(part, again), "the clipboard's own JSON reads back to other categories");
    Require(ClipboardJson(again) == first, "writing, reading and writing the clipboard JSON again changes it");

    PasteCategories(part, size % 2 ? 1 : 0);
    PasteFields(part);
    Require(ClipboardJson(part) == first, "pasting changes what was on the clipboard");
    return 0;
}
