// The start-up walk over the windows, the language menu and the restart box,
// driven through the real main window over a data folder of its own.

#include "gui/language/languagemenu.h"
#include "gui/language/translateform.h"
#include "gui/language/windowtranslation.h"
#include "gui/main/mainwindow.h"
#include "gui/widgets/filenameedit.h"
#include "language/messages.h"
#include "language/transtable.h"
#include "tests/gui/main/windowfixture.h"
#include "tests/language/transbytes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSettings>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

using TRow = std::vector<QString>; // German, English, French, Dutch

// Builds a table file from rows of up to four texts, copied into the first cells of a
// kTransColumns-wide row; the other cells stay empty. A failed QVERIFY here leaves only this
// helper, with the failure recorded.
void WriteTable(const QString &path, const std::vector<TRow> &rows)
{
    std::vector<std::vector<QString>> cells;
    for (const TRow &r : rows) {
        std::vector<QString> row(kTransColumns);
        std::copy(r.begin(), r.end(), row.begin());
        cells.push_back(row);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TableBytes(kTransColumns, int32_t(cells.size()), cells));
}

// options.dat holds the start language as one 32-bit value. The language-menu test reads it back
// as Int32Bytes(2) after picking French.
void WriteOptions(const QString &path, int32_t language)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Int32Bytes(language));
}

// Column 0 of translate.dat as read back from disk.
QStringList GermanRows(const QString &path)
{
    // A new table read from disk reflects what was written, not what another table holds in
    // memory.
    TTranslation t(path);
    t.BuildTranslation();
    QStringList rows;
    for (int32_t r = 0; r < t.RowCount(); ++r)
        rows << t.Cell(r, 0);
    return rows;
}

// A main window over a folder prepared before it is created.
struct TLangWindow {
    // The folder outlives the window only if it is declared first; members are destroyed in
    // reverse order, so `window` goes first.
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> window;
    QString Path(const QString &name) const { return dir.filePath(name); }
    void Start()
    {
        // User settings are redirected into the temporary folder before the window reads them.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        window =
            std::make_unique<TMainForm>(QStringList(), dir.path() + QLatin1Char('/'), dir.path() + QLatin1Char('/'));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The timer is stopped once the window is up. Tick handling such as the offer to open the
        // sample (see the toolkit-buttons test) then runs only when a test calls it.
        Ctl<QTimer>(*window, "Timer1")->stop();
    }
};

// Top-level menus are reached by position: 0 is the file menu, 1 the edit menu and so on, in
// menu-bar order.
QAction *Menu(TMainForm &w, int index) { return w.menuBar()->actions().at(index); }

// Names that stay as they are in every language.
const QStringList kProperNames = {QStringLiteral("Deutsch"),  QStringLiteral("English"),
                                  QStringLiteral("Français"), QStringLiteral("Nederlands"),
                                  QStringLiteral("Logo"),     QStringLiteral("Layout"),
                                  QStringLiteral("OK"),       QStringLiteral("Velmora Formidex 1.0")};

// Every text the windows show or speak, keyed by the object's name and the
// kind of text: captions, hints, titles, tabs, menus, list headers, combo
// items and edit texts of the main window and every dialog it owns.
QMultiMap<QString, QString> ShownTexts(TMainForm &w)
{
    QMultiMap<QString, QString> texts;
    // Empty texts are skipped, so a control with nothing to say adds no entry.
    auto put = [&](const QObject *o, const QString &what, const QString &text) {
        if (!text.isEmpty())
            texts.insert(o->objectName() + QLatin1Char('/') + what, text);
    };
    QList<QWidget *> widgets = w.findChildren<QWidget *>();
    // findChildren() excludes the window itself, so it is added to collect its title and hint.
    widgets << &w;
    for (QWidget *c : widgets) {
        put(c, QStringLiteral("hint"), c->toolTip());
        put(c, QStringLiteral("name"), c->accessibleName());
        if (c->isWindow())
            put(c, QStringLiteral("title"), c->windowTitle());
        // The else-if chain takes one main text per widget: label, button, group title, line edit,
        // menu title or tree header. Tabs, combo items, grid columns and file filters below are
        // read in addition.
        if (auto *label = qobject_cast<QLabel *>(c))
            put(c, QStringLiteral("text"), label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(c))
            put(c, QStringLiteral("text"), button->text());
        else if (auto *group = qobject_cast<QGroupBox *>(c))
            put(c, QStringLiteral("title"), group->title());
        else if (auto *edit = qobject_cast<QLineEdit *>(c); edit && !qobject_cast<TFilenameEdit *>(c->parent()))
            put(c, QStringLiteral("text"), edit->text()); // a file name is the user's
        else if (auto *menu = qobject_cast<QMenu *>(c))
            put(c, QStringLiteral("title"), menu->title());
        else if (auto *tree = qobject_cast<QTreeWidget *>(c))
            put(c, QStringLiteral("header"), tree->headerItem()->text(0));
        if (auto *tabs = qobject_cast<QTabWidget *>(c))
            for (int i = 0; i < tabs->count(); ++i)
                put(c, QStringLiteral("tab%1").arg(i), tabs->tabText(i));
        if (auto *combo = qobject_cast<QComboBox *>(c))
            for (int i = 0; i < combo->count(); ++i)
                put(c, QStringLiteral("item%1").arg(i), combo->itemText(i));
        if (auto *grid = qobject_cast<QTableWidget *>(c))
            for (int i = 0; i < grid->columnCount(); ++i)
                if (grid->horizontalHeaderItem(i))
                    put(c, QStringLiteral("column%1").arg(i), grid->horizontalHeaderItem(i)->text());
        if (auto *files = qobject_cast<TFilenameEdit *>(c))
            put(c, QStringLiteral("filter"), files->filter());
    }
    // Actions are not widgets, so menu items and their hints are gathered separately.
    for (QAction *a : w.findChildren<QAction *>()) {
        put(a, QStringLiteral("text"), a->text());
        put(a, QStringLiteral("hint"), a->toolTip());
    }
    return texts;
}

