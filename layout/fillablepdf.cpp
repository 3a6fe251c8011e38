// The fillable PDF: the fields a layout gives, added with PoDoFo to the PDF
// that the print loop wrote.

#include "layout/fillablepdf.h"

#include "core/document.h"
#include "layout/printjob.h"
#include "layout/renderer.h"

#include <QHash>
#include <QImage>
#include <QSet>

#include <podofo/podofo.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

namespace {

// A label or a category name on one line: line breaks become spaces,
// other control characters go.
QString OneLine(const QString &text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return StripControls(line).simplified();
}

// PDF reads a '.' in a field name as the step from a parent field to its
// child. The category is made the parent of its fields on purpose, so the
// full names read "Kategorie.Feld"; a '.' inside a name itself is left out
// ("Tel." becomes "Tel"), and the name as printed stays in the tooltip.
QString PartialName(const QString &text, const QString &fallback)
{
    QString name = OneLine(text);
    name.remove(QLatin1Char('.'));
    name = name.simplified();
    return name.isEmpty() ? fallback : name;
}

// `name`, or the first of "name 2", "name 3", ... that is not taken yet,
// cut to `limit` characters when one is given.
QString Unique(const QString &name, QSet<QString> &taken, int limit = -1)
{
    QString unique = name;
    for (int n = 2; taken.contains(unique); ++n) {
        const QString suffix = QStringLiteral(" %1").arg(n);
        unique = (limit < 0 ? name : name.left(limit - int(suffix.size())).trimmed()) + suffix;
    }
    taken.insert(unique);
    return unique;
}

// The export value of a choice: a PDF name, which readers take as bytes of
// no known encoding, so only ASCII goes in: German letters spelled out,
// other accents dropped, characters that PDF syntax would have to escape
// read as spaces, the rest left out. `fallback` when nothing is left.
QString AsciiValue(const QString &label, const QString &fallback)
{
    static const std::pair<char16_t, const char *> spelled[] = {{u'ä', "ae"}, {u'ö', "oe"}, {u'ü', "ue"}, {u'Ä', "Ae"},
                                                                {u'Ö', "Oe"}, {u'Ü', "Ue"}, {u'ß', "ss"}};
    QString text = OneLine(label);
    for (const auto &s : spelled)
        text.replace(QChar(s.first), QLatin1String(s.second));
    text = text.normalized(QString::NormalizationForm_KD);
    QString value;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u > 0x20 && u < 0x7F && !std::strchr("()<>[]{}/%#", char(u)))
            value += c;
        else if (u < 0x80 || c.isSpace())
            value += QLatin1Char(' ');
    }
    value = value.simplified().left(kMaxExportValue).trimmed();
    return value.isEmpty() ? fallback : value;
}

// The renderer prints a text field's label from the top left of its box,
// one gap in, a line per PopLine. Typed text must not cover it: the widget
// is the room below the label where that holds at least half a line of
// label, which a viewer's automatic font size can still fill legibly; in a
// lower box the larger of that room and the part beside the label's longest
// line. False when the label leaves neither.
bool ClearOfLabel(TPdfWidget &w, const QString &label, const TPageLayout &layout, TTextMeasurer &measurer)
{
    const int lineHeight = layout.fonts.textLabelTH, gap = layout.geometry.gap;
    QString rest = label;
    int lines = 0, longest = 0;
    for (; !rest.isEmpty(); ++lines)
        longest = std::max(longest, measurer.Width(layout.fonts.textLabel, StripControls(PopLine(rest))));
    if (lines == 0)
        return true;
    const double below = w.h - double(lines) * lineHeight;
    const double besideX = RoundPx(w.x + gap) + longest + gap;
    const double beside = w.x + w.w - besideX;
    const double belowArea = std::max(0.0, below) * w.w, besideArea = std::max(0.0, beside) * w.h;
    if (below >= lineHeight / 2.0 || (belowArea > 0 && belowArea >= besideArea)) {
        w.y += double(lines) * lineHeight;
        w.h = below;
        return true;
    }
    if (besideArea <= 0)
        return false;
    w.x = besideX;
    w.w = beside;
    return true;
}

