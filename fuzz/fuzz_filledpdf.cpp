// The filled-PDF reader on arbitrary bytes: nothing read from a file that is
// refused; a file read gives one value per column, "0" or "1" for a check
// box unless its field is missing (unknown, confidence 0), one box reading
// per box and at most one marked box in a run of single-answer boxes; a
// foreign file is never read. The columns are those of
// the seed corpus's forms, and the fingerprint the one the file's stamp
// names, so that the fields of a mutated seed are read.

#include "fuzzcheck.h"
#include "scan/filledpdf.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

std::vector<TAnswerColumn> Columns()
{
    std::vector<TAnswerColumn> columns(3);
    columns[0].kind = TAnswerKind::Text;
    columns[0].name = QStringLiteral("Kunde.Name");
    columns[0].boxes.resize(1);
    columns[1].kind = TAnswerKind::Check;
    columns[1].name = QStringLiteral("Kunde.Neukunde");
    columns[1].boxes.resize(1);
    columns[2].kind = TAnswerKind::Choice;
    columns[2].name = QStringLiteral("Kunde.Auswahl");
    for (const char *choice : {"ja", "nein"}) {
        TAnswerBox box;
        box.label = box.value = QString::fromLatin1(choice);
        columns[2].boxes.push_back(box);
    }
    return columns;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::vector<TAnswerColumn> columns = Columns();
    const QByteArray pdf(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    IsFormidexFilledPdf(pdf);
    TText reason;
    const std::optional<TFormStamp> stamp = FilledPdfStamp(pdf, &reason);
    Require(stamp || !reason.source.isEmpty(), "a PDF without a stamp gives no reason");
    const QString fingerprint = stamp ? stamp->fingerprint : QStringLiteral("0123456789abcdef");
    TCopyAnswers answers;
    bool foreign = false;
    reason = TText();
    if (!ReadFilledPdf(pdf, columns, fingerprint, &answers, &reason, &foreign)) {
        Require(!reason.source.isEmpty(), "a refused file gives no reason");
        Require(answers.values.empty() && answers.boxes.empty(), "a refused file gives answers");
        return 0;
    }
    Require(!foreign, "a file read is called foreign");
    Require(stamp.has_value(), "a file without a stamp is read");
    Require(answers.values.size() == columns.size() && answers.boxes.size() == columns.size(),
            "the answers do not match the columns");
    for (size_t c = 0; c < columns.size(); ++c)
        Require(answers.boxes[c].size() == columns[c].boxes.size(), "a box reading is missing");
    const bool unknown = answers.values[1].isEmpty() && answers.boxes[1].front().confidence == 0;
    Require(answers.values[1] == QLatin1String("0") || answers.values[1] == QLatin1String("1") || unknown,
            "a check box reads neither 0 nor 1 and is not marked unknown");
    Require(std::count_if(answers.boxes[2].begin(), answers.boxes[2].end(),
                          [](const TBoxReading &b) { return b.state == TBoxState::Marked; }) <= 1,
            "a run of single-answer boxes reads several choices");
    return 0;
}
