// Loads whose record counts run into the hundreds of thousands: a
// translate.dat of 400,000 rows and a project file whose one field holds
// 1.6 million cells. Both must cost about n, not n².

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

// One category with one field whose one variant row holds `cells` empty
// cells, then the settings of an empty form.
QByteArray ProjectBytes(int cells)
{
    QByteArray b;
    PutInt(b, 1);
    PutInt(b, 1);
    b.append('K');
    PutInt(b, 1);
    PutInt(b, 1);
    b.append('N');
    PutInt(b, 0);      // descr
    PutInt(b, 0);      // anzpreis
    PutReal(b, 6.0);   // width
    PutReal(b, 1.25);  // height
    PutInt(b, 0);      // kind
    PutInt(b, 1);      // variant rows
    PutInt(b, cells);
    for (int c = 0; c < cells; ++c)
        PutInt(b, 0);
    PutInt(b, 0);      // pictures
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

void BM_OpenProjectManyCells(benchmark::State &state)
{
    QByteArray bytes = ProjectBytes(int(state.range(0)));
    for (auto _ : state) {
        TFormDocument doc;
        TLayoutSettings settings;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        if (!ReadProject(in, doc, settings, nullptr) ||
            doc.Kat(0)->prods->At(0)->varianten->At(0)->props->count != uint32_t(state.range(0)))
            state.SkipWithError("not read");
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_OpenProjectManyCells)->Arg(1600000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