TPdfWidget WidgetOf(const TPlacedElement &e)
{
    TPdfWidget w;
    w.page = e.page;
    w.x = e.x;
    w.y = e.y;
    w.w = e.w;
    w.h = e.h;
    return w;
}

} // namespace

std::vector<TPdfCategory> PdfFormFields(const TFormDocument &doc, const TPageLayout &layout)
{
    // Label widths as the print loop measured them: the same fonts at the
    // resolution it laid the form out at.
    QImage device = MakeCanvasImage(1, 1, layout.geometry.dpi);
    TTextMeasurer measurer(&device);

    std::vector<TPdfCategory> categories;
    QSet<QString> categoryNames;
    std::vector<QSet<QString>> fieldNames;
    QHash<int32_t, size_t> categoryIndex;
    // The radio group that the field before was a box of, if it was one,
    // and the values given in it.
    TPdfField *group = nullptr;
    QSet<QString> groupValues;
    for (const TPlacedElement &e : layout.elements) {
        if (e.type != TElementType::Field || e.kind < fkText || e.kind > fkRadio)
            continue;
        const KatRec *kat = doc.Kat(e.category);
        if (!categoryIndex.contains(e.category)) {
            const QString katName = kat->name ? WStr(kat->name) : QString();
            categoryIndex.insert(e.category, categories.size());
            categories.push_back(TPdfCategory{Unique(PartialName(katName, QStringLiteral("Kategorie")), categoryNames),
                                              OneLine(katName),
                                              {},
                                              e.category});
            fieldNames.emplace_back();
            group = nullptr;
        }
        const size_t c = categoryIndex.value(e.category);
        TPdfCategory &category = categories[c];
        const ProdRec *prod = kat->prods->At(uint32_t(e.field));
        const QString label = prod->name ? WStr(prod->name) : QString();
        TPdfWidget widget = WidgetOf(e);
        // Single-answer boxes that follow each other are one question,
        // whatever rows and pages the layout spread them over.
        if (e.kind == fkRadio && group) {
            widget.value =
                Unique(AsciiValue(label, QString::number(group->widgets.size() + 1)), groupValues, kMaxExportValue);
            widget.label = OneLine(label);
            group->widgets.push_back(widget);
            continue;
        }
        TPdfField field;
        switch (e.kind) {
        case fkText:
            field.kind = TPdfFieldKind::Text;
            field.name = PartialName(label, QStringLiteral("Feld"));
            field.tooltip = OneLine(label);
            if (!ClearOfLabel(widget, label, layout, measurer)) {
                group = nullptr;
                continue;
            }
            field.multiLine = widget.h > 2 * layout.fonts.textLabelTH;
            break;
        case fkCheck:
            field.kind = TPdfFieldKind::Check;
            field.name = PartialName(label, QStringLiteral("Feld"));
            field.tooltip = OneLine(label);
            break;
        default:
            field.kind = TPdfFieldKind::Radio;
            field.name = QStringLiteral("Auswahl");
            field.tooltip = category.tooltip;
            // "Off" is the state of no choice.
            groupValues = {QStringLiteral("Off")};
            widget.value = Unique(AsciiValue(label, QStringLiteral("1")), groupValues, kMaxExportValue);
            widget.label = OneLine(label);
            break;
        }
        field.widgets.push_back(widget);
        field.name = Unique(field.name, fieldNames[c]);
        const bool radio = field.kind == TPdfFieldKind::Radio;
        category.fields.push_back(std::move(field));
        group = radio ? &category.fields.back() : nullptr;
    }
    return categories;
}

