// The report of a survey: 5,000 copies of the three-page questionnaire of
// the tests, from the table to the PDF as `formidex --report` makes it
// (target: under 5 s), and the reading and counting of the table alone.

#include "gui/cli/exportcommands.h"
#include "scan/results.h"
#include "tests/scan/surveyfixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

struct TSurvey {
    QTemporaryDir dir;
    TSurveyFiles files;
    explicit TSurvey(int copies)
    {
        const QString fault = WriteSurveyFiles(dir.path(), copies, 5000, kPictures, &files);
        if (!fault.isEmpty())
            std::fprintf(stderr, "report_bench: %s\n", fault.toUtf8().constData());
    }
    // Each text field shows this many pictures; the rest are counted.
    static constexpr int kPictures = 12;
};

const TSurvey &Survey5000()
{
    static const TSurvey survey(5000);
    return survey;
}

void BM_Report5000Copies(benchmark::State &state)
{
    const TSurvey &survey = Survey5000();
    const QString out = survey.dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : state) {
        // Its one line of output goes to /dev/null, not between the figures.
        std::fflush(stdout);
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        const int rc = CmdReport({out, survey.files.form, survey.files.answers});
        std::fflush(stdout);
        dup2(saved, 1);
        close(null);
        close(saved);
        if (rc != 0)
            state.SkipWithError("the report failed");
    }
    state.counters["pdf_kib"] = double(QFile(out).size()) / 1024;
}
BENCHMARK(BM_Report5000Copies)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CountTable5000Copies(benchmark::State &state)
{
    const TSurvey &survey = Survey5000();
    TTestForm form;
    BuildSurvey(form, SurveyDefinition());
    const std::vector<TAnswerColumn> columns = AnswerColumns(form.doc, form.Layout(600));
    QFile file(survey.files.answers);
    file.open(QIODevice::ReadOnly);
    const QByteArray csv = file.readAll();
    for (auto _ : state) {
        std::vector<TCopyAnswers> copies;
        TText reason;
        if (!ReadAnswerTable(csv, columns, &copies, &reason))
            state.SkipWithError("the table was not read");
        benchmark::DoNotOptimize(CountResults(columns, copies, TSurvey::kPictures));
    }
    state.counters["csv_kib"] = double(csv.size()) / 1024;
}
BENCHMARK(BM_CountTable5000Copies)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
