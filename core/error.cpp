/*
 * Builds TError values and fills a text's numbered placeholders in one left-to-right pass.
 */
#include "core/error.h"

TText Tx(const char *german, std::initializer_list<QString> args)
{
    return TText{QString::fromUtf8(german), QStringList(args)};
}

TError FileError(const QString &file, TText reason)
{
    TError e;
    e.file = file;
    e.reason = std::move(reason);
    return e;
}

QString FillText(const QString &text, const QStringList &args)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('%') || i + 1 >= text.size() || !text.at(i + 1).isDigit()) {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        int n = 0;
        // At most two digits are read: "%123" with twelve or more values gives value 12 and then
        // "3"; with fewer values n is out of range, only the % is copied and the digits follow as
        // plain text.
        while (end < text.size() && end < i + 3 && text.at(end).isDigit())
            n = n * 10 + text.at(end++).digitValue();
        if (n >= 1 && n <= args.size()) {
            out += args.at(n - 1);
            i = end - 1;
        } else {
            out += c;
        }
    }
    return out;
}
