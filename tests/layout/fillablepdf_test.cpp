// The fillable PDF as other programs read it: qpdf, pdf.js and MuPDF list
// its fields with their types, pages and places, poppler draws the same
// pages as the plain export, and values filled in by pdf.js, by MuPDF and by
// a script (PoDoFo here) read back and show in poppler, MuPDF and pdf.js.

#include "tests/layout/layoutfixture.h"

#include "core/projectfile.h"
#include "language/errortext.h"
#include "language/messages.h"
#include "layout/fillablepdf.h"
#include "layout/pagepictures.h"
#include "layout/printjob.h"
#include "tests/testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <podofo/podofo.h>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <map>
#include <set>

namespace {

using namespace PoDoFo;

constexpr int kDpi = 300;

struct TRun {
    int code = -1;
    QByteArray out, err;
};

TRun RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    TRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// A widget as a reader reports it, in points from the bottom left of its
// page.
struct TSeenWidget {
    QString fullName, type; // type: "text", "multi", "check", "radio"
    int page = 0;
    double rect[4] = {0, 0, 0, 0};
    QString onState; // buttons: the state name other than Off
    QString state;   // buttons: the state shown, Off or onState
    QString value;   // text: the text; buttons: the field's state name
    QString tooltip;
    QStringList options; // radio groups, where the reader gives them
    QString shown;       // text fields in pdf.js: the characters it draws
};

struct TSeenPdf {
    std::vector<TSeenWidget> widgets;
    std::vector<double> pageHeights; // MediaBox top of each page, in points
    QStringList warnings;
};

TSeenPdf QpdfView(const QString &pdf)
{
    TSeenPdf seen;
    const TRun r = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--json"), pdf});
    EXPECT_EQ(r.code, 0) << pdf.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    const QJsonObject objects = json[QLatin1String("qpdf")].toArray()[1].toObject();
    auto object = [&](const QString &ref) {
        return objects[QStringLiteral("obj:") + ref].toObject()[QLatin1String("value")].toObject();
    };
    // qpdf writes a text string as "u:" and its characters.
    auto text = [](const QJsonValue &v) {
        const QString s = v.toString();
        return s.startsWith(QLatin1String("u:")) ? s.mid(2) : s;
    };
    for (const QJsonValue page : json[QLatin1String("pages")].toArray()) {
        const QJsonArray box = object(page[QLatin1String("object")].toString())[QLatin1String("/MediaBox")].toArray();
        seen.pageHeights.push_back(box[3].toDouble());
    }
    for (const QJsonValue field : json[QLatin1String("acroform")].toObject()[QLatin1String("fields")].toArray()) {
        TSeenWidget w;
        w.fullName = field[QLatin1String("fullname")].toString();
        const QString ft = field[QLatin1String("fieldtype")].toString();
        const int flags = field[QLatin1String("fieldflags")].toInt();
        if (ft == QLatin1String("/Tx"))
            w.type = flags & (1 << 12) ? QStringLiteral("multi") : QStringLiteral("text");
        else if (ft == QLatin1String("/Btn") && field[QLatin1String("isradiobutton")].toBool() && (flags & (1 << 15)))
            w.type = QStringLiteral("radio");
        else if (ft == QLatin1String("/Btn") && field[QLatin1String("ischeckbox")].toBool())
            w.type = QStringLiteral("check");
        else
            w.type = ft;
        w.page = field[QLatin1String("pageposfrom1")].toInt();
        w.value = text(field[QLatin1String("value")]);
        if (ft == QLatin1String("/Btn"))
            w.value = w.value.mid(1);
        w.tooltip = text(field[QLatin1String("alternativename")]);
        const QJsonObject annotation = field[QLatin1String("annotation")].toObject();
        w.state = annotation[QLatin1String("appearancestate")].toString().mid(1);
        const QJsonObject widget = object(annotation[QLatin1String("object")].toString());
        const QJsonArray rect = widget[QLatin1String("/Rect")].toArray();
        for (int i = 0; i < 4 && i < rect.size(); ++i)
            w.rect[i] = rect[i].toDouble();
        const QJsonObject normal = widget[QLatin1String("/AP")].toObject()[QLatin1String("/N")].toObject();
        if (ft == QLatin1String("/Btn"))
            for (const QString &key : normal.keys())
                if (key != QLatin1String("/Off"))
                    w.onState = key.mid(1);
        seen.widgets.push_back(w);
    }
    return seen;
}

// pdf.js in Node, as the build's tests set it up.
TSeenPdf PdfjsView(const QString &pdf)
{
    TSeenPdf seen;
    const TRun r = RunTool(QStringLiteral("node"),
                           {QStringLiteral(FORMIDEX_PDFJS_SCRIPT), QStringLiteral(FORMIDEX_PDFJS_MODULES), pdf});
    EXPECT_EQ(r.code, 0) << "pdf.js cannot read " << pdf.toStdString() << ": " << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    for (const QJsonValue page : json[QLatin1String("pages")].toArray())
        seen.pageHeights.push_back(page[QLatin1String("view")][3].toDouble());
    for (const QJsonValue warning : json[QLatin1String("warnings")].toArray())
        seen.warnings << warning.toString();
    for (const QJsonValue a : json[QLatin1String("widgets")].toArray()) {
        TSeenWidget w;
        w.fullName = a[QLatin1String("name")].toString();
        w.page = a[QLatin1String("page")].toInt();
        for (int i = 0; i < 4; ++i)
            w.rect[i] = a[QLatin1String("rect")][i].toDouble();
        w.value = a[QLatin1String("value")].toString();
        w.tooltip = a[QLatin1String("tooltip")].toString();
        w.shown = a[QLatin1String("shown")].toString();
        if (a[QLatin1String("type")] == QLatin1String("Tx")) {
            w.type = a[QLatin1String("multiLine")].toBool() ? QStringLiteral("multi") : QStringLiteral("text");
        } else {
            w.type = a[QLatin1String("radio")].toBool()   ? QStringLiteral("radio")
                     : a[QLatin1String("check")].toBool() ? QStringLiteral("check")
                                                          : a[QLatin1String("type")].toString();
            w.onState = a[QLatin1String(w.type == QLatin1String("radio") ? "buttonValue" : "exportValue")].toString();
            // pdf.js shows a button on when its field's value is its state.
            w.state = w.value == w.onState ? w.onState : QStringLiteral("Off");
        }
        seen.widgets.push_back(w);
    }
    return seen;
}

// MuPDF's form code through mutool's scripting; what it warns about on
// standard error.
TSeenPdf MupdfView(const QString &pdf)
{
    TSeenPdf seen;
    const TRun r =
        RunTool(QStringLiteral("mutool"), {QStringLiteral("run"), QStringLiteral(FORMIDEX_MUPDF_SCRIPT), pdf});
    EXPECT_EQ(r.code, 0) << "MuPDF cannot read " << pdf.toStdString() << ": " << r.err.toStdString();
    if (!r.err.trimmed().isEmpty())
        seen.warnings << QString::fromUtf8(r.err);
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    for (const QJsonValue height : json[QLatin1String("pages")].toArray())
        seen.pageHeights.push_back(height.toDouble());
    for (const QJsonValue a : json[QLatin1String("widgets")].toArray()) {
        TSeenWidget w;
        w.fullName = a[QLatin1String("name")].toString();
        w.page = a[QLatin1String("page")].toInt();
        for (int i = 0; i < 4; ++i)
            w.rect[i] = a[QLatin1String("rect")][i].toDouble();
        w.value = a[QLatin1String("value")].toString();
        w.tooltip = a[QLatin1String("label")].toString();
        const QString type = a[QLatin1String("type")].toString();
        if (type == QLatin1String("text"))
            w.type = a[QLatin1String("flags")].toInt() & (1 << 12) ? QStringLiteral("multi") : QStringLiteral("text");
        else
            w.type = type == QLatin1String("radiobutton") ? QStringLiteral("radio")
                     : type == QLatin1String("checkbox")  ? QStringLiteral("check")
                                                          : type;
        w.onState = a[QLatin1String("onState")].toString();
        w.state = a[QLatin1String("state")].toString();
        for (const QJsonValue option : a[QLatin1String("options")].toArray())
            w.options << option.toString();
        seen.widgets.push_back(w);
    }
    return seen;
}

struct TReader {
    const char *name;
    TSeenPdf (*view)(const QString &pdf);
};
const TReader kReaders[] = {{"qpdf", QpdfView}, {"pdf.js", PdfjsView}, {"MuPDF", MupdfView}};

// The widgets of one field, in the order of the reader.
std::vector<const TSeenWidget *> WidgetsOf(const TSeenPdf &seen, const QString &fullName)
{
    std::vector<const TSeenWidget *> found;
    for (const TSeenWidget &w : seen.widgets)
        if (w.fullName == fullName)
            found.push_back(&w);
    return found;
}

bool Have(const char *program) { return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(); }

// The object itself where `o` refers to it.
PdfObject *Resolved(PdfMemDocument &doc, PdfObject *o)
{
    return o && o->IsReference() ? doc.GetObjects().GetObject(o->GetReference()) : o;
}

// The kids of a field, none if it has none.
PdfArray *Kids(PdfMemDocument &doc, PdfObject *field)
{
    PdfObject *kids = Resolved(doc, field->GetDictionary().GetKey(PdfName("Kids")));
    return kids ? &kids->GetArray() : nullptr;
}

// Full name → field dictionary of a PDF opened with PoDoFo, walking the
// field tree as a form-filling script does.
void CollectFields(PdfMemDocument &doc, PdfObject *field, const QString &prefix, std::map<QString, PdfObject *> &out)
{
    field = Resolved(doc, field);
    PdfDictionary &d = field->GetDictionary();
    QString name = prefix;
    if (const PdfObject *t = d.GetKey(PdfName("T"))) {
        const QString part = QString::fromStdString(t->GetString().GetStringUtf8());
        name = prefix.isEmpty() ? part : prefix + QLatin1Char('.') + part;
    }
    PdfArray *kids = Kids(doc, field);
    // A radio group's kids are its widgets, not fields of their own.
    const bool terminal = d.HasKey(PdfName("FT")) || !kids;
    if (terminal) {
        out[name] = field;
        return;
    }
    for (PdfObject &kid : *kids)
        CollectFields(doc, &kid, name, out);
}

std::map<QString, PdfObject *> Fields(PdfMemDocument &doc)
{
    std::map<QString, PdfObject *> out;
    PdfObject *form = doc.GetCatalog()->GetDictionary().GetKey(PdfName("AcroForm"));
    form = doc.GetObjects().GetObject(form->GetReference());
    for (PdfObject &f : form->GetDictionary().GetKey(PdfName("Fields"))->GetArray())
        CollectFields(doc, &f, QString(), out);
    return out;
}

// Sets a button as a viewer does: the field's value names the state, and
// each widget shows that state if it has it, else Off.
void SetButton(PdfMemDocument &doc, PdfObject *field, const std::string &state)
{
    field->GetDictionary().AddKey(PdfName("V"), PdfName(state));
    std::vector<PdfObject *> widgets;
    if (PdfArray *kids = Kids(doc, field))
        for (PdfObject &kid : *kids)
            widgets.push_back(Resolved(doc, &kid));
    else
        widgets.push_back(field);
    for (PdfObject *w : widgets) {
        const PdfObject *normal = w->GetDictionary().GetKey(PdfName("AP"))->GetDictionary().GetKey(PdfName("N"));
        const bool has = normal->GetDictionary().HasKey(PdfName(state));
        w->GetDictionary().AddKey(PdfName("AS"), PdfName(has ? state : std::string("Off")));
    }
}

// The on state of a check box or of the first widget of a radio group.
std::string FirstOnState(PdfMemDocument &doc, PdfObject *field)
{
    PdfObject *w = field;
    if (PdfArray *kids = Kids(doc, field))
        w = Resolved(doc, &(*kids)[0]);
    const PdfObject *normal = w->GetDictionary().GetKey(PdfName("AP"))->GetDictionary().GetKey(PdfName("N"));
    for (const auto &key : normal->GetDictionary().GetKeys())
        if (key.first.GetName() != "Off")
            return key.first.GetName();
    return std::string();
}

// Opens `in`, lets `fill` change it and writes `out`.
void Refill(const QString &in, const QString &out,
            const std::function<void(PdfMemDocument &, std::map<QString, PdfObject *> &)> &fill)
{
    PdfMemDocument doc;
    doc.Load(in.toLocal8Bit().constData());
    auto fields = Fields(doc);
    fill(doc, fields);
    doc.Write(out.toLocal8Bit().constData());
}

// A form filled in by a program: text fields by full name, buttons by the
// state to choose; one field may be set more than once, the last one holds.
using TValues = std::vector<std::pair<QString, QString>>;

// As a script with pypdf does it: the values, buttons' states and the
// form's NeedAppearances, for the reader to draw the text fields anew.
void FillAsAScript(const QString &in, const QString &out, const TValues &values)
{
    Refill(in, out, [&](PdfMemDocument &doc, std::map<QString, PdfObject *> &fields) {
        for (const auto &v : values) {
            ASSERT_TRUE(fields.count(v.first)) << v.first.toStdString();
            PdfDictionary &d = fields[v.first]->GetDictionary();
            if (d.GetKeyAsName(PdfName("FT")).GetName() == "Btn") {
                SetButton(doc, fields[v.first], v.second.toStdString());
            } else {
                const QByteArray t = v.second.toUtf8();
                d.AddKey(PdfName("V"), PdfString(reinterpret_cast<const pdf_utf8 *>(t.constData())));
            }
        }
        PdfObject *form = Resolved(doc, doc.GetCatalog()->GetDictionary().GetKey(PdfName("AcroForm")));
        form->GetDictionary().AddKey(PdfName("NeedAppearances"), PdfObject(true));
    });
}

QStringList Assignments(const TValues &values)
{
    QStringList args;
    for (const auto &v : values)
        args << v.first + QLatin1Char('=') + v.second;
    return args;
}

// As pdf.js's viewer fills and saves a form.
void FillWithPdfjs(const QString &in, const QString &out, const TValues &values)
{
    const TRun r = RunTool(QStringLiteral("node"), QStringList{QStringLiteral(FORMIDEX_PDFJS_SCRIPT),
                                                               QStringLiteral(FORMIDEX_PDFJS_MODULES), in, out} +
                                                       Assignments(values));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
}

// As a MuPDF viewer: text typed in, buttons clicked.
void FillWithMupdf(const QString &in, const QString &out, const TValues &values)
{
    const TRun r = RunTool(QStringLiteral("mutool"),
                           QStringList{QStringLiteral("run"), QStringLiteral(FORMIDEX_MUPDF_SCRIPT), in, out} +
                               Assignments(values));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
}

struct TFiller {
    const char *name;
    void (*fill)(const QString &in, const QString &out, const TValues &values);
};
const TFiller kFillers[] = {{"script", FillAsAScript}, {"pdf.js", FillWithPdfjs}, {"MuPDF", FillWithMupdf}};

// The pages of a PDF drawn at 72 dpi, a pixel a point, by poppler or MuPDF.
std::vector<QImage> Draw(const QString &renderer, const QString &pdf, int pages)
{
    const QString stem = pdf.chopped(4) + QLatin1Char('-') + renderer;
    const TRun r = renderer == QLatin1String("poppler")
                       ? RunTool(QStringLiteral("pdftoppm"),
                                 {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), pdf, stem})
                       : RunTool(QStringLiteral("mutool"),
                                 {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-r"),
                                  QStringLiteral("72"), QStringLiteral("-o"), stem + QStringLiteral("-%d.png"), pdf});
    EXPECT_EQ(r.code, 0) << renderer.toStdString() << " " << pdf.toStdString() << ": " << r.err.toStdString();
    // That MuPDF was built without colour management is no fault of the PDF.
    QString warnings = QString::fromUtf8(r.err);
    warnings.remove(QLatin1String("warning: ICC support is not available")).remove(QLatin1Char('\n'));
    EXPECT_EQ(warnings, QString()) << renderer.toStdString() << " warns about " << pdf.toStdString();
    std::vector<QImage> images;
    for (int page = 1; page <= pages; ++page) {
        // pdftoppm numbers the pages with as many digits as the last one needs.
        QImage image(QStringLiteral("%1-%2.png").arg(stem).arg(page));
        if (image.isNull())
            image.load(QStringLiteral("%1-%2.png").arg(stem).arg(page, 2, 10, QLatin1Char('0')));
        EXPECT_FALSE(image.isNull()) << renderer.toStdString() << " page " << page;
        images.push_back(image.convertToFormat(QImage::Format_RGB32));
    }
    return images;
}

