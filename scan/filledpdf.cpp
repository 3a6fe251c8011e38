// Filled fillable PDFs read with PoDoFo: the form's stamp, then each
// field's value by its full name.

#include "scan/filledpdf.h"

#include <QHash>
#include <QSet>

#include <podofo/podofo.h>
#include <zlib.h>

#include <algorithm>
#include <exception>
#include <limits>
#include <new>

namespace {

using namespace PoDoFo;

// A PDF's header may follow some bytes of junk; readers look this far.
constexpr qsizetype kHeaderWindow = 1024;
// Our forms nest category, field and widget; more is no form of ours.
constexpr int kMaxFieldDepth = 8;
// Fields read at most, whatever the file claims: far above any form's.
constexpr int kMaxFieldNodes = 1 << 20;

struct TQuietPoDoFo {
    TQuietPoDoFo() { PdfError::EnableLogging(false); }
};

bool HasPdfHeader(const QByteArray &pdf) { return pdf.left(kHeaderWindow).contains("%PDF-"); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

// The number at `i` (blanks before it skipped), -1 for none; `i` goes past it.
qint64 NumberAt(const QByteArray &bytes, qsizetype &i)
{
    while (i < bytes.size() && IsBlank(bytes[i]))
        ++i;
    if (i >= bytes.size() || bytes[i] < '0' || bytes[i] > '9')
        return -1;
    qint64 n = 0;
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
        n = std::min<qint64>(n * 10 + (bytes[i] - '0'), qint64(1) << 40);
    return n;
}

// PoDoFo sizes its table of objects by the count a trailer claims and by
// the numbers each section of a cross-reference table covers, before it
// reads any object. A claim beyond one object per 8 bytes of the file (a
// table entry alone takes 20) is refused here, so a small file cannot make
// it hold more than a few times its size.
bool ObjectCountsPlausible(const QByteArray &pdf)
{
    const qint64 limit = pdf.size() / 8 + 16;
    static const QByteArray size("/Size");
    for (qsizetype at = pdf.indexOf(size); at >= 0; at = pdf.indexOf(size, at + 1)) {
        qsizetype i = at + size.size();
        if (NumberAt(pdf, i) > limit)
            return false;
    }
    static const QByteArray xref("xref");
    for (qsizetype at = pdf.indexOf(xref); at >= 0; at = pdf.indexOf(xref, at + 1)) {
        qsizetype i = at + xref.size();
        // Each section: its first number, how many, then 20 bytes for each.
        for (;;) {
            const qint64 first = NumberAt(pdf, i);
            const qint64 count = first < 0 ? -1 : NumberAt(pdf, i);
            if (count < 0)
                break;
            if (first + count > limit)
                return false;
            if (count * 20 > pdf.size() - i)
                break;
            i += qsizetype(count * 20);
        }
    }
    return true;
}

// PoDoFo unpacks every object stream and cross-reference stream of a file
// whole while it opens it, with no limit: a few hundred kilobytes of zeros
// packed can ask for gigabytes. These streams are unpacked here first,
// counting and keeping nothing, and a file whose streams unpack to more than
// kMaxUnpackedFactor times its size (at least kMinUnpackedBudget in all),
// or that packs them with anything but Flate, the filter every program
// writes them with, is refused.
constexpr qint64 kMaxUnpackedFactor = 32;
constexpr qint64 kMinUnpackedBudget = 4 << 20;

// The bytes `data` unpack to by Flate, counted up to `budget`; -1 beyond it.
qint64 InflatedSize(const char *data, qsizetype size, qint64 budget)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return -1;
    char out[16384];
    qint64 total = 0;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = uInt(std::min<qsizetype>(size, std::numeric_limits<uInt>::max()));
    int result = Z_OK;
    while (result == Z_OK && total <= budget) {
        z.next_out = reinterpret_cast<Bytef *>(out);
        z.avail_out = sizeof out;
        result = inflate(&z, Z_NO_FLUSH);
        total += qint64(sizeof out - z.avail_out);
        // Input used up or a broken stream: PoDoFo stops there too.
        if (result == Z_BUF_ERROR || (result == Z_OK && z.avail_out == sizeof out))
            break;
    }
    inflateEnd(&z);
    return total <= budget ? total : -1;
}

bool PackedStreamsBounded(const QByteArray &pdf)
{
    qint64 budget = std::max(kMinUnpackedBudget, kMaxUnpackedFactor * pdf.size());
    static const QByteArray keyword("stream");
    for (qsizetype at = pdf.indexOf(keyword); at >= 0; at = pdf.indexOf(keyword, at + 1)) {
        if (at >= 3 && pdf.mid(at - 3, 3) == "end")
            continue;
        // The stream's dictionary: from the "obj" before it, which a
        // dictionary of these streams has within a few kilobytes.
        const qsizetype from = std::max<qsizetype>(0, at - 4096);
        const QByteArray before = pdf.mid(from, at - from);
        const qsizetype obj = before.lastIndexOf("obj");
        if (obj < 0)
            continue;
        const QByteArray dict = before.mid(obj);
        if (!dict.contains("/ObjStm") && !dict.contains("/XRef"))
            continue;
        qsizetype filter = dict.indexOf("/Filter");
        if (filter < 0)
            continue;
        // Nothing but one Flate, as a name or alone in an array.
        qsizetype i = filter + 7;
        bool array = false;
        for (; i < dict.size() && (IsBlank(dict[i]) || dict[i] == '['); ++i)
            array = array || dict[i] == '[';
        if (!dict.mid(i).startsWith("/FlateDecode"))
            return false;
        for (i += 12; i < dict.size() && IsBlank(dict[i]); ++i) {
        }
        const char next = i < dict.size() ? dict[i] : '>';
        if (array ? next != ']' : next != '/' && next != '>')
            return false;
        qsizetype data = at + keyword.size();
        if (data < pdf.size() && pdf[data] == '\r')
            ++data;
        if (data < pdf.size() && pdf[data] == '\n')
            ++data;
        const qint64 unpacked = InflatedSize(pdf.constData() + data, pdf.size() - data, budget);
        if (unpacked < 0)
            return false;
        budget -= unpacked;
    }
    return true;
}

PdfObject *Resolved(PdfMemDocument &doc, PdfObject *o)
{
    // A reference to a reference is no object a form has.
    return o && o->IsReference() ? doc.GetObjects().GetObject(o->GetReference()) : o;
}

PdfObject *Key(PdfMemDocument &doc, PdfObject *dict, const char *key)
{
    if (!dict || !dict->IsDictionary())
        return nullptr;
    return Resolved(doc, dict->GetDictionary().GetKey(PdfName(key)));
}

// A name or a string as text; empty for anything else. Scripts write a
// button's state as a string too, pypdf with the name's slash.
QString AsText(const PdfObject *o)
{
    if (!o)
        return QString();
    if (o->IsName())
        return QString::fromUtf8(o->GetName().GetName().c_str());
    if (o->IsString() || o->IsHexString())
        return QString::fromStdString(o->GetString().GetStringUtf8());
    return QString();
}

QString StateName(const PdfObject *o)
{
    QString state = AsText(o);
    if (o && !o->IsName() && state.startsWith(QLatin1Char('/')))
        state.remove(0, 1);
    return state;
}

bool IsOn(const QString &state) { return !state.isEmpty() && state != QLatin1String("Off"); }

// A field of the form: its dictionary and its widgets (itself when they
// are merged, as with our text fields and check boxes).
struct TFieldNode {
    PdfObject *field = nullptr;
    std::vector<PdfObject *> widgets;
};

class TFieldTree {
public:
    explicit TFieldTree(PdfMemDocument &doc) : doc(doc) {}

