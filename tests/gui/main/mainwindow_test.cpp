/*
 * Drives the main window through its Qt widgets and checks what the user sees and what reaches the
 * document, its settings and the saved file. Most tests build a window with TWindowFixture and
 * queue the answers to the modal boxes and dialogs it will raise on a TModalScript. Steps are
 * queued with Then in the order the window shows them, the action is triggered, and WaitFor waits
 * on the script; Unexpected() must be 0 afterwards. The anonymous-namespace helpers read a project
 * file back through OpenFileWithName. ShownValue and RecordValue turn a control and a settings
 * record into comparable strings, driven by the table LayoutSettingList returns. Controls are
 * looked up by object name, so renaming a widget breaks the lookups here.
 */
#include "core/dynaarray.h"
#include "core/projectfile.h"
#include "gui/main/aboutbox.h"
#include "gui/main/mainwindow.h"
#include "gui/pictures/picturetabs.h"
#include "gui/preview/preview.h"
#include "gui/widgets/filenameedit.h"
#include "gui/widgets/swatch.h"
#include "language/messages.h"
#include "layout/startup.h"
#include "tests/core/formfixtures.h"
#include "tests/gui/main/windowfixture.h"
#include "tests/testfiles.h"

#include <QAccessible>
#include <QCheckBox>
#include <QColorDialog>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

// An allocator that returns null for every request. It is installed with SetBlockAllocator so that
// the next block allocation fails.
void *refuseEverything(std::size_t) { return nullptr; }

// A document with one category, marked changed, under `fileName` (empty: untitled).
void MakeChanged(TMainForm &w, const QString &fileName)
{
    // The one category is what KatsInFile later counts as 1 when a Yes answer saved the file.
    // SetChanged comes last, after the name is set, so the document ends up marked changed under
    // that name.
    w.Session().Doc().AddKat(QStringLiteral("Kunde"));
    w.Session().Doc().afilename = fileName;
    w.Session().Doc().SetChanged();
}

// The categories a project file holds, or -1 when it cannot be read.
int KatsInFile(const QString &path)
{
    // Reads into a throwaway document and settings. The -1 tells an unreadable or absent file
    // apart from a readable one that holds 0 categories.
    TFormDocument doc;
    TLayoutSettings settings;
    return OpenFileWithName(path, doc, settings, nullptr) ? doc.KatCount() : -1;
}

// On a failed read only a warning is logged and the default-constructed settings come back. A
// comparison against expected values then fails in the caller rather than here.
TLayoutSettings SettingsInFile(const QString &path)
{
    TFormDocument doc;
    TLayoutSettings settings;
    if (!OpenFileWithName(path, doc, settings, nullptr))
        qWarning("cannot read %s", qPrintable(path));
    return settings;
}

// The control of a setting, and the value it shows as the record would hold it.
QString ShownValue(TMainForm &w, const TSettingInfo &info)
{
    // The setting's name is also the object name of its control. A missing control gives a null
    // pointer here, which is dereferenced at once.
    const QString name = QString::fromLatin1(info.name);
    switch (info.type) {
    case TSettingType::Real: return QString::number(w.findChild<QDoubleSpinBox *>(name)->value());
    case TSettingType::Integer: return QString::number(w.findChild<QSpinBox *>(name)->value());
    case TSettingType::Boolean: return QString::number(w.findChild<QCheckBox *>(name)->isChecked());
    case TSettingType::Text:
        if (auto *f = w.findChild<TFilenameEdit *>(name))
            return f->text();
        return w.findChild<QLineEdit *>(name)->text();
    // Colours are written in hex, as RecordValue writes them, so the two strings compare directly.
    case TSettingType::Colour: return QString::number(w.findChild<TShape *>(name)->Color(), 16);
    case TSettingType::Choice:
        // A Choice has three radio buttons instead of one named control, and the index of the
        // checked one is the value. For example, BildZentr checked gives "1". With none checked
        // the result is "none", which never equals a number from RecordValue.
        for (int i = 0; i < 3; ++i) {
            const char *buttons[] = {"BildLinks", "BildZentr", "BildRechts"};
            if (w.findChild<QRadioButton *>(QString::fromLatin1(buttons[i]))->isChecked())
                return QString::number(i);
        }
        return QStringLiteral("none");
    // Fonts have no single control and give an empty string, so callers skip Font entries.
    case TSettingType::Font: break;
    }
    return QString();
}

// Reads the field through the pointer-to-member held in info, so one table covers every setting.
// Integer and Choice share the integer member.
QString RecordValue(const TLayoutSettings &s, const TSettingInfo &info)
{
    switch (info.type) {
    case TSettingType::Real: return QString::number(s.*info.real);
    case TSettingType::Integer:
    case TSettingType::Choice: return QString::number(s.*info.integer);
    case TSettingType::Boolean: return QString::number(s.*info.boolean);
    case TSettingType::Text: return s.*info.text;
    case TSettingType::Colour: return QString::number(s.*info.colour, 16);
    case TSettingType::Font: break;
    }
    return QString();
}

