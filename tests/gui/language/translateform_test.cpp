// The translation editor over a table of its own: the grid, typing, search,
// delete and the atomic write after every change.

#include "gui/language/translateform.h"
#include "language/messages.h"
#include "language/transtable.h"
#include "tests/gui/main/windowfixture.h"
#include "tests/language/transbytes.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

// Reads a whole file back for comparison. A file that cannot be opened, such as one a test has
// just removed, gives an empty array rather than a failure.
QByteArray Read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The column headers the editor looks up, as the shipped table has them.
const QList<QPair<QString, QString>> kHeaderRows = {
    {QStringLiteral("Deutsch (Ausgangstext)"), QStringLiteral("German (source text)")},
    {QStringLiteral("Englisch"), QStringLiteral("English")},
    {QStringLiteral("Französisch"), QStringLiteral("French")},
    {QStringLiteral("Niederländisch"), QStringLiteral("Dutch")},
    {QStringLiteral("Sprache %1"), QStringLiteral("Language %1")},
};

// A table read from hand-made bytes; rows are German, English, then the
// header rows, or the header rows first. `spare` puts a text into that spare
// column of the first row.
struct TEditor {
    // Each TEditor owns a fresh folder, so its translate.dat never meets another test's. Members
    // are built in declaration order, so `path` is formed from an existing folder. They are
    // destroyed in reverse, so `form` goes before the table `t` it was built over.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("translate.dat"));
    std::unique_ptr<TTranslation> t;
    std::unique_ptr<TTranslateForm> form;
    // Each pair fills columns 0 and 1 of a row that is kTransColumns wide; the other cells stay
    // empty. With kRows the table has 5 + 5 = 10 rows, which the grid shows under its own header
    // row as 11. With `headersFirst` the kRows texts move to table rows 5 to 9 (grid rows 6 to
    // 10).
    explicit TEditor(const QList<QPair<QString, QString>> &rows, int spare = 0, bool headersFirst = false)
    {
        std::vector<std::vector<QString>> cells;
        for (const auto &[de, en] : headersFirst ? kHeaderRows + rows : rows + kHeaderRows) {
            std::vector<QString> row(kTransColumns);
            row[0] = de;
            row[1] = en;
            cells.push_back(row);
        }
        // `spare` is a column index into the first table row (grid row 1). Zero means no spare
        // text, because column 0 already holds the German.
        if (spare > 0)
            cells[0][spare] = QStringLiteral("spare");
        QFile file(path);
        // If the file cannot be opened nothing is written, and the table below is read from
        // whatever is in the folder.
        if (file.open(QIODevice::WriteOnly))
            file.write(TableBytes(kTransColumns, int32_t(cells.size()), cells));
        file.close();
        t = std::make_unique<TTranslation>(path);
        t->BuildTranslation();
        // Column 1 is English, so the grid's header row shows the English of the header rows, such
        // as "German (source text)".
        t->language = 1;
        form = std::make_unique<TTranslateForm>(*t);
        // The grid is filled explicitly after the form exists. Tests that change the language call
        // this again to refill it.
        form->FillStringGrid();
    }
    QString Grid(int row, int col) const
    {
        // A cell with no item reads as an empty string, so an unset cell and an empty cell compare
        // alike.
        const QTableWidgetItem *item = Ctl<QTableWidget>(*form, "StringGrid1")->item(row, col);
        return item ? item->text() : QString();
    }
};

// Grid row is table row + 1, so "Suchen" sits in grid row 1 and "Wollen Sie…" in grid row 5. Two
// of these texts contain "suchen" for the search tests. The editor's own boxes take their title
// and text from these rows' English.
const QList<QPair<QString, QString>> kRows = {
    {QStringLiteral("Suchen"), QStringLiteral("Search")},
    {QStringLiteral("Übersetzen"), QStringLiteral("Translate")},
    {QStringLiteral("Nochmal suchen?"), QStringLiteral("Search again?")},
    {QStringLiteral("Speichern"), QStringLiteral("Save")},
    {QStringLiteral("Wollen Sie diese Zeile löschen?"), QStringLiteral("Delete this row?")},
};

} // namespace