    // Full name → field, from the AcroForm's /Fields.
    QHash<QString, TFieldNode> Read(PdfObject *form)
    {
        PdfObject *fields = Key(doc, form, "Fields");
        if (fields && fields->IsArray())
            for (PdfObject &f : fields->GetArray())
                Walk(Resolved(doc, &f), QString(), 0);
        return found;
    }

private:
    void Walk(PdfObject *node, const QString &prefix, int depth)
    {
        if (!node || !node->IsDictionary() || depth > kMaxFieldDepth || ++nodes > kMaxFieldNodes)
            return;
        // A file whose tree returns to a node it went through would
        // otherwise be walked forever.
        if (node->Reference().IsIndirect()) {
            const quint64 id = (quint64(node->Reference().ObjectNumber()) << 16) | node->Reference().GenerationNumber();
            if (seen.contains(id))
                return;
            seen.insert(id);
        }
        QString name = prefix;
        if (PdfObject *t = Key(doc, node, "T")) {
            const QString part = AsText(t);
            name = prefix.isEmpty() ? part : prefix + QLatin1Char('.') + part;
        }
        PdfObject *kids = Key(doc, node, "Kids");
        // Kids without a name of their own are the field's widgets.
        std::vector<PdfObject *> widgets, children;
        if (kids && kids->IsArray()) {
            for (PdfObject &k : kids->GetArray()) {
                PdfObject *kid = Resolved(doc, &k);
                if (!kid || !kid->IsDictionary())
                    continue;
                (kid->GetDictionary().HasKey(PdfName("T")) ? children : widgets).push_back(kid);
            }
        }
        if (node->GetDictionary().HasKey(PdfName("FT"))) {
            TFieldNode &field = found[name];
            field.field = node;
            field.widgets = widgets.empty() ? std::vector<PdfObject *>{node} : widgets;
            return;
        }
        for (PdfObject *child : children)
            Walk(child, name, depth + 1);
    }