// Sends a vertical wheel event of 120 units per step to the widget's centre; negative steps scroll
// down, so -2 gives an angle delta of -240.
void SendWheel(QWidget *target, int steps)
{
    const QPoint at = target->rect().center();
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the caller can check the scroll bar right after this
    // returns.
    QApplication::sendEvent(target, &wheel);
}

} // namespace

// Receives what QDesktopServices would hand to the web browser.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // The last URL handed to open; it stays empty if nothing was opened.
    QUrl url;
public slots:
    // Registered by name with QDesktopServices::setUrlHandler. The slot must therefore stay named
    // open and take a QUrl.
    void open(const QUrl &u) { url = u; }
};

// Each private slot is a test, run by QtTest in declaration order. A slot ending in _data supplies
// the rows for the slot of the same name without that suffix, which reads them with QFETCH.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void outOfMemoryShowsErrorBoxAndOperationFails();
    void windowStandsWhole();
    void unsavedChangesQuestion_data();
    void unsavedChangesQuestion();
    void closeAnsweredYesWithFailingSaveStaysOpen();
    void damagedTranslationTableIsToldInABox();
    void saveOnUntitledCancelled();
    void saveAsCancelledKeepsName();
    void commandLineFileOpensAndOfferFollows_data();
    void commandLineFileOpensAndOfferFollows();
    void damagedProjectFileIsToldInABox_data();
    void damagedProjectFileIsToldInABox();
    void sampleOfferFindsTheShippedSample_data();
    void sampleOfferFindsTheShippedSample();
    void escape_data();
    void escape();
    void wheelScrollsThePreviewOnlyOnItsPage();
    void settingsEditedInControlsReachTheSavedFile();
    void loadedSettingsReachTheControls();
    void fontDialogKeepsTheFaceNameUnlessChanged();
    void pictureControlsRebuildTheBackground();
    void everyInputHasAnAccessibleName();
    void aboutBoxShowsYearAndOpensTheWebAddress();
};

void MainWindowTest::initTestCase()
{
    // Test mode points QStandardPaths at separate test locations, so the run does not read or
    // write the user's own configuration.
    QStandardPaths::setTestModeEnabled(true);
    StartUp();
}

void MainWindowTest::outOfMemoryShowsErrorBoxAndOperationFails()
{
    // A window is built first so that there is one present when the allocation fails below.
    TMainForm window({}, QDir::tempPath() + "/", QDir::tempPath() + "/");
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The box is modal: read and close it from the event loop it runs.
    QTimer::singleShot(0, [&] {
        // activeModalWidget is the box only while the box's own event loop runs, which is when
        // this zero-timeout timer fires.
        auto *box = qobject_cast<QMessageBox *>(qApp->activeModalWidget());
        QVERIFY(box);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->accept();
    });
    // The previous allocator is kept and restored straight after the try, so later allocations in
    // this process work normally again.
    BlockAllocator old = SetBlockAllocator(refuseEverything);
    int *cur = nullptr;
    TDynaList<int> list(&cur);
    bool failed = false;
    try {
        // Add asks for room for one int, the 4 bytes the expected message names. The refused
        // request both raises the box read above and throws EOutOfMemory.
        list.Add();
    } catch (const EOutOfMemory &) {
        failed = true;
    }
    SetBlockAllocator(old);

    QVERIFY(failed);
    // A failed Add leaves the list as it was, with count still 0.
    QCOMPARE(list.count, 0u);
    QCOMPARE(text, QString("Error 1 while trying to allocate 4 bytes of RAM. Not enough memory."));
    QCOMPARE(title, QString());
    QCOMPARE(icon, QMessageBox::Critical);
}

void MainWindowTest::windowStandsWhole()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    // The central widget's size at the fixture's start size.
    QCOMPARE(w.centralWidget()->size(), QSize(764, 582));
    QCOMPARE(w.windowTitle(), QString("Velmora Formidex 1.0 - [unbenannt.fdx]"));
    QStringList tabs, layoutTabs;
    for (int i = 0; i < Ctl<QTabWidget>(w, "PageControl1")->count(); ++i)
        tabs << Ctl<QTabWidget>(w, "PageControl1")->tabText(i);
    for (int i = 0; i < Ctl<QTabWidget>(w, "PageControl2")->count(); ++i)
        layoutTabs << Ctl<QTabWidget>(w, "PageControl2")->tabText(i);
    QCOMPARE(tabs, QStringList({"Felder", "Voreinstellungen", "Formular erzeugen", "Layout", "Hintergrund", "Logo"}));
    QCOMPARE(layoutTabs,
             QStringList({"Ränder und Abstände", "Schriftarten", "Farben", "Formatierung", "Kopf- und Fußzeile"}));
    // The two lists share the free height of "Felder" equally, the editor keeps 84.
    w.resize(800, 701);
    // QTRY_COMPARE retries until the layout has been redone after the resize. Each list gets (page
    // height - 84) / 2, so a 584-high page gives 250 each.
    QTRY_COMPARE(Ctl<QTreeWidget>(w, "ListView2")->parentWidget()->height(),
                 (Ctl<QTabWidget>(w, "PageControl1")->widget(0)->height() - 84) / 2);
    QCOMPARE(Ctl<QTreeWidget>(w, "ListView1")->parentWidget()->height(),
             Ctl<QTreeWidget>(w, "ListView2")->parentWidget()->height());
    // Shortcuts on top of the buttons.
    const std::pair<QAction *, const char *> keys[] = {
        {Ctl<QAction>(w, "Neu1"), "Ctrl+N"},       {Ctl<QAction>(w, "ffnen1"), "Ctrl+O"},
        {Ctl<QAction>(w, "Speichern1"), "Ctrl+S"}, {Ctl<QAction>(w, "Speichernunter1"), "Ctrl+Shift+S"},
        {Ctl<QAction>(w, "Drucken1"), "Ctrl+P"},   {Ctl<QAction>(w, "Beenden1"), "Ctrl+Q"}};
    // Each of the six actions must carry exactly its standard shortcut.
    for (const auto &[action, key] : keys)
        QCOMPARE(action->shortcut(), QKeySequence(QString::fromLatin1(key)));
}