class TTranslateFormTest : public QObject {
    Q_OBJECT
private slots:
    void gridShowsTheTableUnderTheHeaders();
    void headersFollowTheInterfaceLanguage_data();
    void headersFollowTheInterfaceLanguage();
    void spareColumnsShowOnlyWhenUsed_data();
    void spareColumnsShowOnlyWhenUsed();
    void editReportsWhetherAnythingChanged_data();
    void editReportsWhetherAnythingChanged();
    void typingWritesTheCellEachTime();
    void interruptedWriteLeavesThePreviousFile();
    void searchStopsAtEveryMatch_data();
    void searchStopsAtEveryMatch();
    void searchEndsOnNo();
    void deleteKeepsLaterRowsFindingTheirTranslation();
    void deleteAnsweredNoStillWrites();
    void escAsksToDelete();
    void fixedColumnHidesTheEditableGerman();
};

// The grid has one header row above the 10 table rows, and one column per table column.
void TTranslateFormTest::gridShowsTheTableUnderTheHeaders()
{
    TEditor e(kRows);
    QCOMPARE(Ctl<QTableWidget>(*e.form, "StringGrid1")->rowCount(), 11);
    QCOMPARE(Ctl<QTableWidget>(*e.form, "StringGrid1")->columnCount(), kTransColumns);
    const QStringList headers = {"German (source text)", "English", "French", "Dutch", "Language 4"};
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(e.Grid(0, c), headers[c]);
    // "Sprache %1" gets the column index: column 4 shows "Language 4", column 19 shows "Language
    // 19".
    QCOMPARE(e.Grid(0, 19), QStringLiteral("Language 19"));
    QCOMPARE(e.Grid(2, 0), QStringLiteral("Übersetzen"));
    QCOMPARE(e.Grid(2, 1), QStringLiteral("Translate"));
    // Grid row 4 is table row 3, "Speichern", whose French column (2) is empty.
    QCOMPARE(e.Grid(4, 2), QString());
    // The header lookups found their rows: the table did not grow.
    QCOMPARE(e.t->RowCount(), 10);
}

void TTranslateFormTest::headersFollowTheInterfaceLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("headers");
    QTest::newRow("Deutsch") << 0 << QStringList{"Deutsch (Ausgangstext)", "Englisch", "Französisch", "Niederländisch"};
    QTest::newRow("English") << 1 << QStringList{"German (source text)", "English", "French", "Dutch"};
}

// The language is switched after construction and the grid refilled, so the header row is rebuilt
// from the chosen column of the header rows: 0 gives German, 1 gives English.
void TTranslateFormTest::headersFollowTheInterfaceLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, headers);
    TEditor e(kRows);
    e.t->language = language;
    e.form->FillStringGrid();
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(e.Grid(0, c), headers[c]);
    // With the German texts moved into the row header, their header goes too.
    Ctl<QCheckBox>(*e.form, "FixedColCheck")->click();
    // After the check box is clicked, column 0's header is read from the row header at index 0
    // instead of the grid's header row.
    QCOMPARE(Ctl<QTableWidget>(*e.form, "StringGrid1")->verticalHeaderItem(0)->text(), headers[0]);
}

void TTranslateFormTest::spareColumnsShowOnlyWhenUsed_data()
{
    // The row "a later one shows those before it" sets column 7. That shows columns 0 through 7,
    // eight in all, even though columns 4 to 6 are empty.
    QTest::addColumn<int>("spare"); // the spare column holding a text, 0 for none
    QTest::addColumn<int>("shown");
    QTest::newRow("no spare text") << 0 << 4;
    QTest::newRow("first spare column") << 4 << 5;
    QTest::newRow("a later one shows those before it") << 7 << 8;
    QTest::newRow("the last") << 19 << 20;
}

