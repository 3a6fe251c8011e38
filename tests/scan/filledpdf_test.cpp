// Answers that came back as filled fillable PDFs: filled by pdf.js, MuPDF
// and pypdf, every column reads back as set; a filled PDF of another form or
// version is foreign; anything else is refused with a reason.

#include "scan/filledpdf.h"

#include "core/projectfile.h"
#include "language/errortext.h"
#include "layout/fingerprint.h"
#include "layout/pagepictures.h"
#include "layout/picturecache.h"
#include "layout/printjob.h"
#include "layout/textwidth.h"
#include "tests/layout/layoutfixture.h"
#include "tests/testfiles.h"

#include <QProcess>
#include <QRandomGenerator>

#include <podofo/podofo.h>

#include <gtest/gtest.h>

namespace {

constexpr int kDpi = 300;

struct TRun {
    int code = -1;
    QByteArray err;
};

TRun RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    TRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.err = p.readAllStandardError();
    return r;
}

// Full field name → the text to type or the state to choose.
using TValues = std::vector<std::pair<QString, QString>>;

QStringList Assignments(const TValues &values)
{
    QStringList args;
    for (const auto &v : values)
        args << v.first + QLatin1Char('=') + v.second;
    return args;
}

// As pdf.js's viewer fills a form and saves it (saveDocument).
bool FillWithPdfjs(const QString &in, const QString &out, const TValues &values, QByteArray *err)
{
    const TRun r = RunTool(QStringLiteral("node"), QStringList{QStringLiteral(FORMIDEX_PDFJS_SCRIPT),
                                                               QStringLiteral(FORMIDEX_PDFJS_MODULES), in, out} +
                                                       Assignments(values));
    *err = r.err;
    return r.code == 0;
}

// As a MuPDF viewer: text typed in, buttons clicked, saved by mutool.
bool FillWithMupdf(const QString &in, const QString &out, const TValues &values, QByteArray *err)
{
    const TRun r = RunTool(QStringLiteral("mutool"),
                           QStringList{QStringLiteral("run"), QStringLiteral(FORMIDEX_MUPDF_SCRIPT), in, out} +
                               Assignments(values));
    *err = r.err;
    return r.code == 0;
}

// As a Python script with pypdf.
bool FillWithPypdf(const QString &in, const QString &out, const TValues &values, QByteArray *err)
{
    const TRun r = RunTool(QStringLiteral("/usr/bin/python3"),
                           QStringList{QStringLiteral(FORMIDEX_PYPDF_SCRIPT), in, out} + Assignments(values));
    *err = r.err;
    return r.code == 0;
}

// As a pypdf script that copies the document's root alone, which leaves the
// document's Info behind: the stamp is kept as the form is.
bool FillWithPypdfRootOnly(const QString &in, const QString &out, const TValues &values, QByteArray *err)
{
    const TRun r = RunTool(QStringLiteral("/usr/bin/python3"),
                           QStringList{QStringLiteral(FORMIDEX_PYPDF_SCRIPT), QStringLiteral("--root-only"), in, out} +
                               Assignments(values));
    *err = r.err;
    return r.code == 0;
}

struct TFiller {
    const char *name;
    bool (*fill)(const QString &in, const QString &out, const TValues &values, QByteArray *err);
};
const TFiller kFillers[] = {{"pdf.js", FillWithPdfjs},
                            {"MuPDF", FillWithMupdf},
                            {"pypdf", FillWithPypdf},
                            {"pypdf, the root alone", FillWithPypdfRootOnly}};

// A form as the reading sees it: laid out on the printer page the stamp of
// its fillable PDF names, its columns and its fingerprint.
struct TReadForm {
    std::vector<TAnswerColumn> columns;
    std::vector<TPdfCategory> fields;
    QString fingerprint;
};