void MainWindowTest::unsavedChangesQuestion_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("wentOn");
    // Nine rows, three answers for each command. Only Yes saves, and only Cancel stops the command
    // from going on.
    for (const char *command : {"new", "open", "close"}) {
        QTest::addRow("%s-yes", command) << command << int(QMessageBox::Yes) << true << true;
        QTest::addRow("%s-no", command) << command << int(QMessageBox::No) << false << true;
        QTest::addRow("%s-cancel", command) << command << int(QMessageBox::Cancel) << false << false;
    }
}

void MainWindowTest::unsavedChangesQuestion()
{
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(bool, wentOn);
    TWindowFixture f;
    TMainForm &w = f.Window();
    const QString sample = f.SampleCopy();
    const QString file = f.Path("kunden.fdx");
    // The file does not exist yet, so KatsInFile gives -1 unless a Yes answer wrote it.
    MakeChanged(w, file);
    // The margin is moved to 40 so the "new" row can check below that New keeps the layout
    // settings.
    w.findChild<QDoubleSpinBox *>("LinksEd")->setValue(40);
    QVERIFY(w.windowTitle().endsWith("kunden.fdx*]"));

    TMessageSeen seen;
    TModalScript script;
    script.Then(Answer(QMessageBox::StandardButton(answer), &seen));
    // Open shows a file dialog only when the question was not cancelled, so only then does the
    // script get this second step.
    if (command == "open" && wentOn)
        script.Then(ChooseFile(sample));
    if (command == "new")
        Ctl<QAction>(w, "Neu1")->trigger();
    else if (command == "open")
        Ctl<QPushButton>(w, "OpenBtn")->click();
    else
        Ctl<QPushButton>(w, "EndeBtn")->click();
    WaitFor(script);

    // No translation table in a fresh data folder: the German texts.
    QCOMPARE(seen.text, QStringLiteral("Die Datei wurde noch nicht gespeichert. Wollen Sie jetzt speichern?"));
    QCOMPARE(seen.title, QStringLiteral("Speichern"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // A saved file holds the one category from MakeChanged (1); otherwise it was never written
    // (-1).
    QCOMPARE(KatsInFile(file), saved ? 1 : -1);
    QCOMPARE(script.Unexpected(), 0);

    // Cancel leaves everything as it was: the category, the changed mark, the name and the window.
    if (!wentOn) {
        QCOMPARE(w.Session().Doc().KatCount(), 1);
        QVERIFY(w.Session().Doc().changed);
        QCOMPARE(w.Session().Doc().afilename, file);
        QVERIFY(w.isVisible());
        return;
    }
    if (command == "new") {
        QCOMPARE(w.Session().Doc().KatCount(), 0);
        QVERIFY(!w.Session().Doc().changed);
        QVERIFY(w.Session().Doc().afilename.isEmpty());
        QCOMPARE(w.Session().Settings().LinksEd, 40.0); // New keeps the layout settings
        QCOMPARE(w.windowTitle(), QString("Velmora Formidex 1.0 - [unbenannt.fdx]"));
    } else if (command == "open") {
        QCOMPARE(w.Session().Doc().afilename, sample);
        QCOMPARE(w.Session().Doc().KatCount(), KatsInFile(sample));
        QCOMPARE(w.Session().Settings(), SettingsInFile(sample));
        QVERIFY(!w.Session().Doc().changed);
    } else {
        QVERIFY(!w.isVisible());
    }
}

void MainWindowTest::closeAnsweredYesWithFailingSaveStaysOpen()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    // The folder "fehlt" is never created, so saving into it fails and the window must not close.
    const QString file = f.Path("fehlt/kunden.fdx");
    MakeChanged(w, file);
    TMessageSeen error;
    TModalScript script;
    // First the unsaved-changes question, answered Yes, then the error box from the failed save,
    // in that order.
    script.Then(Answer(QMessageBox::Yes)).Then(Answer(QMessageBox::Ok, &error));
    w.close();
    WaitFor(script);
    QVERIFY(w.isVisible());
    QVERIFY(w.Session().Doc().changed);
    QCOMPARE(error.icon, QMessageBox::Critical);
    QVERIFY2(error.text.startsWith(file + ": "), qPrintable(error.text));
    // More than the file name and ": " means a reason follows.
    QVERIFY2(error.text.size() > file.size() + 2, "the box names a reason");
}

void MainWindowTest::damagedTranslationTableIsToldInABox()
{
    // Two rows announced, one there: the window tells once, naming the file,
    // and starts with what could be read.
    QTemporaryDir dir;
    const QString table = dir.filePath("translate.dat");
    QFile file(table);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const char bytes[] = {1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 'J', 0, 'a', 0};
    file.write(bytes, sizeof bytes);
    file.close();
    TMessageSeen told;
    TModalScript script;
    script.Then(Answer(QMessageBox::Ok, &told));
    // Constructing the window reads the table and raises the box; WaitFor then answers it.
    TMainForm window(QStringList(), dir.path() + QLatin1Char('/'), dir.path() + QLatin1Char('/'));
    WaitFor(script);
    QCOMPARE(script.Unexpected(), 0);
    QCOMPARE(told.icon, QMessageBox::Warning);
    QVERIFY2(told.text.startsWith(table + ": "), qPrintable(told.text));
    // The box names the row that failed, out of the rows announced.
    QVERIFY2(told.text.contains(QStringLiteral("Zeile 2 von 2")), qPrintable(told.text));
}

void MainWindowTest::saveOnUntitledCancelled()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    MakeChanged(w, QString());
    TModalScript script;
    // Only a save-mode file dialog with the fdx suffix and filter is expected. Rejecting it must
    // leave the name empty and the document changed.
    script.Then([](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY(files);
        QCOMPARE(files->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(files->defaultSuffix(), QString("fdx"));
        QCOMPARE(files->nameFilters(), QStringList("Formidex (*.fdx)"));
        // Queued, so reject runs inside the dialog's own event loop once exec has begun.
        QMetaObject::invokeMethod(files, "reject", Qt::QueuedConnection);
    });
    Ctl<QPushButton>(w, "SaveBtn")->click();
    WaitFor(script);
    QVERIFY(w.Session().Doc().afilename.isEmpty());
    QVERIFY(w.Session().Doc().changed);
    QVERIFY(w.windowTitle().endsWith("unbenannt.fdx*]"));
    QCOMPARE(script.Unexpected(), 0);
}

void MainWindowTest::saveAsCancelledKeepsName()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    const QString first = f.Path("erste.fdx"), second = f.Path("zweite.fdx");
    MakeChanged(w, first);
    TModalScript script;
    // Save As is answered with Cancel, which must write nothing, not even under the old name.
    script.Then(Cancel());
    Ctl<QPushButton>(w, "SaveAsBtn")->click();
    WaitFor(script);
    QCOMPARE(w.Session().Doc().afilename, first);
    QVERIFY(w.Session().Doc().changed);
    QVERIFY(!QFile::exists(first));

    // The same script is used for a second run, now with a file choice as its next step.
    script.Then(ChooseFile(second));
    Ctl<QAction>(w, "Speichernunter1")->trigger();
    WaitFor(script);
    QCOMPARE(w.Session().Doc().afilename, second);
    QVERIFY(!w.Session().Doc().changed);
    QCOMPARE(KatsInFile(second), 1);
    QCOMPARE(w.windowTitle(), QString("Velmora Formidex 1.0 - [zweite.fdx]"));
}

