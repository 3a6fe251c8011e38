/*
 * Builds the CSV bytes of a reading and writes them. AnswerTable and ReviewTable each start with a
 * header line and add one CsvLine per copy or review item. CsvLine quotes each field through
 * CsvField and joins them. WriteTable stores either table through WriteFileSafely.
 */
#include "scan/answertable.h"

#include "core/safefile.h"

#include <QIODevice>

namespace {

QString CsvField(const QString &value)
{
    // Only a comma, a quote, a CR or an LF forces quotes; any other field goes out as it is, e.g.
    // abc stays abc.
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n')) &&
        !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the field is wrapped, e.g. a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QByteArray CsvLine(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &field : fields)
        quoted << CsvField(field);
    // Fields are quoted before the join, so a comma inside a value cannot split it into two
    // fields.
    return quoted.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

QByteArray AnswerTable(const TReadResult &result)
{
    QStringList header{QStringLiteral("Kopie")};
    for (const TAnswerColumn &column : result.columns)
        header << column.name;
    QByteArray table = CsvLine(header);
    for (const TCopyAnswers &copy : result.copies) {
        QStringList row{QString::number(copy.copy)};
        // A copy with fewer values than columns gets empty fields for the rest, so every row has
        // as many fields as the header; values beyond the columns are dropped.
        for (size_t c = 0; c < result.columns.size(); ++c)
            row << (c < copy.values.size() ? copy.values[c] : QString());
        table += CsvLine(row);
    }
    return table;
}

TText ReviewReasonText(TReviewReason reason)
{
    switch (reason) {
    case TReviewReason::UnsureMark: return Tx("unsichere Markierung");
    case TReviewReason::SeveralAnswers: return Tx("mehrere Antworten");
    case TReviewReason::PageMissing: return Tx("Seite fehlt");
    case TReviewReason::ForeignPage: return Tx("Seite eines anderen Formulars oder einer anderen Version");
    case TReviewReason::UnreadableCode: return Tx("Seitencode unlesbar");
    case TReviewReason::MarksMissing: return Tx("Eckmarken nicht gefunden");
    case TReviewReason::DuplicatePage: return Tx("Seite doppelt gelesen");
    }
    // Reached only for a value outside the named reasons: an empty text.
    return TText();
}

QByteArray ReviewTable(const TReadResult &result, const std::function<QString(const TText &)> &say)
{
    QByteArray table = CsvLine({say(Tx("Kopie")), say(Tx("Seite")), say(Tx("Spalte")), say(Tx("Wert")),
                                say(Tx("Sicherheit")), say(Tx("Grund")), say(Tx("Datei"))});
    for (const TReviewItem &item : result.review)
        table += CsvLine({item.copy ? QString::number(item.copy) : QString(),
                          item.page ? QString::number(item.page) : QString(), item.column, item.value,
                          QString::number(item.confidence, 'f', 2), say(ReviewReasonText(item.reason)), item.file});
    return table;
}

bool WriteTable(const QString &path, const QByteArray &bytes, TError *error)
{
    return WriteFileSafely(
        path,
        [&bytes](QIODevice &file, TError *failure) {
            // The write succeeds only when every byte went out; a short write sets the failure
            // with the device's error text and returns false to WriteFileSafely.
            if (file.write(bytes) == bytes.size())
                return true;
            *failure = FileError(QString(), Tx("Die Datei kann nicht geschrieben werden: %1", {file.errorString()}));
            return false;
        },
        error);
}
