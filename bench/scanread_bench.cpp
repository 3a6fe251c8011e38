// Reading scanned pages: `formidex --read-scans OUT.csv FORM.fdx SCAN…` over
// A4 pages at 300 dpi, JPEG, as a separate process, timed from its start to
// its end; its peak memory is that wait4 reports for it (the largest
// resident size of the process and of any it waited for).
//
// The scans are the 3-page survey of the scan tests, filled in and degraded
// as a scanner does (rotated up to ±1.5°, blur, noise, uneven light, JPEG
// 75), made once into a cache folder (FORMIDEX_SCAN_CACHE, else
// bench-scans in the build tree) and reused by every later run.
//
// BM_ReadScans/1002: 334 copies, 1,002 pages (target: under 60 s, under
// 400 MiB). BM_ReadScans/5001: 1,667 copies, memory bounded whatever the
// number of pages (target: under 400 MiB); its scans take about ten minutes
// to make the first time, so it runs only when FORMIDEX_BENCH_5000=1.
//
// Counters: pages; seconds; peak_MiB; pages_per_s; rows (copies in the
// table); silent, the answers wrong and not listed for review.

#include "tests/scan/scangen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <chrono>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr unsigned kSeed = 2026;

TScanCondition BenchCondition()
{
    TScanCondition c;
    c.name = QStringLiteral("300 dpi JPEG 75");
    c.dpi = 300;
    c.rotation = 1.5;
    c.scale = 0.01;
    c.blur = 0.08;
    c.noise = 6;
    c.unevenLight = 0.15;
    c.file = TScanFile::Jpeg;
    c.jpegQuality = 75;
    return c;
}

// The scans of `copies` copies in the cache, made when missing: the form,
// the files in reading order and the truths.
struct TBatch {
    TScanForm form;
    QStringList files;
    std::vector<TCopyTruth> truths;
};

bool CachedBatch(int copies, TBatch *batch, QString *reason)
{
    const QByteArray root = qgetenv("FORMIDEX_SCAN_CACHE");
    const QDir dir(QString::fromLocal8Bit(root.isEmpty() ? QByteArray(FORMIDEX_BENCH_CACHE) : root) +
                   QStringLiteral("/copies-%1").arg(copies));
    const QString fdx = dir.filePath(QStringLiteral("survey.fdx"));
    const QString list = dir.filePath(QStringLiteral("files.txt"));
    QFile done(list);
    if (done.open(QIODevice::ReadOnly)) {
        batch->files = QString::fromUtf8(done.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!LoadScanForm(fdx, &batch->form, reason))
            return false;
        batch->truths = TruthsFor(batch->form.columns, copies, kSeed);
        return true;
    }
    QDir().mkpath(dir.path());
    const QString pdf = dir.filePath(QStringLiteral("survey.pdf"));
    if (!PrintForm(QStringLiteral(FORMIDEX_PROGRAM), QStringLiteral(FORMIDEX_SURVEY_JSON), fdx, pdf, copies, reason) ||
        !LoadScanForm(fdx, &batch->form, reason))
        return false;
    batch->files = MakeScans(batch->form, pdf, BenchCondition(), kSeed, dir.path(), &batch->truths, reason, 2);
    if (batch->files.isEmpty())
        return false;
    QFile::remove(pdf);
    if (!done.open(QIODevice::WriteOnly) || done.write(batch->files.join(QLatin1Char('\n')).toUtf8()) < 0) {
        *reason = list + QStringLiteral(": not written");
        return false;
    }
    return true;
}

// Runs the reader over the batch; its wall time and the peak memory wait4
// reports, or false with *reason.
bool RunReader(const TBatch &batch, const QString &out, double *seconds, long *peakKiB, int *status, QString *reason)
{
    std::vector<QByteArray> args{QByteArray(FORMIDEX_PROGRAM), QByteArray("--read-scans"), QFile::encodeName(out),
                                 QFile::encodeName(batch.form.path)};
    for (const QString &file : batch.files)
        args.push_back(QFile::encodeName(file));
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        *reason = QStringLiteral("fork failed");
        return false;
    }
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    struct rusage usage {};
    int wstatus = 0;
    if (wait4(child, &wstatus, 0, &usage) != child) {
        *reason = QStringLiteral("wait4 failed");
        return false;
    }
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *peakKiB = usage.ru_maxrss;
    *status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    return true;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void BM_ReadScans(benchmark::State &state)
{
    const int pages = int(state.range(0));
    TBatch batch;
    QString reason;
    if (!CachedBatch(pages / 3, &batch, &reason)) {
        state.SkipWithError(reason.toUtf8().constData());
        return;
    }
    const QString out = QFileInfo(batch.files.value(0)).dir().filePath(QStringLiteral("out.csv"));
    double seconds = 0;
    long peakKiB = 0;
    int status = 0;
    for (auto _ : state) {
        if (!RunReader(batch, out, &seconds, &peakKiB, &status, &reason)) {
            state.SkipWithError(reason.toUtf8().constData());
            return;
        }
        state.SetIterationTime(seconds);
    }
    QString review = out;
    review.replace(QLatin1String(".csv"), QLatin1String(".pruefen.csv"));
    const TScore score = CompareReading(batch.form.columns, batch.truths, ReadAll(out), ReadAll(review));
    state.counters["pages"] = batch.files.size();
    state.counters["seconds"] = seconds;
    state.counters["peak_MiB"] = peakKiB / 1024.0;
    state.counters["pages_per_s"] = batch.files.size() / seconds;
    state.counters["rows"] = double(ParseCsv(ReadAll(out)).size()) - 1;
    state.counters["silent"] = score.wrongUnflagged;
    state.counters["accuracy_pct"] = 100 * score.Accuracy();
    if (status != 0)
        state.SkipWithError(QStringLiteral("reader exit %1").arg(status).toUtf8().constData());
}
BENCHMARK(BM_ReadScans)->Arg(1002)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

const bool kFiveThousand = [] {
    if (qgetenv("FORMIDEX_BENCH_5000") == "1")
        BENCHMARK(BM_ReadScans)->Arg(5001)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
    return true;
}();

} // namespace
