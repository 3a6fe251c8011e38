/*
 * Turns an answer table in CSV into per-copy answer lists and counts those into chart data.
 * ParseCsv splits the bytes into records of fields. ReadAnswerTable checks the header, finds each
 * form column in the table by name and copies each row's values in form column order. CountResults
 * then groups the columns into sections and builds a choice, text or check question for each.
 * Since a copy's values are indexed by form column, CountResults needs the same columns the table
 * was read with.
 */
#include "scan/results.h"

#include <QHash>

#include <algorithm>

bool ParseCsv(const QByteArray &csv, std::vector<QStringList> *records, TText *reason)
{
    records->clear();
    QString text = QString::fromUtf8(csv);
    // A leading byte-order mark is dropped so it does not become part of the first header name,
    // which must equal "Kopie".
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const qsizetype n = text.size();
    QStringList record;
    QString field;
    bool quoted = false;   // inside quotes
    bool anything = false; // the record so far holds a comma, a quote or a character
    int line = 1, recordLine = 1;
    auto endRecord = [&] {
        // A blank line adds no record. A line holding only a comma adds two empty fields, and a
        // line holding only "" adds one.
        if (anything) {
            record.push_back(field);
            records->push_back(std::move(record));
        }
        record.clear();
        field.clear();
        anything = false;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote, so "a""b" gives a"b.
                if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    // Characters after the closing quote go on into the same field unquoted, so
                    // "a"b gives ab.
                    quoted = false;
                }
            } else {
                // Newlines inside quotes are counted too, so the line in an error message is the
                // line of the file.
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            // recordLine is the line where the current record began, used when a quote is never
            // closed.
            if (!anything)
                recordLine = line;
            quoted = true;
            anything = true;
        } else if (c == QLatin1Char(',')) {
            if (!anything)
                recordLine = line;
            record.push_back(field);
            field.clear();
            anything = true;
        } else if (c == QLatin1Char('\n')) {
            endRecord();
            ++line;
        } else if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) {
            // The CR of CR LF.
        } else {
            // A CR that is not followed by LF falls through to here and is kept in the field.
            if (!anything)
                recordLine = line;
            field += c;
            anything = true;
        }
    }
    if (quoted) {
        *reason = Tx("Zeile %1: ein Anführungszeichen wird nicht geschlossen", {QString::number(recordLine)});
        return false;
    }
    // Ends the last record when the text has no final newline. After a final newline, nothing is
    // pending and no empty record is added.
    endRecord();
    return true;
}

bool ReadAnswerTable(const QByteArray &csv, const std::vector<TAnswerColumn> &columns,
                     std::vector<TCopyAnswers> *copies, TText *reason)
{
    copies->clear();
    std::vector<QStringList> records;
    if (!ParseCsv(csv, &records, reason))
        return false;
    // value(0) gives an empty string for an empty first record, so that case fails here too.
    if (records.empty() || records[0].value(0) != QLatin1String("Kopie")) {
        *reason = Tx("die Tabelle beginnt nicht mit der Spalte „Kopie“");
        return false;
    }
    const QStringList &header = records[0];
    QHash<QString, int> at;
    // Walking from the end means the first occurrence of a repeated header name wins, because
    // later inserts overwrite. Column 0, the copy number, is never looked up.
    for (int i = int(header.size()) - 1; i >= 1; --i)
        at.insert(header[i], i);
    std::vector<int> source;
    source.reserve(columns.size());
    for (const TAnswerColumn &column : columns) {
        const auto it = at.constFind(column.name);
        if (it == at.cend()) {
            *reason = Tx("die Spalte „%1“ des Formulars fehlt in der Tabelle", {column.name});
            return false;
        }
        source.push_back(*it);
    }
    copies->reserve(records.size() - 1);
    for (size_t r = 1; r < records.size(); ++r) {
        const QStringList &record = records[r];
        // Every row must have as many fields as the header. On a mismatch the copies are cleared
        // so no partial table is left, and r + 1 counts records with the header as 1, not file
        // lines.
        if (record.size() != header.size()) {
            copies->clear();
            *reason = Tx("Zeile %1 der Tabelle hat %2 Werte statt %3",
                         {QString::number(r + 1), QString::number(record.size()), QString::number(header.size())});
            return false;
        }
        TCopyAnswers copy;
        bool ok = false;
        // A copy number that is not an integer falls back to the row index, so the third data row
        // becomes copy 3.
        copy.copy = record[0].toInt(&ok);
        if (!ok)
            copy.copy = int(r);
        copy.values.reserve(source.size());
        for (const int i : source)
            copy.values.push_back(record[i]);
        copies->push_back(std::move(copy));
    }
    return true;
}

