// Loads whose record counts run into the hundreds of thousands: a
// translate.dat of 400,000 rows and project files with a million and more
// cells, variant rows or fields. Each must cost about n, not n².

#include "core/document.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "language/transtable.h"

#include <QBuffer>
#include <QtEndian>

#include <benchmark/benchmark.h>

namespace {

void PutInt(QByteArray &b, int32_t v)
{
    char bytes[4];
    qToLittleEndian<qint32>(v, bytes);
    b.append(bytes, 4);
}

void PutReal(QByteArray &b, double d)
{
    char bytes[8];
    qToLittleEndian<double>(d, bytes);
    b.append(bytes, 8);
}

// One column, every row the one-letter text "x" (UTF-16).
QByteArray TranslationBytes(int rows)
{
    QByteArray b;
    PutInt(b, 1);
    PutInt(b, rows);
    for (int r = 0; r < rows; ++r) {
        PutInt(b, 1);
        b.append("x\0", 2);
    }
    return b;
}

void PutField(QByteArray &b, int rows, int cellsPerRow)
{
    PutInt(b, 1);
    b.append('N');
    PutInt(b, 0);      // descr
    PutInt(b, 0);      // anzpreis
    PutReal(b, 6.0);   // width
    PutReal(b, 1.25);  // height
    PutInt(b, 0);      // kind
    PutInt(b, rows);
    for (int v = 0; v < rows; ++v) {
        PutInt(b, cellsPerRow);
        for (int c = 0; c < cellsPerRow; ++c)
            PutInt(b, 0);
    }
    PutInt(b, 0);      // pictures
}

// One category with `fields` fields of `rows` variant rows of `cells` empty
// cells each, then the settings of an empty form.
QByteArray ProjectBytes(int fields, int rows, int cells)
{
    QByteArray b;
    PutInt(b, 1);
    PutInt(b, 1);
    b.append('K');
    PutInt(b, fields);
    for (int j = 0; j < fields; ++j)
        PutField(b, rows, cells);
    QByteArray rest;
    QBuffer out(&rest);
    out.open(QIODevice::WriteOnly);
    TFormDocument empty;
    WriteProject(out, empty, TLayoutSettings());
    return b + rest.mid(4);
}

void BM_LoadTranslation(benchmark::State &state)
{
    QByteArray bytes = TranslationBytes(int(state.range(0)));
    for (auto _ : state) {
        TTranslation t(QStringLiteral("/nonexistent/translate.dat"));
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        t.ReadTable(in);
        if (t.RowCount() != state.range(0))
            state.SkipWithError("rows missing");
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_LoadTranslation)->Arg(400000)->Unit(benchmark::kMillisecond);

// Arguments: fields, variant rows per field, cells per row.
void BM_OpenProject(benchmark::State &state)
{
    const int fields = int(state.range(0)), rows = int(state.range(1)), cells = int(state.range(2));
    QByteArray bytes = ProjectBytes(fields, rows, cells);
    for (auto _ : state) {
        TFormDocument doc;
        TLayoutSettings settings;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        if (!ReadProject(in, doc, settings, nullptr) || int(doc.Kat(0)->prods->count) != fields ||
            int(doc.Kat(0)->prods->At(0)->varianten->count) != rows)
            state.SkipWithError("not read");
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_OpenProject)
    ->Args({1, 1, 1600000})   // one field holding 1.6 million cells
    ->Args({1, 1600000, 0})   // one field of 1.6 million variant rows
    ->Args({200000, 1, 0})    // 200,000 fields
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