// A copy of the shipped table in `dir`: a lookup that misses appends a row
// and writes the table, which must never reach the build's own file.
QString ShippedCopy(const QTemporaryDir &dir)
{
    // FORMIDEX_TRANSLATE_DAT is the build's table. Without a copy no shipped-table test can run,
    // so the whole run stops.
    const QString path = dir.filePath(QStringLiteral("translate.dat"));
    if (!QFile::copy(QStringLiteral(FORMIDEX_TRANSLATE_DAT), path))
        qFatal("cannot copy %s", FORMIDEX_TRANSLATE_DAT);
    // QFile::copy keeps the source's permissions. Granting owner write lets the copy take appends
    // and rewrites.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// A main window started in `language` over a copy of the shipped table.
void StartShipped(TLangWindow &lw, int language)
{
    // The copy and the options are written before Start(), since the window reads both while it is
    // built.
    ShippedCopy(lw.dir);
    WriteOptions(lw.Path(QStringLiteral("options.dat")), language);
    lw.Start();
}

} // namespace

class TWindowTranslationTest : public QObject {
    Q_OBJECT
private slots:
    void translatesEveryKindInWalkOrder();
    void keepsComboSelectionAndMemoLines();
    void writesTheTableOnceAfterTheWalk();
    void mainWindowShowsTheTablesEnglish_data();
    void mainWindowShowsTheTablesEnglish();
    void emptyTableCollectsTextsAndWindowStaysGerman();
    void germanStartWalksNoWindow();
    void startLanguageIsChecked_data();
    void startLanguageIsChecked();
    void languageMenuAsksForRestartInTheNewLanguage();
    void dontchlangSilencesTheHandlers();
    void translationEditorAsksForRestartOnlyAfterAChange();
    void shippedTableTakesNoRowAtAnyStart_data();
    void shippedTableTakesNoRowAtAnyStart();
    void shippedTableCoversTheMessages();
    void shippedTableLeavesNoGermanOnTheMainControls_data();
    void shippedTableLeavesNoGermanOnTheMainControls();
    void shippedTableTranslatesEveryWindowText();
    void shippedTableLeavesNoGermanOnAnyWindow_data();
    void shippedTableLeavesNoGermanOnAnyWindow();
    void translatedCaptionsFitTheirControls_data();
    void translatedCaptionsFitTheirControls();
    void toolkitButtonsSpeakTheInterfaceLanguage_data();
    void toolkitButtonsSpeakTheInterfaceLanguage();
};

void TWindowTranslationTest::translatesEveryKindInWalkOrder()
{
    // The table file does not exist, so every lookup misses and appends a row. The row order is
    // then a record of the walk's order.
    QTemporaryDir dir;
    TTranslation t(dir.filePath(QStringLiteral("translate.dat")));
    t.BuildTranslation();
    t.language = 1;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Fenster"));
    auto *label = new QLabel(QStringLiteral("Eins"), &window);
    auto *check = new QCheckBox(QStringLiteral("Zwei"), &window);
    check->setToolTip(QStringLiteral("Zwei Hinweis"));
    auto *group = new QGroupBox(QStringLiteral("Gruppe"), &window);
    auto *button = new QPushButton(QStringLiteral("Drei"), group);
    button->setToolTip(QStringLiteral("Drei Hinweis"));
    auto *spin = new QDoubleSpinBox(&window);
    spin->setValue(1.5);
    spin->setToolTip(QStringLiteral("Breite"));
    auto *files = new TFilenameEdit(&window);
    files->setFilter(QStringLiteral("Bilder (*.png)"));
    files->setText(QStringLiteral("Bild.png"));
    auto *tree = new QTreeWidget(&window);
    tree->setHeaderLabels({QStringLiteral("Spalte")});
    auto *edit = new QLineEdit(QStringLiteral("Kopfzeile"), &window);
    // These controls are created only to be walked; the variables are not read.
    Q_UNUSED(label);
    Q_UNUSED(button);
    Q_UNUSED(files);

    TranslateComponents(t, &window);

    // The window's title first; then its children from the last to the
    // first, a check box's hint before its caption; the group's button comes
    // one level later. The file-name edit's own button and the spin box's
    // number are never looked up, nor the file name; the file-name edit's
    // filter and its button's hint (and spoken name) are.
    const QStringList expected = {
        QStringLiteral("Fenster"),        QStringLiteral("Kopfzeile"),    QStringLiteral("Spalte"),
        QStringLiteral("Bilder (*.png)"), QStringLiteral("Durchsuchen"),  QStringLiteral("Breite"),
        QStringLiteral("Gruppe"),         QStringLiteral("Zwei Hinweis"), QStringLiteral("Zwei"),
        QStringLiteral("Eins"),           QStringLiteral("Drei"),         QStringLiteral("Drei Hinweis")};
    // The rows in memory and the rows on disk must both match, so the walk also wrote the table.
    QStringList rows;
    for (int32_t r = 0; r < t.RowCount(); ++r)
        rows << t.Cell(r, 0);
    QCOMPARE(rows, expected);
    QCOMPARE(GermanRows(t.DataFile()), expected);
    // The new rows have no English, so every control keeps its German. The edit, file name, spin
    // value and tree header are unchanged.
    QCOMPARE(edit->text(), QStringLiteral("Kopfzeile"));
    QCOMPARE(files->text(), QStringLiteral("Bild.png"));
    QCOMPARE(spin->value(), 1.5);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Spalte"));
}