void MainWindowTest::commandLineFileOpensAndOfferFollows_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void MainWindowTest::commandLineFileOpensAndOfferFollows()
{
    QFETCH(bool, accept);
    QTemporaryDir folder;
    // The offer opens test.fdx relative to the current folder.
    QVERIFY(QFile::copy(FORMIDEX_DATA_DIR "/test.fdx", folder.filePath("test.fdx")));
    const QString old = QDir::currentPath();
    QDir::setCurrent(folder.path());
    const QString argument = folder.filePath("kunden.fdx");
    {
        TLayoutSettings settings;
        settings.LinksEd = 31;
        TFormDocument doc;
        doc.AddKat("Aus der Befehlszeile");
        doc.afilename = argument;
        QVERIFY(SaveTheFile(doc, settings, nullptr));
    }
    TMessageSeen offer;
    TModalScript script;
    script.Then(Answer(accept ? QMessageBox::Yes : QMessageBox::No, &offer));
    // The saved file is passed as a command-line argument, so its margin of 31 must show at once.
    TWindowFixture f({argument}, true);
    TMainForm &w = f.Window();
    QCOMPARE(w.Session().Doc().afilename, argument);
    QCOMPARE(w.findChild<QDoubleSpinBox *>("LinksEd")->value(), 31.0);
    // Timer1 is running at start with an interval of 1000 ms, and it is stopped by the time the
    // offer has been answered.
    QVERIFY(Ctl<QTimer>(w, "Timer1")->isActive());
    QCOMPARE(Ctl<QTimer>(w, "Timer1")->interval(), 1000);
    WaitFor(script);
    QDir::setCurrent(old);

    QCOMPARE(offer.text, QStringLiteral("Wollen Sie die Test Projektdatei öffnen lassen?"));
    QCOMPARE(offer.title, QStringLiteral("Testdatei öffnen?"));
    QCOMPARE(offer.buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(!Ctl<QTimer>(w, "Timer1")->isActive());
    QCOMPARE(QFileInfo(w.Session().Doc().afilename).canonicalFilePath(),
             QFileInfo(accept ? folder.filePath("test.fdx") : argument).canonicalFilePath());
    // The file's own category is still there only when the offer was declined.
    QCOMPARE(WStr(w.Session().Doc().Kat(0)->name) == "Aus der Befehlszeile", !accept);
}

void MainWindowTest::damagedProjectFileIsToldInABox_data()
{
    QTest::addColumn<bool>("fromCommandLine");
    QTest::newRow("Öffnen...") << false;
    QTest::newRow("command line") << true;
}

void MainWindowTest::damagedProjectFileIsToldInABox()
{
    QFETCH(bool, fromCommandLine);
    // The sample cut in half: what could be read is kept for rescue.
    QTemporaryDir folder;
    const QString damaged = folder.filePath("beschaedigt.fdx");
    // More than 100 bytes, so its first half is still a sizeable but broken file.
    const QByteArray sample = ReadFileBytes(FORMIDEX_DATA_DIR "/test.fdx");
    QVERIFY(sample.size() > 100);
    QVERIFY(WriteFileBytes(damaged, sample.left(sample.size() / 2)));
    TMessageSeen told;
    TModalScript script;
    // Through the Open button the file dialog comes first; from the command line there is only the
    // error box.
    if (!fromCommandLine)
        script.Then(ChooseFile(damaged));
    script.Then(Answer(QMessageBox::Ok, &told));
    TWindowFixture f(fromCommandLine ? QStringList{damaged} : QStringList());
    TMainForm &w = f.Window();
    if (!fromCommandLine)
        Ctl<QPushButton>(w, "OpenBtn")->click();
    WaitFor(script);
    QCOMPARE(script.Unexpected(), 0);
    QCOMPARE(told.icon, QMessageBox::Critical);
    QCOMPARE(told.title, QStringLiteral("Öffnen..."));
    QVERIFY2(told.text.startsWith(damaged + ": "), qPrintable(told.text));
    QVERIFY2(told.text.size() > damaged.size() + 2, "the box names a reason");
    // After the failed open the title shows an untitled, changed document.
    QVERIFY(w.windowTitle().endsWith("unbenannt.fdx*]"));
}

void MainWindowTest::sampleOfferFindsTheShippedSample_data()
{
    QTest::addColumn<bool>("shipped");
    QTest::newRow("with the shipped files") << true;
    QTest::newRow("nowhere") << false;
}

void MainWindowTest::sampleOfferFindsTheShippedSample()
{
    QFETCH(bool, shipped);
    // Started from a folder without the sample, as an installed program is.
    QTemporaryDir elsewhere;
    // Entered() confirms the switch to the empty folder succeeded.
    TCurrentFolder current(elsewhere.path());
    QVERIFY(current.Entered());
    TMessageSeen offer, told;
    TModalScript script;
    script.Then(Answer(QMessageBox::Yes, &offer));
    if (!shipped)
        script.Then(Answer(QMessageBox::Ok, &told));
    TWindowFixture f({}, true);
    TMainForm &w = f.Window();
    // Copied after the window exists but before WaitFor, so the file is already there when the Yes
    // answer is acted on.
    const QString sample = f.Path("shipped/test.fdx");
    if (shipped)
        QVERIFY(QFile::copy(FORMIDEX_DATA_DIR "/test.fdx", sample));
    WaitFor(script);
    QCOMPARE(script.Unexpected(), 0);
    QCOMPARE(offer.title, QStringLiteral("Testdatei öffnen?"));
    if (shipped) {
        // The document's name is the absolute path of the copy, not a relative one.
        QCOMPARE(w.Session().Doc().afilename, QFileInfo(sample).absoluteFilePath());
        QVERIFY(w.Session().Doc().KatCount() > 0);
        QVERIFY(!w.Session().Doc().changed);
    } else {
        QCOMPARE(told.icon, QMessageBox::Critical);
        QCOMPARE(told.title, QStringLiteral("Öffnen..."));
        QVERIFY2(told.text.startsWith(sample + ": "), qPrintable(told.text));
        QVERIFY(w.Session().Doc().afilename.isEmpty());
    }
}

void MainWindowTest::escape_data()
{
    QTest::addColumn<bool>("changed");
    QTest::newRow("unchanged closes without a question") << false;
    QTest::newRow("changed asks") << true;
}

void MainWindowTest::escape()
{
    QFETCH(bool, changed);
    TWindowFixture f;
    TMainForm &w = f.Window();
    if (changed)
        MakeChanged(w, QString());
    TModalScript script;
    if (changed)
        script.Then(Answer(QMessageBox::Cancel));
    // Escape goes to the focused spin box, not to the window, so it must reach the window from a
    // child.
    w.findChild<QDoubleSpinBox *>("LinksEd")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    WaitFor(script);
    QCOMPARE(script.Unexpected(), 0);
    // With no changes the window closes; with changes the Cancel answer keeps it open.
    QCOMPARE(w.isVisible(), changed);
}

void MainWindowTest::wheelScrollsThePreviewOnlyOnItsPage()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    QScrollBar *bar = Ctl<QScrollArea>(w, "ScrollBox1")->verticalScrollBar();
    // Page 2 holds the preview.
    Ctl<QTabWidget>(w, "PageControl1")->setCurrentIndex(2);
    QTRY_VERIFY(bar->maximum() > 100); // an A4 page is taller than the window
    QTRY_COMPARE(QApplication::focusWidget(), Ctl<QLineEdit>(w, "KeyEdit"));

    // Clicking the zoom box and then the page leaves the focus to KeyEdit.
    QTest::mouseClick(Ctl<QSpinBox>(w, "ZoomEd"), Qt::LeftButton);
    // Neither the click on the zoom box nor the click on the page may take the focus from KeyEdit.
    QTest::mouseClick(Ctl<TPreviewBox>(w, "PaintBox1"), Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_COMPARE(QApplication::focusWidget(), Ctl<QLineEdit>(w, "KeyEdit"));
    QTest::keyClick(Ctl<QLineEdit>(w, "KeyEdit"), Qt::Key_Up);
    // Up went to KeyEdit, not to the zoom box, so the zoom stays at 100.
    QCOMPARE(Ctl<QSpinBox>(w, "ZoomEd")->value(), 100);

    SendWheel(Ctl<TPreviewBox>(w, "PaintBox1"), -2);
    // One wheel step scrolls 20 units: -2 gives 40, a further -1 over the zoom box gives 60, and
    // +1 brings it back to 40.
    QCOMPARE(bar->value(), 40);
    SendWheel(Ctl<QSpinBox>(w, "ZoomEd"), -1); // over the zoom box too, which keeps its value
    QCOMPARE(bar->value(), 60);
    QCOMPARE(Ctl<QSpinBox>(w, "ZoomEd")->value(), 100);
    SendWheel(Ctl<TPreviewBox>(w, "PaintBox1"), 1);
    QCOMPARE(bar->value(), 40);

    // Wheel events over the lists on page 0 and over page 3 must leave the preview bar at 40.
    Ctl<QTabWidget>(w, "PageControl1")->setCurrentIndex(0);
    SendWheel(Ctl<QTreeWidget>(w, "ListView2"), -3);
    Ctl<QTabWidget>(w, "PageControl1")->setCurrentIndex(3);
    SendWheel(Ctl<QTabWidget>(w, "PageControl2"), -3);
    QCOMPARE(bar->value(), 40);
}

void MainWindowTest::settingsEditedInControlsReachTheSavedFile()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    const TLayoutSettings wanted = NonDefaultSettings();
    TLayoutSettings expected; // what the controls can set: fonts and hidden swatches stay
    TModalScript script;
    // Counts the swatches clicked, so that they cycle through the left, right and middle buttons.
    int mouseButton = 0;
    for (const TSettingInfo &info : LayoutSettingList()) {
        const QString name = QString::fromLatin1(info.name);
        switch (info.type) {
        case TSettingType::Real:
            w.findChild<QDoubleSpinBox *>(name)->setValue(wanted.*info.real);
            expected.*info.real = wanted.*info.real;
            break;
        case TSettingType::Integer:
            w.findChild<QSpinBox *>(name)->setValue(wanted.*info.integer);
            expected.*info.integer = wanted.*info.integer;
            break;
        case TSettingType::Boolean:
            w.findChild<QCheckBox *>(name)->setChecked(wanted.*info.boolean);
            expected.*info.boolean = wanted.*info.boolean;
            break;
        case TSettingType::Text:
            // File-name edits are typed into key by key, so the path that typing takes through the
            // control runs.
            if (auto *file = w.findChild<TFilenameEdit *>(name)) {
                file->Edit()->clear();
                QTest::keyClicks(file->Edit(), wanted.*info.text);
            } else
                w.findChild<QLineEdit *>(name)->setText(wanted.*info.text);
            expected.*info.text = wanted.*info.text;
            break;
        case TSettingType::Choice: {
            const char *buttons[] = {"BildLinks", "BildZentr", "BildRechts"};
            // The wanted integer indexes the three radio buttons, so it must be 0, 1 or 2.
            w.findChild<QRadioButton *>(buttons[wanted.*info.integer])->setChecked(true);
            expected.*info.integer = wanted.*info.integer;
            break;
        }
        case TSettingType::Colour: {
            auto *swatch = w.findChild<TShape *>(name);
            // Swatches not visible in the window are not clicked and keep their default in
            // expected.
            if (!swatch->isVisibleTo(&w))
                break;
            // Any mouse button opens the colour dialog on the swatch's colour.
            const QColor colour = ResolveColor(wanted.*info.colour);
            const TColorRef before = swatch->Color();
            script.Then([colour, before](QWidget *dialog) {
                auto *colours = qobject_cast<QColorDialog *>(dialog);
                QVERIFY(colours);
                QCOMPARE(colours->currentColor(), ResolveColor(before));
                colours->setCurrentColor(colour);
                colours->accept();
            });
            const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
            // Shape5 and Shape6 are on page 4; the others are on page 3, inner tab 2. The swatch's
            // page is shown before the press.
            Ctl<QTabWidget>(w, "PageControl1")->setCurrentIndex(name == "Shape5" || name == "Shape6" ? 4 : 3);
            Ctl<QTabWidget>(w, "PageControl2")->setCurrentIndex(2);
            // The counter rises on each swatch, so the buttons go left, right, middle, left and so
            // on.
            QTest::mousePress(swatch, buttons[mouseButton++ % 3]);
            WaitFor(script);
            // The chosen colour is converted the same way the swatch stores it, so the two compare
            // exactly.
            expected.*info.colour = ColorRefFromQColor(colour);
            QCOMPARE(swatch->Color(), expected.*info.colour);
            break;
        }
        case TSettingType::Font: break;
        }
    }
    QCOMPARE(w.Session().Settings(), expected);
    const QString file = f.Path("einstellungen.fdx");
    script.Then(ChooseFile(file));
    Ctl<QPushButton>(w, "SaveAsBtn")->click();
    WaitFor(script);
    const TLayoutSettings saved = SettingsInFile(file);
    // Comparing setting by setting first names the field that differs; the whole record is
    // compared after.
    for (const TSettingInfo &info : LayoutSettingList())
        QVERIFY2(RecordValue(saved, info) == RecordValue(expected, info), info.name);
    QCOMPARE(saved, expected);
    QVERIFY(!w.Session().Doc().changed); // settings never mark the document
}

