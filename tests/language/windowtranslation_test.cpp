// The start-up walk over the windows, the language menu and the restart box,
// driven through the real main window over a data folder of its own.

#include "core/filenameedit.h"
#include "core/mainwindow.h"
#include "language/messages.h"
#include "language/translateform.h"
#include "language/transtable.h"
#include "language/windowtranslation.h"
#include "tests/core/windowfixture.h"
#include "tests/language/transbytes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

// The German text of message n, turned from the UTF-16 that MessageText gives into a QString, as
// the table's first column holds it.
QString German(int n) { return QString::fromUtf16(MessageText(n)); }

using TRow = std::vector<QString>; // German, English, French, Dutch

// Writes rows as a translate.dat table of kTransColumns columns.
void WriteTable(const QString &path, const std::vector<TRow> &rows)
{
    std::vector<std::vector<QString>> cells;
    for (const TRow &r : rows) {
        // A row that gives only German and English gets empty cells for the rest; r must not be
        // longer than kTransColumns, or the copy runs past the row.
        std::vector<QString> row(kTransColumns);
        std::copy(r.begin(), r.end(), row.begin());
        cells.push_back(row);
    }
    QFile file(path);
    // On failure QVERIFY returns from this helper only, so the calling test goes on without the
    // file.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TableBytes(kTransColumns, int32_t(cells.size()), cells));
}

// options.dat holds just the start language as one Int32Bytes value; the restart test reads the
// same bytes back after closing the window.
void WriteOptions(const QString &path, int32_t language)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Int32Bytes(language));
}

// Column 0 of translate.dat as read back from disk.
QStringList GermanRows(const QString &path)
{
    // A fresh TTranslation over the path, so the rows come from what was saved and not from any
    // table still held in memory.
    TTranslation t(path);
    t.BuildTranslation();
    QStringList rows;
    for (int32_t r = 0; r < t.RowCount(); ++r)
        rows << t.Cell(r, 0);
    return rows;
}

// A main window over a folder prepared before it is created.
struct TLangWindow {
    // The data folder; what is written here before Start is what the window reads when it is
    // built.
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> window;
    QString Path(const QString &name) const { return dir.filePath(name); }
    void Start()
    {
        window = std::make_unique<TMainForm>(QStringList(), dir.path() + QLatin1Char('/'));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Stops Timer1 so it does not fire while the checks run.
        window->Timer1->stop();
    }
};

// The menu bar's top-level menu at index, 0 being the first ("Datei" in the tests).
QAction *Menu(TMainForm &w, int index) { return w.menuBar()->actions().at(index); }

} // namespace

// Qt Test runs each private slot as one test; a slot ending in _data fills rows that the slot of
// the same name reads with QFETCH, once per row.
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
    void shippedTableCoversTheMessages();
    void shippedTableLeavesNoGermanOnTheMainControls_data();
    void shippedTableLeavesNoGermanOnTheMainControls();
};

// With no translate.dat the table starts empty, so every text the walk looks up is missing and is
// added as a new row; the rows then record the walk order.
void TWindowTranslationTest::translatesEveryKindInWalkOrder()
{
    QTemporaryDir dir;
    TTranslation t(dir.filePath(QStringLiteral("translate.dat")));
    t.BuildTranslation();
    // Column 1 is English, so the lookups ask for English texts the empty table does not have.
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
    auto *tree = new QTreeWidget(&window);
    tree->setHeaderLabels({QStringLiteral("Spalte")});
    auto *edit = new QLineEdit(QStringLiteral("Kopfzeile"), &window);
    // These widgets are only there to be walked; their texts are checked through the table's rows.
    Q_UNUSED(label);
    Q_UNUSED(button);
    Q_UNUSED(files);

    TranslateComponents(t, &window);

    // The window's title first; then its children from the last to the
    // first, a check box's hint before its caption; the group's button comes
    // one level later. The file-name edit's own button and the spin box's
    // number are never looked up.
    const QStringList expected = {
        QStringLiteral("Fenster"), QStringLiteral("Kopfzeile"),    QStringLiteral("Spalte"),
        QStringLiteral("Breite"),  QStringLiteral("Gruppe"),       QStringLiteral("Zwei Hinweis"),
        QStringLiteral("Zwei"),    QStringLiteral("Eins"),         QStringLiteral("Drei"),
        QStringLiteral("Drei Hinweis")};
    QStringList rows;
    for (int32_t r = 0; r < t.RowCount(); ++r)
        rows << t.Cell(r, 0);
    QCOMPARE(rows, expected);
    // The file on disk holds the same rows, so the walk saved the table.
    QCOMPARE(GermanRows(t.DataFile()), expected);
    // A text that is looked up but has no English entry keeps its German.
    QCOMPARE(edit->text(), QStringLiteral("Kopfzeile"));
    QCOMPARE(files->findChild<QToolButton *>()->toolTip(), QStringLiteral("Durchsuchen"));
    QCOMPARE(spin->value(), 1.5);
    QCOMPARE(tree->headerItem()->text(0), QStringLiteral("Spalte"));
}

