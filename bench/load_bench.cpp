// Loads whose record counts run into the hundreds of thousands: a
// translate.dat of 400,000 rows and project files with a million and more
// cells, variant rows or fields. Each must cost about n, not n².

#include "core/binio.h"
#include "core/document.h"
#include "core/projectfile.h"
#include "core/settings.h"
#include "installer/installlog.h"
#include "language/transtable.h"
#include "pictures/picproc.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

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

// `columns` columns, every cell the one-letter text "x" (UTF-16).
QByteArray TranslationBytes(int rows, int columns = 1)
{
    QByteArray b;
    PutInt(b, columns);
    PutInt(b, rows);
    for (int r = 0; r < rows * columns; ++r) {
        PutInt(b, 1);
        b.append("x\0", 2);
    }
    return b;
}

void PutField(QByteArray &b, int rows, int cellsPerRow)
{
    PutInt(b, 1);
    b.append('N');
    PutInt(b, 0);     // descr
    PutInt(b, 0);     // anzpreis
    PutReal(b, 6.0);  // width
    PutReal(b, 1.25); // height
    PutInt(b, 0);     // kind
    PutInt(b, rows);
    for (int v = 0; v < rows; ++v) {
        PutInt(b, cellsPerRow);
        for (int c = 0; c < cellsPerRow; ++c)
            PutInt(b, 0);
    }
    PutInt(b, 0); // pictures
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
    if (!WriteProject(out, empty, TLayoutSettings(), nullptr))
        return QByteArray();
    return b + rest.mid(4);
}

// Arguments: rows, columns.
void BM_LoadTranslation(benchmark::State &state)
{
    QByteArray bytes = TranslationBytes(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        TTranslation t(QStringLiteral("/nonexistent/translate.dat"));
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        if (!t.ReadTable(in, nullptr) || t.RowCount() != state.range(0))
            state.SkipWithError("rows missing");
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_LoadTranslation)
    ->Args({400000, 1})
    ->Args({174762, 10}) // 10 MiB of ten-column rows
    ->Args({87381, 20})  // 10 MiB of rows of all 20 columns, as the program writes them
    ->Unit(benchmark::kMillisecond);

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
    ->Args({1, 1, 1600000}) // one field holding 1.6 million cells
    ->Args({1, 1600000, 0}) // one field of 1.6 million variant rows
    ->Args({200000, 1, 0})  // 200,000 fields
    ->Args({1, 1, 2621440}) // 10 MiB
    ->Unit(benchmark::kMillisecond);

// Ten MiB of random bytes given to each reader: refused, and quickly.
QByteArray RandomBytes()
{
    std::mt19937 rng(7);
    QByteArray bytes(10 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
        const uint32_t r = rng();
        std::memcpy(bytes.data() + i, &r, 4);
    }
    return bytes;
}

void BM_RandomProject(benchmark::State &state)
{
    QByteArray bytes = RandomBytes();
    for (auto _ : state) {
        TFormDocument doc;
        TLayoutSettings settings;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        if (ReadProject(in, doc, settings, nullptr))
            state.SkipWithError("accepted");
    }
}
BENCHMARK(BM_RandomProject)->Unit(benchmark::kMillisecond);

void BM_RandomTranslation(benchmark::State &state)
{
    QByteArray bytes = RandomBytes();
    bytes[4] = '\x10'; // some rows announced
    bytes[7] = '\x00';
    for (auto _ : state) {
        TTranslation t(QStringLiteral("/nonexistent/translate.dat"));
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        if (t.ReadTable(in, nullptr))
            state.SkipWithError("accepted");
    }
}
BENCHMARK(BM_RandomTranslation)->Unit(benchmark::kMillisecond);

void BM_RandomPicture(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("random.png"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + RandomBytes().mid(8));
    file.close();
    for (auto _ : state) {
        dib d = OpenPicture(path);
        if (HasPicture(d))
            state.SkipWithError("accepted");
        FreeDib(d);
    }
}
BENCHMARK(BM_RandomPicture)->Unit(benchmark::kMillisecond);

// The install script: random bytes as they are, refused at the first line;
// and after a good head whose count announces the most entries, as one line
// without a line break, which the reader reads to the end.
void BM_RandomInstallLog(benchmark::State &state)
{
    QByteArray bytes = RandomBytes();
    if (state.range(0) == 1) {
        bytes.replace('\n', ' ');
        bytes.prepend("Velmora Setuply 2.0 - Install.log\r\nNicht ver\xE4ndern, nicht l\xF6schen!\r\n"
                      "Formidex\r\nC:\\PROGRAMME\\Formidex\r\nFormidex\r\nanything\r\n200\r\n");
    }
    for (auto _ : state) {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        InstallLog log;
        if (ReadInstallLog(in, QStringLiteral("/opt/"), log))
            state.SkipWithError("accepted");
    }
}
BENCHMARK(BM_RandomInstallLog)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