// A rectangle in points from the bottom left of a page as pixels of its
// drawing at 72 dpi.
QRect Pixels(const double rect[4], double pageHeight)
{
    return QRect(QPoint(int(std::floor(rect[0])), int(std::floor(pageHeight - rect[3]))),
                 QPoint(int(std::ceil(rect[2])) - 1, int(std::ceil(pageHeight - rect[1])) - 1));
}

class FillablePdf : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        PdfError::EnableLogging(false);
    }

    // Every kind: text fields short and tall, one with a label of two lines,
    // one whose three-line label leaves less than a line below it and one
    // too low for any line below its label, a check box, a row of
    // single-answer boxes, a second row after a text field, and a run so
    // long that the layout breaks it into two rows; names that repeat and
    // names with dots; a field on the second page.
    void EveryKind(TTestForm &f)
    {
        f.Kat("Kunde");
        f.Text("Name", 6, 1);
        f.Text("Name", 6, 1);
        f.Text("Tel.", 4, 1);
        f.Text("Bemerkung\r\n(freiwillig)", 16, 3);
        f.Text("Klein", 3, 0.3);
        f.Text("Anschrift\rStraße, Nummer\rPLZ, Ort", 6, 1.5);
        f.Check("Neukunde", 0.5);
        f.Radio("ja", 0.5);
        f.Radio("nein", 0.5);
        f.Radio("ja", 0.5);
        f.Text("Grund", 8, 1);
        f.Radio("gut", 0.5);
        f.Radio("schlecht", 0.5);
        f.Kat("Kunde");
        f.Text("Name", 6, 1);
        f.Kat("z.B. Lieferung");
        f.Check("Öko", 0.5);
        for (int i = 1; i <= 4; ++i)
            f.Radio(QStringLiteral("Antwort mit etwas Text %1").arg(i), 0.5);
        f.Kat("Anhang");
        f.Check("Letzte Seite", 0.5);
        f.Text("Notiz", 16, 20);
    }

    QString Save(TTestForm &f, const QString &name) { return f.SaveAs(dir.filePath(name)); }

    // The project file printed into a PDF as the command line and the menu
    // export do it, on A4 at kDpi.
    QString Export(const QString &fdx, const QString &name, bool fillable)
    {
        const QString out = dir.filePath(name);
        ExportPdf(fdx, out, fillable ? TPdfKind::Fillable : TPdfKind::Plain, kDpi);
        return out;
    }

    // The layout pass as the print loop runs it on a PDF printer at kDpi,
    // on A4 without margins unless given another paper.
    TPageLayout PrintedLayout(const TTestForm &f, QPageLayout paper = QPageLayout())
    {
        if (!paper.isValid())
            PaperLayout(QStringLiteral("A4"), &paper);
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdfPrinter(printer, paper, kDpi);
        printer.setOutputFileName(dir.filePath(QStringLiteral("layout.pdf")));
        TPageLayout layout;
        EXPECT_GT(PrintForm(printer, f.Context(), QStringLiteral("Formular drucken"), &layout), 0);
        return layout;
    }

    QTemporaryDir dir;
};

