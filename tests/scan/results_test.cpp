// The counting of a survey's answers: the table as RFC 4180 writes it, the
// columns matched by name, and counts per question that add up.

#include "scan/results.h"
#include "tests/scan/surveyfixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <random>

#include <gtest/gtest.h>

namespace {

using TRecords = std::vector<QStringList>;

// Each case must parse and give exactly the listed records; bare LF ends a record like CR LF, but
// a lone CR stays inside its field.
TEST(ParseCsv, ReadsWhatRfc4180Writes)
{
    const struct {
        const char *name;
        QByteArray csv;
        TRecords records;
    } cases[] = {
        {"CR LF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"LF, no line end at the end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"empty fields", ",,\r\nx,,", {{"", "", ""}, {"x", "", ""}}},
        {"comma and quotes quoted", "\"a,b\",\"say \"\"hi\"\"\"\r\n", {{"a,b", "say \"hi\""}}},
        {"line ends inside quotes", "\"one\r\ntwo\",\"3\n4\"\r\nz\r\n", {{"one\r\ntwo", "3\n4"}, {"z"}}},
        {"an empty quoted field is a record", "\"\"\r\n", {{""}}},
        {"blank lines left out", "\r\na\r\n\r\n\nb\r\n", {{"a"}, {"b"}}},
        {"byte order mark skipped", "\xEF\xBB\xBFKopie,x\r\n1,2", {{"Kopie", "x"}, {"1", "2"}}},
        {"UTF-8",
         "Gr\xC3\xB6\xC3\x9F"
         "e,\xE2\x80\x9Eja\xE2\x80\x9C",
         {{"Größe", "„ja“"}}},
        {"a lone CR stays in the field", "a\rb,c", {{"a\rb", "c"}}},
    };
    for (const auto &c : cases) {
        TRecords records;
        TText reason;
        ASSERT_TRUE(ParseCsv(c.csv, &records, &reason)) << c.name;
        EXPECT_EQ(records, c.records) << c.name;
    }
}

TEST(ParseCsv, NamesTheLineOfAnOpenQuote)
{
    TRecords records;
    TText reason;
    EXPECT_FALSE(ParseCsv("Kopie,x\r\n1,\"two\r\nlines\"\r\n2,\"open\r\nand on", &records, &reason));
    EXPECT_EQ(reason.source, QStringLiteral("Zeile %1: ein Anführungszeichen wird nicht geschlossen"));
    EXPECT_EQ(reason.args, QStringList{"4"});
}

// Check-box columns, each named by the given name in both of its name fields.
std::vector<TAnswerColumn> Columns(const QStringList &names)
{
    std::vector<TAnswerColumn> columns;
    for (const QString &name : names)
        columns.push_back(TAnswerColumn{TAnswerKind::Check, name, {}, 0, name});
    return columns;
}

// The table's order is B.y, extra, A.x, yet values come back in the form's order A.x, B.y: copy 7
// gives "0", "1". The column "extra" is dropped.
TEST(ReadAnswerTable, TakesTheFormsColumnsByNameInAnyOrder)
{
    std::vector<TCopyAnswers> copies;
    TText reason;
    ASSERT_TRUE(
        ReadAnswerTable("Kopie,B.y,extra,A.x\r\n7,1,zz,0\r\n8,0,,1\r\n", Columns({"A.x", "B.y"}), &copies, &reason));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].copy, 7);
    EXPECT_EQ(copies[0].values, (std::vector<QString>{"0", "1"}));
    EXPECT_EQ(copies[1].copy, 8);
    EXPECT_EQ(copies[1].values, (std::vector<QString>{"1", "0"}));
}

TEST(ReadAnswerTable, RefusesATableThatIsNotTheForms)
{
    const struct {
        const char *name;
        QByteArray csv;
        const char *reason;
        QStringList args;
    } cases[] = {
        {"empty", "", "die Tabelle beginnt nicht mit der Spalte „Kopie“", {}},
        {"no Kopie", "Nr,A.x,B.y\r\n1,0,0\r\n", "die Tabelle beginnt nicht mit der Spalte „Kopie“", {}},
        {"a column missing", "Kopie,A.x\r\n1,0\r\n", "die Spalte „%1“ des Formulars fehlt in der Tabelle", {"B.y"}},
        {"a row too short",
         "Kopie,A.x,B.y\r\n1,0,0\r\n2,0\r\n",
         "Zeile %1 der Tabelle hat %2 Werte statt %3",
         {"3", "2", "3"}},
        {"a row too long",
         "Kopie,A.x,B.y\r\n1,0,0,0\r\n",
         "Zeile %1 der Tabelle hat %2 Werte statt %3",
         {"2", "4", "3"}},
    };
    for (const auto &c : cases) {
        std::vector<TCopyAnswers> copies;
        TText reason;
        EXPECT_FALSE(ReadAnswerTable(c.csv, Columns({"A.x", "B.y"}), &copies, &reason)) << c.name;
        EXPECT_EQ(reason.source, QString::fromUtf8(c.reason)) << c.name;
        EXPECT_EQ(reason.args, c.args) << c.name;
        EXPECT_TRUE(copies.empty()) << c.name;
    }
}