TReadForm LayOut(const QString &fdx, const TPrinterPage &printer)
{
    TFormDocument doc;
    TLayoutSettings settings;
    TError error;
    EXPECT_TRUE(OpenFileWithName(fdx, doc, settings, &error)) << ErrorText(error, nullptr).toStdString();
    QImage device = MakeCanvasImage(1, 1, printer.dpi);
    TTextMeasurer measurer(&device);
    TPictureCache pictures(doc.afilename);
    const TPageLayout layout = LayoutForm(doc, settings, TLayoutInput{printer, printer.dpi, 100}, measurer, pictures);
    return TReadForm{AnswerColumns(doc, layout), PdfFormFields(doc, layout), FormFingerprint(doc, layout)};
}

// What one filling sets and what each column must read.
struct TFilling {
    TValues values;
    std::vector<QString> expected;
    std::vector<int> chosen; // choice columns: the box marked, -1 for none
};

// Fills about two thirds of the columns, `seed` varying which: check
// boxes ticked, a choice of each run (its last box included, on whichever
// row the layout put it), text with umlauts, and lines in multi-line fields.
TFilling Plan(const TReadForm &form, int seed)
{
    TFilling f;
    std::vector<bool> multiLine;
    for (const TPdfCategory &category : form.fields)
        for (const TPdfField &field : category.fields)
            multiLine.push_back(field.multiLine);
    EXPECT_EQ(multiLine.size(), form.columns.size());
    for (size_t i = 0; i < form.columns.size(); ++i) {
        const TAnswerColumn &c = form.columns[i];
        const size_t n = i + size_t(seed);
        f.chosen.push_back(-1);
        switch (c.kind) {
        case TAnswerKind::Check:
            f.expected.push_back(n % 3 ? QStringLiteral("1") : QStringLiteral("0"));
            if (n % 3)
                f.values.push_back({c.name, QStringLiteral("Yes")});
            break;
        case TAnswerKind::Choice: {
            const size_t k = n % (c.boxes.size() + 1);
            if (k == c.boxes.size()) {
                f.expected.push_back(QString());
                break;
            }
            f.values.push_back({c.name, c.boxes[k].value});
            f.expected.push_back(c.boxes[k].label);
            f.chosen.back() = int(k);
            break;
        }
        case TAnswerKind::Text: {
            if (n % 4 == 3) {
                f.expected.push_back(QString());
                break;
            }
            QString text = QStringLiteral("Antwort %1: Größe, Übergröße & Maß – 5 €").arg(n);
            if (i < multiLine.size() && multiLine[i])
                text += QStringLiteral("\nzweite Zeile (äöü)\ndritte Zeile");
            f.values.push_back({c.name, text});
            f.expected.push_back(text);
            break;
        }
        }
    }
    return f;
}

class FilledPdf : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Check boxes, a run of single-answer boxes long enough to wrap onto a
    // second row, names that repeat, umlauts in names and labels, and a
    // multi-line text field.
    QString Fixture(const QString &name, const QString &firstLabel = QStringLiteral("Name"))
    {
        TTestForm f;
        f.Kat("Persönliches");
        f.Text(firstLabel, 6, 1);
        f.Text("Name", 6, 1);
        f.Text("Straße", 8, 1);
        f.Check("Neukunde", 0.5);
        f.Check("Neukunde", 0.5);
        f.Kat("Zufriedenheit");
        for (int i = 1; i <= 6; ++i)
            f.Radio(QStringLiteral("Antwort Nummer %1 mit längerem Text").arg(i), 0.5);
        f.Text("Grund", 8, 1);
        f.Radio("ja", 0.5);
        f.Radio("nein", 0.5);
        f.Radio("ja", 0.5);
        f.Kat("Persönliches");
        f.Check("Öko", 0.5);
        f.Text("Bemerkungen", 16, 4);
        return f.SaveAs(dir.filePath(name));
    }

    // The project file exported as --export-pdf does, on A4 at `dpi`.
    QString Export(const QString &fdx, const QString &name, bool fillable, int dpi = kDpi)
    {
        const QString out = dir.filePath(name);
        ExportPdf(fdx, out, fillable ? TPdfKind::Fillable : TPdfKind::Plain, dpi);
        return out;
    }

    QTemporaryDir dir;
};