void TWindowTranslationTest::keepsComboSelectionAndMemoLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("translate.dat"));
    // Only three texts are known. "Blau" and the memo's second line miss and are appended.
    WriteTable(path, {{QStringLiteral("Rot"), QStringLiteral("Red")},
                      {QStringLiteral("Grün"), QStringLiteral("Green")},
                      {QStringLiteral("Erste Zeile"), QStringLiteral("First line")}});
    TTranslation t(path);
    t.BuildTranslation();
    t.language = 1;

    QWidget window;
    auto *combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("Rot"), QStringLiteral("Grün"), QStringLiteral("Blau")});
    combo->setCurrentIndex(1);
    auto *memo = new QPlainTextEdit(QStringLiteral("Erste Zeile\nZweite Zeile"), &window);

    TranslateComponents(t, &window);

    // The combo keeps its selection while its items are replaced. An item with no translation
    // keeps its German.
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral("Red"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Green"));
    QCOMPARE(combo->itemText(2), QStringLiteral("Blau"));
    // The memo is translated line by line: the first line is found and the second kept, and there
    // are still two lines.
    QCOMPARE(memo->toPlainText(), QStringLiteral("First line\nZweite Zeile"));
    QCOMPARE(memo->document()->blockCount(), 2);
    // The memo was created last, so its new line comes before the combo's.
    QCOMPARE(t.RowCount(), 5);
    // The new rows follow the walk: last-created memo first (row 3), then the combo's "Blau" (row
    // 4).
    QCOMPARE(t.Cell(3, 0), QStringLiteral("Zweite Zeile"));
    QCOMPARE(t.Cell(4, 0), QStringLiteral("Blau"));
}

void TWindowTranslationTest::writesTheTableOnceAfterTheWalk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("translate.dat"));
    TTranslation t(path);
    t.BuildTranslation();
    t.language = 1;

    // A button that looks at the file when the walk sets its hint.
    struct TProbe : QPushButton {
        using QPushButton::QPushButton;
        QString path;
        int looks = 0;
        bool existed = false;
        bool event(QEvent *e) override
        {
            // Only a non-empty hint counts, so a change that clears the hint is ignored.
            if (e->type() == QEvent::ToolTipChange && !toolTip().isEmpty()) {
                ++looks;
                existed = existed || QFile::exists(path);
            }
            return QPushButton::event(e);
        }
    };
    QWidget window;
    new QLabel(QStringLiteral("Vorher"), &window);
    auto *probe = new TProbe(QStringLiteral("Nachher"), &window);
    probe->path = path;
    probe->setToolTip(QStringLiteral("Hinweis"));
    // Setting the hint during setup counted once; the counter is reset so only the walk's change
    // is counted.
    probe->looks = 0;
    new QLabel(QStringLiteral("Erst"), &window);

    TranslateComponents(t, &window);
    // The walk set the hint once, and the file did not yet exist then, so the table is written
    // after the walk rather than per lookup.
    QCOMPARE(probe->looks, 1);
    QVERIFY(!probe->existed);
    // Rows follow the walk: the last-created label "Erst" first, then the probe's caption and
    // hint, then "Vorher".
    QCOMPARE(GermanRows(path), (QStringList{QStringLiteral("Erst"), QStringLiteral("Nachher"),
                                            QStringLiteral("Hinweis"), QStringLiteral("Vorher")}));

    // Held saves: nothing is written until the last hold is released.
    QFile::remove(path);
    // Holds nest: two holds need two releases. The miss after the first release stays in memory
    // until the second release writes it.
    t.HoldSaves();
    t.HoldSaves();
    t.TranslateText(QStringLiteral("Neu dazu"));
    t.ReleaseSaves();
    QVERIFY(!QFile::exists(path));
    t.ReleaseSaves();
    QCOMPARE(GermanRows(path).last(), QStringLiteral("Neu dazu"));
}