const TPlacedElement *FieldAt(const TPageLayout &layout, int category, int field)
{
    for (const TPlacedElement &e : layout.elements)
        if (e.type == TElementType::Field && e.category == category && e.field == field)
            return &e;
    return nullptr;
}

TEST_F(FillablePdf, EveryReaderListsEveryFieldOnItsBox)
{
    TTestForm f;
    EveryKind(f);
    const TPageLayout layout = PrintedLayout(f);
    // The fixture shows what it is meant to: a short box has room for one
    // line below its label, the three-line label leaves less than a line
    // but more than half of one, the low box none at all; the long run
    // takes two rows, and the last category starts a page of its own.
    const int lineH = layout.fonts.textLabelTH;
    ASSERT_GE(FieldAt(layout, 0, 0)->h - lineH, lineH);
    ASSERT_LE(FieldAt(layout, 0, 0)->h - lineH, 2 * lineH);
    ASSERT_LT(FieldAt(layout, 0, 4)->h - lineH, 0);
    ASSERT_LT(FieldAt(layout, 0, 5)->h - 3 * lineH, lineH);
    ASSERT_GE(FieldAt(layout, 0, 5)->h - 3 * lineH, lineH / 2);
    ASSERT_NE(FieldAt(layout, 2, 2)->y, FieldAt(layout, 2, 3)->y);
    ASSERT_EQ(FieldAt(layout, 2, 3)->y, FieldAt(layout, 2, 4)->y);
    ASSERT_EQ(FieldAt(layout, 3, 1)->page, 2);
    ASSERT_EQ(layout.pages, 2);

    const QString pdf = Export(Save(f, "form.fdx"), "form.pdf", true);
    constexpr int kBeside = -1; // text field whose widget is beside its label
    struct Expected {
        const char *name;
        const char *type;
        int category;
        std::vector<int> fields;
        std::vector<const char *> states; // buttons: the on state of each box
        int labelLines = 0;               // text fields: the label lines above the widget, or kBeside
    };
    const Expected expected[] = {
        {"Kunde.Name", "text", 0, {0}, {}, 1},
        {"Kunde.Name 2", "text", 0, {1}, {}, 1},
        {"Kunde.Tel", "text", 0, {2}, {}, 1},
        {"Kunde.Bemerkung (freiwillig)", "multi", 0, {3}, {}, 2},
        {"Kunde.Klein", "text", 0, {4}, {}, kBeside},
        {"Kunde.Anschrift Straße, Nummer PLZ, Ort", "text", 0, {5}, {}, 3},
        {"Kunde.Neukunde", "check", 0, {6}, {"Yes"}},
        {"Kunde.Auswahl", "radio", 0, {7, 8, 9}, {"ja", "nein", "ja 2"}},
        {"Kunde.Grund", "text", 0, {10}, {}, 1},
        {"Kunde.Auswahl 2", "radio", 0, {11, 12}, {"gut", "schlecht"}},
        {"Kunde 2.Name", "text", 1, {0}, {}, 1},
        {"zB Lieferung.Öko", "check", 2, {0}, {"Yes"}},
        {"zB Lieferung.Auswahl",
         "radio",
         2,
         {1, 2, 3, 4},
         {"Antwort mit etwas Text 1", "Antwort mit etwas Text 2", "Antwort mit etwas Text 3",
          "Antwort mit etwas Text 4"}},
        {"Anhang.Letzte Seite", "check", 3, {0}, {"Yes"}},
        {"Anhang.Notiz", "multi", 3, {1}, {}, 1},
    };
    const double pt = 72.0 / kDpi;
    for (const TReader &reader : kReaders) {
        SCOPED_TRACE(reader.name);
        const TSeenPdf seen = reader.view(pdf);
        ASSERT_EQ(seen.pageHeights.size(), size_t(2));
        EXPECT_EQ(seen.warnings, QStringList());
        size_t widgets = 0;
        for (const Expected &x : expected) {
            const std::vector<const TSeenWidget *> found = WidgetsOf(seen, QString::fromUtf8(x.name));
            ASSERT_EQ(found.size(), x.fields.size()) << x.name;
            widgets += found.size();
            for (size_t k = 0; k < found.size(); ++k) {
                const TSeenWidget &w = *found[k];
                const TPlacedElement *e = FieldAt(layout, x.category, x.fields[k]);
                ASSERT_TRUE(e) << x.name;
                EXPECT_EQ(w.type, QString::fromLatin1(x.type)) << x.name;
                EXPECT_EQ(w.page, e->page) << x.name;
                if (!x.states.empty()) {
                    EXPECT_EQ(w.onState, QString::fromUtf8(x.states[k])) << x.name << " box " << k;
                }
                // Printer pixels from the top left, in points from the bottom
                // left; a text field's widget starts below its label or
                // right of it.
                const double top = seen.pageHeights[size_t(e->page) - 1];
                const int band = x.labelLines > 0 ? x.labelLines * layout.fonts.textLabelTH : 0;
                const double want[4] = {e->x * pt, top - (e->y + e->h) * pt, (e->x + e->w) * pt,
                                        top - (e->y + band) * pt};
                for (int i = 0; i < 4; ++i) {
                    if (i == 0 && x.labelLines == kBeside) {
                        EXPECT_GT(w.rect[0], want[0] + (layout.geometry.gap + lineH) * pt) << x.name;
                        EXPECT_LT(w.rect[0], want[2] - lineH * pt) << x.name;
                    } else {
                        EXPECT_NEAR(w.rect[i], want[i], 0.01) << x.name << " box " << k << " coordinate " << i;
                    }
                }
            }
        }
        EXPECT_EQ(seen.widgets.size(), widgets) << "only the fields expected";
    }
}