void TTranslateFormTest::spareColumnsShowOnlyWhenUsed()
{
    QFETCH(int, spare);
    QFETCH(int, shown);
    TEditor e(kRows, spare);
    QTableWidget *grid = Ctl<QTableWidget>(*e.form, "StringGrid1");
    // The message names the failing column. Columns below `shown` must be visible and all from
    // `shown` up hidden.
    for (int c = 0; c < kTransColumns; ++c)
        QVERIFY2(grid->isColumnHidden(c) == (c >= shown), qPrintable(QString::number(c)));
    // A hidden column is not searched: the search stops at the shown spare
    // headers, then at the English of "Sprache %1".
    Ctl<QLineEdit>(*e.form, "FilterEdit")->setText(QStringLiteral("Language"));
    // The expected stops are the shown spare headers in grid row 0, from column 4 up ("Language 4"
    // and so on), then column 1 of the "Sprache %1" row. With spare 7 that is 4, 5, 6, 7 and then
    // 1. With no spare text it is only 1.
    QList<int> expected;
    for (int c = 4; c < shown; ++c)
        expected << c;
    expected << 1;
    // One scripted step per expected stop. Each records where the cursor stands while the "search
    // again?" box is up, then answers Yes so the search goes on.
    TModalScript script;
    QList<int> stops;
    for (int i = 0; i < expected.size(); ++i)
        script.Then([&](QWidget *dialog) {
            stops << grid->currentColumn();
            Answer(QMessageBox::Yes)(dialog);
        });
    e.form->FilterBtnClick();
    WaitFor(script);
    // The short wait gives a box after the last match time to appear, so Unexpected() can count
    // it.
    QTest::qWait(30);
    QCOMPARE(script.Unexpected(), 0);
    QCOMPARE(stops, expected);
}

void TTranslateFormTest::editReportsWhetherAnythingChanged_data()
{
    // Each row pairs an action run inside the open editor with the value Edit() must return after
    // Back. Row and column numbers are grid positions: (4,2) is the French of "Speichern" and
    // (2,1) the English of "Übersetzen".
    QTest::addColumn<std::function<void(TEditor &, TModalScript &)>>("act");
    QTest::addColumn<bool>("changed");
    using A = std::function<void(TEditor &, TModalScript &)>;
    QTest::newRow("closed at once") << A([](TEditor &, TModalScript &) {}) << false;
    QTest::newRow("a cell typed into") << A([](TEditor &e, TModalScript &) {
        Ctl<QTableWidget>(*e.form, "StringGrid1")->item(4, 2)->setText(QStringLiteral("Enregistrer"));
    }) << true;
    // Writing back the text a cell already holds is not a change.
    QTest::newRow("a cell set to what it held") << A([](TEditor &e, TModalScript &) {
        Ctl<QTableWidget>(*e.form, "StringGrid1")->item(2, 1)->setText(QStringLiteral("Translate"));
    }) << false;
    QTest::newRow("a row deleted") << A([](TEditor &e, TModalScript &script) {
        script.Then(Answer(QMessageBox::Yes));
        Ctl<QTableWidget>(*e.form, "StringGrid1")->setCurrentCell(2, 0);
        e.form->DeleteRowBtnClick();
    }) << true;
    // A delete that is declined leaves Edit() reporting no change.
    QTest::newRow("delete answered No") << A([](TEditor &e, TModalScript &script) {
        script.Then(Answer(QMessageBox::No));
        Ctl<QTableWidget>(*e.form, "StringGrid1")->setCurrentCell(2, 0);
        e.form->DeleteRowBtnClick();
    }) << false;
}

void TTranslateFormTest::editReportsWhetherAnythingChanged()
{
    QFETCH(std::function<void(TEditor &, TModalScript &)>, act);
    QFETCH(bool, changed);
    TEditor e(kRows);
    // A change before the editor opens is not this opening's.
    Ctl<QTableWidget>(*e.form, "StringGrid1")->item(3, 2)->setText(QStringLiteral("Chercher encore ?"));
    TModalScript script;
    // Edit() runs a modal loop and returns only after Back. The action is therefore queued to run
    // inside that loop, and Back is clicked at its end.
    QTimer::singleShot(0, e.form.get(), [&] {
        act(e, script);
        Ctl<QPushButton>(*e.form, "BackBtn")->click();
    });
    QCOMPARE(e.form->Edit(), changed);
    WaitFor(script);
    QCOMPARE(script.Unexpected(), 0);
}