void TWindowTranslationTest::mainWindowShowsTheTablesEnglish_data()
{
    QTest::addColumn<std::function<QString(TMainForm &)>>("read");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    using R = std::function<QString(TMainForm &)>;
    // Each row reads one control's text. The table maps its German to English, and the window
    // started in English must show the English.
    QTest::newRow("menu") << R([](TMainForm &w) { return Menu(w, 0)->text(); }) << "&Datei"
                          << "&File";
    QTest::newRow("menu item") << R([](TMainForm &w) { return Ctl<QAction>(w, "Neu1")->text(); }) << "Neu"
                               << "New";
    QTest::newRow("button") << R([](TMainForm &w) { return Ctl<QPushButton>(w, "OpenBtn")->text(); }) << "Öffnen..."
                            << "Open...";
    QTest::newRow("tab") << R([](TMainForm &w) { return Ctl<QTabWidget>(w, "PageControl1")->tabText(0); }) << "Felder"
                         << "Fields";
    QTest::newRow("radio button") << R([](TMainForm &w) { return Ctl<QRadioButton>(w, "TextCheck")->text(); }) << "Text"
                                  << "Text box";
    // Only the part of the title before " - " comes from the table. The German and English forms
    // differ, so a translated title is visible.
    QTest::newRow("title") << R([](TMainForm &w) { return w.windowTitle().section(QStringLiteral(" - "), 0, 0); })
                           << "Velmora Formidex 1.0"
                           << "Velmora Formidex 1.0 EN";
    QTest::newRow("dialog title") << R([](TMainForm &w) {
        return Ctl<TTranslateForm>(w, "TranslateForm")->windowTitle();
    }) << "Übersetzen"
                                  << "Translate";
}

void TWindowTranslationTest::mainWindowShowsTheTablesEnglish()
{
    QFETCH(std::function<QString(TMainForm &)>, read);
    QFETCH(QString, german);
    QFETCH(QString, english);
    TLangWindow lw;
    // Besides the row under test, the table knows only "Durchsuchen", the hint of a file-name
    // edit's browse button.
    WriteTable(lw.Path(QStringLiteral("translate.dat")),
               {{german, english}, {QStringLiteral("Durchsuchen"), QStringLiteral("Browse")}});
    WriteOptions(lw.Path(QStringLiteral("options.dat")), 1);
    lw.Start();
    QCOMPARE(read(*lw.window), english);
    // The browse button of a file-name edit is ours, so its hint is translated too.
    QCOMPARE(Ctl<TFilenameEdit>(*lw.window, "FilenameEdit1")->findChild<QToolButton *>()->toolTip(),
             QStringLiteral("Browse"));
}

void TWindowTranslationTest::emptyTableCollectsTextsAndWindowStaysGerman()
{
    TLangWindow lw;
    // Nothing is prepared in the folder: there is no table and no options file. The start collects
    // every looked-up text into a new table.
    lw.Start();
    TMainForm &w = *lw.window;
    const QStringList rows = GermanRows(lw.Path(QStringLiteral("translate.dat")));
    // The messages first, then the walk.
    QCOMPARE(rows.first(), QStringLiteral("Bitte schließen Sie das Program und starten Sie es neu."));
    for (const char *text : {"&Datei", "Neu", "Öffnen...", "Felder", "Übersetzen", "Zurück...", "Suchen"})
        QVERIFY2(rows.contains(QString::fromUtf8(text)), text);
    // Menus come before the items inside them.
    QVERIFY(rows.indexOf(QStringLiteral("&Sprache")) < rows.indexOf(QStringLiteral("Deutsch")));
    // A text met more than once gets a single row.
    QCOMPARE(rows.count(QStringLiteral("&Datei")), 1);
    // The numbers inside spin boxes are values, never looked up.
    static const QRegularExpression number(QStringLiteral("^[-0-9.,]+$"));
    for (const QString &row : rows)
        QVERIFY2(!number.match(row).hasMatch(), qPrintable(row));
    // The new rows have no English, so the window keeps its German even though English is the
    // checked language.
    QCOMPARE(Ctl<QAction>(w, "Neu1")->text(), QStringLiteral("Neu"));
    QCOMPARE(Ctl<QTabWidget>(w, "PageControl1")->tabText(0), QStringLiteral("Felder"));
    // With no options file the start language is English.
    QVERIFY(Ctl<QAction>(w, "English1")->isChecked());
}

void TWindowTranslationTest::germanStartWalksNoWindow()
{
    TLangWindow lw;
    // Language 0 means no walk, so menu and tab texts are never looked up.
    WriteOptions(lw.Path(QStringLiteral("options.dat")), 0);
    lw.Start();
    const QStringList rows = GermanRows(lw.Path(QStringLiteral("translate.dat")));
    QVERIFY(!rows.contains(QStringLiteral("&Datei")));
    QVERIFY(!rows.contains(QStringLiteral("Felder")));
    // "test.fdx" is among the message texts checked elsewhere, so messages are still looked up at
    // a German start.
    QVERIFY(rows.contains(QStringLiteral("test.fdx")));
    QVERIFY(Ctl<QAction>(*lw.window, "Deutsch1")->isChecked());
}