// The combo box is translated item by item without losing its selection, and the plain-text edit
// line by line.
void TWindowTranslationTest::keepsComboSelectionAndMemoLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("translate.dat"));
    WriteTable(path, {{QStringLiteral("Rot"), QStringLiteral("Red")},
                      {QStringLiteral("Grün"), QStringLiteral("Green")},
                      {QStringLiteral("Erste Zeile"), QStringLiteral("First line")}});
    TTranslation t(path);
    t.BuildTranslation();
    t.language = 1;

    QWidget window;
    auto *combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("Rot"), QStringLiteral("Grün"), QStringLiteral("Blau")});
    // Index 1 is set before the walk so the check can show that replacing item texts does not
    // reset the selection.
    combo->setCurrentIndex(1);
    auto *memo = new QPlainTextEdit(QStringLiteral("Erste Zeile\nZweite Zeile"), &window);

    TranslateComponents(t, &window);

    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral("Red"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Green"));
    QCOMPARE(combo->itemText(2), QStringLiteral("Blau"));
    // Only the line found in the table changes; the other line keeps its German, and the text is
    // still two lines.
    QCOMPARE(memo->toPlainText(), QStringLiteral("First line\nZweite Zeile"));
    QCOMPARE(memo->document()->blockCount(), 2);
    // The memo was created last, so its new line comes before the combo's.
    QCOMPARE(t.RowCount(), 5);
    QCOMPARE(t.Cell(3, 0), QStringLiteral("Zweite Zeile"));
    QCOMPARE(t.Cell(4, 0), QStringLiteral("Blau"));
}

// Shows that the walk saves the table once, at its end, and that held saves wait for the last
// release.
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
            // Counts only hints that are set to text, and notes whether translate.dat was on disk
            // at that moment.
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
    // Resets the count after the setup's own setToolTip, so only changes made by the walk are
    // counted.
    probe->looks = 0;
    new QLabel(QStringLiteral("Erst"), &window);

    TranslateComponents(t, &window);
    // The walk set the hint once, and at that moment the file did not exist yet, so the table was
    // not written during the walk.
    QCOMPARE(probe->looks, 1);
    QVERIFY(!probe->existed);
    // Children are walked from the last one created to the first; for a button the caption comes
    // before its hint, unlike the check box in the first test.
    QCOMPARE(GermanRows(path), (QStringList{QStringLiteral("Erst"), QStringLiteral("Nachher"),
                                            QStringLiteral("Hinweis"), QStringLiteral("Vorher")}));

    // Held saves: nothing is written until the last hold is released.
    QFile::remove(path);
    // Holds nest: after two holds, the first release still writes nothing, and the second writes
    // the row added in between.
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
    // Each row gives a lambda that reads one control of the main window, with the German text and
    // the English one the table maps it to.
    QTest::addColumn<std::function<QString(TMainForm &)>>("read");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    using R = std::function<QString(TMainForm &)>;
    QTest::newRow("menu") << R([](TMainForm &w) { return Menu(w, 0)->text(); }) << "Datei" << "File";
    QTest::newRow("menu item") << R([](TMainForm &w) { return w.Neu1->text(); }) << "Neu" << "New";
    QTest::newRow("button") << R([](TMainForm &w) { return w.OpenBtn->text(); }) << "Öffnen..." << "Open...";
    QTest::newRow("tab") << R([](TMainForm &w) { return w.PageControl1->tabText(0); }) << "Felder" << "Fields";
    QTest::newRow("radio button") << R([](TMainForm &w) { return w.TextCheck->text(); }) << "Text" << "Text box";
    // Only the part of the title before " - " is compared.
    QTest::newRow("title") << R([](TMainForm &w) { return w.windowTitle().section(QStringLiteral(" - "), 0, 0); })
                           << "Velmora Formidex 1.0" << "Velmora Formidex 1.0 EN";
    QTest::newRow("dialog title") << R([](TMainForm &w) { return w.TranslateForm->windowTitle(); }) << "Übersetzen"
                                  << "Translate";
}

void TWindowTranslationTest::mainWindowShowsTheTablesEnglish()
{
    QFETCH(std::function<QString(TMainForm &)>, read);
    QFETCH(QString, german);
    QFETCH(QString, english);
    TLangWindow lw;
    // Besides the row under test, the table maps "Durchsuchen" to "Browse", so the browse button's
    // hint would turn English if the walk reached it.
    WriteTable(lw.Path(QStringLiteral("translate.dat")),
               {{german, english}, {QStringLiteral("Durchsuchen"), QStringLiteral("Browse")}});
    // Start language 1, English.
    WriteOptions(lw.Path(QStringLiteral("options.dat")), 1);
    lw.Start();
    QCOMPARE(read(*lw.window), english);
    // Excluded: the file-name edits keep their own button's hint.
    QCOMPARE(lw.window->FilenameEdit1->findChild<QToolButton *>()->toolTip(), QStringLiteral("Durchsuchen"));
}

