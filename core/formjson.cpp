/*
 * Turns a form document and its layout settings into one JSON object and back. Writing walks every
 * category, its fields, their variant rows and pictures, and lets the LayoutSettingList table pick
 * each setting's member and JSON form; doubles and colours go through RealToJson and ColourToJson
 * so reading can restore them exactly. Reading empties the document, then descends through
 * TJsonObject wrappers that remember each member asked for, so CheckAllKnown, called last at every
 * level, rejects the rest. Any refused value throws EJsonError with its JSON path, which
 * FormFromJson turns into a TError.
 */
#include "core/formjson.h"

#include "core/codepage.h"
#include "core/document.h"
#include "core/projectfile.h"
#include "core/settings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

// Defaults of members a hand-written file leaves out: the size of a new field
// at start and the picture width the category dialog proposes.
constexpr double kDefaultFieldWidth = 6.0;
constexpr double kDefaultFieldHeight = 1.25;
constexpr double kDefaultBildbreite = 3.0;
// Bit pattern written as plain "NaN"; every other NaN keeps its 64 bits in the "NaN:0x" form so
// AsReal can rebuild that exact value.
constexpr quint64 kQuietNaN = 0x7FF8000000000000ULL;

// The position in this list is the stored kind value: KindToJson writes kKindNames[kind] for 0 to
// 2 and AsKind returns the index of the matching name, so both depend on this order.
const char *const kKindNames[] = {"text", "check", "radio"};

// ---- writing ----