// Each keystroke is simulated by setting the whole cell text. After each one the file on disk is
// read; three different snapshots show a write per change, not one at the end.
void TTranslateFormTest::typingWritesTheCellEachTime()
{
    TEditor e(kRows);
    QTableWidget *grid = Ctl<QTableWidget>(*e.form, "StringGrid1");
    QList<QByteArray> files;
    for (const char *typed : {"B", "Bu", "Buc"}) {
        grid->item(4, 2)->setText(QString::fromLatin1(typed));
        files << Read(e.path);
    }
    // Grid (4,2) is table (3,2): the grid's header row shifts rows by one.
    QCOMPARE(e.t->Cell(3, 2), QStringLiteral("Buc"));
    QVERIFY(files[0] != files[1] && files[1] != files[2]);
    // A second table read from the file shows the last text reached the disk, not only memory.
    TTranslation reread(e.path);
    reread.BuildTranslation();
    QCOMPARE(reread.Cell(3, 2), QStringLiteral("Buc"));
    // The header row is not the table: it changes nothing but still writes.
    QFile::remove(e.path);
    e.form->StringGrid1SetEditText(1, 0, QStringLiteral("Englisch"));
    QVERIFY(QFile::exists(e.path));
    QCOMPARE(e.t->RowCount(), 10);
}

void TTranslateFormTest::interruptedWriteLeavesThePreviousFile()
{
    QList<QPair<QString, QString>> many;
    // 400 long rows make the file larger than 8192 bytes, twice the 4096-byte size limit set
    // below, so a write cannot finish under that limit.
    for (int i = 0; i < 400; ++i)
        many.append({QStringLiteral("Ein längerer deutscher Text Nummer %1").arg(i),
                     QStringLiteral("A longer English text number %1").arg(i)});
    TEditor e(many);
    const QByteArray before = Read(e.path);
    QVERIFY(before.size() > 8192);

    struct rlimit saved;
    // The current limits are saved so they can be put back right after the one edit. A lower limit
    // left in place would break every later write in this process.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
    // turns the overrun into a failed write instead.
    auto *previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so setrlimit can raise it back.
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    Ctl<QTableWidget>(*e.form, "StringGrid1")->item(1, 1)->setText(QStringLiteral("Changed"));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    // The file still holds its old bytes, while the table in memory has the new text. Grid row 1
    // is table row 0.
    QCOMPARE(Read(e.path), before);
    QCOMPARE(e.t->Cell(0, 1), QStringLiteral("Changed"));
    // Only translate.dat is in the folder, so the failed write left no other file behind.
    QCOMPARE(QDir(e.dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("translate.dat")});
}

void TTranslateFormTest::searchStopsAtEveryMatch_data()
{
    QTest::addColumn<QString>("text");
    // A point is (column, grid row). Grid rows are table rows + 1, so "English" in table row 6
    // (the second header row) is grid row 7.
    QTest::addColumn<QList<QPoint>>("stops"); // (column, grid row)
    // "suchen" matches "Suchen" (grid row 1) and "Nochmal suchen?" (grid row 3), so ASCII letters
    // match in either case.
    QTest::newRow("any letter case") << "suchen" << QList<QPoint>{{0, 1}, {0, 3}};
    QTest::newRow("header first") << "English" << QList<QPoint>{{1, 0}, {1, 7}};
    QTest::newRow("a-z folded") << "SEARCH" << QList<QPoint>{{1, 1}, {1, 3}};
    // Case folding covers only a to z, so a lower-case ü does not match Ü, and there are no stops.
    QTest::newRow("umlaut keeps its case") << "übersetzen" << QList<QPoint>{};
    QTest::newRow("capital umlaut") << "Übersetzen" << QList<QPoint>{{0, 2}};
    // An empty search text stops nowhere and opens no box.
    QTest::newRow("empty") << "" << QList<QPoint>{};
}

