// The fillable PDF as other programs read it: qpdf lists its fields with
// their types, pages and places, poppler draws the same pages as the plain
// export, and values written by a script (PoDoFo here) read back.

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
#include <map>

namespace {

using namespace PoDoFo;

constexpr int kDpi = 300;

struct TRun {
    int code = -1;
    QByteArray out;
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
    return r;
}

// A widget as qpdf reports it.
struct TSeenWidget {
    QString fullName, type; // type: "text", "multi", "check", "radio"
    int page = 0;
    double rect[4] = {0, 0, 0, 0};
    QString onState; // buttons: the state name other than Off
    QString state;   // buttons: /AS without the slash
    QString value;
};

struct TSeenPdf {
    std::vector<TSeenWidget> widgets;
    std::vector<double> pageHeights; // MediaBox top of each page, in points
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
        // qpdf writes a text string as "u:" and its characters.
        w.value = field[QLatin1String("value")].toString();
        if (w.value.startsWith(QLatin1String("u:")))
            w.value = w.value.mid(2);
        const QJsonObject annotation = field[QLatin1String("annotation")].toObject();
        w.state = annotation[QLatin1String("appearancestate")].toString().mid(1);
        const QJsonObject widget = object(annotation[QLatin1String("object")].toString());
        const QJsonArray rect = widget[QLatin1String("/Rect")].toArray();
        for (int i = 0; i < 4 && i < rect.size(); ++i)
            w.rect[i] = rect[i].toDouble();
        const QJsonObject normal = widget[QLatin1String("/AP")].toObject()[QLatin1String("/N")].toObject();
        for (const QString &key : normal.keys())
            if (key != QLatin1String("/Off"))
                w.onState = key.mid(1);
        seen.widgets.push_back(w);
    }
    return seen;
}

bool Have(const char *program) { return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(); }

// Full name → field dictionary of a PDF opened with PoDoFo, walking the
// field tree as a form-filling script does.
void CollectFields(PdfMemDocument &doc, PdfObject *field, const QString &prefix, std::map<QString, PdfObject *> &out)
{
    if (field->IsReference())
        field = doc.GetObjects().GetObject(field->GetReference());
    PdfDictionary &d = field->GetDictionary();
    QString name = prefix;
    if (const PdfObject *t = d.GetKey(PdfName("T"))) {
        const QString part = QString::fromStdString(t->GetString().GetStringUtf8());
        name = prefix.isEmpty() ? part : prefix + QLatin1Char('.') + part;
    }
    PdfObject *kids = d.GetKey(PdfName("Kids"));
    // A radio group's kids are its widgets, not fields of their own.
    const bool terminal = d.HasKey(PdfName("FT")) || !kids;
    if (terminal) {
        out[name] = field;
        return;
    }
    for (PdfObject &kid : kids->GetArray())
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
    if (PdfObject *kids = field->GetDictionary().GetKey(PdfName("Kids")))
        for (PdfObject &kid : kids->GetArray())
            widgets.push_back(doc.GetObjects().GetObject(kid.GetReference()));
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
    if (PdfObject *kids = field->GetDictionary().GetKey(PdfName("Kids")))
        w = doc.GetObjects().GetObject(kids->GetArray()[0].GetReference());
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

class FillablePdf : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        PdfError::EnableLogging(false);
    }

    // Every kind: text fields short and tall, one with a label of two lines
    // and one too low for a line below its label, a check box, a row of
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
        TFormDocument doc;
        TLayoutSettings settings;
        TError error;
        EXPECT_TRUE(OpenFileWithName(fdx, doc, settings, &error)) << ErrorText(error, nullptr).toStdString();
        TPagePictures pictures;
        pictures.Load(settings, doc.afilename);
        QPageLayout paper;
        PaperLayout(QStringLiteral("A4"), &paper);
        const TRenderContext ctx{&doc, &settings, &pictures, PaperPage(paper, kDpi)};
        EXPECT_GT(PrintPdfFile(out, ctx, paper, kDpi, fillable ? TPdfKind::Fillable : TPdfKind::Plain, &error), 0)
            << name.toStdString() << ": " << ErrorText(error, nullptr).toStdString();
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