// With neither translate.dat nor options.dat, the window starts in English, collects its texts
// into a new table and still shows German, since no row has an English entry.
void TWindowTranslationTest::emptyTableCollectsTextsAndWindowStaysGerman()
{
    TLangWindow lw;
    lw.Start();
    TMainForm &w = *lw.window;
    const QStringList rows = GermanRows(lw.Path(QStringLiteral("translate.dat")));
    // The messages first, then the walk.
    QCOMPARE(rows.first(), German(2));
    for (const char *text : {"Datei", "Neu", "Öffnen...", "Felder", "Übersetzen", "Zurück...", "Suchen"})
        QVERIFY2(rows.contains(QString::fromUtf8(text)), text);
    // Menus come before the items inside them.
    QVERIFY(rows.indexOf(QStringLiteral("Sprache")) < rows.indexOf(QStringLiteral("Deutsch")));
    // A text is stored once even if the walk comes across it again.
    QCOMPARE(rows.count(QStringLiteral("Datei")), 1);
    QVERIFY(!rows.contains(QStringLiteral("Durchsuchen")));
    QCOMPARE(w.Neu1->text(), QStringLiteral("Neu"));
    QCOMPARE(w.PageControl1->tabText(0), QStringLiteral("Felder"));
    // With no options file, the English item is the one checked.
    QVERIFY(w.English1->isChecked());
}

// With German stored as the start language, no window texts are collected, but the messages
// (German(32) among them) are still added.
void TWindowTranslationTest::germanStartWalksNoWindow()
{
    TLangWindow lw;
    WriteOptions(lw.Path(QStringLiteral("options.dat")), 0);
    lw.Start();
    const QStringList rows = GermanRows(lw.Path(QStringLiteral("translate.dat")));
    QVERIFY(!rows.contains(QStringLiteral("Datei")));
    QVERIFY(!rows.contains(QStringLiteral("Felder")));
    QVERIFY(rows.contains(German(32)));
    QVERIFY(lw.window->Deutsch1->isChecked());
}

void TWindowTranslationTest::startLanguageIsChecked_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("checked");
    // Each row gives the stored language and the objectName of the menu item that should be
    // checked; -100 means no options.dat is written.
    QTest::newRow("Deutsch") << 0 << "Deutsch1";
    QTest::newRow("Français") << 2 << "Franais1";
    QTest::newRow("Nederlands") << 3 << "Nederlands1";
    // A stored language outside 0 to 3 falls back to English.
    QTest::newRow("spare column") << 7 << "English1";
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
    int checkedItems = 0;
    for (QAction *item : {lw.window->Deutsch1, lw.window->English1, lw.window->Franais1, lw.window->Nederlands1}) {
        checkedItems += item->isChecked();
        // Exactly the item named in the row is checked, and the count below makes sure there is
        // only one.
        QCOMPARE(item->isChecked(), item->objectName() == checked);
    }
    QCOMPARE(checkedItems, 1);
    // Checking the item at start showed no restart box.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TWindowTranslationTest::languageMenuAsksForRestartInTheNewLanguage()
{
    TLangWindow lw;
    // The restart message and its title, German(2) and German(3), have French entries, so the box
    // shows the French text of the language just chosen.
    WriteTable(lw.Path(QStringLiteral("translate.dat")),
               {{German(2), QStringLiteral("Please restart."), QStringLiteral("Veuillez redémarrer.")},
                {German(3), QStringLiteral("Translate"), QStringLiteral("Traduire")},
                {QStringLiteral("Neu"), QStringLiteral("New"), QStringLiteral("Nouveau")}});
    WriteOptions(lw.Path(QStringLiteral("options.dat")), 1);
    lw.Start();
    TMainForm &w = *lw.window;

    TMessageSeen french, again;
    TModalScript script;
    // The script answers the next two message boxes with Ok and records the text and title of
    // each.
    script.Then(Answer(QMessageBox::Ok, &french)).Then(Answer(QMessageBox::Ok, &again));
    w.Franais1->trigger();
    // Choosing the item that is already checked asks for a restart again, with the same text.
    w.Franais1->trigger();
    WaitFor(script);
    QCOMPARE(french.text, QStringLiteral("Veuillez redémarrer."));
    QCOMPARE(french.title, QStringLiteral("Traduire"));
    QCOMPARE(again.text, french.text);
    QVERIFY(w.Franais1->isChecked());
    // The window keeps its English texts until it is restarted.
    QCOMPARE(w.Neu1->text(), QStringLiteral("New"));

    // Closing the window saves the chosen language, 2, to options.dat.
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
    TModalScript script;
    // While dontchlang is set, the click handler shows no box and leaves both the checked item and
    // the stored language as they were.
    w.dontchlang = true;
    w.Nederlands1Click();
    w.dontchlang = false;
    // Gives a box time to appear before counting unexpected ones.
    QTest::qWait(50);
    QCOMPARE(script.Unexpected(), 0);
    QVERIFY(w.English1->isChecked());
    QCOMPARE(w.options.language, 1);
}