void TTranslateFormTest::searchStopsAtEveryMatch()
{
    QFETCH(QString, text);
    QFETCH(QList<QPoint>, stops);
    TEditor e(kRows);
    Ctl<QLineEdit>(*e.form, "FilterEdit")->setText(text);
    QList<QPoint> seen;
    // `box` keeps the title, text and buttons of the last box answered, checked below when there
    // was any stop.
    TMessageSeen box;
    TModalScript script;
    for (int i = 0; i < stops.size(); ++i) {
        script.Then([&](QWidget *dialog) {
            seen << QPoint(Ctl<QTableWidget>(*e.form, "StringGrid1")->currentColumn(),
                           Ctl<QTableWidget>(*e.form, "StringGrid1")->currentRow());
            Answer(QMessageBox::Yes, &box)(dialog);
        });
    }
    e.form->FilterBtnClick();
    WaitFor(script);
    QCOMPARE(seen, stops);
    QCOMPARE(script.Unexpected(), 0);
    if (!stops.isEmpty()) {
        // Messages 29 and 30 in the table's English.
        QCOMPARE(box.title, QStringLiteral("Search"));
        QCOMPARE(box.text, QStringLiteral("Search again?"));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    }
}

void TTranslateFormTest::searchEndsOnNo()
{
    TEditor e(kRows);
    Ctl<QLineEdit>(*e.form, "FilterEdit")->setText(QStringLiteral("such"));
    TModalScript script;
    script.Then(Answer(QMessageBox::No));
    e.form->FilterBtnClick();
    WaitFor(script);
    QTest::qWait(30);
    QCOMPARE(script.Unexpected(), 0);
    // "such" first matches grid row 1. Answering No ends the search there, and no second box
    // follows.
    QCOMPARE(Ctl<QTableWidget>(*e.form, "StringGrid1")->currentRow(), 1);
}

void TTranslateFormTest::deleteKeepsLaterRowsFindingTheirTranslation()
{
    TEditor e(kRows);
    // Grid row 2 is table row 1, "Übersetzen". The column does not matter: the whole row goes.
    Ctl<QTableWidget>(*e.form, "StringGrid1")->setCurrentCell(2, 1);
    TMessageSeen box;
    TModalScript script;
    script.Then(Answer(QMessageBox::Yes, &box));
    e.form->DeleteRowBtnClick();
    WaitFor(script);
    // The box shows the German of the row as its text, and the English of "Wollen Sie diese Zeile
    // löschen?" as its title.
    QCOMPARE(box.text, QStringLiteral("Übersetzen"));
    QCOMPARE(box.title, QStringLiteral("Delete this row?"));
    QCOMPARE(e.t->RowCount(), 9);
    // The table drops to 9 rows and the grid to 10. The cursor stays on grid row 2, which now
    // holds the next row, "Nochmal suchen?".
    QCOMPARE(Ctl<QTableWidget>(*e.form, "StringGrid1")->rowCount(), 10);
    QCOMPARE(Ctl<QTableWidget>(*e.form, "StringGrid1")->currentRow(), 2);
    QCOMPARE(e.Grid(2, 0), QStringLiteral("Nochmal suchen?"));
    // Rows after the deleted one still translate, so lookups follow the rows' new positions.
    QCOMPARE(e.t->TranslateText(QStringLiteral("Nochmal suchen?")), QStringLiteral("Search again?"));
    QCOMPARE(e.t->TranslateText(QStringLiteral("Speichern")), QStringLiteral("Save"));
    TTranslation reread(e.path);
    reread.BuildTranslation();
    // A fresh read shows the delete was written to disk.
    QCOMPARE(reread.RowCount(), 9);

    // A header row deleted comes back: the editor looks it up again as it
    // refills the grid.
    Ctl<QTableWidget>(*e.form, "StringGrid1")->setCurrentCell(9, 0);
    script.Then(Answer(QMessageBox::Yes));
    e.form->DeleteRowBtnClick();
    WaitFor(script);
    QCOMPARE(e.t->RowCount(), 9);
    QCOMPARE(e.t->Cell(8, 0), QStringLiteral("Sprache %1"));

    // The last row: the grid shrinks and the cursor has no row to go back to.
    TEditor last(kRows, 0, true);
    Ctl<QTableWidget>(*last.form, "StringGrid1")->setCurrentCell(10, 0);
    script.Then(Answer(QMessageBox::Yes));
    last.form->DeleteRowBtnClick();
    WaitFor(script);
    QCOMPARE(Ctl<QTableWidget>(*last.form, "StringGrid1")->rowCount(), 10);
    QCOMPARE(last.t->RowCount(), 9);
    QCOMPARE(last.Grid(9, 0), QStringLiteral("Speichern"));
}