quint64 Bits(double d)
{
    // memcpy copies the double's bytes into an integer without breaking aliasing rules, giving the
    // exact bit pattern for the NaN test and the hex output.
    quint64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

QJsonValue RealToJson(double d)
{
    if (std::isnan(d)) {
        if (Bits(d) == kQuietNaN)
            return QStringLiteral("NaN");
        // The 16 hex digits are zero-padded and upper case, e.g. bits 0x7FF0000000000001 give
        // "NaN:0x7FF0000000000001", 22 characters, the exact length AsReal demands.
        return QStringLiteral("NaN:0x") + QStringLiteral("%1").arg(Bits(d), 16, 16, QLatin1Char('0')).toUpper();
    }
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // d == 0 also holds for -0.0, so signbit separates the two; +0 falls through and is written as
    // a number.
    if (d == 0 && std::signbit(d))
        return QStringLiteral("-0");
    return d;
}

QJsonValue ColourToJson(TColorRef c)
{
    // A zero top byte marks a plain colour stored with red in the low byte; the bytes are swapped
    // into the usual order, e.g. 0x00336699 gives "#996633". Any other value is kept raw as "0x"
    // and 8 digits.
    if ((c >> 24) == 0) {
        const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
    }
    return QStringLiteral("0x") + QStringLiteral("%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
}

QJsonValue KindToJson(int32_t kind)
{
    // Values outside 0 to 2 stay numbers, which AsKind reads back through AsInt32.
    if (kind >= 0 && kind <= 2)
        return QString::fromLatin1(kKindNames[kind]);
    return kind;
}

QJsonObject FontToJson(const TFontSetting &f)
{
    QJsonObject o;
    o["charset"] = f.charset;
    o["color"] = ColourToJson(f.color);
    o["name"] = f.name;
    o["pitch"] = f.pitch;
    o["ppi"] = f.ppi;
    o["size"] = f.size;
    o["style"] = f.style;
    return o;
}

QJsonObject FieldToJson(const ProdRec &p)
{
    QJsonObject o;
    o["name"] = WStr(p.name);
    o["descr"] = WStr(p.descr);
    o["kind"] = KindToJson(p.kind);
    o["width"] = RealToJson(p.width);
    o["height"] = RealToJson(p.height);
    o["anzpreis"] = p.anzpreis;
    QJsonArray rows;
    // A missing varianten, props or bilder list is written as an empty array rather than skipped.
    for (uint32_t v = 0; p.varianten && v < p.varianten->count; ++v) {
        const TDynaList<PropRec> *props = p.varianten->At(v)->props;
        QJsonArray cells;
        for (uint32_t c = 0; props && c < props->count; ++c)
            cells.append(WStr(props->At(c)->text));
        rows.append(cells);
    }
    o["varianten"] = rows;
    QJsonArray pictures;
    for (uint32_t b = 0; p.bilder && b < p.bilder->count; ++b) {
        const BildRec *bild = p.bilder->At(b);
        QJsonObject pic;
        pic["width"] = RealToJson(bild->width);
        pic["filename"] = WStr(bild->filename);
        pictures.append(pic);
    }
    o["bilder"] = pictures;
    return o;
}

QJsonValue KatPropsToJson(const KatProps *props)
{
    // A category without properties becomes null, which CategoryFromJson skips, so the round trip
    // keeps the properties absent.
    if (!props)
        return QJsonValue(QJsonValue::Null);
    QJsonObject o;
    o["introtext"] = WStr(props->introtext);
    o["bildname"] = WStr(props->bildname);
    o["bildbreite"] = RealToJson(props->bildbreite);
    o["bildpos"] = props->bildpos;
    o["textunter"] = props->textunter;
    return o;
}

QJsonObject SettingsToJson(const TLayoutSettings &s)
{
    QJsonObject o;
    // One entry per setting; the member pointer of its type selects the field of s, and Integer
    // and Choice share the integer member.
    for (const TSettingInfo &info : LayoutSettingList()) {
        const QString name = QString::fromLatin1(info.name);
        switch (info.type) {
        case TSettingType::Text: o[name] = s.*info.text; break;
        case TSettingType::Real: o[name] = RealToJson(s.*info.real); break;
        case TSettingType::Integer:
        case TSettingType::Choice: o[name] = s.*info.integer; break;
        case TSettingType::Boolean: o[name] = s.*info.boolean; break;
        case TSettingType::Colour: o[name] = ColourToJson(s.*info.colour); break;
        case TSettingType::Font: o[name] = FontToJson(s.*info.font); break;
        }
    }
    return o;
}

// ---- reading ----

// A member the form cannot take: its JSON path and why.
class EJsonError : public std::runtime_error {
public:
    // The path becomes the first value, so every text here uses %1 for the path and %2 onward for
    // extra values, as in AsInteger's range message.
    EJsonError(const QString &path, const char *german, QStringList args = {})
        : std::runtime_error("json"), reason_{QString::fromUtf8(german), QStringList{path} + args}
    {
    }
    const TText &reason() const { return reason_; }

private:
    TText reason_;
};

QString Member(const QString &path, const QString &name)
{
    // At the top level the path is empty, so the first member is "categories" rather than
    // ".categories".
    return path.isEmpty() ? name : path + QLatin1Char('.') + name;
}

// Nested calls build paths such as "categories[2].fields[0].name".
QString Index(const QString &path, qsizetype i) { return path + QStringLiteral("[%1]").arg(i); }

// An object whose members are known: unknown ones are reported, so that a
// misspelt name does not silently fall back to the default.
class TJsonObject {
public:
    TJsonObject(const QJsonValue &v, QString path) : path_(std::move(path))
    {
        // Anything other than an object, null included, is refused here, so a caller that allows
        // null must test for it before constructing one.
        if (!v.isObject())
            throw EJsonError(path_, "%1: Objekt erwartet");
        o_ = v.toObject();
    }
    // The member, or undefined when it is left out.
    QJsonValue Get(const char *name)
    {
        // The name counts as known even when it is absent, so a left-out member never trips
        // CheckAllKnown.
        known_.insert(QString::fromLatin1(name));
        return o_.value(QLatin1String(name));
    }
    QString Path(const char *name) const { return Member(path_, QString::fromLatin1(name)); }
    void CheckAllKnown() const
    {
        // Must follow every Get on this object; each reader calls it last, so a wrong type in a
        // known member is reported before an unknown member.
        for (auto it = o_.begin(); it != o_.end(); ++it)
            if (!known_.contains(it.key()))
                throw EJsonError(Member(path_, it.key()), "%1: unbekanntes Element");
    }

private:
    QJsonObject o_;
    QString path_;
    QSet<QString> known_;
};

QString AsString(const QJsonValue &v, const QString &path)
{
    if (!v.isString())
        throw EJsonError(path, "%1: Zeichenkette erwartet");
    return v.toString();
}

// A text of the file's 8-bit code page.
QString AsAnsiText(const QJsonValue &v, const QString &path)
{
    const QString s = AsString(v, path);
    // Converting to the code page and back changes any character the code page lacks, so a
    // mismatch means the text could not be stored as written.
    if (FromAnsi(ToAnsi(s)) != s)
        throw EJsonError(path, "%1: enthält Zeichen, die Windows-1252 nicht speichern kann");
    return s;
}

// A text of a document record, whose strings end at the first zero.
QString AsRecordText(const QJsonValue &v, const QString &path)
{
    const QString s = AsAnsiText(v, path);
    // The record ends its text at a zero character and would silently drop the rest, so such a
    // value is refused.
    if (s.contains(QChar(0)))
        throw EJsonError(path, "%1: enthält ein Nullzeichen");
    return s;
}

bool AsBool(const QJsonValue &v, const QString &path)
{
    if (!v.isBool())
        throw EJsonError(path, "%1: true oder false erwartet");
    return v.toBool();
}

double AsReal(const QJsonValue &v, const QString &path)
{
    if (v.isDouble())
        return v.toDouble();
    // Strings are accepted only in the exact forms RealToJson writes; any other string falls
    // through to the error.
    if (v.isString()) {
        const QString s = v.toString();
        if (s == QLatin1String("NaN"))
            return std::numeric_limits<double>::quiet_NaN();
        if (s == QLatin1String("Infinity"))
            return std::numeric_limits<double>::infinity();
        if (s == QLatin1String("-Infinity"))
            return -std::numeric_limits<double>::infinity();
        if (s == QLatin1String("-0"))
            return -0.0;
        // The 22 characters are the 6 of the prefix and 16 hex digits; the decoded bits must still
        // be a NaN, so a pattern for a finite number or an infinity is refused.
        if (s.startsWith(QLatin1String("NaN:0x")) && s.size() == 22) {
            bool ok = false;
            const quint64 bits = s.mid(6).toULongLong(&ok, 16);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            if (ok && std::isnan(d))
                return d;
        }
    }
    throw EJsonError(path, "%1: Zahl erwartet");
}

int64_t AsInteger(const QJsonValue &v, const QString &path, int64_t lo, int64_t hi)
{
    // A non-number becomes NaN, and NaN == floor(NaN) is false, so it fails the same test as 2.5;
    // infinities fail the range check. For AsByte, 256 fails with the values "0" and "255".
    const double d = v.isDouble() ? v.toDouble() : std::numeric_limits<double>::quiet_NaN();
    if (!(d == std::floor(d)) || d < static_cast<double>(lo) || d > static_cast<double>(hi))
        throw EJsonError(path, "%1: ganze Zahl von %2 bis %3 erwartet", {QString::number(lo), QString::number(hi)});
    return static_cast<int64_t>(d);
}

int32_t AsInt32(const QJsonValue &v, const QString &path)
{
    // The range check in AsInteger makes this narrowing cast exact.
    return static_cast<int32_t>(
        AsInteger(v, path, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

uint8_t AsByte(const QJsonValue &v, const QString &path) { return static_cast<uint8_t>(AsInteger(v, path, 0, 255)); }

TColorRef AsColour(const QJsonValue &v, const QString &path)
{
    // A plain number must lie in 0 to 0xFFFFFFFF and is stored as given, without swapping.
    if (v.isDouble())
        return static_cast<TColorRef>(AsInteger(v, path, 0, 0xFFFFFFFFLL));
    if (v.isString()) {
        const QString s = v.toString();
        bool ok = false;
        if (s.startsWith(QLatin1Char('#')) && s.size() == 7) {
            const uint32_t rgb = s.mid(1).toUInt(&ok, 16);
            if (ok)
                return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
        } else if (s.startsWith(QLatin1String("0x")) && s.size() > 2 && s.size() <= 10) {
            const uint32_t value = s.mid(2).toUInt(&ok, 16);
            if (ok)
                return value;
        }
    }
    throw EJsonError(path, "%1: Farbe erwartet: „#RRGGBB“, „0x“ und bis zu 8 Hexadezimalziffern oder eine Zahl");
}

int32_t AsKind(const QJsonValue &v, const QString &path)
{
    if (v.isString()) {
        // Only the three exact lower-case names match; any other string is an error, not a number.
        for (int32_t k = 0; k < 3; ++k)
            if (v.toString() == QLatin1String(kKindNames[k]))
                return k;
        throw EJsonError(path, "%1: „text“, „check“, „radio“ oder eine Zahl erwartet");
    }
    return AsInt32(v, path);
}

QJsonArray AsArray(const QJsonValue &v, const QString &path)
{
    if (!v.isArray())
        throw EJsonError(path, "%1: Liste erwartet");
    return v.toArray();
}

// Starts from the setting's current font, so members left out keep its values instead of becoming
// zero.
TFontSetting FontFromJson(const QJsonValue &v, const QString &path, TFontSetting font)
{
    TJsonObject o(v, path);
    QJsonValue m;
    if (!(m = o.Get("charset")).isUndefined())
        font.charset = AsByte(m, o.Path("charset"));
    if (!(m = o.Get("color")).isUndefined())
        font.color = AsColour(m, o.Path("color"));
    if (!(m = o.Get("name")).isUndefined()) {
        font.name = AsString(m, o.Path("name"));
        if (font.name.size() > 255)
            throw EJsonError(o.Path("name"), "%1: ein Schriftname hat höchstens 255 Zeichen");
    }
    if (!(m = o.Get("pitch")).isUndefined())
        font.pitch = AsByte(m, o.Path("pitch"));
    if (!(m = o.Get("ppi")).isUndefined())
        font.ppi = AsInt32(m, o.Path("ppi"));
    if (!(m = o.Get("size")).isUndefined())
        font.size = AsInt32(m, o.Path("size"));
    if (!(m = o.Get("style")).isUndefined())
        font.style = AsByte(m, o.Path("style"));
    o.CheckAllKnown();
    return font;
}

void SettingsFromJson(const QJsonValue &v, const QString &path, TLayoutSettings &s)
{
    TJsonObject o(v, path);
    for (const TSettingInfo &info : LayoutSettingList()) {
        const QJsonValue m = o.Get(info.name);
        if (m.isUndefined())
            continue;
        const QString at = o.Path(info.name);
        switch (info.type) {
        case TSettingType::Text: s.*info.text = AsAnsiText(m, at); break;
        // Real and Integer values pass through the setting's spin edit as if entered in the
        // window; Choice must be 0, 1 or 2.
        case TSettingType::Real: s.*info.real = info.spin->Take(AsReal(m, at)); break;
        case TSettingType::Integer: s.*info.integer = info.spin->TakeInt(AsInt32(m, at)); break;
        case TSettingType::Choice: s.*info.integer = static_cast<int32_t>(AsInteger(m, at, 0, 2)); break;
        case TSettingType::Boolean: s.*info.boolean = AsBool(m, at); break;
        case TSettingType::Colour: s.*info.colour = AsColour(m, at); break;
        // The current font is handed in so that a partial font object only overrides the members
        // it names.
        case TSettingType::Font: s.*info.font = FontFromJson(m, at, s.*info.font); break;
        }
    }
    o.CheckAllKnown();
}

void KatPropsFromJson(const QJsonValue &v, const QString &path, TFormDocument &doc, KatRec &k)
{
    TJsonObject o(v, path);
    QString introtext;
    QString bildname;
    double bildbreite = kDefaultBildbreite;
    int32_t bildpos = 0;
    bool textunter = false;
    QJsonValue m;
    if (!(m = o.Get("introtext")).isUndefined())
        introtext = AsRecordText(m, o.Path("introtext"));
    if (!(m = o.Get("bildname")).isUndefined())
        bildname = AsRecordText(m, o.Path("bildname"));
    if (!(m = o.Get("bildbreite")).isUndefined())
        bildbreite = AsReal(m, o.Path("bildbreite"));
    if (!(m = o.Get("bildpos")).isUndefined())
        bildpos = AsInt32(m, o.Path("bildpos"));
    if (!(m = o.Get("textunter")).isUndefined())
        textunter = AsBool(m, o.Path("textunter"));
    o.CheckAllKnown();
    // Nothing is stored until every member has been checked, so a refused member leaves the
    // category's properties as they were.
    doc.SetKatProps(k, introtext, bildname, bildbreite, bildpos, textunter);
}

// Fills a field appended empty; lists are appended whole, so a form of n
// records costs about n to read.
void FieldFromJson(const QJsonValue &v, const QString &path, TFormDocument &doc, ProdRec &p)
{
    TJsonObject o(v, path);
    QJsonValue m;
    QString name;
    QString descr;
    int32_t kind = fkText;
    double width = kDefaultFieldWidth;
    double height = kDefaultFieldHeight;
    int32_t anzpreis = 0;
    if (!(m = o.Get("name")).isUndefined())
        name = AsRecordText(m, o.Path("name"));
    if (!(m = o.Get("descr")).isUndefined())
        descr = AsRecordText(m, o.Path("descr"));
    if (!(m = o.Get("kind")).isUndefined())
        kind = AsKind(m, o.Path("kind"));
    if (!(m = o.Get("width")).isUndefined())
        width = AsReal(m, o.Path("width"));
    if (!(m = o.Get("height")).isUndefined())
        height = AsReal(m, o.Path("height"));
    if (!(m = o.Get("anzpreis")).isUndefined())
        anzpreis = AsInt32(m, o.Path("anzpreis"));

    TFormDocument::SetProdName(p, name);
    TFormDocument::SetProdDescr(p, descr);
    p.kind = kind;
    p.width = width;
    p.height = height;
    p.anzpreis = anzpreis;

    if (!(m = o.Get("varianten")).isUndefined()) {
        const QJsonArray rows = AsArray(m, o.Path("varianten"));
        // All rows are appended at once, so p.varianten->At(r) is row r of this array; an empty
        // array gives a field with no rows, unlike a left-out member, which gives one.
        doc.AddEmptyVariants(p, uint32_t(rows.size()));
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QString rowPath = Index(o.Path("varianten"), r);
            const QJsonArray cells = AsArray(rows[r], rowPath);
            QStringList texts;
            texts.reserve(cells.size());
            for (qsizetype c = 0; c < cells.size(); ++c)
                texts << AsRecordText(cells[c], Index(rowPath, c));
            doc.AddCells(*p.varianten->At(uint32_t(r)), texts);
        }
    } else {
        // Without rows given the field starts as the program creates one:
        // one variant row without cells.
        doc.AddVariant(p);
    }
    if (!(m = o.Get("bilder")).isUndefined()) {
        const QJsonArray pictures = AsArray(m, o.Path("bilder"));
        // Pictures follow the same pattern; one without width gets 0, one without filename an
        // empty name.
        doc.AddEmptyBilder(p, uint32_t(pictures.size()));
        for (qsizetype b = 0; b < pictures.size(); ++b) {
            TJsonObject pic(pictures[b], Index(o.Path("bilder"), b));
            QJsonValue pm;
            double picWidth = 0;
            QString filename;
            if (!(pm = pic.Get("width")).isUndefined())
                picWidth = AsReal(pm, pic.Path("width"));
            if (!(pm = pic.Get("filename")).isUndefined())
                filename = AsRecordText(pm, pic.Path("filename"));
            pic.CheckAllKnown();
            BildRec &bild = *p.bilder->At(uint32_t(b));
            bild.width = picWidth;
            TFormDocument::SetBildName(bild, filename);
        }
    }
    o.CheckAllKnown();
}

// Fills a category appended empty.
void CategoryFromJson(const QJsonValue &v, const QString &path, TFormDocument &doc, KatRec *k)
{
    TJsonObject o(v, path);
    QString name;
    QJsonValue m;
    if (!(m = o.Get("name")).isUndefined())
        name = AsRecordText(m, o.Path("name"));
    TFormDocument::SetKatName(*k, name);
    m = o.Get("props");
    // A left-out or null props leaves the category without properties, matching what
    // KatPropsToJson writes for none.
    if (!m.isUndefined() && !m.isNull())
        KatPropsFromJson(m, o.Path("props"), doc, *k);
    if (!(m = o.Get("fields")).isUndefined()) {
        const QJsonArray fields = AsArray(m, o.Path("fields"));
        // The fields are appended empty and then filled in order by FieldFromJson.
        doc.AddEmptyProds(*k, uint32_t(fields.size()));
        for (qsizetype j = 0; j < fields.size(); ++j)
            FieldFromJson(fields[j], Index(o.Path("fields"), j), doc, *k->prods->At(uint32_t(j)));
    }
    o.CheckAllKnown();
}

} // namespace

QJsonObject FormToJson(const TFormDocument &doc, const TLayoutSettings &settings)
{
    QJsonArray categories;
    for (int32_t i = 0; i < doc.KatCount(); ++i) {
        const KatRec *k = doc.Kat(i);
        QJsonObject cat;
        cat["name"] = WStr(k->name);
        cat["props"] = KatPropsToJson(k->props);
        QJsonArray fields;
        for (uint32_t j = 0; k->prods && j < k->prods->count; ++j)
            fields.append(FieldToJson(*k->prods->At(j)));
        cat["fields"] = fields;
        categories.append(cat);
    }
    QJsonObject o;
    o["categories"] = categories;
    o["settings"] = SettingsToJson(settings);
    return o;
}

bool FormFromJson(const QJsonObject &json, TFormDocument &doc, TLayoutSettings &settings, TError *error)
{
    // The reset happens outside the try, so after an error the document and settings keep whatever
    // was read up to that point.
    doc.NewAll();
    settings = TLayoutSettings();
    try {
        TJsonObject o(json, QString());
        QJsonValue m;
        if (!(m = o.Get("categories")).isUndefined()) {
            const QJsonArray categories = AsArray(m, QStringLiteral("categories"));
            doc.AddEmptyKats(uint32_t(categories.size()));
            for (qsizetype i = 0; i < categories.size(); ++i)
                CategoryFromJson(categories[i], Index(QStringLiteral("categories"), i), doc,
                                 doc.kats->GetObject(uint32_t(i)));
        }
        if (!(m = o.Get("settings")).isUndefined())
            SettingsFromJson(m, QStringLiteral("settings"), settings);
        o.CheckAllKnown();
    } catch (const EJsonError &e) {
        if (error)
            *error = FileError(QString(), e.reason());
        return false;
    } catch (const std::bad_alloc &) {
        if (error)
            *error = FileError(QString(), Tx("Nicht genug Arbeitsspeicher"));
        return false;
    }
    return true;
}

bool OpenJsonForm(const QString &path, TFormDocument &doc, TLayoutSettings &settings, TError *error)
{
    // Every failure before FormFromJson ends here, with the path as the error's file.
    const auto fail = [&](TText reason) {
        if (error)
            *error = FileError(path, std::move(reason));
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(Tx("Die Datei kann nicht geöffnet werden: %1", {file.errorString()}));
    const QByteArray bytes = file.readAll();
    // readAll can return partial data, so the device's error state is checked afterwards.
    if (file.error() != QFileDevice::NoError)
        return fail(Tx("Die Datei kann nicht gelesen werden: %1", {file.errorString()}));
    QJsonParseError parse;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError)
        return fail(Tx("Kein gültiges JSON bei Zeichen %1: %2", {QString::number(parse.offset), parse.errorString()}));
    if (!json.isObject())
        return fail(Tx("Die oberste Ebene ist kein Objekt"));
    if (FormFromJson(json.object(), doc, settings, error))
        return true;
    // FormFromJson leaves the file empty, so the path is added to its error here.
    if (error)
        error->file = path;
    return false;
}
