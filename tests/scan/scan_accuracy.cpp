// The reader's accuracy on scans of known truth: for every condition of
// degradation, copies of the survey are printed readable, marked, degraded
// and read back with `formidex --read-scans`; the table shows per condition
// the boxes, those read right, those listed for review and those wrong and
// not listed. A scan of an older version of the survey and one of another
// form, mixed among the pages, must never be read as the survey.
//
//   scan_accuracy --formidex PROGRAM --survey SURVEY.json --work DIR
//                 [--copies N] [--seed S] [--only TEXT] [--threads T] [--overlay]
//
// Exit 0 when every condition meets its target: no answer wrong without
// being listed for review, at least 99.9 % of the boxes right at 200 dpi and
// above, 99.5 % at 150 dpi.

#include "tests/scan/scangen.h"

#include "layout/startup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>

namespace {

// Command-line settings. Defaults: 2 copies, seed 1 and 2 threads. An empty `only` runs every
// condition.
struct TOptions {
    QString formidex, survey, work;
    int copies = 2;
    unsigned seed = 1;
    QString only;
    int threads = 2;
    bool overlay = false;
};

// Walks the arguments from index 1, past the program name. Every option except --overlay takes the
// next argument as its value and steps over it. The parse is refused on an unknown option, on a
// value option with nothing after it, or when a path is empty or copies or threads are not
// positive. A non-numeric count such as "--copies x" parses to 0 and so is refused.
bool ParseOptions(const QStringList &args, TOptions *o)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Read before the --overlay test. QStringList::value gives an empty string past the end,
        // so a trailing --overlay reads nothing harmful.
        const QString value = args.value(i + 1);
        if (a == QLatin1String("--overlay")) {
            o->overlay = true;
            continue;
        }
        if (i + 1 >= args.size())
            return false;
        ++i;
        if (a == QLatin1String("--formidex"))
            o->formidex = value;
        else if (a == QLatin1String("--survey"))
            o->survey = value;
        else if (a == QLatin1String("--work"))
            o->work = value;
        else if (a == QLatin1String("--copies"))
            o->copies = value.toInt();
        else if (a == QLatin1String("--seed"))
            o->seed = value.toUInt();
        else if (a == QLatin1String("--only"))
            o->only = value;
        else if (a == QLatin1String("--threads"))
            o->threads = value.toInt();
        else
            return false;
    }
    // The three paths are required. The numeric checks also catch counts that did not parse.
    return !o->formidex.isEmpty() && !o->survey.isEmpty() && !o->work.isEmpty() && o->copies > 0 && o->threads > 0;
}