TEST_F(FillablePdf, QpdfListsEveryFieldOnItsBox)
{
    if (!Have("qpdf"))
        GTEST_SKIP() << "qpdf is not installed";
    TTestForm f;
    EveryKind(f);
    const TPageLayout layout = PrintedLayout(f);
    // The fixture shows what it is meant to: a short box has room for one
    // line below its label, the low one has none, the long run takes two
    // rows, and the last category starts a page of its own.
    const int lineH = layout.fonts.textLabelTH;
    ASSERT_GE(FieldAt(layout, 0, 0)->h - lineH, lineH);
    ASSERT_LE(FieldAt(layout, 0, 0)->h - lineH, 2 * lineH);
    ASSERT_LT(FieldAt(layout, 0, 4)->h - lineH, lineH);
    ASSERT_NE(FieldAt(layout, 2, 2)->y, FieldAt(layout, 2, 3)->y);
    ASSERT_EQ(FieldAt(layout, 2, 3)->y, FieldAt(layout, 2, 4)->y);
    ASSERT_EQ(FieldAt(layout, 3, 1)->page, 2);
    ASSERT_EQ(layout.pages, 2);

    const TSeenPdf seen = QpdfView(Export(Save(f, "form.fdx"), "form.pdf", true));
    ASSERT_EQ(seen.pageHeights.size(), size_t(2));

    struct Expected {
        const char *name;
        const char *type;
        int category;
        std::vector<int> fields;
        std::vector<const char *> states; // radio groups: the state of each box
        int labelLines = 0;               // text fields: the label lines above the widget
    };
    const Expected expected[] = {
        {"Kunde.Name", "text", 0, {0}, {}, 1},
        {"Kunde.Name 2", "text", 0, {1}, {}, 1},
        {"Kunde.Tel", "text", 0, {2}, {}, 1},
        {"Kunde.Bemerkung (freiwillig)", "multi", 0, {3}, {}, 2},
        {"Kunde.Klein", "text", 0, {4}, {}, 0},
        {"Kunde.Neukunde", "check", 0, {5}, {"Yes"}},
        {"Kunde.Auswahl", "radio", 0, {6, 7, 8}, {"ja", "nein", "ja 2"}},
        {"Kunde.Grund", "text", 0, {9}, {}, 1},
        {"Kunde.Auswahl 2", "radio", 0, {10, 11}, {"gut", "schlecht"}},
        {"Kunde 2.Name", "text", 1, {0}, {}, 1},
        {"zB Lieferung.Öko", "check", 2, {0}, {"Yes"}},
        {"zB Lieferung.Auswahl", "radio", 2, {1, 2}, {"Antwort mit etwas Text 1", "Antwort mit etwas Text 2"}},
        {"zB Lieferung.Auswahl 2", "radio", 2, {3, 4}, {"Antwort mit etwas Text 3", "Antwort mit etwas Text 4"}},
        {"Anhang.Letzte Seite", "check", 3, {0}, {"Yes"}},
        {"Anhang.Notiz", "multi", 3, {1}, {}, 1},
    };
    size_t widgets = 0;
    const double pt = 72.0 / kDpi;
    for (const Expected &x : expected) {
        std::vector<const TSeenWidget *> found;
        for (const TSeenWidget &w : seen.widgets)
            if (w.fullName == QString::fromUtf8(x.name))
                found.push_back(&w);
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
            // left; a text field's widget starts below its label.
            const double top = seen.pageHeights[size_t(e->page) - 1];
            const int band = x.labelLines * layout.fonts.textLabelTH;
            const double want[4] = {e->x * pt, top - (e->y + e->h) * pt, (e->x + e->w) * pt, top - (e->y + band) * pt};
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(w.rect[i], want[i], 1.0) << x.name << " box " << k << " coordinate " << i;
        }
    }
    EXPECT_EQ(seen.widgets.size(), widgets) << "only the fields expected";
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