void TWindowTranslationTest::startLanguageIsChecked_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("checked");
    QTest::newRow("Deutsch") << 0 << "Deutsch1";
    QTest::newRow("Français") << 2 << "Franais1";
    QTest::newRow("Nederlands") << 3 << "Nederlands1";
    // A stored spare column and a missing options file both start with English checked.
    QTest::newRow("spare column") << 7 << "English1";
    // -100 marks the case in which no options file is written.
    QTest::newRow("no options file") << -100 << "English1";
}

void TWindowTranslationTest::startLanguageIsChecked()
{
    QFETCH(int, stored);
    QFETCH(QString, checked);
    TLangWindow lw;
    if (stored != -100)
        WriteOptions(lw.Path(QStringLiteral("options.dat")), stored);
    lw.Start();
    // Exactly one of the four items is checked, the one named in the data.
    int checkedItems = 0;
    for (QAction *item : {Ctl<QAction>(*lw.window, "Deutsch1"), Ctl<QAction>(*lw.window, "English1"),
                          Ctl<QAction>(*lw.window, "Franais1"), Ctl<QAction>(*lw.window, "Nederlands1")}) {
        checkedItems += item->isChecked();
        QCOMPARE(item->isChecked(), item->objectName() == checked);
    }
    QCOMPARE(checkedItems, 1);
    // Checking the item at start showed no restart box.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TWindowTranslationTest::languageMenuAsksForRestartInTheNewLanguage()
{
    TLangWindow lw;
    // The table holds the restart message and "Übersetzen" in English and French, plus "Neu".
    // "Neu" shows the menu is not retranslated when the language changes.
    WriteTable(lw.Path(QStringLiteral("translate.dat")),
               {{QStringLiteral("Bitte schließen Sie das Program und starten Sie es neu."),
                 QStringLiteral("Please restart."), QStringLiteral("Veuillez redémarrer.")},
                {QStringLiteral("Übersetzen"), QStringLiteral("Translate"), QStringLiteral("Traduire")},
                {QStringLiteral("Neu"), QStringLiteral("New"), QStringLiteral("Nouveau")}});
    WriteOptions(lw.Path(QStringLiteral("options.dat")), 1);
    lw.Start();
    TMainForm &w = *lw.window;

    TMessageSeen french, again;
    TModalScript script;
    // French is chosen twice and both boxes speak French, the new language. Their title is the
    // French of "Übersetzen".
    script.Then(Answer(QMessageBox::Ok, &french)).Then(Answer(QMessageBox::Ok, &again));
    Ctl<QAction>(w, "Franais1")->trigger();
    Ctl<QAction>(w, "Franais1")->trigger();
    WaitFor(script);
    QCOMPARE(french.text, QStringLiteral("Veuillez redémarrer."));
    QCOMPARE(french.title, QStringLiteral("Traduire"));
    QCOMPARE(again.text, french.text);
    QVERIFY(Ctl<QAction>(w, "Franais1")->isChecked());
    // The menu item keeps its English until a restart.
    QCOMPARE(Ctl<QAction>(w, "Neu1")->text(), QStringLiteral("New"));

    // The new language is written to options.dat when the window closes: 2 for French.
    QVERIFY(w.close());
    QFile options(lw.Path(QStringLiteral("options.dat")));
    QVERIFY(options.open(QIODevice::ReadOnly));
    QCOMPARE(options.readAll(), Int32Bytes(2));
}

void TWindowTranslationTest::dontchlangSilencesTheHandlers()
{
    TLangWindow lw;
    WriteOptions(lw.Path(QStringLiteral("options.dat")), 1);
    lw.Start();
    TMainForm &w = *lw.window;
    // The script has no steps, so any box at all counts as unexpected.
    TModalScript script;
    // With the flag set, the handler changes nothing and opens no box. The check mark and the
    // session's language stay English (1).
    w.LanguageMenu().SetDontChLang(true);
    w.LanguageMenu().Nederlands1Click();
    w.LanguageMenu().SetDontChLang(false);
    QTest::qWait(50);
    QCOMPARE(script.Unexpected(), 0);
    QVERIFY(Ctl<QAction>(w, "English1")->isChecked());
    QCOMPARE(w.Session().Options().language, 1);
}

void TWindowTranslationTest::translationEditorAsksForRestartOnlyAfterAChange()
{
    TLangWindow lw;
    // StartShipped uses a copy of the shipped table, so the restart box below reads its English.
    StartShipped(lw, 1);
    TMainForm &w = *lw.window;
    auto *editor = Ctl<TTranslateForm>(w, "TranslateForm");
    TMessageSeen restart;
    TModalScript script;
    // Opened and closed: nothing to restart for.
    script.Then([&](QWidget *dialog) {
        QCOMPARE(dialog, editor);
        Ctl<QPushButton>(*editor, "BackBtn")->click();
    });
    Ctl<QAction>(w, "bersetzen1")->trigger();
    WaitFor(script);
    QTest::qWait(50);
    QCOMPARE(script.Unexpected(), 0);
    // A translation typed in: the windows show it only after a restart.
    script
        .Then([&](QWidget *) {
            // Grid (2,3) is a Dutch cell of the shipped table. Typing into it makes Edit() report
            // a change, so a restart box follows Back.
            Ctl<QTableWidget>(*editor, "StringGrid1")->item(2, 3)->setText(QStringLiteral("Vertaal"));
            Ctl<QPushButton>(*editor, "BackBtn")->click();
        })
        .Then(Answer(QMessageBox::Ok, &restart));
    Ctl<QAction>(w, "bersetzen1")->trigger();
    WaitFor(script);
    QCOMPARE(script.Unexpected(), 0);
    QCOMPARE(restart.text, QStringLiteral("Please close the program and start it again."));
}

void TWindowTranslationTest::shippedTableTakesNoRowAtAnyStart_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Deutsch") << 0;
    QTest::newRow("English") << 1;
    QTest::newRow("Français") << 2;
    QTest::newRow("Nederlands") << 3;
}