TPrinterPage A4At(int dpi)
{
    QPageLayout paper;
    PaperLayout(QStringLiteral("A4"), &paper);
    return PaperPage(paper, dpi);
}

TEST_F(FilledPdf, TheStampNamesTheFormAsLaidOutAgain)
{
    const QString fdx = QStringLiteral(FORMIDEX_DATA_DIR "/test.fdx");
    for (const int dpi : {kDpi, 600}) {
        SCOPED_TRACE(dpi);
        const QByteArray pdf = ReadFileBytes(Export(fdx, QStringLiteral("test-%1.pdf").arg(dpi), true, dpi));
        TText reason;
        const std::optional<TFormStamp> stamp = FilledPdfStamp(pdf, &reason);
        ASSERT_TRUE(stamp) << reason.source.toStdString();
        EXPECT_EQ(stamp->printer.width, A4At(dpi).width);
        EXPECT_EQ(stamp->printer.height, A4At(dpi).height);
        EXPECT_EQ(stamp->printer.dpi, dpi);
        // The form laid out again on that page, as a reading does, is the
        // one exported.
        EXPECT_EQ(stamp->fingerprint, LayOut(fdx, stamp->printer).fingerprint);
        EXPECT_TRUE(IsFormidexFilledPdf(pdf));
    }
    // The stamp says which resolution: the form laid out at another one is
    // another fingerprint, so the reading must lay it out on the stamp's.
    EXPECT_NE(LayOut(fdx, A4At(kDpi)).fingerprint, LayOut(fdx, A4At(600)).fingerprint);
}

TEST_F(FilledPdf, EveryFillerReadsBackAsSet)
{
    const QString forms[] = {QStringLiteral(FORMIDEX_DATA_DIR "/test.fdx"), Fixture(QStringLiteral("fixture.fdx"))};
    int formNo = 0;
    for (const QString &fdx : forms) {
        ++formNo;
        const QString fillable = Export(fdx, QStringLiteral("form%1.pdf").arg(formNo), true);
        const TReadForm form = LayOut(fdx, A4At(kDpi));
        ASSERT_FALSE(form.columns.empty());
        // The empty form reads as such: nothing ticked, nothing typed.
        {
            TCopyAnswers answers;
            TText reason;
            ASSERT_TRUE(ReadFilledPdf(ReadFileBytes(fillable), form.columns, form.fingerprint, &answers, &reason))
                << reason.source.toStdString();
            for (size_t c = 0; c < form.columns.size(); ++c)
                EXPECT_EQ(answers.values[c],
                          form.columns[c].kind == TAnswerKind::Check ? QStringLiteral("0") : QString());
        }
        int seed = 0;
        for (const TFiller &filler : kFillers) {
            SCOPED_TRACE(QStringLiteral("%1 filled by %2").arg(fdx, QLatin1String(filler.name)).toStdString());
            const TFilling filling = Plan(form, seed++);
            EXPECT_GE(filling.values.size(), form.columns.size() / 2);
            const QString filled = dir.filePath(QStringLiteral("form%1-%2.pdf").arg(formNo).arg(seed));
            QByteArray err;
            ASSERT_TRUE(filler.fill(fillable, filled, filling.values, &err)) << err.toStdString();
            const QByteArray pdf = ReadFileBytes(filled);
            EXPECT_TRUE(IsFormidexFilledPdf(pdf));
            TCopyAnswers answers;
            answers.copy = 7;
            TText reason;
            bool foreign = true;
            ASSERT_TRUE(ReadFilledPdf(pdf, form.columns, form.fingerprint, &answers, &reason, &foreign))
                << reason.source.toStdString();
            EXPECT_FALSE(foreign);
            EXPECT_EQ(answers.copy, 7) << "the copy number is the caller's";
            ASSERT_EQ(answers.values.size(), form.columns.size());
            ASSERT_EQ(answers.boxes.size(), form.columns.size());
            for (size_t c = 0; c < form.columns.size(); ++c) {
                const TAnswerColumn &column = form.columns[c];
                EXPECT_EQ(answers.values[c].toStdString(), filling.expected[c].toStdString())
                    << column.name.toStdString();
                ASSERT_EQ(answers.boxes[c].size(), column.boxes.size()) << column.name.toStdString();
                for (size_t b = 0; b < column.boxes.size(); ++b) {
                    const bool marked = column.kind == TAnswerKind::Choice
                                            ? filling.chosen[c] == int(b)
                                            : !filling.expected[c].isEmpty() && filling.expected[c] != "0";
                    EXPECT_EQ(answers.boxes[c][b].state, marked ? TBoxState::Marked : TBoxState::Empty)
                        << column.name.toStdString() << " box " << b;
                }
            }
        }
    }
}