namespace {

using namespace PoDoFo;

// PoDoFo's own messages would go to standard error beside ours.
struct TQuietPoDoFo {
    TQuietPoDoFo() { PdfError::EnableLogging(false); }
};

QByteArray Num(double v) { return QByteArray::number(v, 'f', 2); }

// Plain ASCII stays a byte string, which reads the same in every encoding
// and is half the size; anything else goes as UTF-16.
PdfString Text(const QString &text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    const QByteArray utf8 = text.toUtf8();
    if (ascii)
        return PdfString(utf8.toStdString());
    return PdfString(reinterpret_cast<const pdf_utf8 *>(utf8.constData()), utf8.size());
}

PdfArray Rect(double l, double b, double r, double t)
{
    PdfArray a;
    a.push_back(PdfObject(l));
    a.push_back(PdfObject(b));
    a.push_back(PdfObject(r));
    a.push_back(PdfObject(t));
    return a;
}

// The appearances of a button of one size: the mark of the chosen state,
// nothing (the printed box shows through) when not chosen, and the same on
// a grey ground while the button is pressed.
struct TButtonLooks {
    PdfReference on, off, downOn, downOff;
};

class TFormWriter {
public:
    // The print loop drew at `dpi` with its origin at the top left of the
    // printable area, which lies `margin` printer pixels into the sheet.
    TFormWriter(PdfMemDocument &doc, int dpi, QPoint margin) : doc(doc), scale(72.0 / dpi), margin(margin) {}
    void Write(const std::vector<TPdfCategory> &categories, const TFormStamp &stamp);

private:
    PdfObject *Stream(double w, double h, const QByteArray &content);
    const TButtonLooks &Looks(TPdfFieldKind kind, double w, double h);
    void Widget(const TPdfWidget &w, PdfDictionary &annotation);
    PdfObject *Field(const TPdfField &field, const PdfReference &parent);
    PdfArray &Kids(PdfObject &parent);
    PdfArray &Annots(int page);

