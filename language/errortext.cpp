/*
 * Turns TText and TError values into display text, passing each piece through the table when one
 * is given. A piece is left as it stands when no table is given.
 */
#include "language/errortext.h"

#include "language/transtable.h"

QString TextOf(const TText &text, TTranslation *table)
{
    const QString words = table ? table->TranslateText(text.source) : text.source;
    return FillText(words, text.args);
}

QString ErrorText(const TError &error, TTranslation *table)
{
    QString text = TextOf(error.reason, table);
    if (!error.file.isEmpty())
        text = error.file + QStringLiteral(": ") + text;
    QStringList place;
    for (const TText &piece : error.where)
        place << TextOf(piece, table);
    // A negative byte means no byte position; byte 7 with one where-piece gives "f: reason (piece,
    // Byte 7)".
    if (error.byte >= 0)
        place << TextOf(Tx("Byte %1", {QString::number(error.byte)}), table);
    if (!place.isEmpty())
        text += QStringLiteral(" (") + place.join(QStringLiteral(", ")) + QLatin1Char(')');
    return text;
}