TEST_F(FillablePdf, PagesDrawnAsThePlainExport)
{
    if (!Have("qpdf") || !Have("pdftoppm"))
        GTEST_SKIP() << "qpdf or pdftoppm is not installed";
    TTestForm f;
    EveryKind(f);
    const QString fdx = Save(f, "form.fdx");
    const QString plain = Export(fdx, "plain.pdf", false);
    const QString fillable = Export(fdx, "fillable.pdf", true);
    // With every button chosen, the marks show inside the boxes and nowhere else.
    const QString chosen = dir.filePath("chosen.pdf");
    Refill(fillable, chosen, [](PdfMemDocument &doc, std::map<QString, PdfObject *> &fields) {
        for (auto &field : fields)
            if (field.second->GetDictionary().GetKeyAsName(PdfName("FT")).GetName() == "Btn")
                SetButton(doc, field.second, FirstOnState(doc, field.second));
    });
    const TSeenPdf seen = QpdfView(chosen);
    for (const QString &pdf : {plain, fillable, chosen})
        ASSERT_EQ(RunTool(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), pdf, pdf.chopped(4)})
                      .code,
                  0);
    for (int page = 1; page <= 2; ++page) {
        const QImage base(QStringLiteral("%1-%2.png").arg(plain.chopped(4)).arg(page));
        ASSERT_FALSE(base.isNull());
        // At 72 dpi a pixel is a point; a pixel the rectangle touches may differ.
        std::vector<std::pair<QRect, bool>> boxes; // the box and whether it shows a mark
        for (const TSeenWidget &w : seen.widgets)
            if (w.page == page) {
                const double top = seen.pageHeights[size_t(page) - 1];
                const QRect box(QPoint(int(std::floor(w.rect[0])), int(std::floor(top - w.rect[3]))),
                                QPoint(int(std::ceil(w.rect[2])), int(std::ceil(top - w.rect[1]))));
                boxes.emplace_back(box, !w.state.isEmpty() && w.state != QLatin1String("Off"));
            }
        for (const QString &pdf : {fillable, chosen}) {
            const QImage image(QStringLiteral("%1-%2.png").arg(pdf.chopped(4)).arg(page));
            ASSERT_EQ(image.size(), base.size()) << pdf.toStdString();
            int outside = 0;
            std::vector<int> inside(boxes.size(), 0);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixel(x, y) == base.pixel(x, y))
                        continue;
                    bool inBox = false;
                    for (size_t b = 0; b < boxes.size(); ++b)
                        if (boxes[b].first.contains(x, y)) {
                            inBox = true;
                            ++inside[b];
                        }
                    outside += inBox ? 0 : 1;
                }
            EXPECT_EQ(outside, 0) << pdf.toStdString() << " page " << page;
            for (size_t b = 0; b < boxes.size(); ++b)
                EXPECT_EQ(inside[b] > 0, pdf == chosen && boxes[b].second)
                    << pdf.toStdString() << " page " << page << " box " << b;
        }
    }
}