void TWindowTranslationTest::shippedTableTakesNoRowAtAnyStart()
{
    QFETCH(int, language);
    // As a real start has it: the title looked up under the program's name,
    // and no toolkit translation yet, which an earlier window of this process
    // left behind (the buttons' hints name their shortcut keys in it).
    const QString displayName = QGuiApplication::applicationDisplayName();
    // The title lookup uses the application display name, set here as a real start has it and
    // restored afterwards.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("formidex"));
    LoadToolkitTranslation(-1);
    TLangWindow lw;
    const QString path = ShippedCopy(lw.dir);
    QFile shippedFile(path);
    QVERIFY(shippedFile.open(QIODevice::ReadOnly));
    // The exact bytes are kept so the file can be shown not to have been written at all.
    const QByteArray shipped = shippedFile.readAll();
    shippedFile.close();
    const QStringList shippedRows = GermanRows(path);
    WriteOptions(lw.Path(QStringLiteral("options.dat")), language);
    lw.Start();
    // The translation editor looks its column headers up as it opens.
    Ctl<TTranslateForm>(*lw.window, "TranslateForm")->FillStringGrid();
    QVERIFY(lw.window->close());
    lw.window.reset();
    QGuiApplication::setApplicationDisplayName(displayName);

    QStringList added = GermanRows(path);
    // removeOne takes one copy per shipped row, so what is left is only rows this start appended,
    // duplicates included.
    for (const QString &row : shippedRows)
        added.removeOne(row);
    QVERIFY2(added.isEmpty(), qPrintable(added.join(QLatin1Char('\n'))));
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    // Equal bytes show the start did not rewrite the file, even without a new row.
    QVERIFY(after.readAll() == shipped);
}

void TWindowTranslationTest::shippedTableCoversTheMessages()
{
    QTemporaryDir dir;
    TTranslation t(ShippedCopy(dir));
    t.BuildTranslation();
    QVERIFY(t.RowCount() > 0);
    const int32_t rows = t.RowCount();
    for (int n = 0; n < MessageCount(); ++n) {
        // Each message's German is trimmed before lookup and tried in English, French and Dutch. A
        // result equal to the German counts as untranslated.
        const QString german = QString::fromUtf16(Messages()[n].text).trimmed();
        for (int32_t lang = 1; lang <= 3; ++lang) {
            t.language = lang;
            // The sample's file name is the same in every language.
            if (t.TranslateText(german) == german && german != QStringLiteral("test.fdx"))
                QFAIL(qPrintable(german));
        }
    }
    // Every message was found: the lookups added no row.
    QCOMPARE(t.RowCount(), rows);
    // One word for "category" in every language.
    const QStringList category = {QStringLiteral("Category"), QStringLiteral("Catégorie"), QStringLiteral("Categorie")};
    // For each row whose German contains "Kateg", each language's cell must contain the first five
    // letters of its word: "Categ" for English and Dutch, "Catég" for French, in any case.
    for (int32_t r = 0; r < rows; ++r) {
        if (!t.Cell(r, 0).contains(QStringLiteral("Kateg")))
            continue;
        for (int lang = 1; lang <= 3; ++lang)
            QVERIFY2(t.Cell(r, lang).contains(category[lang - 1].left(5), Qt::CaseInsensitive),
                     qPrintable(t.Cell(r, lang)));
    }
}

void TWindowTranslationTest::shippedTableLeavesNoGermanOnTheMainControls_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 1;
    QTest::newRow("Français") << 2;
    QTest::newRow("Nederlands") << 3;
}