    PdfMemDocument &doc;
    double scale;
    QPoint margin;
    std::map<std::pair<int, std::pair<qint64, qint64>>, TButtonLooks> looks;
    std::map<int, PdfArray *> annots;
};

PdfObject *TFormWriter::Stream(double w, double h, const QByteArray &content)
{
    PdfDictionary d;
    d.AddKey(PdfName("Type"), PdfName("XObject"));
    d.AddKey(PdfName("Subtype"), PdfName("Form"));
    d.AddKey(PdfName("BBox"), Rect(0, 0, w, h));
    d.AddKey(PdfName("Resources"), PdfDictionary());
    PdfObject *o = doc.GetObjects().CreateObject(d);
    o->GetStream()->Set(content.constData(), content.size());
    return o;
}

const TButtonLooks &TFormWriter::Looks(TPdfFieldKind kind, double w, double h)
{
    const auto key = std::make_pair(int(kind), std::make_pair(qRound64(w * 100), qRound64(h * 100)));
    auto found = looks.find(key);
    if (found != looks.end())
        return found->second;
    const double s = std::min(w, h);
    QByteArray mark;
    if (kind == TPdfFieldKind::Check) {
        // A tick drawn as a line, so no font has to be at hand.
        mark = "0 G 1 J 1 j " + Num(std::max(0.8, s * 0.1)) + " w " + Num(w / 2 - s * 0.28) + ' ' + Num(h / 2) + " m " +
               Num(w / 2 - s * 0.08) + ' ' + Num(h / 2 - s * 0.22) + " l " + Num(w / 2 + s * 0.28) + ' ' +
               Num(h / 2 + s * 0.26) + " l S\n";
    } else {
        // A dot: a circle of four Bézier arcs.
        const double r = s * 0.22, k = r * 0.5523, cx = w / 2, cy = h / 2;
        mark = "0 g " + Num(cx + r) + ' ' + Num(cy) + " m " + Num(cx + r) + ' ' + Num(cy + k) + ' ' + Num(cx + k) +
               ' ' + Num(cy + r) + ' ' + Num(cx) + ' ' + Num(cy + r) + " c " + Num(cx - k) + ' ' + Num(cy + r) + ' ' +
               Num(cx - r) + ' ' + Num(cy + k) + ' ' + Num(cx - r) + ' ' + Num(cy) + " c " + Num(cx - r) + ' ' +
               Num(cy - k) + ' ' + Num(cx - k) + ' ' + Num(cy - r) + ' ' + Num(cx) + ' ' + Num(cy - r) + " c " +
               Num(cx + k) + ' ' + Num(cy - r) + ' ' + Num(cx + r) + ' ' + Num(cy - k) + ' ' + Num(cx + r) + ' ' +
               Num(cy) + " c f\n";
    }
    const QByteArray pressed = "0.75 g 0 0 " + Num(w) + ' ' + Num(h) + " re f\n";
    TButtonLooks l;
    l.on = Stream(w, h, mark)->Reference();
    l.off = Stream(w, h, QByteArray())->Reference();
    l.downOn = Stream(w, h, pressed + mark)->Reference();
    l.downOff = Stream(w, h, pressed)->Reference();
    return looks.emplace(key, l).first->second;
}

// The list of a parent's kids, as an object of its own. Readers look up a
// field's parent for each entry it inherits (poppler does so several times
// for each field): with the list in the parent's dictionary, each look-up
// reads the whole list, and a category of thousands of fields takes minutes
// to open; this way it reads a short dictionary.
PdfArray &TFormWriter::Kids(PdfObject &parent)
{
    PdfObject *kids = doc.GetObjects().CreateObject(PdfArray());
    parent.GetDictionary().AddKey(PdfName("Kids"), kids->Reference());
    return kids->GetArray();
}

PdfArray &TFormWriter::Annots(int page)
{
    auto found = annots.find(page);
    if (found != annots.end())
        return *found->second;
    PdfDictionary &dict = doc.GetPage(page - 1)->GetObject()->GetDictionary();
    PdfObject *list = dict.GetKey(PdfName("Annots"));
    if (list && list->IsReference())
        list = doc.GetObjects().GetObject(list->GetReference());
    if (!list || !list->IsArray()) {
        dict.AddKey(PdfName("Annots"), PdfArray());
        list = dict.GetKey(PdfName("Annots"));
    }
    return *annots.emplace(page, &list->GetArray()).first->second;
}

// The widget annotation of one box on its page, in points from the bottom
// left of the page's MediaBox.
void TFormWriter::Widget(const TPdfWidget &w, PdfDictionary &annotation)
{
    PdfPage *page = doc.GetPage(w.page - 1);
    const PdfRect box = page->GetMediaBox();
    const double left = box.GetLeft() + margin.x() * scale;
    const double top = box.GetBottom() + box.GetHeight() - margin.y() * scale;
    annotation.AddKey(PdfName("Type"), PdfName("Annot"));
    annotation.AddKey(PdfName("Subtype"), PdfName("Widget"));
    annotation.AddKey(PdfName("Rect"), Rect(left + w.x * scale, top - (w.y + w.h) * scale, left + (w.x + w.w) * scale,
                                            top - w.y * scale));
    annotation.AddKey(PdfName("P"), page->GetObject()->Reference());
    // Printed with the page, so a filled-in form prints its answers.
    annotation.AddKey(PdfName("F"), PdfObject(pdf_int64(4)));
}

PdfObject *TFormWriter::Field(const TPdfField &field, const PdfReference &parent)
{
    constexpr pdf_int64 kMultiline = 1 << 12, kNoToggleToOff = 1 << 14, kRadio = 1 << 15;
    PdfDictionary d;
    d.AddKey(PdfName("T"), Text(field.name));
    d.AddKey(PdfName("TU"), Text(field.tooltip));
    d.AddKey(PdfName("Parent"), parent);
    if (field.kind == TPdfFieldKind::Text) {
        const TPdfWidget &w = field.widgets.front();
        Widget(w, d);
        d.AddKey(PdfName("FT"), PdfName("Tx"));
        if (field.multiLine)
            d.AddKey(PdfName("Ff"), PdfObject(kMultiline));
        // 10 pt where the box has room for it, else sized by the viewer.
        // No appearance of its own: an empty one would be kept by a viewer
        // after another program set the value, and show nothing.
        d.AddKey(PdfName("DA"), PdfString(w.h * scale >= 14 ? "/Helv 10 Tf 0 g" : "/Helv 0 Tf 0 g"));
        PdfObject *o = doc.GetObjects().CreateObject(d);
        Annots(w.page).push_back(o->Reference());
        return o;
    }
    d.AddKey(PdfName("FT"), PdfName("Btn"));
    d.AddKey(PdfName("V"), PdfName("Off"));
    auto button = [&](const TPdfWidget &w, const PdfName &onState, PdfDictionary &a) {
        Widget(w, a);
        const TButtonLooks &l = Looks(field.kind, w.w * scale, w.h * scale);
        PdfDictionary normal, down, ap, mk;
        normal.AddKey(onState, l.on);
        normal.AddKey(PdfName("Off"), l.off);
        down.AddKey(onState, l.downOn);
        down.AddKey(PdfName("Off"), l.downOff);
        ap.AddKey(PdfName("N"), normal);
        ap.AddKey(PdfName("D"), down);
        a.AddKey(PdfName("AP"), ap);
        a.AddKey(PdfName("AS"), PdfName("Off"));
        // ZapfDingbats' tick and dot, for viewers that draw the button anew.
        mk.AddKey(PdfName("CA"), PdfString(field.kind == TPdfFieldKind::Check ? "4" : "l"));
        a.AddKey(PdfName("MK"), mk);
        a.AddKey(PdfName("DA"), PdfString("/ZaDb 0 Tf 0 g"));
    };
    if (field.kind == TPdfFieldKind::Check) {
        button(field.widgets.front(), PdfName("Yes"), d);
        PdfObject *o = doc.GetObjects().CreateObject(d);
        Annots(field.widgets.front().page).push_back(o->Reference());
        return o;
    }
    // One choice of the group at a time: the group's /V names it. The
    // labels as printed are the options, in the order of the widgets, and
    // each widget's tooltip.
    d.AddKey(PdfName("Ff"), PdfObject(kRadio | kNoToggleToOff));
    PdfArray options;
    for (const TPdfWidget &w : field.widgets)
        options.push_back(Text(w.label));
    d.AddKey(PdfName("Opt"), options);
    PdfObject *group = doc.GetObjects().CreateObject(d);
    PdfArray &kids = Kids(*group);
    for (const TPdfWidget &w : field.widgets) {
        PdfDictionary a;
        a.AddKey(PdfName("Parent"), group->Reference());
        a.AddKey(PdfName("TU"), Text(w.label));
        button(w, PdfName(w.value.toStdString()), a);
        PdfObject *kid = doc.GetObjects().CreateObject(a);
        kids.push_back(kid->Reference());
        Annots(w.page).push_back(kid->Reference());
    }
    return group;
}

void TFormWriter::Write(const std::vector<TPdfCategory> &categories, const TFormStamp &stamp)
{
    PdfDictionary helvetica;
    helvetica.AddKey(PdfName("Type"), PdfName("Font"));
    helvetica.AddKey(PdfName("Subtype"), PdfName("Type1"));
    helvetica.AddKey(PdfName("BaseFont"), PdfName("Helvetica"));
    helvetica.AddKey(PdfName("Encoding"), PdfName("WinAnsiEncoding"));
    const PdfReference helv = doc.GetObjects().CreateObject(helvetica)->Reference();
    PdfDictionary dingbats;
    dingbats.AddKey(PdfName("Type"), PdfName("Font"));
    dingbats.AddKey(PdfName("Subtype"), PdfName("Type1"));
    dingbats.AddKey(PdfName("BaseFont"), PdfName("ZapfDingbats"));
    const PdfReference zadb = doc.GetObjects().CreateObject(dingbats)->Reference();

    PdfArray fields;
    for (const TPdfCategory &category : categories) {
        PdfDictionary node;
        node.AddKey(PdfName("T"), Text(category.name));
        node.AddKey(PdfName("TU"), Text(category.tooltip));
        PdfObject *parent = doc.GetObjects().CreateObject(node);
        PdfArray &kids = Kids(*parent);
        for (const TPdfField &field : category.fields)
            kids.push_back(Field(field, parent->Reference())->Reference());
        fields.push_back(parent->Reference());
    }
    PdfDictionary fonts, resources, form;
    fonts.AddKey(PdfName("Helv"), helv);
    fonts.AddKey(PdfName("ZaDb"), zadb);
    resources.AddKey(PdfName("Font"), fonts);
    form.AddKey(PdfName("Fields"), fields);
    form.AddKey(PdfName("DR"), resources);
    form.AddKey(PdfName("DA"), PdfString("/Helv 0 Tf 0 g"));
    form.AddKey(PdfName(kFormStampKey), PdfString(FormStampText(stamp).toStdString()));
    doc.GetCatalog()->GetDictionary().AddKey(PdfName("AcroForm"), doc.GetObjects().CreateObject(form)->Reference());
}

} // namespace