// Values filled in by a script, by pdf.js and by MuPDF read back the same
// in each of the readers.
TEST_F(FillablePdf, FilledValuesReadBackEverywhere)
{
    TTestForm f;
    EveryKind(f);
    const QString fillable = Export(Save(f, "form.fdx"), "fillable.pdf", true);
    const QString text = QStringLiteral("Müller & Söhne (Zweigstelle)");
    const QString note = QStringLiteral("Zeile 1\nZeile 2 – mit Gedankenstrich");
    const TValues values{{"Kunde.Name 2", text},
                         {"Anhang.Notiz", note},
                         {"Kunde.Neukunde", "Yes"},
                         {"Kunde.Auswahl", "ja 2"},
                         {"zB Lieferung.Auswahl", "Antwort mit etwas Text 4"}};
    for (const TFiller &filler : kFillers) {
        const QString filled = dir.filePath(QStringLiteral("filled-%1.pdf").arg(QLatin1String(filler.name)));
        filler.fill(fillable, filled, values);
        for (const TReader &reader : kReaders) {
            SCOPED_TRACE(std::string(filler.name) + " read by " + reader.name);
            std::map<QString, QString> value;
            std::map<QString, std::vector<QString>> states;
            for (const TSeenWidget &w : reader.view(filled).widgets) {
                value[w.fullName] = w.value;
                states[w.fullName].push_back(w.state);
            }
            EXPECT_EQ(value["Kunde.Name 2"], text);
            EXPECT_EQ(value["Anhang.Notiz"], note);
            EXPECT_EQ(value["Kunde.Name"], QString()) << "the field beside it stays empty";
            EXPECT_EQ(value["Kunde.Neukunde"], QStringLiteral("Yes"));
            EXPECT_EQ(states["Kunde.Neukunde"], std::vector<QString>{QStringLiteral("Yes")});
            EXPECT_EQ(value["Kunde.Auswahl"], QStringLiteral("ja 2"));
            EXPECT_EQ(states["Kunde.Auswahl"], (std::vector<QString>{"Off", "Off", "ja 2"}))
                << "the second \"ja\" has a value of its own";
            EXPECT_EQ(value["zB Lieferung.Auswahl"], QStringLiteral("Antwort mit etwas Text 4"));
            EXPECT_EQ(states["zB Lieferung.Auswahl"],
                      (std::vector<QString>{"Off", "Off", "Off", "Antwort mit etwas Text 4"}));
            EXPECT_EQ(value["Kunde.Auswahl 2"], QStringLiteral("Off"));
        }
    }
}