void TTranslateFormTest::deleteAnsweredNoStillWrites()
{
    TEditor e(kRows);
    // The file is removed so its return shows that declined deletes still write.
    QFile::remove(e.path);
    Ctl<QTableWidget>(*e.form, "StringGrid1")->setCurrentCell(1, 0);
    TModalScript script;
    // Both answers other than Yes keep the row: No on the first click, Cancel on the second.
    script.Then(Answer(QMessageBox::No)).Then(Answer(QMessageBox::Cancel));
    e.form->DeleteRowBtnClick();
    e.form->DeleteRowBtnClick();
    WaitFor(script);
    QCOMPARE(e.t->RowCount(), 10);
    QVERIFY(QFile::exists(e.path));
    // The header row asks nothing.
    Ctl<QTableWidget>(*e.form, "StringGrid1")->setCurrentCell(0, 0);
    // Grid row 0 is the header row, so this click opens no box, which the wait and Unexpected()
    // confirm.
    e.form->DeleteRowBtnClick();
    QTest::qWait(30);
    QCOMPARE(script.Unexpected(), 0);
}

void TTranslateFormTest::escAsksToDelete()
{
    TEditor e(kRows);
    TModalScript script;
    TMessageSeen box;
    script.Then(Answer(QMessageBox::Yes, &box));
    // Both timers fire inside exec()'s modal loop. The first selects grid row 4 ("Speichern") and
    // presses Esc on the grid, and the delete box that follows is answered Yes. The second clicks
    // Back 300 ms later so exec() returns.
    QTimer::singleShot(0, [&] {
        Ctl<QTableWidget>(*e.form, "StringGrid1")->setCurrentCell(4, 1);
        QTest::keyClick(Ctl<QTableWidget>(*e.form, "StringGrid1"), Qt::Key_Escape);
    });
    QTimer::singleShot(300, e.form.get(), [&] { Ctl<QPushButton>(*e.form, "BackBtn")->click(); });
    // Back closes the form as accepted.
    QCOMPARE(e.form->exec(), int(QDialog::Accepted));
    WaitFor(script);
    QCOMPARE(box.text, QStringLiteral("Speichern"));
    QCOMPARE(e.t->RowCount(), 9);
}

void TTranslateFormTest::fixedColumnHidesTheEditableGerman()
{
    TEditor e(kRows);
    // The first click hides column 0 and puts the German into the row headers, so grid row 2 is
    // labelled "Übersetzen". A second click shows the column again.
    Ctl<QCheckBox>(*e.form, "FixedColCheck")->click();
    QVERIFY(Ctl<QTableWidget>(*e.form, "StringGrid1")->isColumnHidden(0));
    QCOMPARE(Ctl<QTableWidget>(*e.form, "StringGrid1")->verticalHeaderItem(2)->text(), QStringLiteral("Übersetzen"));
    Ctl<QCheckBox>(*e.form, "FixedColCheck")->click();
    QVERIFY(!Ctl<QTableWidget>(*e.form, "StringGrid1")->isColumnHidden(0));
}

QTEST_MAIN(TTranslateFormTest)
#include "translateform_test.moc"