void TWindowTranslationTest::shippedTableLeavesNoGermanOnTheMainControls()
{
    QFETCH(int, language);
    TLangWindow lw;
    StartShipped(lw, language);
    TMainForm &w = *lw.window;
    QStringList german;
    // A control still showing its German exactly is collected, unless the text is a name that
    // every language keeps.
    auto check = [&](const QString &shown, const QString &original) {
        if (shown == original && !kProperNames.contains(original))
            german << original;
    };
    const QStringList menus = {"&Datei", "&Bearbeiten", "&Sprache", "&Hilfe"};
    for (int i = 0; i < menus.size(); ++i)
        check(Menu(w, i)->text(), menus[i]);
    const QStringList items = {"Neu",
                               "Öffnen...",
                               "Speichern",
                               "Speichern unter...",
                               "Drucken",
                               "Drucker einrichten",
                               "Als PDF exportieren...",
                               "Als ausfüllbares PDF exportieren...",
                               "Beenden",
                               "Rückgängig",
                               "Wiederholen",
                               "Ausschneiden",
                               "Kopieren",
                               "Einfügen",
                               "Übersetzen...",
                               "Über..."};
    // The item texts are searched across every menu, so a German item anywhere in the menu bar is
    // found whatever its position.
    for (QMenu *menu : w.menuBar()->findChildren<QMenu *>()) {
        for (QAction *item : menu->actions()) {
            if (items.contains(item->text()))
                german << item->text();
        }
    }
    // "Layout" and "Logo" are among the kept names, so the check lets them through.
    const QStringList tabs = {"Felder", "Voreinstellungen", "Formular erzeugen", "Layout", "Hintergrund", "Logo"};
    for (int i = 0; i < tabs.size(); ++i)
        check(Ctl<QTabWidget>(w, "PageControl1")->tabText(i), tabs[i]);
    check(Ctl<QPushButton>(w, "OpenBtn")->text(), QStringLiteral("Öffnen..."));
    check(Ctl<QPushButton>(w, "EndeBtn")->text(), QStringLiteral("Beenden"));
    check(Ctl<QPushButton>(w, "NewKategorieBtn")->text(), QStringLiteral("Neue Kategorie"));
    check(Ctl<QTreeWidget>(w, "ListView2")->headerItem()->text(0), QStringLiteral("Kategorie"));
    // The menu "Bearbeiten" and the category button "Bearbeiten" say different things.
    if (language == 2) {
        QCOMPARE(Menu(w, 1)->text(), QStringLiteral("É&dition"));
        QCOMPARE(Ctl<QPushButton>(w, "KategorieBearbeitenBtn")->text(), QStringLiteral("Modifier"));
    }
    QVERIFY2(german.isEmpty(), qPrintable(german.join(QStringLiteral(", "))));
}