// A category of a run of choices, a check box, a second run and a text
// field, and a category of two check boxes, laid out as printed.
struct TSmallForm {
    TTestForm form;
    std::vector<TAnswerColumn> columns;
    // Six answer columns result: rot, grün and blau share one column, then Stammkunde, the ja/nein
    // run, Bemerkung, Preis and Lage. The check box between the two runs keeps them apart.
    TSmallForm()
    {
        form.KatWithPicture("Fragen", QString(), 0, 0, false, "Bitte ankreuzen.");
        form.Radio("rot", 0.5);
        form.Radio("grün", 0.5);
        form.Radio("blau", 0.5);
        form.Check("Stammkunde", 0.5);
        form.Radio("ja", 0.5);
        form.Radio("nein", 0.5);
        form.Text("Bemerkung", 15, 2);
        form.Kat("Mehr");
        form.Check("Preis", 0.5);
        form.Check("Lage, Nähe", 0.5);
        columns = AnswerColumns(form.doc, form.Layout(600));
    }
};

// Copy numbers run 1, 2, 3, … in row order.
std::vector<TCopyAnswers> Copies(const std::vector<std::vector<QString>> &rows)
{
    std::vector<TCopyAnswers> copies;
    for (const auto &row : rows)
        copies.push_back(TCopyAnswers{int(copies.size()) + 1, row, {}});
    return copies;
}

// The counts in bar order, so that a whole chart is compared at once.
std::vector<int> Counts(const TResultQuestion &q)
{
    std::vector<int> counts;
    for (const TResultBar &bar : q.bars)
        counts.push_back(bar.count);
    return counts;
}

