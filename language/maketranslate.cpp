// Build step: writes translate.dat from the reviewed text table
// language/translations.tsv (German, English, French, Dutch per line,
// separated by tabs; empty lines and lines starting with '#' are skipped;
// "\n" in a cell stands for a line break, for texts of several lines).

#include "language/errortext.h"
#include "language/transtable.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: maketranslate translations.tsv translate.dat\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    const QString target = QString::fromLocal8Bit(argv[2]);
    QFile::remove(target);
    TTranslation table(target);
    table.BuildTranslation();
    table.language = 0;
    // Held to the end: the table is written once, below.
    table.HoldSaves();
    QSet<QString> seen;
    QTextStream in(&source);
    in.setEncoding(QStringConverter::Utf8);
    for (int line = 1; !in.atEnd(); ++line) {
        const QString text = in.readLine();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        QStringList cells = text.split(QLatin1Char('\t'));
        for (QString &cell : cells)
            cell.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        // A duplicate would leave one of its rows unreachable by the lookup.
        if (cells.size() != 4 || cells.contains(QString()) || seen.contains(cells[0])) {
            std::fprintf(stderr, "%s:%d: needs four non-empty cells and a German text not used before\n", argv[1],
                         line);
            return 1;
        }
        seen.insert(cells[0]);
        const int32_t row = table.RowCount();
        table.TranslateText(cells[0]);
        for (int c = 1; c < 4; ++c)
            table.SetCell(row, c, cells[c]);
    }
    TError error;
    if (table.SaveTranslation(&error))
        return 0;
    std::fprintf(stderr, "%s\n", ErrorText(error, nullptr).toLocal8Bit().constData());
    return 1;
}