// Single-answer boxes that follow each other are one question: one radio
// group, however many rows they wrap into and across a page break, in
// which a choice made anywhere undoes any other.
TEST_F(FillablePdf, ARunOfSingleAnswerBoxesIsOneQuestion)
{
    TTestForm f;
    f.Kat("Fragen");
    f.Text("Vorweg", 16, 22);
    for (int i = 1; i <= 12; ++i)
        f.Radio(QStringLiteral("Antwort Nummer %1 mit Text").arg(i), 0.5);
    f.Text("Dazwischen", 8, 1);
    for (const char *label : {"ja", "nein", "vielleicht"})
        f.Radio(QString::fromLatin1(label), 0.5);
    f.Kat("Noch eine Frage");
    f.Radio("eins", 0.5);
    f.Radio("zwei", 0.5);
    const TPageLayout layout = PrintedLayout(f);
    std::set<std::pair<int, int>> rows;
    std::set<int> pages;
    for (int j = 1; j <= 12; ++j) {
        rows.insert({FieldAt(layout, 0, j)->page, FieldAt(layout, 0, j)->y});
        pages.insert(FieldAt(layout, 0, j)->page);
    }
    ASSERT_GE(rows.size(), size_t(3)) << "the first run wraps";
    ASSERT_EQ(pages, (std::set<int>{1, 2})) << "and breaks onto the next page";

    struct Group {
        const char *name;
        int category;
        std::vector<int> fields;
    };
    const Group groups[] = {{"Fragen.Auswahl", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                            {"Fragen.Auswahl 2", 0, {14, 15, 16}},
                            {"Noch eine Frage.Auswahl", 1, {0, 1}}};
    const QString pdf = Export(Save(f, "runs.fdx"), "runs.pdf", true);
    std::map<QString, std::vector<QString>> choices; // each group's on states, in order
    for (const TReader &reader : kReaders) {
        SCOPED_TRACE(reader.name);
        const TSeenPdf seen = reader.view(pdf);
        size_t radios = 0;
        for (const TSeenWidget &w : seen.widgets)
            radios += w.type == QLatin1String("radio") ? 1 : 0;
        EXPECT_EQ(radios, size_t(17)) << "no boxes in groups other than these";
        for (const Group &g : groups) {
            const std::vector<const TSeenWidget *> found = WidgetsOf(seen, QString::fromLatin1(g.name));
            ASSERT_EQ(found.size(), g.fields.size()) << g.name;
            std::vector<QString> states;
            for (size_t k = 0; k < found.size(); ++k) {
                EXPECT_EQ(found[k]->type, QStringLiteral("radio")) << g.name;
                EXPECT_EQ(found[k]->page, FieldAt(layout, g.category, g.fields[k])->page) << g.name << " box " << k;
                states.push_back(found[k]->onState);
            }
            EXPECT_EQ(std::set<QString>(states.begin(), states.end()).size(), states.size()) << g.name;
            if (choices.count(g.name)) {
                EXPECT_EQ(states, choices[g.name]) << g.name;
            }
            choices[g.name] = states;
        }
    }

    const TSeenPdf boxes = QpdfView(pdf);
    std::map<std::string, std::vector<QImage>> unfilled;
    for (const char *renderer : {"poppler", "MuPDF"})
        unfilled[renderer] = Draw(QString::fromLatin1(renderer), pdf, 2);
    // Each program chooses in every group its first box and then its last
    // (in the first group on the other page), or the other way round.
    for (const TFiller &filler : kFillers)
        for (const bool lastFirst : {false, true}) {
            TValues values;
            std::map<QString, QString> chosen;
            for (const Group &g : groups) {
                const std::vector<QString> &states = choices[g.name];
                values.emplace_back(g.name, lastFirst ? states.back() : states.front());
                values.emplace_back(g.name, lastFirst ? states.front() : states.back());
                chosen[g.name] = values.back().second;
            }
            const QString filled = dir.filePath(QStringLiteral("runs-%1-%2.pdf").arg(filler.name).arg(lastFirst));
            filler.fill(pdf, filled, values);
            for (const TReader &reader : kReaders) {
                SCOPED_TRACE(std::string(filler.name) + (lastFirst ? ", last box first," : ", first box first,") +
                             " read by " + reader.name);
                const TSeenPdf seen = reader.view(filled);
                for (const Group &g : groups) {
                    std::vector<QString> on;
                    for (const TSeenWidget *w : WidgetsOf(seen, QString::fromLatin1(g.name))) {
                        EXPECT_EQ(w->value, chosen[g.name]) << g.name;
                        if (w->state != QLatin1String("Off"))
                            on.push_back(w->state);
                    }
                    EXPECT_EQ(on, std::vector<QString>{chosen[g.name]}) << g.name << ": exactly the box chosen is on";
                }
            }
            // Drawn, the mark shows in the box chosen and in no other.
            for (const char *renderer : {"poppler", "MuPDF"}) {
                SCOPED_TRACE(std::string(filler.name) + (lastFirst ? ", last box first," : ", first box first,") +
                             " drawn by " + renderer);
                const std::vector<QImage> &before = unfilled[renderer];
                const std::vector<QImage> after = Draw(QString::fromLatin1(renderer), filled, 2);
                ASSERT_EQ(after.size(), before.size());
                for (const Group &g : groups) {
                    std::vector<QString> marked;
                    for (const TSeenWidget *w : WidgetsOf(boxes, QString::fromLatin1(g.name))) {
                        const QImage &b = before[size_t(w->page) - 1], &a = after[size_t(w->page) - 1];
                        const QRect box = Pixels(w->rect, boxes.pageHeights[size_t(w->page) - 1]);
                        bool changed = false;
                        for (int y = box.top(); y <= box.bottom(); ++y)
                            for (int x = box.left(); x <= box.right(); ++x)
                                changed = changed || a.pixel(x, y) != b.pixel(x, y);
                        if (changed)
                            marked.push_back(w->onState);
                    }
                    EXPECT_EQ(marked, std::vector<QString>{chosen[g.name]}) << g.name;
                }
            }
        }
}

// What is typed into a text field never covers its printed label: not in
// the widgets' places, and not in the pages that poppler and MuPDF draw
// with the values that a script, pdf.js and MuPDF filled in. A value set
// by a script shows in all three readers.
TEST_F(FillablePdf, TypedTextLeavesTheLabelsFree)
{
    TTestForm f;
    f.Kat("Texte");
    f.Text("Name", 6, 1);
    f.Text("Anschrift\rStraße, Nummer\rPLZ, Ort", 6, 1.5);
    f.Text("Klein", 4, 0.3);
    f.Text("Bemerkungen", 16, 3);
    f.Text("Eine Beschriftung, die neben und unter sich nichts frei lässt", 2, 0.3);
    const TPageLayout layout = PrintedLayout(f);
    const QString fdx = Save(f, "texts.fdx");
    const QString plain = Export(fdx, "plain.pdf", false);
    const QString fillable = Export(fdx, "fillable.pdf", true);
    const std::vector<QString> names{"Texte.Name", "Texte.Anschrift Straße, Nummer PLZ, Ort", "Texte.Klein",
                                     "Texte.Bemerkungen"};
    const TValues values{{names[0], "Wilhelmine Wegmann-Wöhler"},
                         {names[1], "Wiesenweg 12, 12345 Waldheim"},
                         {names[2], "WMW 42"},
                         {names[3], "Erste Zeile der Bemerkung\nZweite Zeile"}};

    const TSeenPdf seen = QpdfView(fillable);
    ASSERT_EQ(seen.widgets.size(), names.size()) << "a box that its label fills gets no widget";
    ASSERT_EQ(seen.pageHeights.size(), size_t(1));
    const double pageHeight = seen.pageHeights[0];
    std::map<QString, QRect> widgets;
    for (const TSeenWidget &w : seen.widgets)
        widgets[w.fullName] = Pixels(w.rect, pageHeight);

    // The labels' ink: what the plain export draws inside each box, off its
    // border, on the box's ground.
    const QImage base = Draw(QStringLiteral("poppler"), plain, 1).front();
    const double pt = 72.0 / kDpi;
    std::vector<QRect> labels;
    for (int j = 0; j < 5; ++j) {
        const TPlacedElement *e = FieldAt(layout, 0, j);
        const QRect inside = QRect(QPoint(int(std::ceil(e->x * pt)), int(std::ceil(e->y * pt))),
                                   QPoint(int((e->x + e->w) * pt), int((e->y + e->h) * pt)))
                                 .adjusted(2, 2, -2, -2);
        const QRect ink = InkBox(base, inside, base.pixelColor(inside.bottomRight()));
        ASSERT_FALSE(ink.isEmpty()) << "label " << j;
        labels.push_back(ink);
        // A pixel row or column that a widget's edge cuts may hold ink of
        // the label beside it.
        for (const auto &w : widgets)
            EXPECT_FALSE(w.second.adjusted(1, 1, -1, -1).intersects(ink))
                << w.first.toStdString() << " lies on label " << j;
    }

    for (const TFiller &filler : kFillers) {
        const QString filled = dir.filePath(QStringLiteral("texts-%1.pdf").arg(filler.name));
        filler.fill(fillable, filled, values);
        for (const char *renderer : {"poppler", "MuPDF"}) {
            SCOPED_TRACE(std::string(filler.name) + " drawn by " + renderer);
            const QImage before = Draw(QString::fromLatin1(renderer), fillable, 1).front();
            const QImage after = Draw(QString::fromLatin1(renderer), filled, 1).front();
            ASSERT_EQ(before.size(), after.size());
            std::map<QString, int> inWidget;
            int elsewhere = 0, onLabels = 0;
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x) {
                    if (after.pixel(x, y) == before.pixel(x, y))
                        continue;
                    bool inside = false;
                    for (const auto &w : widgets)
                        if (w.second.adjusted(-1, -1, 1, 1).contains(x, y)) {
                            ++inWidget[w.first];
                            inside = true;
                        }
                    elsewhere += inside ? 0 : 1;
                    for (const QRect &label : labels)
                        onLabels += label.contains(x, y) ? 1 : 0;
                }
            EXPECT_EQ(onLabels, 0) << "typed text on a label";
            EXPECT_EQ(elsewhere, 0) << "typed text outside the widgets";
            for (const QString &name : names)
                EXPECT_GT(inWidget[name], 20) << name.toStdString() << " shows no text";
        }
        // pdf.js draws the text of each field when it prints the page.
        const TSeenPdf js = PdfjsView(filled);
        for (const auto &v : values) {
            const std::vector<const TSeenWidget *> found = WidgetsOf(js, v.first);
            ASSERT_EQ(found.size(), size_t(1)) << v.first.toStdString();
            QString drawn = found[0]->shown, typed = v.second;
            drawn.remove(QLatin1Char(' '));
            typed.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
            EXPECT_EQ(drawn, typed) << filler.name << ": " << v.first.toStdString();
        }
    }
}