void TWindowTranslationTest::shippedTableTranslatesEveryWindowText()
{
    // Every text the start-up walk looks up, as an empty table collects it.
    TLangWindow collect;
    // An empty folder and no options start in English and collect every looked-up text into a new
    // table.
    collect.Start();
    const QStringList looked = GermanRows(collect.Path(QStringLiteral("translate.dat")));
    // The display name is read while the window exists, because it is also a text no language
    // changes.
    const QString application = QApplication::applicationDisplayName();
    collect.window.reset();
    QVERIFY(looked.contains(QStringLiteral("Farbe für Linien:")));

    // Names, addresses and numbers that no language changes.
    const QStringList same = kProperNames + QStringList{QStringLiteral("test.fdx"),
                                                        QStringLiteral("www.velmora.de"),
                                                        QStringLiteral("Velmora Formidex"),
                                                        QStringLiteral("Velmora GbR Formidex 1.0"),
                                                        QStringLiteral("Version 1.0"),
                                                        QStringLiteral("Copyright © 2026 Velmora GbR"),
                                                        QStringLiteral("Formidex"),
                                                        QStringLiteral("cm"),
                                                        application};
    QTemporaryDir dir;
    TTranslation table(ShippedCopy(dir));
    table.BuildTranslation();
    table.language = 1;
    QStringList missing;
    for (const QString &text : looked) {
        // A miss appends a row, so a grown row count marks a text the shipped table lacks.
        const int32_t before = table.RowCount();
        table.TranslateText(text);
        if (table.RowCount() != before && !same.contains(text.trimmed())) // a miss appends a row
            missing << text;
    }
    for (const QString &m : missing) // the whole list; the failure message is cut short
        qWarning("untranslated: %s", qPrintable(m));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

void TWindowTranslationTest::shippedTableLeavesNoGermanOnAnyWindow_data()
{
    // The same three languages as the main-controls test.
    shippedTableLeavesNoGermanOnTheMainControls_data();
}

void TWindowTranslationTest::shippedTableLeavesNoGermanOnAnyWindow()
{
    QFETCH(int, language);
    TLangWindow german;
    StartShipped(german, 0);
    // The German start's texts are the baseline. More than 200 entries shows the collection
    // reached the dialogs too.
    const QMultiMap<QString, QString> before = ShownTexts(*german.window);
    QVERIFY(before.size() > 200);
    german.window.reset();

    TLangWindow lw;
    StartShipped(lw, language);
    const QMultiMap<QString, QString> after = ShownTexts(*lw.window);
    // Words the table keeps as they are in this language ("Name:" in English).
    TTranslation table(lw.Path(QStringLiteral("translate.dat")));
    table.BuildTranslation();
    // A row whose cell in this language equals its German is a deliberate keep, not a miss.
    QStringList kept;
    for (int32_t r = 0; r < table.RowCount(); ++r)
        if (table.Cell(r, language) == table.Cell(r, 0))
            kept << table.Cell(r, 0);
    const QStringList same = kProperNames + QStringList{QStringLiteral("www.velmora.de"),
                                                        QStringLiteral("Formidex"),
                                                        QStringLiteral("Velmora Formidex"),
                                                        QStringLiteral("Velmora GbR Formidex 1.0"),
                                                        QStringLiteral("Version 1.0"),
                                                        QStringLiteral("cm"),
                                                        QStringLiteral("Copyright © 2026 Velmora GbR"),
                                                        QApplication::applicationDisplayName()};
    QStringList left;
    for (auto it = after.begin(); it != after.end(); ++it) {
        // A text is still German when the same key showed it at the German start. Kept names,
        // table keeps and texts made only of digits, separators, percent signs and spaces are let
        // through.
        if (before.values(it.key()).contains(it.value()) && !same.contains(it.value()) && !kept.contains(it.value()) &&
            !it.value().contains(QRegularExpression(QStringLiteral("^[-0-9.,% ]*$"))))
            left << it.key() + QStringLiteral(": ") + it.value();
    }
    // Several objects can share one key and text, so each finding is reported once.
    left.removeDuplicates();
    for (const QString &l : left)
        qWarning("still German: %s", qPrintable(l));
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
}

void TWindowTranslationTest::translatedCaptionsFitTheirControls_data()
{
    shippedTableLeavesNoGermanOnTheMainControls_data();
}

void TWindowTranslationTest::translatedCaptionsFitTheirControls()
{
    QFETCH(int, language);
    TLangWindow lw;
    StartShipped(lw, language);
    QStringList cut;
    // A caption fits when the control is at least as wide as it asks to be
    // for its text; each window is looked at while it is shown.
    auto look = [&](QWidget *window) {
        // Longer captions widen their window; it still fits a small screen.
        const QSize least = window->minimumSizeHint();
        // A window whose minimum size exceeds 800 × 600 is reported as too large.
        if (least.width() > 800 || least.height() > 600)
            cut << QStringLiteral("%1 needs at least %2 × %3")
                       .arg(window->objectName())
                       .arg(least.width())
                       .arg(least.height());
        for (QWidget *w : window->findChildren<QWidget *>()) {
            // Only widgets visible in this window are measured; hidden tab pages and widgets of
            // child windows are skipped.
            if (!w->isVisibleTo(window) || w->window() != window)
                continue;
            QString text;
            int needed = 0;
            // A label needs its widest line plus its margins on both sides. Wrapped and picture
            // labels are skipped.
            if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap() && label->pixmap().isNull()) {
                text = label->text();
                for (const QString &line : text.split(QLatin1Char('\n')))
                    needed = qMax(needed, label->fontMetrics().horizontalAdvance(line) + 2 * label->margin());
            } else if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty()) {
                text = button->text();
                needed = button->minimumSizeHint().width();
                // For push buttons only the text's own width counts. The '&' marks a shortcut and
                // is not drawn, so it is removed first.
                if (qobject_cast<QPushButton *>(w))
                    needed = button->fontMetrics().horizontalAdvance(text.remove(QLatin1Char('&')));
            } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
                text = group->title();
                needed = group->fontMetrics().horizontalAdvance(text);
            } else if (auto *tabs = qobject_cast<QTabBar *>(w)) {
                // A tab is cut when its rectangle is narrower than its text.
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->tabRect(i).width() < tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
                        cut << QStringLiteral("%1: tab \"%2\"").arg(window->objectName(), tabs->tabText(i));
                continue;
            }
            if (!text.isEmpty() && w->contentsRect().width() < needed)
                cut << QStringLiteral("%1/%2: \"%3\" needs %4, has %5")
                           .arg(window->objectName(), w->objectName(), text)
                           .arg(needed)
                           .arg(w->contentsRect().width());
        }
    };
    TMainForm &w = *lw.window;
    // Widgets on hidden tab pages are not visible, so each page is brought forward and laid out
    // before it is measured.
    for (int tab = 0; tab < Ctl<QTabWidget>(w, "PageControl1")->count(); ++tab) {
        Ctl<QTabWidget>(w, "PageControl1")->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        look(&w);
    }
    // Each dialog is shown long enough to be laid out and measured, then hidden again.
    for (QDialog *dialog : w.findChildren<QDialog *>()) {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        look(dialog);
        dialog->hide();
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
}

void TWindowTranslationTest::toolkitButtonsSpeakTheInterfaceLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    QTest::newRow("Deutsch") << 0 << "&Ja"
                             << "&Nein";
    QTest::newRow("English") << 1 << "&Yes"
                             << "&No";
    QTest::newRow("Français") << 2 << "&Oui"
                              << "&Non";
    // Dutch and German share "&Ja", so only the No button tells them apart.
    QTest::newRow("Nederlands") << 3 << "&Ja"
                                << "&Nee";
}

void TWindowTranslationTest::toolkitButtonsSpeakTheInterfaceLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, yes);
    QFETCH(QString, no);
    TLangWindow lw;
    StartShipped(lw, language);
    QStringList shown;
    TModalScript script;
    script.Then([&](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY(box);
        shown << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text();
        box->button(QMessageBox::No)->click();
    });
    // The timer was stopped by Start(), so its handler is called directly. Its Yes/No box shows
    // the toolkit's own button texts, and it is answered No.
    lw.window->Timer1Timer(); // the offer to open the sample: a Yes/No question
    WaitFor(script);
    QCOMPARE(shown, (QStringList{yes, no}));
}

QTEST_MAIN(TWindowTranslationTest)
#include "windowtranslation_test.moc"