TEST_F(FillablePdf, ValuesWrittenByAScriptReadBack)
{
    if (!Have("qpdf"))
        GTEST_SKIP() << "qpdf is not installed";
    TTestForm f;
    EveryKind(f);
    const QString fillable = Export(Save(f, "form.fdx"), "fillable.pdf", true);
    const QString filled = dir.filePath("filled.pdf");
    const QString text = QStringLiteral("Müller & Söhne (Zweigstelle)");
    const QString note = QStringLiteral("Zeile 1\nZeile 2 – mit Gedankenstrich");
    Refill(fillable, filled, [&](PdfMemDocument &doc, std::map<QString, PdfObject *> &fields) {
        ASSERT_TRUE(fields.count("Kunde.Name 2"));
        const QByteArray t = text.toUtf8(), n = note.toUtf8();
        fields["Kunde.Name 2"]->GetDictionary().AddKey(PdfName("V"),
                                                       PdfString(reinterpret_cast<const pdf_utf8 *>(t.constData())));
        fields["Anhang.Notiz"]->GetDictionary().AddKey(PdfName("V"),
                                                       PdfString(reinterpret_cast<const pdf_utf8 *>(n.constData())));
        SetButton(doc, fields["Kunde.Neukunde"], "Yes");
        SetButton(doc, fields["Kunde.Auswahl"], "ja 2");
        SetButton(doc, fields["zB Lieferung.Auswahl 2"], "Antwort mit etwas Text 4");
    });
    std::map<QString, QString> values;
    std::map<QString, std::vector<QString>> states;
    for (const TSeenWidget &w : QpdfView(filled).widgets) {
        values[w.fullName] = w.value;
        states[w.fullName].push_back(w.state);
    }
    EXPECT_EQ(values["Kunde.Name 2"], text);
    EXPECT_EQ(values["Anhang.Notiz"], note);
    EXPECT_EQ(values["Kunde.Name"], QString()) << "the field beside it stays empty";
    EXPECT_EQ(values["Kunde.Neukunde"], QStringLiteral("/Yes"));
    EXPECT_EQ(states["Kunde.Neukunde"], std::vector<QString>{QStringLiteral("Yes")});
    EXPECT_EQ(values["Kunde.Auswahl"], QStringLiteral("/ja 2"));
    EXPECT_EQ(states["Kunde.Auswahl"], (std::vector<QString>{"Off", "Off", "ja 2"}))
        << "the second \"ja\" has a value of its own";
    EXPECT_EQ(values["zB Lieferung.Auswahl 2"], QStringLiteral("/Antwort mit etwas Text 4"));
    EXPECT_EQ(values["zB Lieferung.Auswahl"], QStringLiteral("/Off"));
    EXPECT_EQ(values["Kunde.Auswahl 2"], QStringLiteral("/Off"));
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
                EXPECT_EQ(w.value, QLatin1Char('/') + choices[k]);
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
        EXPECT_FALSE(AddPdfFormFields(c.pdf, fields, c.paper, kDpi, c.pages, &out, &reason)) << c.what;
        EXPECT_FALSE(reason.source.isEmpty()) << c.what;
        if (!c.reasonHas.isEmpty()) {
            EXPECT_TRUE(reason.args.join(' ').contains(c.reasonHas))
                << c.what << ": " << reason.args.join(' ').toStdString();
        }
        EXPECT_TRUE(out.isEmpty()) << c.what;
    }
    QByteArray out;
    TText reason;
    EXPECT_TRUE(AddPdfFormFields(pdf, fields, a4, kDpi, 1, &out, &reason));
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