// A choice's label as printed is what viewers show for it, however long
// and whatever characters it has; its export value is a short ASCII name
// that no reader warns about or cuts, the choice's number where the label
// has nothing ASCII to give.
TEST_F(FillablePdf, ChoicesShowTheirLabelsAndExportShortNames)
{
    QString longLabel = QStringLiteral("Äußerst ausführliche Antwort");
    while (longLabel.size() < 200)
        longLabel += QStringLiteral(" mit Übergrößen");
    longLabel.truncate(200);
    struct Choice {
        QString label;   // as in the form
        QString printed; // as printed and shown
        QString value;   // the export value
    };
    const Choice choices[] = {
        {"mäßig", "mäßig", "maessig"},
        {"Très bien", "Très bien", "Tres bien"},
        {"„€“ – ±", "„€“ – ±", "3"},
        {"ja", "ja", "ja"},
        {"ja", "ja", "ja 2"},
        {"(a/b) #1 %", "(a/b) #1 %", "a b 1"},
        {"zwei\rZeilen", "zwei Zeilen", "zwei Zeilen"},
        {longLabel, longLabel, "Aeusserst ausfuehrliche Antwort mit Uebe"},
    };
    TTestForm f;
    f.Kat("Bewertung");
    for (const Choice &c : choices)
        f.Radio(c.label, 0.5);
    const QString pdf = Export(Save(f, "choices.fdx"), "choices.pdf", true);
    QStringList printed;
    for (const Choice &c : choices)
        printed << c.printed;
    const QString group = QStringLiteral("Bewertung.Auswahl");
    for (const TReader &reader : kReaders) {
        SCOPED_TRACE(reader.name);
        const TSeenPdf seen = reader.view(pdf);
        EXPECT_EQ(seen.warnings, QStringList());
        const std::vector<const TSeenWidget *> found = WidgetsOf(seen, group);
        ASSERT_EQ(found.size(), std::size(choices));
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k]->onState, choices[k].value) << "choice " << k;
            // qpdf gives the group's tooltip, the others each box's.
            if (reader.view != QpdfView) {
                EXPECT_EQ(found[k]->tooltip, choices[k].printed) << "choice " << k;
            }
            if (reader.view == MupdfView) {
                EXPECT_EQ(found[k]->options, printed);
            }
        }
    }
    Draw(QStringLiteral("poppler"), pdf, 1);
    Draw(QStringLiteral("MuPDF"), pdf, 1);

    for (const size_t k : {size_t(0), std::size(choices) - 1})
        for (const TFiller &filler : kFillers) {
            const QString filled = dir.filePath(QStringLiteral("choice-%1-%2.pdf").arg(filler.name).arg(k));
            filler.fill(pdf, filled, {{group, choices[k].value}});
            for (const TReader &reader : kReaders) {
                SCOPED_TRACE(std::string(filler.name) + " read by " + reader.name);
                const TSeenPdf seen = reader.view(filled);
                EXPECT_EQ(seen.warnings, QStringList());
                std::vector<QString> on;
                for (const TSeenWidget *w : WidgetsOf(seen, group)) {
                    EXPECT_EQ(w->value, choices[k].value);
                    if (w->state != QLatin1String("Off"))
                        on.push_back(w->state);
                }
                EXPECT_EQ(on, std::vector<QString>{choices[k].value}) << "choice " << k;
            }
        }
}

