// Reading scans from the review window against the command line: the same
// pages read by CmdReadScans (what formidex-scan --read-scans runs) and by
// the window's reading thread with its progress dialog open, to the table
// (target: the window within 10 % of the command line); and a repaint of
// the whole window while it reads (target: under 16 ms). The pages are the
// six scans of the window's test, read FORMIDEX_BENCH_PAGES times over
// (default 1,000 pages); pages of a copy read again are listed as read
// twice, and cost a reading all the same.

#include "gui/cli/readscans.h"
#include "gui/scan/scanreading.h"
#include "gui/scan/scanreview.h"
#include "tests/gui/scan/reviewscans.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

struct TScans {
    QTemporaryDir dir;
    TReviewScans made;
    QStringList pages;
    TScans()
    {
        QString reason;
        if (!MakeReviewScans(QStringLiteral(FORMIDEX_PROGRAM), dir.path(), true, &made, &reason))
            std::fprintf(stderr, "scanreview_bench: %s\n", qPrintable(reason));
        const int wanted = qEnvironmentVariableIsSet("FORMIDEX_BENCH_PAGES")
                               ? qEnvironmentVariableIntValue("FORMIDEX_BENCH_PAGES")
                               : 1000;
        while (pages.size() < wanted)
            pages << made.scans[pages.size() % made.scans.size()];
    }
};

// Runs the event loop as the window's program does (blocked in its wait
// for events, not spinning) until the window's reading has ended.
void WaitForReading(const TScanReview &window)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!window.Reading())
            loop.quit();
    });
    poll.start(20);
    loop.exec();
}

const TScans &Scans()
{
    static const TScans scans;
    return scans;
}

void BM_ReadCommandLine(benchmark::State &state)
{
    const TScans &scans = Scans();
    const QString out = scans.dir.filePath(QStringLiteral("cli.csv"));
    for (auto _ : state) {
        // Its summary line goes to /dev/null, not between the figures.
        std::fflush(stdout);
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        const int rc = CmdReadScans(QStringList{out, scans.made.form} + scans.pages);
        std::fflush(stdout);
        dup2(saved, 1);
        close(null);
        close(saved);
        if (rc != 0)
            state.SkipWithError("the command line failed");
    }
    state.counters["pages"] = double(scans.pages.size());
}
BENCHMARK(BM_ReadCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ReadFromWindow(benchmark::State &state)
{
    const TScans &scans = Scans();
    TScanReview window;
    TError error;
    if (!window.OpenForm(scans.made.form, &error)) {
        state.SkipWithError("the form cannot be opened");
        return;
    }
    window.show();
    const QString out = scans.dir.filePath(QStringLiteral("window.csv"));
    for (auto _ : state) {
        window.ReadFiles(scans.pages);
        WaitForReading(window);
        if (!window.SaveTable(out, &error))
            state.SkipWithError("the table cannot be saved");
    }
    state.counters["pages"] = double(scans.pages.size());
}
BENCHMARK(BM_ReadFromWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Repaints of the window showing a copy's page while it reads the pages
// again; each iteration is one synchronous repaint of the whole window.
void BM_RepaintWhileReading(benchmark::State &state)
{
    const TScans &scans = Scans();
    TScanReview window;
    TError error;
    if (!window.OpenForm(scans.made.form, &error)) {
        state.SkipWithError("the form cannot be opened");
        return;
    }
    window.resize(1400, 860);
    window.show();
    window.ReadFiles(scans.made.scans);
    WaitForReading(window);
    window.ShowCopy(0);
    window.ReadFiles(scans.pages);
    double slowest = 0;
    for (auto _ : state) {
        if (!window.Reading()) {
            state.SkipWithError("the reading ended before the repaints");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        window.repaint();
        const double ms = clock.nsecsElapsed() / 1e6;
        slowest = std::max(slowest, ms);
        state.SetIterationTime(ms / 1000);
        QApplication::processEvents();
    }
    state.counters["slowest_ms"] = slowest;
    window.Reading()->Cancel();
    WaitForReading(window);
}
BENCHMARK(BM_RepaintWhileReading)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

} // namespace