// The fixture has what the columns must tell apart: repeated names, a run
// over two rows, umlauts.
TEST_F(FilledPdf, TheFixtureHasWhatTheReadingMustTellApart)
{
    const QString fdx = Fixture(QStringLiteral("fixture.fdx"));
    const TReadForm form = LayOut(fdx, A4At(kDpi));
    QStringList names;
    for (const TAnswerColumn &c : form.columns)
        names << c.name;
    EXPECT_TRUE(names.contains(QStringLiteral("Persönliches.Name")));
    EXPECT_TRUE(names.contains(QStringLiteral("Persönliches.Name 2")));
    EXPECT_TRUE(names.contains(QStringLiteral("Persönliches.Neukunde 2")));
    EXPECT_TRUE(names.contains(QStringLiteral("Persönliches 2.Öko")));
    const auto run = std::find_if(form.columns.begin(), form.columns.end(),
                                  [](const TAnswerColumn &c) { return c.name == "Zufriedenheit.Auswahl"; });
    ASSERT_NE(run, form.columns.end());
    ASSERT_EQ(run->boxes.size(), 6u);
    EXPECT_NE(run->boxes.front().rect.top(), run->boxes.back().rect.top()) << "the run wraps onto a second row";
}

// A PDF whose AcroForm lost the stamp, as a fillable PDF from before it.
QByteArray WithoutStamp(const QByteArray &pdf)
{
    using namespace PoDoFo;
    PdfMemDocument doc;
    doc.LoadFromBuffer(pdf.constData(), long(pdf.size()));
    PdfObject *form = doc.GetCatalog()->GetDictionary().GetKey(PdfName("AcroForm"));
    form = doc.GetObjects().GetObject(form->GetReference());
    form->GetDictionary().RemoveKey(PdfName(kFormStampKey));
    PdfRefCountedBuffer buffer;
    PdfOutputDevice device(&buffer);
    doc.Write(&device);
    return QByteArray(buffer.GetBuffer(), qsizetype(device.GetLength()));
}