    PdfMemDocument &doc;
    QHash<QString, TFieldNode> found;
    QSet<quint64> seen;
    int nodes = 0;
};

QString TextValue(PdfMemDocument &doc, const TFieldNode &node)
{
    QString text = AsText(Key(doc, node.field, "V"));
    // Viewers end lines as the platform they run on does.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The state a button shows: the field's value, else the first widget that
// is on (a filler that sets the widget alone).
QString ButtonState(PdfMemDocument &doc, const TFieldNode &node)
{
    const QString value = StateName(Key(doc, node.field, "V"));
    if (IsOn(value))
        return value;
    for (PdfObject *w : node.widgets) {
        const QString shown = StateName(Key(doc, w, "AS"));
        if (IsOn(shown))
            return shown;
    }
    return QString();
}

// The field of a column, if the file has it with the kind the column needs.
bool FieldFits(PdfMemDocument &doc, const TAnswerColumn &column, const TFieldNode *node)
{
    PdfObject *type = node ? Key(doc, node->field, "FT") : nullptr;
    if (!type || !type->IsName())
        return false;
    return type->GetName().GetName() == (column.kind == TAnswerKind::Text ? "Tx" : "Btn");
}

void ReadColumn(PdfMemDocument &doc, const TAnswerColumn &column, const TFieldNode *node, QString *value,
                std::vector<TBoxReading> *boxes)
{
    boxes->assign(column.boxes.size(), TBoxReading());
    // A file of the form that lacks the field was changed after it was
    // exported: nothing is known of the answer, which its boxes say.
    if (!FieldFits(doc, column, node)) {
        for (TBoxReading &box : *boxes)
            box.confidence = 0;
        return;
    }
    switch (column.kind) {
    case TAnswerKind::Text:
        *value = TextValue(doc, *node);
        if (!value->isEmpty() && !boxes->empty())
            boxes->front().state = TBoxState::Marked;
        return;
    case TAnswerKind::Check: {
        const bool on = IsOn(ButtonState(doc, *node));
        *value = on ? QStringLiteral("1") : QStringLiteral("0");
        if (!boxes->empty())
            boxes->front().state = on ? TBoxState::Marked : TBoxState::Empty;
        return;
    }
    case TAnswerKind::Choice: {
        const QString state = ButtonState(doc, *node);
        if (state.isEmpty())
            return;
        for (size_t i = 0; i < column.boxes.size(); ++i) {
            if (column.boxes[i].value == state) {
                *value = column.boxes[i].label;
                (*boxes)[i].state = TBoxState::Marked;
                return;
            }
        }
        // A state the form never had: kept as it is, so it shows.
        *value = state;
        return;
    }
    }
}

TText PoDoFoReason(const PdfError &e)
{
    const char *message = PdfError::ErrorMessage(e.GetError());
    return Tx("Die PDF-Datei kann nicht verarbeitet werden: %1",
              {QString::fromUtf8(message ? message : PdfError::ErrorName(e.GetError()))});
}

// Opens `pdf` and hands it to `use`; false with *reason when PoDoFo cannot
// read it or anything fails on the way.
template <typename Use> bool WithDocument(const QByteArray &pdf, TText *reason, Use use)
{
    static const TQuietPoDoFo quiet;
    if (!HasPdfHeader(pdf)) {
        *reason = Tx("Die Datei ist keine PDF-Datei");
        return false;
    }
    if (!ObjectCountsPlausible(pdf)) {
        *reason = Tx("Die PDF-Datei ist beschädigt: sie gibt mehr Objekte an, als sie enthalten kann");
        return false;
    }
    if (!PackedStreamsBounded(pdf)) {
        *reason = Tx("Die PDF-Datei packt ihre Objekte so, dass sie beim Lesen viel größer würden, als ein Formular "
                     "sein kann");
        return false;
    }
    try {
        PdfMemDocument doc;
        doc.LoadFromBuffer(pdf.constData(), long(pdf.size()));
        return use(doc);
    } catch (const PdfError &e) {
        *reason = PoDoFoReason(e);
    } catch (const std::bad_alloc &) {
        *reason = Tx("Nicht genug Arbeitsspeicher");
    } catch (const std::exception &e) {
        *reason = Tx("Die PDF-Datei kann nicht verarbeitet werden: %1", {QString::fromUtf8(e.what())});
    }
    return false;
}

PdfObject *AcroForm(PdfMemDocument &doc)
{
    PdfObject *catalog = doc.GetCatalog();
    PdfObject *form = Key(doc, catalog, "AcroForm");
    return form && form->IsDictionary() ? form : nullptr;
}

// Whether the document's Creator is this program, which fillable PDFs from
// before the stamp name.
bool MadeByFormidex(PdfMemDocument &doc)
{
    const PdfInfo *info = doc.GetInfo();
    return info && QString::fromStdString(info->GetCreator().GetStringUtf8()).startsWith(QLatin1String("Formidex"));
}

std::optional<TFormStamp> StampOf(PdfMemDocument &doc, PdfObject *form)
{
    PdfObject *stamp = Key(doc, form, kFormStampKey);
    if (!stamp || !(stamp->IsString() || stamp->IsHexString()))
        return std::nullopt;
    return ParseFormStamp(AsText(stamp).toLatin1());
}

bool HasFields(PdfMemDocument &doc, PdfObject *form)
{
    PdfObject *fields = Key(doc, form, "Fields");
    return fields && fields->IsArray() && !fields->GetArray().empty();
}

} // namespace

bool IsFormidexFilledPdf(const QByteArray &pdf)
{
    if (!HasPdfHeader(pdf))
        return false;
    const QByteArray key = QByteArray("/") + kFormStampKey;
    if (pdf.contains(key))
        return true;
    // Without the stamp in plain sight: a form of ours from before it, or
    // one whose dictionaries a filler packed into object streams.
    if (!pdf.contains("/AcroForm") && !pdf.contains("/ObjStm"))
        return false;
    TText ignored;
    return WithDocument(pdf, &ignored, [](PdfMemDocument &doc) {
        PdfObject *form = AcroForm(doc);
        return form && (StampOf(doc, form) || (HasFields(doc, form) && MadeByFormidex(doc)));
    });
}

std::optional<TFormStamp> FilledPdfStamp(const QByteArray &pdf, TText *reason)
{
    // The stamp as the bytes show it, where they do: a reading asks for it
    // before it reads the fields, and one parse of a file is half the time.
    // The last one is the one of the newest version of the form.
    const QByteArray key = QByteArray("/") + kFormStampKey;
    const qsizetype at = HasPdfHeader(pdf) ? pdf.lastIndexOf(key) : -1;
    if (at >= 0) {
        qsizetype i = at + key.size();
        while (i < pdf.size() && (pdf[i] == ' ' || pdf[i] == '\r' || pdf[i] == '\n' || pdf[i] == '\t'))
            ++i;
        const qsizetype end = i < pdf.size() && pdf[i] == '(' ? pdf.indexOf(')', i) : -1;
        if (end > i && end - i < 64) {
            if (const std::optional<TFormStamp> stamp = ParseFormStamp(pdf.mid(i + 1, end - i - 1)))
                return stamp;
        }
    }
    std::optional<TFormStamp> stamp;
    WithDocument(pdf, reason, [&](PdfMemDocument &doc) {
        PdfObject *form = AcroForm(doc);
        stamp = form ? StampOf(doc, form) : std::nullopt;
        if (!stamp)
            *reason = Tx("Die PDF-Datei ist kein ausgefülltes Formular von Formidex");
        return bool(stamp);
    });
    return stamp;
}

bool ReadFilledPdf(const QByteArray &pdf, const std::vector<TAnswerColumn> &columns, const QString &fingerprint,
                   TCopyAnswers *answers, TText *reason, bool *foreign)
{
    bool otherForm = false;
    const bool read = WithDocument(pdf, reason, [&](PdfMemDocument &doc) {
        PdfObject *form = AcroForm(doc);
        if (!form || !HasFields(doc, form)) {
            *reason = Tx("Die PDF-Datei ist kein ausgefülltes Formular von Formidex");
            return false;
        }
        const std::optional<TFormStamp> stamp = StampOf(doc, form);
        if (!stamp || stamp->fingerprint != fingerprint) {
            otherForm = true;
            *reason = stamp ? Tx("Das ausgefüllte Formular gehört zu einem anderen Formular oder einer anderen "
                                 "Version (Fingerabdruck %1 statt %2)",
                                 {stamp->fingerprint, fingerprint})
                            : Tx("Das ausgefüllte Formular trägt keinen Fingerabdruck eines Formulars");
            return false;
        }
        const QHash<QString, TFieldNode> fields = TFieldTree(doc).Read(form);
        std::vector<QString> values(columns.size());
        std::vector<std::vector<TBoxReading>> boxes(columns.size());
        for (size_t c = 0; c < columns.size(); ++c) {
            const auto found = fields.constFind(columns[c].name);
            ReadColumn(doc, columns[c], found == fields.cend() ? nullptr : &found.value(), &values[c], &boxes[c]);
        }
        answers->values = std::move(values);
        answers->boxes = std::move(boxes);
        return true;
    });
    if (foreign)
        *foreign = !read && otherForm;
    return read;
}