namespace {

// A copy of a reading whose page is missing may hold fewer values.
const QString &ValueOf(const TCopyAnswers &copy, size_t c)
{
    // A static empty string lets a reference be returned for a missing value.
    static const QString none;
    return c < copy.values.size() ? copy.values[c] : none;
}

TResultQuestion ChoiceQuestion(const std::vector<TAnswerColumn> &columns, int c,
                               const std::vector<TCopyAnswers> &copies)
{
    TResultQuestion q;
    q.kind = TResultKind::Choice;
    q.columns = {c};
    QHash<QString, size_t> bar;
    for (const TAnswerBox &box : columns[size_t(c)].boxes) {
        // Two boxes of one label cannot be told apart in the table: the
        // first takes their answers.
        if (!bar.contains(box.label))
            bar.insert(box.label, q.bars.size());
        q.bars.push_back(TResultBar{TBarKind::Answer, box.label, 0});
    }
    TResultBar none{TBarKind::NoAnswer, {}, 0}, several{TBarKind::Several, {}, 0}, other{TBarKind::Other, {}, 0};
    // An exact label match counts for that label's bar, an empty value as no answer, a value
    // containing kChoiceJoin as several, and anything else as other.
    for (const TCopyAnswers &copy : copies) {
        const QString &value = ValueOf(copy, size_t(c));
        const auto it = bar.constFind(value);
        if (it != bar.cend())
            ++q.bars[*it].count;
        else if (value.isEmpty())
            ++none.count;
        else if (value.contains(kChoiceJoin))
            ++several.count;
        else
            ++other.count;
    }
    // The no-answer and several bars are always added, and the other bar only when some value fell
    // into it.
    q.bars.push_back(none);
    q.bars.push_back(several);
    if (other.count > 0)
        q.bars.push_back(other);
    return q;
}

TResultQuestion TextQuestion(int c, const std::vector<TCopyAnswers> &copies, int maxSamples)
{
    TResultQuestion q;
    q.kind = TResultKind::Text;
    q.columns = {c};
    for (const TCopyAnswers &copy : copies) {
        const QString &value = ValueOf(copy, size_t(c));
        // Values of only whitespace are not counted. written counts every other value, but samples
        // keeps only the first maxSamples in copy order.
        if (value.trimmed().isEmpty())
            continue;
        ++q.written;
        if (int(q.samples.size()) < maxSamples)
            q.samples.push_back(value);
    }
    return q;
}

} // namespace

TSurveyResults CountResults(const std::vector<TAnswerColumn> &columns, const std::vector<TCopyAnswers> &copies,
                            int maxSamples)
{
    TSurveyResults results;
    results.copies = int(copies.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        const TAnswerColumn &column = columns[c];
        // A section starts whenever the category changes from the previous column, so a category
        // split by another yields two sections.
        if (results.sections.empty() || results.sections.back().category != column.category)
            results.sections.push_back(TResultSection{column.category, {}});
        std::vector<TResultQuestion> &questions = results.sections.back().questions;
        switch (column.kind) {
        case TAnswerKind::Choice: questions.push_back(ChoiceQuestion(columns, int(c), copies)); break;
        case TAnswerKind::Text: questions.push_back(TextQuestion(int(c), copies, maxSamples)); break;
        case TAnswerKind::Check: {
            // The check boxes of a category are one chart, where the first of them stands.
            auto checks = std::find_if(questions.begin(), questions.end(),
                                       [](const TResultQuestion &q) { return q.kind == TResultKind::Checks; });
            if (checks == questions.end()) {
                questions.push_back(TResultQuestion{TResultKind::Checks, {}, {}, 0, {}});
                checks = questions.end() - 1;
            }
            TResultBar bar{TBarKind::Answer, column.label, 0};
            for (const TCopyAnswers &copy : copies)
                bar.count += ValueOf(copy, c) == kTicked ? 1 : 0;
            checks->columns.push_back(int(c));
            checks->bars.push_back(bar);
            break;
        }
        }
    }
    return results;
}