void MainWindowTest::loadedSettingsReachTheControls()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    const QString file = f.Path("fremd.fdx");
    {
        TFormDocument doc;
        doc.afilename = file;
        QVERIFY(SaveTheFile(doc, NonDefaultSettings(), nullptr));
    }
    TModalScript script;
    script.Then(ChooseFile(file));
    Ctl<QPushButton>(w, "OpenBtn")->click();
    WaitFor(script);
    QCOMPARE(w.Session().Settings(), NonDefaultSettings());
    for (const TSettingInfo &info : LayoutSettingList()) {
        if (info.type == TSettingType::Font)
            continue;
        // Font settings are skipped because ShownValue has no single control for them.
        QVERIFY2(ShownValue(w, info) == RecordValue(w.Session().Settings(), info),
                 qPrintable(QString("%1 shows %2, the file holds %3")
                                .arg(info.name, ShownValue(w, info), RecordValue(w.Session().Settings(), info))));
    }
    // Showing the values ran no change handler that could have altered them.
    QCOMPARE(w.Session().Settings(), NonDefaultSettings());
    QVERIFY(!w.Session().Doc().changed);
}

void MainWindowTest::fontDialogKeepsTheFaceNameUnlessChanged()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    TModalScript script;
    script.Then([](QWidget *dialog) {
        auto *fonts = qobject_cast<QFontDialog *>(dialog);
        QVERIFY(fonts);
        QCOMPARE(fonts->objectName(), QString("FontDialog2"));
        fonts->accept();
    });
    w.findChild<QPushButton *>("BitBtnXP4")->click();
    WaitFor(script);
    // A plain OK must leave FontDialog2 equal to a fresh default record, face name included. The
    // fields are checked one by one first, so a failure names the field.
    const TFontSetting &got = w.Session().Settings().FontDialog2, &old = TLayoutSettings().FontDialog2;
    QCOMPARE(got.name, old.name);
    QCOMPARE(got.size, old.size);
    QCOMPARE(got.style, old.style);
    QCOMPARE(got, old);

    script.Then([](QWidget *dialog) {
        auto *fonts = qobject_cast<QFontDialog *>(dialog);
        QVERIFY(fonts);
        QCOMPARE(fonts->objectName(), QString("FontDialog9"));
        QFont chosen("DejaVu Serif");
        chosen.setPointSize(17);
        chosen.setItalic(true);
        fonts->setCurrentFont(chosen);
        fonts->accept();
    });
    w.findChild<QPushButton *>("BitBtnXP1")->click();
    WaitFor(script);
    QCOMPARE(w.Session().Settings().FontDialog9.name, QString("DejaVu Serif"));
    QCOMPARE(w.Session().Settings().FontDialog9.size, 17);
    QCOMPARE(w.Session().Settings().FontDialog9.style, uint8_t(fsItalic));
    // The colour is not chosen in the dialog, so FontDialog9 keeps white.
    QCOMPARE(w.Session().Settings().FontDialog9.color, clWhite);
}