QByteArray FormStampText(const TFormStamp &stamp)
{
    return stamp.fingerprint.toLatin1() + ';' + QByteArray::number(stamp.printer.width) + ';' +
           QByteArray::number(stamp.printer.height) + ';' + QByteArray::number(stamp.printer.dpi);
}

std::optional<TFormStamp> ParseFormStamp(const QByteArray &text)
{
    const QList<QByteArray> parts = text.split(';');
    if (parts.size() != 4 || parts[0].size() != 16)
        return std::nullopt;
    for (const char c : parts[0])
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)))
            return std::nullopt;
    bool ok[3];
    TFormStamp stamp;
    stamp.fingerprint = QString::fromLatin1(parts[0]);
    stamp.printer.width = parts[1].toInt(&ok[0]);
    stamp.printer.height = parts[2].toInt(&ok[1]);
    stamp.printer.dpi = parts[3].toInt(&ok[2]);
    // Up to a sheet of A0 at 2400 dpi, as far as the printer page goes.
    const auto within = [](int v) { return v > 0 && v <= 120000; };
    if (!ok[0] || !ok[1] || !ok[2] || !within(stamp.printer.width) || !within(stamp.printer.height) ||
        stamp.printer.dpi < 1 || stamp.printer.dpi > 2400)
        return std::nullopt;
    return stamp;
}