TEST(CountResults, CountsEachQuestionInFormOrder)
{
    TSmallForm small;
    ASSERT_EQ(small.columns.size(), 6u);
    // Columns: colour run, Stammkunde, yes/no run, Bemerkung | Preis, Lage.
    const std::vector<TCopyAnswers> copies = Copies({
        {"rot", "1", "ja", "bilder/1.png", "1", "0"},
        {"grün", "0", "", "", "1", "1"},
        {"rot | blau", "1", "nein", "", "0", "0"},
        {"", "0", "ja | nein", "getippt", "1", "0"},
        {"gelb", "0", "ja", "  ", "0", "1"},
        {"blau", "1", "nein", "bilder/6.png", "1", "0"},
    });
    // The last argument caps the text samples: with 1, remark.samples holds only the first written
    // answer, "bilder/1.png".
    const TSurveyResults r = CountResults(small.columns, copies, 1);
    EXPECT_EQ(r.copies, 6);
    ASSERT_EQ(r.sections.size(), 2u);

    const TResultSection &first = r.sections[0];
    EXPECT_EQ(first.category, 0);
    ASSERT_EQ(first.questions.size(), 4u);
    const TResultQuestion &colour = first.questions[0];
    EXPECT_EQ(colour.kind, TResultKind::Choice);
    // rot, grün, blau, no answer, several, other ("gelb").
    EXPECT_EQ(Counts(colour), (std::vector<int>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(colour.bars[1].label, QStringLiteral("grün"));
    EXPECT_EQ(colour.bars[3].kind, TBarKind::NoAnswer);
    EXPECT_EQ(colour.bars[4].kind, TBarKind::Several);
    EXPECT_EQ(colour.bars[5].kind, TBarKind::Other);
    // The check box of the category is a chart of its own where it stands.
    EXPECT_EQ(first.questions[1].kind, TResultKind::Checks);
    // Stammkunde is "1" in rows 1, 3 and 6.
    EXPECT_EQ(Counts(first.questions[1]), std::vector<int>{3});
    EXPECT_EQ(first.questions[1].bars[0].label, QStringLiteral("Stammkunde"));
    // ja, nein, no answer, several; no bar of other values when none came.
    EXPECT_EQ(Counts(first.questions[2]), (std::vector<int>{2, 2, 1, 1}));
    const TResultQuestion &remark = first.questions[3];
    EXPECT_EQ(remark.kind, TResultKind::Text);
    // Rows 1, 4 and 6 count as written; the empty value and the one of blanks only do not.
    EXPECT_EQ(remark.written, 3);
    EXPECT_EQ(remark.samples, std::vector<QString>{"bilder/1.png"});

    const TResultSection &second = r.sections[1];
    EXPECT_EQ(second.category, 1);
    ASSERT_EQ(second.questions.size(), 1u);
    // Both check boxes of "Mehr" form one chart over columns 4 and 5: Preis is 1 in rows 1, 2, 4
    // and 6, Lage in rows 2 and 5.
    EXPECT_EQ(second.questions[0].columns, (std::vector<int>{4, 5}));
    EXPECT_EQ(Counts(second.questions[0]), (std::vector<int>{4, 2}));
    EXPECT_EQ(second.questions[0].bars[1].label, QStringLiteral("Lage, Nähe"));
}

TEST(CountResults, ChoicesAddUpToTheCopiesAndChecksStayWithinThem)
{
    QTemporaryDir dir;
    TSurveyFiles files;
    ASSERT_EQ(WriteSurveyFiles(dir.path(), 300, 7, 0, &files), QString());
    EXPECT_EQ(files.pages, 3) << "the survey fills three pages";
    TTestForm form;
    BuildSurvey(form, SurveyDefinition());
    const std::vector<TAnswerColumn> columns = AnswerColumns(form.doc, form.Layout(600));
    QFile table(files.answers);
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    std::vector<TCopyAnswers> copies;
    TText reason;
    ASSERT_TRUE(ReadAnswerTable(table.readAll(), columns, &copies, &reason)) << reason.source.toStdString();
    // Up to 5 text samples a question.
    const TSurveyResults r = CountResults(columns, copies, 5);
    EXPECT_EQ(r.copies, 300);
    EXPECT_EQ(r.sections.size(), SurveyDefinition().size());
    int several = 0, none = 0;
    for (const TResultSection &section : r.sections) {
        for (const TResultQuestion &q : section.questions) {
            int sum = 0;
            for (const TResultBar &bar : q.bars) {
                sum += bar.count;
                EXPECT_LE(bar.count, r.copies);
                several += bar.kind == TBarKind::Several ? bar.count : 0;
                none += bar.kind == TBarKind::NoAnswer ? bar.count : 0;
            }
            // A choice chart also has bars for no answer, several and other values, so its bars
            // add up to exactly the copies; check bars may overlap and are only bounded.
            if (q.kind == TResultKind::Choice)
                EXPECT_EQ(sum, r.copies);
            if (q.kind == TResultKind::Text) {
                EXPECT_LE(q.written, r.copies);
                EXPECT_EQ(q.samples.size(), std::min<size_t>(5, size_t(q.written)));
            }
        }
    }
    EXPECT_GT(several, 0) << "the table holds several answers to one question";
    EXPECT_GT(none, 0) << "the table holds questions left unanswered";
}

TEST(ReadAnswerTable, SurvivesCutAndDamagedTables)
{
    TSmallForm small;
    QByteArray csv = "Kopie";
    // Names are quoted because one of them, "Lage, Nähe", holds a comma.
    for (const TAnswerColumn &column : small.columns)
        csv += ",\"" + column.name.toUtf8() + '"';
    csv += "\r\n";
    for (int i = 1; i <= 40; ++i)
        csv += QByteArray::number(i) + ",\"rot | blau\",1,ja,\"a \"\"b\"\"\",0,1\r\n";
    std::vector<TCopyAnswers> copies;
    TText reason;
    ASSERT_TRUE(ReadAnswerTable(csv, small.columns, &copies, &reason)) << reason.source.toStdString();
    ASSERT_EQ(copies.size(), 40u);
    EXPECT_EQ(copies[0].values[3], QStringLiteral("a \"b\""));
    // Every cut either fails with a reason or keeps whole rows only.
    for (qsizetype n = 0; n < csv.size(); n += 7) {
        TText cutReason;
        if (ReadAnswerTable(csv.left(n), small.columns, &copies, &cutReason)) {
            EXPECT_LE(copies.size(), 40u);
            for (const TCopyAnswers &copy : copies)
                EXPECT_EQ(copy.values.size(), small.columns.size());
        } else {
            EXPECT_FALSE(cutReason.source.isEmpty());
        }
    }
    // Bytes flipped at random: no crash, and a result is whole.
    std::mt19937 random(3);
    for (int round = 0; round < 200; ++round) {
        QByteArray damaged = csv;
        for (int k = 0; k < 10; ++k)
            damaged[int(random() % damaged.size())] = char(random() % 256);
        TText damageReason;
        if (ReadAnswerTable(damaged, small.columns, &copies, &damageReason)) {
            const TSurveyResults r = CountResults(small.columns, copies, 3);
            // A table accepted despite damage must still be counted copy for copy.
            EXPECT_EQ(r.copies, int(copies.size()));
        }
    }
}

} // namespace