void MainWindowTest::pictureControlsRebuildTheBackground()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    const QString file = f.Path("rot.png");
    QVERIFY(red.save(file));
    // Setting the text alone loads the picture and sizes PaintBox2 to the image.
    Ctl<TFilenameEdit>(w, "FilenameEdit2")->setText(file);
    QVERIFY(HasPicture(w.Session().Pictures().di2));
    QCOMPARE(Ctl<TPicturePane>(w, "PaintBox2")->size(), QSize(4, 3));
    auto pixel = [&w] { return getpixel(w.Session().Pictures().di2, 0, 0) & 0xFFFFFF; };
    QCOMPARE(pixel(), 0xFF7F7Fu); // lightened at 50 %
    auto *hell = w.findChild<QDoubleSpinBox *>("HellEd");
    // 100, then 99, then 100 again forces two rebuilds at 100. Pure red each time shows that every
    // rebuild starts from the file, not from the last result.
    hell->setValue(100);
    hell->setValue(100 - 1);
    hell->setValue(100);
    QCOMPARE(pixel(), 0xFF0000u); // starts again from the file each time
    w.findChild<QCheckBox *>("GrayScaleCheck")->setChecked(true);
    QCOMPARE(pixel(), 0x4C4C4Cu);
    w.findChild<QCheckBox *>("GrayScaleCheck")->setChecked(false);
    // With both greyscale and lighten off, the pixel is the file's red again.
    w.findChild<QCheckBox *>("LightenCheck")->setChecked(false);
    QCOMPARE(pixel(), 0xFF0000u);
    Ctl<TFilenameEdit>(w, "FilenameEdit2")->setText(QString());
    QVERIFY(!HasPicture(w.Session().Pictures().di2));
    // Picture changes and clearing the file name do not mark the document changed.
    QVERIFY(!w.Session().Doc().changed);

    Ctl<TFilenameEdit>(w, "FilenameEdit1")->setText(file);
    QVERIFY(HasPicture(w.Session().Pictures().di3));
    QCOMPARE(Ctl<TPicturePane>(w, "PaintBox3")->size(), QSize(4, 3));
    // PaintBox3 shows the file's own red.
    QCOMPARE(Ctl<TPicturePane>(w, "PaintBox3")->grab().toImage().pixelColor(1, 1), QColor(255, 0, 0));
}