bool AddPdfFormFields(const QByteArray &pdf, const std::vector<TPdfCategory> &fields, const TFormStamp &stamp,
                      const QPageLayout &paper, int dpi, int pages, QByteArray *out, TText *reason)
{
    static const TQuietPoDoFo quiet;
    try {
        PdfMemDocument doc;
        doc.LoadFromBuffer(pdf.constData(), long(pdf.size()));
        if (doc.GetPageCount() != pages) {
            *reason = Tx("Die PDF-Datei hat %1 Seiten statt %2",
                         {QString::number(doc.GetPageCount()), QString::number(pages)});
            return false;
        }
        // Each page must be the sheet of the paper: the boxes are placed on it.
        const QSizeF sheet = paper.fullRectPoints().size();
        const double w = sheet.width(), h = sheet.height();
        for (int i = 0; i < pages; ++i) {
            const PdfRect box = doc.GetPage(i)->GetMediaBox();
            if (std::abs(box.GetWidth() - w) > 1.5 || std::abs(box.GetHeight() - h) > 1.5) {
                *reason = Tx("Seite %1 misst %2 × %3 pt statt %4 × %5 pt",
                             {QString::number(i + 1), QString::number(box.GetWidth()), QString::number(box.GetHeight()),
                              QString::number(w, 'f', 1), QString::number(h, 'f', 1)});
                return false;
            }
        }
        // Qt's PDF writer moves the origin to the printable area unless the
        // paper is in full-page mode.
        const QPoint margin =
            paper.mode() == QPageLayout::FullPageMode ? QPoint() : paper.paintRectPixels(dpi).topLeft();
        TFormWriter(doc, dpi, margin).Write(fields, stamp);
        PdfRefCountedBuffer buffer;
        PdfOutputDevice device(&buffer);
        doc.Write(&device);
        *out = QByteArray(buffer.GetBuffer(), qsizetype(device.GetLength()));
        return true;
    } catch (const PdfError &e) {
        const char *message = PdfError::ErrorMessage(e.GetError());
        *reason = Tx("Die PDF-Datei kann nicht verarbeitet werden: %1",
                     {QString::fromUtf8(message ? message : PdfError::ErrorName(e.GetError()))});
        return false;
    } catch (const std::bad_alloc &) {
        *reason = Tx("Nicht genug Arbeitsspeicher");
        return false;
    }
}