void TWindowTranslationTest::shippedTableCoversTheMessages()
{
    // FORMIDEX_TRANSLATE_DAT is the path of the shipped table, set by the build.
    TTranslation t(QStringLiteral(FORMIDEX_TRANSLATE_DAT));
    t.BuildTranslation();
    QVERIFY(t.RowCount() > 0);
    const int32_t rows = t.RowCount();
    for (int n = 0; n < MessageCount(); ++n) {
        const QString german = QString::fromUtf16(Messages()[n].text).trimmed();
        // The message "test.fdx" is left out of the check.
        if (german == QStringLiteral("test.fdx"))
            continue;
        for (int32_t lang = 1; lang <= 3; ++lang) {
            t.language = lang;
            // Each message must have its own text in the English, French and Dutch columns.
            QVERIFY2(t.TranslateText(german) != german, qPrintable(german));
        }
    }
    // Every message was found: the lookups added no row.
    QCOMPARE(t.RowCount(), rows);
    // One word for "category" in every language.
    const QStringList category = {QStringLiteral("Category"), QStringLiteral("Catégorie"), QStringLiteral("Categorie")};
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

// Starts the window in each language over the shipped table and collects any main control that
// still shows its German text.
void TWindowTranslationTest::shippedTableLeavesNoGermanOnTheMainControls()
{
    QFETCH(int, language);
    TLangWindow lw;
    QVERIFY(QFile::copy(QStringLiteral(FORMIDEX_TRANSLATE_DAT), lw.Path(QStringLiteral("translate.dat"))));
    // Makes the copy readable and writable by its owner, whatever the permissions of the shipped
    // file, so the window can write the rows it adds.
    QFile::setPermissions(lw.Path(QStringLiteral("translate.dat")), QFile::ReadOwner | QFile::WriteOwner);
    WriteOptions(lw.Path(QStringLiteral("options.dat")), language);
    lw.Start();
    TMainForm &w = *lw.window;
    // The names of the languages stay as they are in every language.
    const QStringList proper = {QStringLiteral("Deutsch"), QStringLiteral("English"), QStringLiteral("Français"),
                                QStringLiteral("Nederlands"), QStringLiteral("Logo"), QStringLiteral("Layout")};
    QStringList german;
    auto check = [&](const QString &shown, const QString &original) {
        // A control counts as German only if its text is unchanged and is not one of the proper
        // names above.
        if (shown == original && !proper.contains(original))
            german << original;
    };
    const QStringList menus = {"Datei", "Bearbeiten", "Sprache", "Hilfe"};
    for (int i = 0; i < menus.size(); ++i)
        check(Menu(w, i)->text(), menus[i]);
    const QStringList items = {"Neu", "Öffnen...", "Speichern", "Speichern unter...", "Drucken",
                               "Drucker einrichten", "Als PDF exportieren...", "Als ausfüllbares PDF exportieren...",
                               "Beenden", "Rückgängig",
                               "Wiederholen", "Ausschneiden", "Kopieren", "Einfügen", "Übersetzen...", "Über..."};
    // Goes over the items of every menu and records any item whose text is still one of the German
    // texts listed.
    for (QMenu *menu : w.menuBar()->findChildren<QMenu *>()) {
        for (QAction *item : menu->actions()) {
            if (items.contains(item->text()))
                german << item->text();
        }
    }
    const QStringList tabs = {"Felder", "Voreinstellungen", "Formular erzeugen", "Layout", "Hintergrund", "Logo"};
    for (int i = 0; i < tabs.size(); ++i)
        check(w.PageControl1->tabText(i), tabs[i]);
    check(w.OpenBtn->text(), QStringLiteral("Öffnen..."));
    check(w.EndeBtn->text(), QStringLiteral("Beenden"));
    check(w.NewKategorieBtn->text(), QStringLiteral("Neue Kategorie"));
    check(w.ListView2->headerItem()->text(0), QStringLiteral("Kategorie"));
    // On failure the message lists every German text left.
    QVERIFY2(german.isEmpty(), qPrintable(german.join(QStringLiteral(", "))));
}

// Creates the application object and runs every private slot of the test class.
QTEST_MAIN(TWindowTranslationTest)
#include "windowtranslation_test.moc"
