// Export of a whole form to PDF through the print loop at 600 dpi, A4, with
// the default settings (header, footer, silver page): forms of about 100 and
// about 1,000 pages. The job lays the form out once, so the 1,000-page export
// should cost about ten times the 100-page one.
//
// "PictureAtTheLimit": a one-page form whose background and logo are a GIF
// of 34 bytes that declares 8,192 × 8,192 pixels, exactly at the limit of the
// picture files; the pictures are loaded and the page exported. Counters:
// pdf_MiB, the size of the PDF; peak_MiB, the growth of the peak memory of
// one load and export.

#include "core/document.h"
#include "core/settings.h"
#include "layout/pagepictures.h"
#include "layout/printjob.h"
#include "peakgrowth.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Each category: a row of text fields, check boxes and a single-answer row;
// three categories fill an A4 page.
void BuildForm(TFormDocument &doc, int categories)
{
    for (int k = 0; k < categories; ++k) {
        doc.AddKat(QStringLiteral("Kategorie %1").arg(k));
        for (int j = 0; j < 3; ++j)
            doc.AddProd(QStringLiteral("Feld %1\r\nzweite Zeile").arg(j), fkText, 6, 2);
        for (int j = 0; j < 3; ++j)
            doc.AddProd(QStringLiteral("Ankreuzen %1").arg(j), fkCheck, 1, 0.8);
        for (int j = 0; j < 4; ++j)
            doc.AddProd(QStringLiteral("Antwort %1").arg(j), fkRadio, 1, 0.6);
    }
}

void BM_ExportPdf(benchmark::State &state)
{
    const int wantedPages = static_cast<int>(state.range(0));
    TFormDocument doc;
    TLayoutSettings settings;
    QPageLayout paper;
    PaperLayout(QStringLiteral("A4"), &paper);
    BuildForm(doc, wantedPages * 3);
    QTemporaryDir dir;
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdfPrinter(printer, paper, 600);
        printer.setOutputFileName(dir.filePath(QStringLiteral("bench.pdf")));
        TRenderContext ctx{&doc, &settings, nullptr, TPrinterPage{}};
        pages = PrintForm(printer, ctx, QStringLiteral("Formular drucken"));
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ExportPdf)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

// A GIF of one colour whose screen and only frame are 8,192 × 8,192 pixels:
// a clear code and the end code are all its data.
QByteArray GifAtTheLimit()
{
    QByteArray gif("GIF89a\x00\x20\x00\x20\x80\x00\x00", 13);
    gif += QByteArray("\x20\x60\xA0\xFF\xFF\xFF", 6);
    gif += QByteArray("\x2C\x00\x00\x00\x00\x00\x20\x00\x20\x00", 10);
    gif += QByteArray("\x02\x01\x2C\x00\x3B", 5);
    return gif;
}

void BM_ExportPdfPictureAtTheLimit(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("limit.gif"));
    QFile file(picture);
    file.open(QIODevice::WriteOnly);
    file.write(GifAtTheLimit());
    file.close();
    TFormDocument doc;
    BuildForm(doc, 3);
    TLayoutSettings settings;
    settings.FilenameEdit2 = picture;
    settings.FilenameEdit1 = picture;
    settings.LogoChecked = true;
    QPageLayout paper;
    PaperLayout(QStringLiteral("A4"), &paper);
    const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
    auto exportPage = [&] {
        TPagePictures pictures;
        pictures.Load(settings, QString());
        QPrinter printer(QPrinter::HighResolution);
        SetUpPdfPrinter(printer, paper, 600);
        printer.setOutputFileName(pdf);
        TRenderContext ctx{&doc, &settings, &pictures, TPrinterPage{}};
        return PrintForm(printer, ctx, QStringLiteral("Formular drucken"));
    };
    int pages = 0;
    for (auto _ : state)
        pages = exportPage();
    state.counters["pages"] = pages;
    state.counters["pdf_MiB"] = double(QFileInfo(pdf).size()) / (1 << 20);
    state.counters["peak_MiB"] = double(PeakGrowthKiB([&] { exportPage(); })) / 1024;
}
BENCHMARK(BM_ExportPdfPictureAtTheLimit)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

} // namespace
