// The answer table of a survey on arbitrary bytes: the records read back
// the same after RFC 4180 writes them again, a table read keeps whole rows
// of the form's columns, and the counts of a single-answer question add up
// to the copies.

#include "fuzzcheck.h"
#include "scan/results.h"

#include <cstddef>
#include <cstdint>

namespace {

// Quotes every field, doubles any quote inside it and ends each record with CRLF, all in UTF-8.
// Example: a"b becomes "a""b". Any record list that ParseCsv accepts must therefore read back
// identically.
QByteArray Written(const std::vector<QStringList> &records)
{
    QByteArray csv;
    for (const QStringList &record : records) {
        QStringList quoted;
        for (QString field : record)
            quoted << QLatin1Char('"') + field.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
        csv += quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return csv;
}

// Three columns whose names start with two different categories, A and B; the check on the section
// count below expects exactly two sections from them.
std::vector<TAnswerColumn> FormColumns()
{
    TAnswerColumn check{TAnswerKind::Check, QStringLiteral("A.x"), {}, 0, QStringLiteral("x")};
    TAnswerColumn choice{TAnswerKind::Choice, QStringLiteral("B.y"), {}, 1, {}};
    choice.boxes = {TAnswerBox{1, {}, QStringLiteral("ja")}, TAnswerBox{1, {}, QStringLiteral("nein")}};
    TAnswerColumn text{TAnswerKind::Text, QStringLiteral("B.z"), {}, 1, QStringLiteral("z")};
    return {check, choice, text};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // fromRawData does not copy, so `bytes` is valid only while the fuzzer's buffer lives, that
    // is, for this call.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    std::vector<QStringList> records;
    TText reason;
    if (ParseCsv(bytes, &records, &reason)) {
        std::vector<QStringList> again;
        Require(ParseCsv(Written(records), &again, &reason), "the records written again are refused");
        Require(again == records, "the records written again read back otherwise");
    } else {
        Require(!reason.source.isEmpty(), "a refused table has no reason");
    }

    // Built once and reused across fuzzer runs.
    static const std::vector<TAnswerColumn> columns = FormColumns();
    std::vector<TCopyAnswers> copies;
    TText tableReason;
    if (!ReadAnswerTable(bytes, columns, &copies, &tableReason)) {
        Require(!tableReason.source.isEmpty() && copies.empty(), "a refused table has no reason or keeps rows");
        return 0;
    }
    // A table read counts as accepted only if the same bytes parsed as CSV into a header record
    // plus at least one record per copy.
    Require(copies.size() + 1 <= records.size(), "the table has more copies than records");
    for (const TCopyAnswers &copy : copies)
        Require(copy.values.size() == columns.size(), "a copy lacks values");
    // The 3 caps the kept text samples, which is why each text question below may hold at most
    // three samples.
    const TSurveyResults results = CountResults(columns, copies, 3);
    Require(results.sections.size() == 2, "the columns' two categories are not two sections");
    for (const TResultSection &section : results.sections) {
        for (const TResultQuestion &q : section.questions) {
            int sum = 0;
            for (const TResultBar &bar : q.bars) {
                Require(bar.count >= 0 && bar.count <= results.copies, "a bar counts beyond the copies");
                sum += bar.count;
            }
            // Every copy must land in exactly one bar of a single-answer question, so its bar
            // counts add up to the number of copies.
            Require(q.kind != TResultKind::Choice || sum == results.copies, "a choice's bars do not add up");
            Require(q.written <= results.copies && int(q.samples.size()) <= 3, "a text field counts too much");
        }
    }
    return 0;
}