// An unopenable file gives an empty array, so a missing output file is scored as an empty CSV.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only when every byte was written.
bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The survey as an older version (its first field named otherwise, so every
// box may sit where it sat) and another form of a few check boxes.
QByteArray OlderVersion(const QByteArray &survey)
{
    // QJsonObject and QJsonArray hand out copies, so the changed field is written back into
    // fields, then into the first category, then into the form. Only the first field's name
    // changes, by " (alt)" appended; every other key stays as the survey has it.
    QJsonObject form = QJsonDocument::fromJson(survey).object();
    QJsonArray categories = form.value(QLatin1String("categories")).toArray();
    QJsonObject first = categories[0].toObject();
    QJsonArray fields = first.value(QLatin1String("fields")).toArray();
    QJsonObject field = fields[0].toObject();
    field[QLatin1String("name")] = field.value(QLatin1String("name")).toString() + QLatin1String(" (alt)");
    fields[0] = field;
    first[QLatin1String("fields")] = fields;
    categories[0] = first;
    form[QLatin1String("categories")] = categories;
    return QJsonDocument(form).toJson();
}

// Keeps the survey's other top-level keys and replaces its categories with one category of four
// check fields of height 0.5.
QByteArray OtherForm(const QByteArray &survey)
{
    QJsonObject form = QJsonDocument::fromJson(survey).object();
    QJsonArray fields;
    for (const char *label : {"Prospekt", "Muster", "Preisliste", "Rückruf"})
        fields.append(QJsonObject{{QLatin1String("name"), QString::fromUtf8(label)},
                                  {QLatin1String("kind"), QLatin1String("check")},
                                  {QLatin1String("height"), 0.5}});
    form[QLatin1String("categories")] = QJsonArray{
        QJsonObject{{QLatin1String("name"), QLatin1String("Bestellung")}, {QLatin1String("fields"), fields}}};
    return QJsonDocument(form).toJson();
}

// One line of the result table, for one condition.
struct TRow {
    QString condition;
    int pages = 0;
    TScore score;
    double seconds = 0; // reading
    double made = 0;    // making the scans
    // The reader's exit code, or -1 when RunProgram could not start it or it crashed. An empty
    // `failure` means the condition passed.
    int exitCode = 0;
    QString failure;
};

// The columns follow the header printed in main. leftJustified pads to 48 characters without
// cutting longer names.
void PrintRow(const TRow &row)
{
    std::printf("| %s | %5d | %6d | %6d | %7d | %7d | %8.3f %% | %6.1f s | %6.1f s |%s\n",
                row.condition.leftJustified(48).toUtf8().constData(), row.pages, row.score.boxes, row.score.right,
                row.score.flagged, row.score.wrongUnflagged, 100 * row.score.Accuracy(), row.seconds, row.made,
                row.failure.isEmpty() ? "" : (" FAIL: " + row.failure).toUtf8().constData());
    // Every silent error, and the first of those listed for review.
    int shown = 0, left = 0;
    // Because of short-circuiting, only listed misses advance `shown`. Every unlisted miss is
    // printed, but listed ones after the sixth are only counted. Example: ten listed misses print
    // six and leave 4.
    for (const TBoxMiss &miss : row.score.misses) {
        if (miss.flagged && ++shown > 6) {
            ++left;
            continue;
        }
        std::printf("|   copy %d %s%s: truth %s, read \"%s\"%s — %s\n", miss.copy, miss.column.toUtf8().constData(),
                    miss.label.isEmpty() ? "" : (" [" + miss.label + "]").toUtf8().constData(),
                    miss.truth ? "marked" : "not marked", miss.read.toUtf8().constData(),
                    miss.flagged ? " (listed)" : " (NOT LISTED)", miss.how.toUtf8().constData());
    }
    if (left > 0)
        std::printf("|   … %d more listed for review\n", left);
    // Flushed so each row shows as soon as its condition ends, before the next one starts making
    // scans.
    std::fflush(stdout);
}

// Reads `files` as the survey and scores the reading.
TRow Read(const TOptions &o, const TScanForm &form, const QString &dir, const QStringList &files,
          const std::vector<TCopyTruth> &truths)
{
    TRow row;
    const QString out = QDir(dir).filePath(QStringLiteral("out.csv"));
    // Removed first so that a reader that fails before writing cannot have a file from an earlier
    // run scored.
    QFile::remove(out);
    // The reader is called as: --read-scans OUTPUT FORM followed by every scan file.
    QStringList args{QStringLiteral("--read-scans"), out, form.path};
    args += files;
    if (o.overlay)
        args << QStringLiteral("--overlay") << QDir(dir).filePath(QStringLiteral("overlay"));
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    row.exitCode = RunProgram(o.formidex, args, &output);
    row.seconds = timer.elapsed() / 1000.0;
    // The reader's full merged output is kept beside the scans for looking into failures.
    WriteAll(QDir(dir).filePath(QStringLiteral("reader-output.txt")), output);
    QString review = out;
    // The review list's path comes from the output path, for example out.csv gives
    // out.pruefen.csv.
    review.replace(QLatin1String(".csv"), QLatin1String(".pruefen.csv"));
    // Scored even when the reader failed, so the row still shows how much was read.
    row.score = CompareReading(form.columns, truths, ReadAll(out), ReadAll(review));
    if (row.exitCode != 0)
        row.failure =
            QStringLiteral("reader exit %1: %2").arg(row.exitCode).arg(QString::fromUtf8(output.right(300)).trimmed());
    return row;
}

// No answer wrong without being listed for review, and enough right.
void CheckTargets(const TScanCondition &condition, TRow *row)
{
    // The target is 99.9 % at 200 dpi and above and 99.5 % below. For example, 10000 boxes at 150
    // dpi need 9950 right. A failure already set, such as a reader exit, is kept. Silent errors
    // are reported before a short accuracy.
    const double target = condition.dpi >= 200 ? 0.999 : 0.995;
    if (row->failure.isEmpty() && row->score.wrongUnflagged > 0)
        row->failure = QStringLiteral("%1 answers wrong and not listed for review").arg(row->score.wrongUnflagged);
    else if (row->failure.isEmpty() && row->score.Accuracy() < target)
        row->failure = QStringLiteral("under %1 %").arg(100 * target);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    StartUp();
    TOptions o;
    // Exit code 2 marks a setup or usage error, apart from 1 for missed targets.
    if (!ParseOptions(app.arguments(), &o)) {
        std::fprintf(stderr, "usage: scan_accuracy --formidex PROGRAM --survey SURVEY.json --work DIR [--copies N] "
                             "[--seed S] [--only TEXT] [--threads T] [--overlay]\n");
        return 2;
    }
    QDir().mkpath(o.work);
    const QDir work(o.work);
    const QByteArray survey = ReadAll(o.survey);
    QString reason;
    const QString fdx = work.filePath(QStringLiteral("survey.fdx"));
    const QString printed = work.filePath(QStringLiteral("survey.pdf"));
    TScanForm form;
    // PrintForm builds the form file from the JSON and exports a scannable PDF of `copies` copies.
    // LoadScanForm then lays that form file out to get the box rectangles. Either one fills
    // `reason` on failure.
    if (!PrintForm(o.formidex, o.survey, fdx, printed, o.copies, &reason) || !LoadScanForm(fdx, &form, &reason)) {
        std::fprintf(stderr, "%s\n", reason.toUtf8().constData());
        return 2;
    }
    // The box count is summed over all answer columns for one copy.
    std::printf("Survey: %d pages, %d answers, %d boxes a copy; %d copies per condition, seed %u\n\n",
                form.layout.pages, int(form.columns.size()),
                int(std::accumulate(form.columns.begin(), form.columns.end(), size_t(0),
                                    [](size_t n, const TAnswerColumn &c) { return n + c.boxes.size(); })),
                o.copies, o.seed);
    std::printf("| %-48s | %5s | %6s | %6s | %7s | %7s | %10s | %8s | %8s |\n", "condition", "pages", "boxes", "right",
                "flagged", "silent", "accuracy", "read", "made");
    // 131 dashes span the header row's width.
    std::printf("|%s|\n", QByteArray(131, '-').constData());
    bool failed = false;
    // Sums the standard conditions only. The foreign row below is not added to it.
    TScore total;
    const std::vector<TScanCondition> conditions = StandardConditions();
    // Directory numbers and seeds come from the position in the full list, so a run with --only
    // uses the same names and scans as a full run.
    for (size_t k = 0; k < conditions.size(); ++k) {
        const TScanCondition &condition = conditions[k];
        // --only selects conditions whose name contains its text.
        if (!o.only.isEmpty() && !condition.name.contains(o.only))
            continue;
        const QString dir = work.filePath(QStringLiteral("condition-%1").arg(k + 1));
        // Emptied first so scans from an earlier run never mix with this one's.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        std::vector<TCopyTruth> truths;
        QElapsedTimer making;
        making.start();
        // Each condition gets seed + k, so conditions differ from each other but repeat from run
        // to run with the same --seed.
        const QStringList files =
            MakeScans(form, printed, condition, o.seed + unsigned(k), dir, &truths, &reason, o.threads);
        const double made = making.elapsed() / 1000.0;
        // MakeScans returns an empty list only on failure, with `reason` set.
        if (files.isEmpty()) {
            std::fprintf(stderr, "%s\n", reason.toUtf8().constData());
            return 2;
        }
        WriteAll(QDir(dir).filePath(QStringLiteral("truth.csv")), TruthCsv(form.columns, truths));
        TRow row = Read(o, form, dir, files, truths);
        row.condition = condition.name;
        row.made = made;
        // Pages scanned = copies × pages per copy of the survey.
        row.pages = int(truths.size()) * form.layout.pages;
        CheckTargets(condition, &row);
        failed = failed || !row.failure.isEmpty();
        total.boxes += row.score.boxes;
        total.right += row.score.right;
        total.flagged += row.score.flagged;
        total.wrongUnflagged += row.score.wrongUnflagged;
        PrintRow(row);
    }

    // The older version and the other form, printed with the same copy
    // numbers and shuffled among the survey's pages.
    if (o.only.isEmpty() || QStringLiteral("foreign").contains(o.only)) {
        const QString dir = work.filePath(QStringLiteral("foreign"));
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        // Set up like the standard JPEG 85 condition, plus a rotation of up to 1°.
        TScanCondition condition;
        condition.name = QStringLiteral("300 dpi, older version, other form");
        condition.file = TScanFile::Jpeg;
        condition.jpegQuality = 85;
        condition.blur = 0.08;
        condition.noise = 4;
        condition.rotation = 1;
        std::vector<TCopyTruth> truths;
        // This result is checked with the foreign scans inside the loop, where either one being
        // empty ends the run.
        QStringList files = MakeScans(form, printed, condition, o.seed + 100, dir, &truths, &reason, o.threads);
        int foreignPages = 0;
        for (const auto &[name, json] : {std::pair{QStringLiteral("older"), OlderVersion(survey)},
                                         std::pair{QStringLiteral("other"), OtherForm(survey)}}) {
            const QString from = QDir(dir).filePath(name + QLatin1String(".json"));
            const QString fdxOther = QDir(dir).filePath(name + QLatin1String(".fdx"));
            const QString pdfOther = QDir(dir).filePath(name + QLatin1String(".pdf"));
            const QString scansOther = QDir(dir).filePath(name);
            QDir().mkpath(scansOther);
            TScanForm other;
            std::vector<TCopyTruth> otherTruths;
            if (!WriteAll(from, json) || !PrintForm(o.formidex, from, fdxOther, pdfOther, o.copies, &reason) ||
                !LoadScanForm(fdxOther, &other, &reason)) {
                std::fprintf(stderr, "%s\n", reason.toUtf8().constData());
                return 2;
            }
            // Both foreign forms use seed + 200, so they get the same shuffle and answer choices
            // as each other.
            const QStringList more =
                MakeScans(other, pdfOther, condition, o.seed + 200, scansOther, &otherTruths, &reason, o.threads);
            if (files.isEmpty() || more.isEmpty()) {
                std::fprintf(stderr, "%s\n", reason.toUtf8().constData());
                return 2;
            }
            files += more;
            // Counts pages of every copy of the foreign form, which all go in among the survey's
            // pages.
            foreignPages += int(otherTruths.size()) * other.layout.pages;
        }
        // Seeded from --seed alone, so the mixed order repeats from run to run.
        std::mt19937 rng(o.seed);
        std::shuffle(files.begin(), files.end(), rng);
        // Scored against the survey's truths only. The foreign pages have none and must not add
        // answers.
        TRow row = Read(o, form, dir, files, truths);
        row.condition = condition.name;
        row.pages = int(truths.size()) * form.layout.pages + foreignPages;
        // Every foreign page listed as a page of no copy (its copy 0 or
        // empty), no copy beyond the survey's, and the survey's answers as
        // right as without them: a foreign page taken for one of the survey's
        // would change them.
        int listed = 0;
        const std::vector<QStringList> review =
            ParseCsv(ReadAll(QDir(dir).filePath(QStringLiteral("out.pruefen.csv"))));
        // Row 0 is the header. A row counts as a page of no copy when its first field is empty or
        // "0" and its third field is empty.
        for (size_t r = 1; r < review.size(); ++r)
            listed += (review[r].value(0).isEmpty() || review[r].value(0) == QLatin1String("0")) &&
                      review[r].value(2).isEmpty();
        // Rows of the output minus its header. There must be one per survey copy; an extra row
        // would be a foreign page read as a copy.
        const int rows = int(ParseCsv(ReadAll(QDir(dir).filePath(QStringLiteral("out.csv")))).size()) - 1;
        // Failures are checked in order: too few foreign pages listed, then a wrong row count,
        // then the accuracy targets.
        if (listed < foreignPages)
            row.failure = QStringLiteral("%1 foreign pages, %2 pages of no copy listed").arg(foreignPages).arg(listed);
        else if (rows != int(truths.size()))
            row.failure = QStringLiteral("%1 rows for %2 copies").arg(rows).arg(truths.size());
        else
            CheckTargets(condition, &row);
        row.condition += QStringLiteral(" (%1 foreign)").arg(foreignPages);
        failed = failed || !row.failure.isEmpty();
        PrintRow(row);
    }
    std::printf("|%s|\n", QByteArray(131, '-').constData());
    // The totals row, without the columns for pages and times.
    std::printf("| %-48s | %5s | %6d | %6d | %7d | %7d | %8.3f %% |\n", "all conditions", "", total.boxes, total.right,
                total.flagged, total.wrongUnflagged, 100 * total.Accuracy());
    std::printf("\n%s\n", failed ? "FAILED: see the conditions marked FAIL" : "All targets met.");
    return failed ? 1 : 0;
}