TEST_F(FilledPdf, AnotherFormOrVersionIsForeign)
{
    const QString fdx = Fixture(QStringLiteral("fixture.fdx"));
    const TReadForm form = LayOut(fdx, A4At(kDpi));
    const TReadForm other = LayOut(QStringLiteral(FORMIDEX_DATA_DIR "/test.fdx"), A4At(kDpi));
    // The same form with one field's label changed: no box moves, but the
    // column it is read into is another.
    const QString older = Fixture(QStringLiteral("older.fdx"), QStringLiteral("Vorname"));
    ASSERT_NE(LayOut(older, A4At(kDpi)).fingerprint, form.fingerprint);

    auto filled = [&](const QString &source, const QString &name) {
        const QString out = dir.filePath(name);
        QByteArray err;
        EXPECT_TRUE(FillWithMupdf(source, out, {{"Persönliches.Straße", "Hauptstraße 1"}}, &err)) << err.toStdString();
        return ReadFileBytes(out);
    };
    const QByteArray own = filled(Export(fdx, QStringLiteral("own.pdf"), true), QStringLiteral("own-filled.pdf"));
    struct Case {
        const char *what;
        QByteArray pdf;
        const TReadForm *readAs;
        QString reasonHas;
    };
    const Case cases[] = {
        {"another form's filled PDF", own, &other, form.fingerprint},
        {"an older version's filled PDF",
         filled(Export(older, QStringLiteral("older.pdf"), true), QStringLiteral("older-filled.pdf")), &form,
         LayOut(older, A4At(kDpi)).fingerprint},
        {"a filled PDF without the stamp", WithoutStamp(own), &form, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(IsFormidexFilledPdf(c.pdf)) << "a form of this program, listed for review";
        TCopyAnswers answers;
        TText reason;
        bool foreign = false;
        EXPECT_FALSE(ReadFilledPdf(c.pdf, c.readAs->columns, c.readAs->fingerprint, &answers, &reason, &foreign));
        EXPECT_TRUE(foreign);
        EXPECT_FALSE(reason.source.isEmpty());
        EXPECT_TRUE(answers.values.empty()) << "no row";
        if (!c.reasonHas.isEmpty()) {
            EXPECT_TRUE(reason.args.contains(c.reasonHas)) << reason.args.join(' ').toStdString();
        }
    }
    // Its own form reads it.
    TCopyAnswers answers;
    TText reason;
    ASSERT_TRUE(ReadFilledPdf(own, form.columns, form.fingerprint, &answers, &reason));
    const auto at = std::find_if(form.columns.begin(), form.columns.end(),
                                 [](const TAnswerColumn &c) { return c.name == "Persönliches.Straße"; });
    ASSERT_NE(at, form.columns.end());
    EXPECT_EQ(answers.values[size_t(at - form.columns.begin())], QStringLiteral("Hauptstraße 1"));
}

// The filled PDF with the field `name` of its first category taken out of
// the form, as a tool that edits forms may leave it.
QByteArray WithoutField(const QByteArray &pdf, const std::string &name)
{
    using namespace PoDoFo;
    PdfMemDocument doc;
    doc.LoadFromBuffer(pdf.constData(), long(pdf.size()));
    auto resolved = [&](PdfObject *o) { return o->IsReference() ? doc.GetObjects().GetObject(o->GetReference()) : o; };
    PdfObject *form = resolved(doc.GetCatalog()->GetDictionary().GetKey(PdfName("AcroForm")));
    PdfObject *category = resolved(&form->GetDictionary().GetKey(PdfName("Fields"))->GetArray()[0]);
    PdfArray &kids = resolved(category->GetDictionary().GetKey(PdfName("Kids")))->GetArray();
    for (auto kid = kids.begin(); kid != kids.end(); ++kid) {
        if (resolved(&*kid)->GetDictionary().GetKey(PdfName("T"))->GetString().GetStringUtf8() == name) {
            kids.erase(kid);
            break;
        }
    }
    PdfRefCountedBuffer buffer;
    PdfOutputDevice device(&buffer);
    doc.Write(&device);
    return QByteArray(buffer.GetBuffer(), qsizetype(device.GetLength()));
}

// A field the file lacks is no answer "not ticked": it reads empty, and its
// boxes say that nothing is known of it.
TEST_F(FilledPdf, AFieldTheFileLacksIsUnknown)
{
    const QString fdx = Fixture(QStringLiteral("fixture.fdx"));
    const TReadForm form = LayOut(fdx, A4At(kDpi));
    const QString filled = dir.filePath(QStringLiteral("filled.pdf"));
    QByteArray err;
    ASSERT_TRUE(FillWithMupdf(Export(fdx, QStringLiteral("form.pdf"), true), filled,
                              {{"Persönliches.Neukunde 2", "Yes"}, {"Persönliches.Straße", "Hauptstraße 1"}}, &err))
        << err.toStdString();
    const QByteArray pdf = WithoutField(ReadFileBytes(filled), "Neukunde 2");
    TCopyAnswers answers;
    TText reason;
    ASSERT_TRUE(ReadFilledPdf(pdf, form.columns, form.fingerprint, &answers, &reason)) << reason.source.toStdString();
    int checked = 0;
    for (size_t c = 0; c < form.columns.size(); ++c) {
        const QString &name = form.columns[c].name;
        const bool lacking = name == QStringLiteral("Persönliches.Neukunde 2");
        if (name == QStringLiteral("Persönliches.Straße")) {
            EXPECT_EQ(answers.values[c], QStringLiteral("Hauptstraße 1"));
            ++checked;
        }
        if (lacking) {
            EXPECT_EQ(answers.values[c], QString());
            ++checked;
        }
        for (const TBoxReading &box : answers.boxes[c])
            EXPECT_EQ(box.confidence, lacking ? 0.0 : 1.0) << name.toStdString();
    }
    EXPECT_EQ(checked, 2) << "both columns are in the form";
}

// A filler that packs the dictionaries into object streams, where the stamp
// is not in plain sight: found all the same.
TEST_F(FilledPdf, StampInsideObjectStreams)
{
    const QString fdx = Fixture(QStringLiteral("fixture.fdx"));
    const TReadForm form = LayOut(fdx, A4At(kDpi));
    const TFilling filling = Plan(form, 1);
    const QString filled = dir.filePath(QStringLiteral("filled.pdf"));
    QByteArray err;
    ASSERT_TRUE(FillWithMupdf(Export(fdx, QStringLiteral("form.pdf"), true), filled, filling.values, &err));
    const QString packed = dir.filePath(QStringLiteral("packed.pdf"));
    const TRun r = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), filled, packed});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QByteArray pdf = ReadFileBytes(packed);
    ASSERT_FALSE(pdf.contains(QByteArray("/") + kFormStampKey)) << "the stamp is packed";
    EXPECT_TRUE(IsFormidexFilledPdf(pdf));
    TCopyAnswers answers;
    TText reason;
    ASSERT_TRUE(ReadFilledPdf(pdf, form.columns, form.fingerprint, &answers, &reason)) << reason.source.toStdString();
    EXPECT_EQ(answers.values, filling.expected);
}