void MainWindowTest::everyInputHasAnAccessibleName()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    QStringList unnamed;
    for (QWidget *widget : w.findChildren<QWidget *>()) {
        // Line edits inside spin boxes are left out, because the spin box around them is checked
        // instead.
        const bool input = qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QAbstractButton *>(widget) ||
                           qobject_cast<QTreeWidget *>(widget) || qobject_cast<QPlainTextEdit *>(widget) ||
                           qobject_cast<TShape *>(widget) ||
                           (qobject_cast<QLineEdit *>(widget) && !qobject_cast<QAbstractSpinBox *>(widget->parent()));
        // Names starting with qt_ are Qt's own inner widgets and are skipped.
        if (!input || widget->objectName().startsWith("qt_"))
            continue;
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << widget->objectName() + "/" + widget->metaObject()->className();
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
    QAccessibleInterface *links = QAccessible::queryAccessibleInterface(w.findChild<QWidget *>("LinksEd"));
    // The name comes from the margin's label text.
    QCOMPARE(links->text(QAccessible::Name), QString("Linker Seitenrand in mm:"));
}

void MainWindowTest::aboutBoxShowsYearAndOpensTheWebAddress()
{
    TWindowFixture f;
    TMainForm &w = f.Window();
    QVERIFY(Ctl<QLabel>(*Ctl<TAboutBox>(w, "AboutBox"), "Copyright")
                ->text()
                .contains(QString::number(QDate::currentDate().year())));
    QVERIFY(!Ctl<QLabel>(*Ctl<TAboutBox>(w, "AboutBox"), "Copyright")->text().contains("XXXX"));
    QCOMPARE(Ctl<TAboutBox>(w, "AboutBox")->windowTitle(), QString("Info"));
    QVERIFY(!Ctl<QLabel>(*Ctl<TAboutBox>(w, "AboutBox"), "ProgramIcon")->pixmap().isNull());

    TUrlCatcher catcher;
    // Sends https links to catcher.open instead of to a browser. The handler is unset after the
    // script, so later code uses the default again.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    TModalScript script;
    script.Then([](QWidget *dialog) {
        auto *about = qobject_cast<TAboutBox *>(dialog);
        QVERIFY(about);
        Ctl<QPushButton>(*about, "WebBtn")->click();
        // WebBtn first, then OK closes the box and ends the script.
        Ctl<QPushButton>(*about, "OKButton")->click();
    });
    Ctl<QAction>(w, "ber1")->trigger();
    WaitFor(script);
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(catcher.url, TAboutBox::WebAddress());
    // The address opened must contain kMakerAddress.
    QVERIFY(catcher.url.toString().contains(kMakerAddress));
}

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