TEST_F(FillablePdf, ARadioGroupHoldsOneChoice)
{
    if (!Have("qpdf"))
        GTEST_SKIP() << "qpdf is not installed";
    TTestForm f;
    EveryKind(f);
    const QString fillable = Export(Save(f, "form.fdx"), "fillable.pdf", true);
    const std::vector<QString> choices{"ja", "nein", "ja 2"};
    for (size_t k = 0; k < choices.size(); ++k) {
        const QString filled = dir.filePath(QStringLiteral("choice%1.pdf").arg(k));
        // Each choice is made on a form where another one was made before.
        Refill(fillable, filled, [&](PdfMemDocument &doc, std::map<QString, PdfObject *> &fields) {
            SetButton(doc, fields["Kunde.Auswahl"], choices[(k + 1) % choices.size()].toStdString());
            SetButton(doc, fields["Kunde.Auswahl"], choices[k].toStdString());
        });
        std::vector<QString> on;
        for (const TSeenWidget &w : QpdfView(filled).widgets)
            if (w.fullName == QLatin1String("Kunde.Auswahl") && w.state != QLatin1String("Off")) {
                on.push_back(w.state);
                EXPECT_EQ(w.value, choices[k]);
            }
        EXPECT_EQ(on, std::vector<QString>{choices[k]}) << "choice " << k;
    }
}

TEST_F(FillablePdf, ThePdfMustBeTheOnePrinted)
{
    TTestForm f;
    f.Kat("A");
    f.Text("Name", 6, 1);
    const QByteArray pdf = ReadFileBytes(Export(Save(f, "form.fdx"), "plain.pdf", false));
    const std::vector<TPdfCategory> fields = PdfFormFields(f.doc, PrintedLayout(f));
    QPageLayout a4, a5;
    PaperLayout(QStringLiteral("A4"), &a4);
    PaperLayout(QStringLiteral("A5"), &a5);
    struct Case {
        const char *what;
        QByteArray pdf;
        QPageLayout paper;
        int pages;
        QString reasonHas;
    };
    const Case cases[] = {
        {"not a PDF", "no PDF at all", a4, 1, QString()},
        {"cut short", pdf.left(pdf.size() / 2), a4, 1, QString()},
        {"pages missing", pdf, a4, 2, "2"},
        {"another paper", pdf, a5, 1, "595 842"},
    };
    for (const Case &c : cases) {
        QByteArray out;
        TText reason;
        EXPECT_FALSE(AddPdfFormFields(c.pdf, fields, TFormStamp(), c.paper, kDpi, c.pages, &out, &reason)) << c.what;
        EXPECT_FALSE(reason.source.isEmpty()) << c.what;
        if (!c.reasonHas.isEmpty()) {
            EXPECT_TRUE(reason.args.join(' ').contains(c.reasonHas))
                << c.what << ": " << reason.args.join(' ').toStdString();
        }
        EXPECT_TRUE(out.isEmpty()) << c.what;
    }
    QByteArray out;
    TText reason;
    EXPECT_TRUE(AddPdfFormFields(pdf, fields, TFormStamp(), a4, kDpi, 1, &out, &reason));
    EXPECT_TRUE(out.startsWith("%PDF"));
}

// A printer's paper has margins: the print loop draws from the top left of
// the printable area, and the widgets move with it.
TEST_F(FillablePdf, WidgetsFollowThePrintableAreaOfThePaper)
{
    if (!Have("qpdf"))
        GTEST_SKIP() << "qpdf is not installed";
    TTestForm f;
    f.Kat("A");
    f.Check("Ja", 0.5);
    f.Text("", 6, 1);
    const QPageLayout paper(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 30, 10, 10),
                            QPageLayout::Millimeter);
    const QRect printable = paper.paintRectPixels(kDpi);
    ASSERT_GT(printable.left(), 200);
    ASSERT_GT(printable.top(), 300);
    const TPageLayout layout = PrintedLayout(f, paper);
    const QString out = dir.filePath("margins.pdf");
    TError error;
    ASSERT_EQ(PrintPdfFile(out, f.Context(), paper, kDpi, TPdfKind::Fillable, &error), 1)
        << ErrorText(error, nullptr).toStdString();
    const TSeenPdf seen = QpdfView(out);
    ASSERT_EQ(seen.widgets.size(), size_t(2));
    const double pt = 72.0 / kDpi, top = seen.pageHeights[0];
    for (const TSeenWidget &w : seen.widgets) {
        // The text field has no label: its widget is the whole box.
        const TPlacedElement *e = FieldAt(layout, 0, w.type == QLatin1String("check") ? 0 : 1);
        const double x = printable.left() + e->x, y = printable.top() + e->y;
        const double want[4] = {x * pt, top - (y + e->h) * pt, (x + e->w) * pt, top - y * pt};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(w.rect[i], want[i], 1.0) << w.type.toStdString() << " coordinate " << i;
    }
}

} // namespace
