// The shipped translate.dat against the sources: every German text the
// program looks up while it runs (error reasons and the places they name,
// undo steps) has its row, so no message of the engine reaches an English,
// French or Dutch user in German. The windows' texts are checked by walking
// the real windows (windowtranslation_test).

#include "language/transtable.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The text of adjacent C string literals, as the compiler joins them.
QString JoinedLiterals(const QString &code)
{
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QString text;
    for (auto it = literal.globalMatch(code); it.hasNext();)
        text += it.next().captured(1);
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    text.replace(QStringLiteral("\\\""), QStringLiteral("\""));
    return text;
}

struct TLookedUp {
    QString text;
    QString file;
};

// The German literals of the sources that reach the table at run time:
// Tx("…") makes every such text; the project reader names its places with
// Part/Enter/Item("…") and the JSON reader its reasons with EJsonError(path, "…").
std::vector<TLookedUp> LookedUpTexts()
{
    const QString strings = QStringLiteral(R"re(((?:"(?:[^"\\]|\\.)*"\s*)+))re");
    const QList<QRegularExpression> calls = {
        QRegularExpression(QStringLiteral(R"re(\bTx\(\s*)re") + strings),
        QRegularExpression(QStringLiteral(R"re(\b(?:Part|Enter|Item)\(\s*)re") + strings),
        QRegularExpression(QStringLiteral(R"re(\bEJsonError\((?:[^;"]|"[^"]*")*?,\s*)re") + strings),
    };
    std::vector<TLookedUp> found;
    for (const char *folder : {"core", "language", "layout", "pictures", "scan", "gui"}) {
        QDirIterator files(QStringLiteral(FORMIDEX_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString code = QString::fromUtf8(file.readAll());
            for (const QRegularExpression &call : calls)
                for (auto it = call.globalMatch(code); it.hasNext();)
                    found.push_back({JoinedLiterals(it.next().captured(1)), file.fileName()});
        }
    }
    return found;
}

TEST(ShippedTable, HoldsEveryTextLookedUpWhileRunning)
{
    const std::vector<TLookedUp> texts = LookedUpTexts();
    // The scan sees the texts it is meant to see.
    auto has = [&](const char *german) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const TLookedUp &t) { return t.text == QString::fromUtf8(german); });
    };
    ASSERT_TRUE(has("Die Datei endet vorzeitig"));
    ASSERT_TRUE(has("Schriftart %1"));
    ASSERT_TRUE(has("%1: Objekt erwartet"));
    ASSERT_TRUE(has("Kategorie löschen"));
    ASSERT_TRUE(has("Die Übersetzungstabelle ist beschädigt; %1 Zeilen wurden gelesen. Sie wird nach „%2“ "
                    "kopiert, bevor sie neu geschrieben wird."));

    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("translate.dat"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FORMIDEX_TRANSLATE_DAT), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    TTranslation table(copy);
    table.BuildTranslation();
    ASSERT_GT(table.RowCount(), 0);
    QStringList missing;
    for (const TLookedUp &t : texts) {
        const int32_t before = table.RowCount();
        table.language = 1;
        table.TranslateText(t.text);
        if (table.RowCount() != before) // a miss appends the text as a new row
            missing << t.file.section(QLatin1Char('/'), -2) + QStringLiteral(": ") + t.text;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

} // namespace
