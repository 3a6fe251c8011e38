// Reading filled fillable PDFs: the sample form data/test.fdx exported
// fillable (A4, 600 dpi) and filled 100 ways through PoDoFo (text in every
// text field, check boxes and a choice in every run varying), read 1,000
// times in all, one file after the other on one core.
//
// "Read": ReadFilledPdf alone. "AsTheReaderDoes": what a reading does with
// each PDF it is given: the cheap check, the stamp, then the fields. Each
// read is compared with the values filled in; a difference stops the bench.

#include "core/document.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "layout/fingerprint.h"
#include "layout/pagepictures.h"
#include "layout/picturecache.h"
#include "layout/printjob.h"
#include "layout/textwidth.h"
#include "scan/filledpdf.h"

#include <QFile>
#include <QTemporaryDir>

#include <podofo/podofo.h>

#include <benchmark/benchmark.h>

namespace {

using namespace PoDoFo;

// The number of differently filled copies. ReadAll takes copy i % kVariants, so 1,000 reads use
// each copy ten times.
constexpr int kVariants = 100;

// Built once and shared by both reads. columns and fingerprint come from the re-laid-out form,
// filled[v] holds variant v's PDF, and expected[v] holds the values its columns must read, in
// column order. A non-empty failure means building stopped early and every run is skipped.
struct TBenchForm {
    std::vector<TAnswerColumn> columns;
    QString fingerprint;
    std::vector<QByteArray> filled;
    std::vector<std::vector<QString>> expected;
    QString failure;
};

// Follows one indirect reference to its object. A direct object, or null, comes back unchanged.
PdfObject *Resolved(PdfMemDocument &doc, PdfObject *o)
{
    return o && o->IsReference() ? doc.GetObjects().GetObject(o->GetReference()) : o;
}

// Full name → field dictionary, category and field as the program writes them.
std::map<QString, PdfObject *> Fields(PdfMemDocument &doc)
{
    std::map<QString, PdfObject *> out;
    // Walks two levels: the top-level Fields entries are categories, and each category's Kids are
    // its fields. Each key is the category's T and the field's T, joined with a dot.
    PdfObject *form = Resolved(doc, doc.GetCatalog()->GetDictionary().GetKey(PdfName("AcroForm")));
    for (PdfObject &c : form->GetDictionary().GetKey(PdfName("Fields"))->GetArray()) {
        PdfObject *category = Resolved(doc, &c);
        const QString prefix =
            QString::fromStdString(category->GetDictionary().GetKey(PdfName("T"))->GetString().GetStringUtf8());
        for (PdfObject &f : Resolved(doc, category->GetDictionary().GetKey(PdfName("Kids")))->GetArray()) {
            PdfObject *field = Resolved(doc, &f);
            // A later field with the same full name replaces the earlier one in the map.
            out[prefix + QLatin1Char('.') +
                QString::fromStdString(field->GetDictionary().GetKey(PdfName("T"))->GetString().GetStringUtf8())] =
                field;
        }
    }
    return out;
}

// The fillable PDF filled as variant `v`, and the values each column reads.
QByteArray Fill(const QByteArray &fillable, const std::vector<TAnswerColumn> &columns, int v,
                std::vector<QString> *expected)
{
    PdfMemDocument doc;
    // Every variant starts from the same unfilled bytes, so fills never build on one another.
    doc.LoadFromBuffer(fillable.constData(), long(fillable.size()));
    std::map<QString, PdfObject *> fields = Fields(doc);
    for (size_t c = 0; c < columns.size(); ++c) {
        // at() throws when a column's name has no field in the PDF.
        PdfDictionary &d = fields.at(columns[c].name)->GetDictionary();
        switch (columns[c].kind) {
        case TAnswerKind::Text: {
            const QString text = QStringLiteral("Antwort %1 in Spalte %2: Größe").arg(v).arg(c);
            const QByteArray utf8 = text.toUtf8();
            d.AddKey(PdfName("V"), PdfString(reinterpret_cast<const pdf_utf8 *>(utf8.constData())));
            expected->push_back(text);
            break;
        }
        case TAnswerKind::Check: {
            // A box is on when v + c is odd. Variant 0 leaves column 0 off and column 1 on, and
            // variant 1 flips both. V and AS are both set, so the value and the shown state agree.
            const bool on = (v + int(c)) % 2;
            d.AddKey(PdfName("V"), PdfName(on ? "Yes" : "Off"));
            d.AddKey(PdfName("AS"), PdfName(on ? "Yes" : "Off"));
            expected->push_back(on ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        }
        case TAnswerKind::Choice: {
            // Takes box (v + c) mod the box count. With 4 boxes, variant 5 in column 2 takes box 7
            // % 4 = 3. The value written is the box's value, but the one expected back is its
            // label.
            const TAnswerBox &box = columns[c].boxes[size_t(v + int(c)) % columns[c].boxes.size()];
            d.AddKey(PdfName("V"), PdfName(box.value.toStdString()));
            for (PdfObject &k : Resolved(doc, d.GetKey(PdfName("Kids")))->GetArray()) {
                PdfObject *widget = Resolved(doc, &k);
                const PdfDictionary &normal = Resolved(doc, widget->GetDictionary().GetKey(PdfName("AP")))
                                                  ->GetDictionary()
                                                  .GetKey(PdfName("N"))
                                                  ->GetDictionary();
                // A widget is switched to the chosen state only if its normal appearance has a
                // state of that name. Every other widget of the field is set Off.
                const bool mine = normal.HasKey(PdfName(box.value.toStdString()));
                widget->GetDictionary().AddKey(PdfName("AS"), PdfName(mine ? box.value.toStdString() : "Off"));
            }
            expected->push_back(box.label);
            break;
        }
        }
    }
    PdfRefCountedBuffer buffer;
    PdfOutputDevice device(&buffer);
    doc.Write(&device);
    // Copies device.GetLength() bytes, the amount the write produced.
    return QByteArray(buffer.GetBuffer(), qsizetype(device.GetLength()));
}

TBenchForm MakeForm()
{
    TBenchForm bench;
    TFormDocument doc;
    TLayoutSettings settings;
    TError error;
    // A failure is recorded rather than thrown, and ReadAll reports it through SkipWithError.
    if (!OpenFileWithName(QStringLiteral(FORMIDEX_DATA_DIR "/test.fdx"), doc, settings, &error)) {
        bench.failure = QStringLiteral("test.fdx cannot be opened");
        return bench;
    }
    TPagePictures pictures;
    pictures.Load(settings, doc.afilename);
    QPageLayout paper;
    PaperLayout(QStringLiteral("A4"), &paper);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fillable.pdf"));
    const TRenderContext ctx{&doc, &settings, &pictures, PaperPage(paper, 600)};
    QFile file(path);
    if (PrintPdfFile(path, ctx, paper, 600, TPdfKind::Fillable, &error) == 0 || !file.open(QIODevice::ReadOnly)) {
        bench.failure = QStringLiteral("the fillable PDF cannot be exported");
        return bench;
    }
    const QByteArray fillable = file.readAll();
    TText reason;
    // The stamp carries the printer page and dpi the PDF was made with. The layout is redone with
    // them, so the columns and fingerprint match what ReadFilledPdf checks the PDF against.
    const std::optional<TFormStamp> stamp = FilledPdfStamp(fillable, &reason);
    if (!stamp) {
        bench.failure = QStringLiteral("the fillable PDF has no stamp");
        return bench;
    }
    QImage device = MakeCanvasImage(1, 1, stamp->printer.dpi);
    TTextMeasurer measurer(&device);
    TPictureCache cache(doc.afilename);
    const TPageLayout layout =
        LayoutForm(doc, settings, TLayoutInput{stamp->printer, stamp->printer.dpi, 100}, measurer, cache);
    bench.columns = AnswerColumns(doc, layout);
    bench.fingerprint = FormFingerprint(doc, layout);
    // Fill appends into the vector just added, so expected[v] stays paired with filled[v].
    for (int v = 0; v < kVariants; ++v) {
        bench.expected.emplace_back();
        bench.filled.push_back(Fill(fillable, bench.columns, v, &bench.expected.back()));
    }
    return bench;
}

const TBenchForm &Form()
{
    // A function-local static is built on first use, inside ReadAll before its timed loop, so the
    // export and the filling are never timed. Both benchmarks then share it.
    static const TBenchForm form = MakeForm();
    return form;
}

void ReadAll(benchmark::State &state, bool asTheReaderDoes)
{
    const TBenchForm &form = Form();
    if (!form.failure.isEmpty()) {
        state.SkipWithError(form.failure.toUtf8().constData());
        return;
    }
    const int files = int(state.range(0));
    qint64 bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < files; ++i) {
            const QByteArray &pdf = form.filled[size_t(i % kVariants)];
            TText reason;
            // On the reader's path a PDF must pass the quick check and then yield a stamp before
            // its fields are read. Any refusal ends the run with an error.
            if (asTheReaderDoes && (!IsFormidexFilledPdf(pdf) || !FilledPdfStamp(pdf, &reason))) {
                state.SkipWithError("a filled PDF is not taken for one");
                return;
            }
            TCopyAnswers answers;
            if (!ReadFilledPdf(pdf, form.columns, form.fingerprint, &answers, &reason) ||
                answers.values != form.expected[size_t(i % kVariants)]) {
                state.SkipWithError("a filled PDF reads otherwise than filled");
                return;
            }
            // Only PDFs that read correctly are counted in the processed bytes.
            bytes += pdf.size();
        }
    }
    state.counters["files"] = files;
    state.counters["columns"] = double(form.columns.size());
    // Taken from the first copy only. The other variants' text lengths differ, so their sizes may
    // differ slightly.
    state.counters["KiB_per_file"] = double(form.filled.front().size()) / 1024;
    state.SetBytesProcessed(bytes);
}

void BM_Read(benchmark::State &state) { ReadAll(state, false); }
void BM_AsTheReaderDoes(benchmark::State &state) { ReadAll(state, true); }

} // namespace

BENCHMARK(BM_Read)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_AsTheReaderDoes)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