// A PDF whose catalog, holding the stamp behind `padding`, lies in an object
// stream packed with `filters`, found through a cross-reference stream.
QByteArray PackedPdf(const QByteArray &key, const QByteArray &padding, const QByteArray &filters)
{
    const QByteArray objects =
        "1 0 " + padding + "<< /Type /Catalog /AcroForm << " + key + " (0123456789abcdef;1;1;600) >> >>";
    const QByteArray packed = qCompress(objects, 9).mid(4); // without Qt's length in front
    QByteArray pdf = "%PDF-1.7\n";
    const qsizetype stream = pdf.size();
    pdf += "2 0 obj\n<< /Type /ObjStm /N 1 /First 4 /Filter " + filters + " /Length " +
           QByteArray::number(packed.size()) + " >>\nstream\n" + packed + "\nendstream\nendobj\n";
    const qsizetype xref = pdf.size();
    auto entry = [](int type, qsizetype field, int index) {
        const char bytes[] = {char(type),  char(field >> 24), char(field >> 16), char(field >> 8),
                              char(field), char(index >> 8),  char(index)};
        return QByteArray(bytes, sizeof bytes);
    };
    const QByteArray entries = entry(0, 0, 0xFFFF) + entry(2, 2, 0) + entry(1, stream, 0) + entry(1, xref, 0);
    pdf += "3 0 obj\n<< /Type /XRef /Size 4 /W [1 4 2] /Root 1 0 R /Length " + QByteArray::number(entries.size()) +
           " >>\nstream\n" + entries + "\nendstream\nendobj\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

TEST_F(FilledPdf, NoFilledFormIsRefusedWithAReason)
{
    const QString fdx = Fixture(QStringLiteral("fixture.fdx"));
    const TReadForm form = LayOut(fdx, A4At(kDpi));
    const QByteArray fillable = ReadFileBytes(Export(fdx, QStringLiteral("form.pdf"), true));
    const QByteArray plain = ReadFileBytes(Export(fdx, QStringLiteral("plain.pdf"), false));
    QByteArray noise(4096, Qt::Uninitialized);
    QRandomGenerator random(24);
    for (char &c : noise)
        c = char(random.bounded(256));
    const QByteArray key = QByteArray("/") + kFormStampKey;
    struct Case {
        const char *what;
        QByteArray pdf;
        bool looksLikeOne; // the stamp's key in plain sight
        // Refused before PoDoFo acts on what the file claims: the words
        // the reason then holds.
        const char *refusedFor = nullptr;
    };
    const Case cases[] = {
        {"nothing", QByteArray(), false},
        {"no PDF", "Name;Vorname\nMeier;Anna\n", false},
        {"noise", noise, false},
        {"noise behind a header", "%PDF-1.7\n" + noise, false},
        {"noise with the stamp's key", "%PDF-1.7\n" + key + " (0123456789abcdef;1;1;600)\n" + noise, true},
        {"a claim of millions of objects",
         "%PDF-1.4\n1 0 obj\n<< /AcroForm << " + key +
             " (0123456789abcdef;1;1;600) >> >>\nendobj\ntrailer\n<< /Size 200000000 /Root 1 0 R >>\n%%EOF\n",
         true, "mehr Objekte"},
        {"a table of millions of objects",
         "%PDF-1.4\n1 0 obj\n<< /AcroForm << " + key +
             " (0123456789abcdef;1;1;600) >> >>\nendobj\nxref\n0 8000000\n0000000000 65535 f \n"
             "0000000009 00000 n \ntrailer\n<< /Size 2 /Root 1 0 R >>\nstartxref\n90\n%%EOF\n",
         true, "mehr Objekte"},
        {"an object stream that unpacks to 16 MiB", PackedPdf(key, QByteArray(16 << 20, ' '), "/FlateDecode"), true,
         "viel größer"},
        {"an object stream packed twice", PackedPdf(key, QByteArray(), "[/FlateDecode /RunLengthDecode]"), true,
         "viel größer"},
        {"the plain print", plain, false},
        {"cut to a quarter", fillable.left(fillable.size() / 4), true},
        {"cut in half", fillable.left(fillable.size() / 2), true},
        {"cut before its end", fillable.left(fillable.size() - 40), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The stamp in plain sight is taken as the file shows it; the
        // fields are read only from a file that holds the form.
        if (!c.looksLikeOne) {
            EXPECT_FALSE(IsFormidexFilledPdf(c.pdf));
            TText stampReason;
            EXPECT_FALSE(FilledPdfStamp(c.pdf, &stampReason));
            EXPECT_FALSE(stampReason.source.isEmpty());
        }
        TCopyAnswers answers;
        TText reason;
        bool foreign = true;
        EXPECT_FALSE(ReadFilledPdf(c.pdf, form.columns, form.fingerprint, &answers, &reason, &foreign));
        EXPECT_FALSE(foreign) << "no form at all is not a foreign one";
        EXPECT_FALSE(reason.source.isEmpty());
        EXPECT_EQ(c.refusedFor && reason.source.contains(QString::fromUtf8(c.refusedFor)), bool(c.refusedFor))
            << reason.source.toStdString();
        EXPECT_TRUE(answers.values.empty());
    }
}

} // namespace
