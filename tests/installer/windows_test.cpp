// The installer's two windows and its flow, offscreen: texts and places, the
// folder browser, the quit question, the empty destination, an interactive
// and a silent run with their boxes.

#include "installer/progressform.h"
#include "installer/setupflow.h"
#include "installer/welcomeform.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Every WelcomeForm here gets this source folder; welcomeControls expects sourceField to show it
// exactly as given, trailing slash included, and RunFixture uses its own folder instead.
const QString kSource = QStringLiteral("/media/cdrom/");
const QString kDefaultDest = QStringLiteral("/opt/Formidex");

// Answers every modal box that comes up while it lives: records its caption
// and text, then presses the button answer picks.
class BoxAnswerer {
public:
    // One record per answered box, kept after the box has closed so a test can check caption, text
    // and icon once the call that raised it has returned.
    struct Box {
        QString title, text;
        QMessageBox::Icon icon;
    };
    // The default Ok suits boxes that offer a single button; tests that expect a question pass Yes
    // or No.
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        // A modal box blocks its caller inside its own event loop, but timers still fire there, so
        // polling every 5 ms reaches each box while the test line that raised it is still waiting.
        QObject::connect(&timer, &QTimer::timeout, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Ticks with no modal widget, or with a modal widget that is not a QMessageBox, do
            // nothing, so the answerer can live beside a file dialog or an idle form.
            if (!box)
                return;
            boxes.push_back({box->windowTitle(), box->text(), box->icon()});
            QAbstractButton *button = box->button(answer);
            // If the box lacks the wanted button, accept() still closes it so the test cannot
            // hang; for example, an answerer built with Yes that meets an information box with
            // only Ok.
            button ? button->click() : box->accept();
        });
        // Answering starts at construction and ends when the answerer is destroyed, because the
        // timer is a member and goes with it.
        timer.start(5);
    }
    // In the order the boxes came up, so back() is the last box, such as the completion message
    // after any error boxes.
    std::vector<Box> boxes;

private:
    QTimer timer;
};

// Writes the whole of bytes, creating missing parent folders first; returns false on a failed
// open, a short write or a failed permission change.
bool WriteFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    // This makes nested paths such as .config/user-dirs.dirs under a fresh temporary home
    // openable; if it fails, the open below fails and false is returned.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    // The file is closed before its permissions change, so the bytes are written out before the
    // file is marked executable and later run.
    file.close();
    // A plain file returns true without touching permissions; an executable one keeps its existing
    // bits and gains owner execute, which the prog script needs to be run through its shebang
    // line.
    return !executable || file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

// Each slot is one test, and each _data slot supplies the rows for the test of the same name; the
// moc include at the end is needed because this Q_OBJECT class lives in a .cpp file.
class WindowsTest : public QObject {
    Q_OBJECT
private slots:
    void welcomeControls_data();
    void welcomeControls();
    void windowsArePlacedOnTheScreen();
    void browsePutsTheInstallationFolderBelowThePickedOne();
    void cancelAsksBeforeQuitting_data();
    void cancelAsksBeforeQuitting();
    void closeBoxQuitsWithoutAsking();
    void emptyDestinationIsRefused_data();
    void emptyDestinationIsRefused();
    void progressWindow();
    void completionText_data();
    void completionText();
    void desktopIsTheUserDirsOne_data();
    void desktopIsTheUserDirsOne();
    void silentOnlyAsTheExactFirstParameter_data();
    void silentOnlyAsTheExactFirstParameter();
    void interactiveRun_data();
    void interactiveRun();
    void silentRunShowsNoBoxAndStartsNothing_data();
    void silentRunShowsNoBoxAndStartsNothing();
};

// One row per control: object name, the text it shows and its geometry inside the form.
void WindowsTest::welcomeControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("place");
    QTest::newRow("title") << "titleLine"
                           << "Welcome to the installation program of Formidex!" << QRect(-1, -1, 515, 49);
    QTest::newRow("source") << "sourceField" << kSource << QRect(160, 64, 347, 21);
    QTest::newRow("destination") << "destField" << kDefaultDest << QRect(160, 88, 347, 21);
    QTest::newRow("browse") << "browseButton"
                            << "Browse..." << QRect(160, 115, 89, 25);
    QTest::newRow("desktop") << "desktopOption"
                             << "Create shortcut icon on desktop" << QRect(8, 150, 300, 21);
    QTest::newRow("start") << "startOption"
                           << "Start the program after installation" << QRect(8, 171, 300, 21);
    QTest::newRow("note") << "note"
                          << "This program has an uninstall program. You find it in the windows control panel under "
                             "Software.\n\nWith the command line parameter -silent you can install without user "
                             "interaction"
                          << QRect(8, 224, 503, 53);
    // Next sits at x = 514 - 194 = 320 and Cancel at 514 - 97 = 417, both measured from the 514
    // pixel form width, 97 pixels apart.
    QTest::newRow("next") << "nextButton"
                          << "Next >" << QRect(514 - 194, 290, 89, 25);
    QTest::newRow("cancel") << "cancelButton"
                            << "Cancel" << QRect(514 - 97, 290, 89, 25);
}

// Each row builds a fresh form, checks the caption and the fixed 514x335 size, then finds the
// control by object name and compares its geometry, its text and a property tied to its kind.
void WindowsTest::welcomeControls()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, place);
    WelcomeForm form(QStringLiteral("Formidex"), kSource, kDefaultDest, QStringLiteral("Formidex"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Velmora Install"));
    QCOMPARE(form.size(), QSize(514, 335));
    QWidget *control = form.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
    QString shown;
    // The text comes from whichever of the three widget kinds matches; any other kind leaves shown
    // empty, so its row fails the comparison.
    if (auto *label = qobject_cast<QLabel *>(control))
        shown = label->text();
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        shown = edit->text();
    else if (auto *button = qobject_cast<QAbstractButton *>(control))
        shown = button->text();
    QCOMPARE(shown, text);
    // Both options must start checked; the silent run further down depends on the desktop option's
    // starting state.
    if (auto *box = qobject_cast<QCheckBox *>(control))
        QVERIFY(box->isChecked());
    // The static_cast is sound because this row's name belongs to a line edit, as the data rows
    // fix.
    if (name == QLatin1String("sourceField"))
        QVERIFY(static_cast<QLineEdit *>(control)->isReadOnly());
    if (name == QLatin1String("nextButton"))
        QVERIFY(static_cast<QPushButton *>(control)->isDefault());
    if (name == QLatin1String("titleLine"))
        QVERIFY(control->font().bold());
}

// Both windows are placed for the same 1024x768 screen; the progress window lands 4 pixels left of
// the welcome window (252 against 256) at the same height.
void WindowsTest::windowsArePlacedOnTheScreen()
{
    WelcomeForm welcome(QStringLiteral("Formidex"), kSource, kDefaultDest, QStringLiteral("Formidex"));
    ProgressForm progress(&welcome);
    welcome.PlaceOnScreen(QSize(1024, 768));
    progress.PlaceOnScreen(QSize(1024, 768));
    QCOMPARE(welcome.pos(), QPoint(256, 204));
    QCOMPARE(progress.pos(), QPoint(252, 204));
    // Although it is built with the welcome form as parent, the progress form must be a top-level
    // window of its own.
    QVERIFY(progress.isWindow());
}

// The test runs twice: a rejected dialog leaves the hand-typed text untouched, and an accepted one
// puts the picked folder with /Formidex appended into the field.
void WindowsTest::browsePutsTheInstallationFolderBelowThePickedOne()
{
    QTemporaryDir picked;
    QVERIFY(picked.isValid());
    WelcomeForm form(QStringLiteral("Formidex"), kSource, kDefaultDest, QStringLiteral("Formidex"));
    auto *destField = form.findChild<QLineEdit *>(QStringLiteral("destField"));
    destField->setText(QStringLiteral("typed by hand"));
    for (bool accept : {false, true}) {
        QString title;
        // Queued before click(), this fires only once the dialog's modal loop is running, because
        // click() does not return until the dialog closes.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            title = dialog->windowTitle();
            dialog->setDirectory(picked.path());
            // QFileDialog::accept is protected; QDialog's is its public face.
            QDialog *asDialog = dialog;
            accept ? asDialog->accept() : asDialog->reject();
        });
        form.findChild<QPushButton *>(QStringLiteral("browseButton"))->click();
        QCOMPARE(title, QStringLiteral("Choose destination folder"));
        QCOMPARE(destField->text(),
                 accept ? picked.path() + QStringLiteral("/Formidex") : QStringLiteral("typed by hand"));
    }
}

// Yes must emit QuitRequested once; No must leave it unemitted.
void WindowsTest::cancelAsksBeforeQuitting_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("quits");
    QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
    QTest::newRow("no") << int(QMessageBox::No) << 0;
}

// click() blocks in the question box until the answerer presses the row's button; exactly one box
// must have come up, with this caption, text and question icon.
void WindowsTest::cancelAsksBeforeQuitting()
{
    QFETCH(int, answer);
    QFETCH(int, quits);
    WelcomeForm form(QStringLiteral("Formidex"), kSource, kDefaultDest, QStringLiteral("Formidex"));
    QSignalSpy quit(&form, &WelcomeForm::QuitRequested);
    BoxAnswerer answerer(static_cast<QMessageBox::StandardButton>(answer));
    form.findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    QCOMPARE(answerer.boxes.size(), 1u);
    QCOMPARE(answerer.boxes[0].title, QStringLiteral("Quit program"));
    QCOMPARE(answerer.boxes[0].text, QStringLiteral("Do you really want to quit the program?"));
    QCOMPARE(answerer.boxes[0].icon, QMessageBox::Question);
    QCOMPARE(quit.count(), quits);
}

// Closing the window through its close box must quit at once, with no question box and no
// NextRequested.
void WindowsTest::closeBoxQuitsWithoutAsking()
{
    WelcomeForm form(QStringLiteral("Formidex"), kSource, kDefaultDest, QStringLiteral("Formidex"));
    QSignalSpy quit(&form, &WelcomeForm::QuitRequested);
    QSignalSpy next(&form, &WelcomeForm::NextRequested);
    BoxAnswerer answerer;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.close();
    // 50 ms gives the answerer about ten ticks to catch a box, had one come up, and lets pending
    // events be handled.
    QTest::qWait(50);
    QCOMPARE(quit.count(), 1);
    QCOMPARE(next.count(), 0);
    QVERIFY(answerer.boxes.empty());
}

// Spaces alone count as empty; any other text passes, whether or not the folder exists.
void WindowsTest::emptyDestinationIsRefused_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("refused");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("spaces") << QStringLiteral("   ") << true;
    QTest::newRow("a folder") << QStringLiteral("/tmp/x") << false;
}

void WindowsTest::emptyDestinationIsRefused()
{
    QFETCH(QString, destination);
    QFETCH(bool, refused);
    WelcomeForm form(QStringLiteral("Formidex"), kSource, kDefaultDest, QStringLiteral("Formidex"));
    form.findChild<QLineEdit *>(QStringLiteral("destField"))->setText(destination);
    QSignalSpy next(&form, &WelcomeForm::NextRequested);
    BoxAnswerer answerer;
    form.findChild<QPushButton *>(QStringLiteral("nextButton"))->click();
    QCOMPARE(next.count(), refused ? 0 : 1);
    // A refused destination shows exactly one box and emits nothing; an accepted one shows no box
    // and emits NextRequested once.
    QCOMPARE(answerer.boxes.size(), refused ? 1u : 0u);
    if (refused)
        QCOMPARE(answerer.boxes[0].text, QStringLiteral("Please enter the destination folder."));
}

// The status field must render each carriage return as a line break: "Copy /a/b\r to \r/c/d..."
// reads back as "Copy /a/b\n to \n/c/d...".
void WindowsTest::progressWindow()
{
    WelcomeForm welcome(QStringLiteral("Formidex"), kSource, kDefaultDest, QStringLiteral("Formidex"));
    ProgressForm progress(&welcome);
    QCOMPARE(progress.windowTitle(), QStringLiteral("Velmora Install"));
    QCOMPARE(progress.findChild<QLabel *>(QStringLiteral("titleLine"))->text(),
             QStringLiteral("Installation of the program in progress... Please wait..."));
    QCOMPARE(progress.findChild<QLabel *>(QStringLiteral("statusField"))->geometry(), QRect(10, 70, 494, 200));
    for (const char *name : {"nextButton", "cancelButton"})
        QVERIFY(!progress.findChild<QPushButton *>(QLatin1String(name))->isEnabled());
    progress.SetStatus(QStringLiteral("Copy /a/b\r to \r/c/d..."));
    QCOMPARE(progress.Status(), QStringLiteral("Copy /a/b\n to \n/c/d..."));
}

// The text is built from three parts: an opening chosen by the failure count, the shortcut
// sentence, and the start sentence only when start is set. For example, 3 failures, no desktop and
// start give the incomplete opening with "3 files" plus menu plus first, while 1 failure gives the
// singular "1 file".
void WindowsTest::completionText_data()
{
    QTest::addColumn<int>("failed");
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("start");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString finished = QStringLiteral("Installation finished");
    const QString incomplete = QStringLiteral("Installation incomplete");
    const QString done = QStringLiteral("The installation is now complete.");
    const QString both = QStringLiteral(" A start menu entry and a shortcut on the desktop has been created.");
    const QString menu = QStringLiteral(" A start menu entry has been created.");
    const QString first = QStringLiteral(" The program will be started for the first time now.");
    QTest::newRow("desktop, start") << 0 << true << true << finished << done + both + first;
    QTest::newRow("desktop") << 0 << true << false << finished << done + both;
    QTest::newRow("start") << 0 << false << true << finished << done + menu + first;
    QTest::newRow("neither") << 0 << false << false << finished << done + menu;
    QTest::newRow("one file missing") << 1 << true << false << incomplete
                                      << QStringLiteral("The installation is incomplete: 1 file could not be copied.") +
                                             both;
    QTest::newRow("three files missing") << 3 << false << true << incomplete
                                         << QStringLiteral(
                                                "The installation is incomplete: 3 files could not be copied.") +
                                                menu + first;
}

// Only the two outcome fields these rows vary are set; whether the program starts is passed
// separately to CompletionText.
void WindowsTest::completionText()
{
    QFETCH(int, failed);
    QFETCH(bool, desktop);
    QFETCH(bool, start);
    QFETCH(QString, title);
    QFETCH(QString, text);
    InstallOutcome outcome;
    outcome.failedCopies = failed;
    outcome.desktopShortcutMade = desktop;
    QCOMPARE(CompletionTitle(outcome), title);
    QCOMPARE(CompletionText(outcome, start), text);
}

// Each row gives the user-dirs.dirs content and the XDG_DESKTOP_DIR value, where empty means
// absent, plus the expected desktop folder below the temporary home.
void WindowsTest::desktopIsTheUserDirsOne_data()
{
    QTest::addColumn<QByteArray>("userDirs"); // ~/.config/user-dirs.dirs, none when empty
    QTest::addColumn<QByteArray>("variable"); // XDG_DESKTOP_DIR, unset when empty
    QTest::addColumn<QString>("desktop");     // below the home folder
    QTest::newRow("German desktop") << QByteArray("# written by xdg-user-dirs-update\n"
                                                  "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                                                  "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n")
                                    << QByteArray() << "Schreibtisch/";
    QTest::newRow("no user-dirs.dirs") << QByteArray() << QByteArray() << "Desktop/";
    QTest::newRow("the variable comes first")
        << QByteArray("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n") << QByteArray("/HOME/Bureau") << "Bureau/";
}

// HOME points at a fresh temporary folder and XDG_CONFIG_HOME is unset, so user-dirs.dirs is read
// from home/.config; the environment is restored before the checks because a failing QCOMPARE
// returns at once and would otherwise leave it changed.
void WindowsTest::desktopIsTheUserDirsOne()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QByteArray, variable);
    QFETCH(QString, desktop);
    QTemporaryDir home;
    if (!userDirs.isEmpty())
        QVERIFY(WriteFile(home.filePath(QStringLiteral(".config/user-dirs.dirs")), userDirs));
    // The "/HOME" prefix becomes the temporary home path, so "/HOME/Bureau" names a folder inside
    // it and must win over the file's Schreibtisch entry.
    variable.replace("/HOME", home.path().toUtf8());
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedVariable = qgetenv("XDG_DESKTOP_DIR");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
    if (variable.isEmpty())
        qunsetenv("XDG_DESKTOP_DIR");
    else
        qputenv("XDG_DESKTOP_DIR", variable);
    const Platform platform = Platform::FromEnvironment();
    qputenv("HOME", savedHome);
    // qgetenv gives a null array for an unset variable, so isNull tells "was unset" from "was set
    // to empty" when restoring.
    savedVariable.isNull() ? qunsetenv("XDG_DESKTOP_DIR") : qputenv("XDG_DESKTOP_DIR", savedVariable);
    savedConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", savedConfig);
    // The expected value ends in a slash, such as Schreibtisch/, so the platform's desktop folder
    // must carry the trailing slash too.
    QCOMPARE(platform.desktopDir, home.filePath(desktop));
    QCOMPARE(platform.GetSpecialFolder(kDesktopDirectory), home.filePath(desktop));
}

// Only an exact, lowercase -silent as the first argument counts; anything after it is ignored.
void WindowsTest::silentOnlyAsTheExactFirstParameter_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("silent");
    QTest::newRow("first") << QStringList{"setuply", "-silent"} << true;
    QTest::newRow("first of two") << QStringList{"setuply", "-silent", "x"} << true;
    QTest::newRow("second") << QStringList{"setuply", "x", "-silent"} << false;
    QTest::newRow("capitals") << QStringList{"setuply", "-SILENT"} << false;
    QTest::newRow("double dash") << QStringList{"setuply", "--silent"} << false;
    QTest::newRow("none") << QStringList{"setuply"} << false;
}

void WindowsTest::silentOnlyAsTheExactFirstParameter()
{
    QFETCH(QStringList, args);
    QFETCH(bool, silent);
    // bytes holds the UTF-8 copies and argv points into them, so bytes must stay alive until
    // IsSilentCommandLine has returned.
    std::vector<QByteArray> bytes;
    std::vector<const char *> argv;
    for (const QString &a : args)
        bytes.push_back(a.toUtf8());
    for (const QByteArray &b : bytes)
        argv.push_back(b.constData());
    QCOMPARE(IsSilentCommandLine(static_cast<int>(argv.size()), argv.data()), silent);
}

// A source folder with a program that notes where it was started, and the
// places of a per-user installation, all below one temporary folder.
struct RunFixture {
    // The source holds an executable prog and readme.txt but no missing.txt, so the third entry
    // forces a copy failure; everything else is per user and lives below tmp.
    RunFixture()
    {
        source = tmp.filePath(QStringLiteral("source/"));
        // $0 is the path the script was run by, so prog.started lands next to the installed copy,
        // at Dest() + "prog.started", and holds its working folder.
        WriteFile(source + QStringLiteral("prog"), "#!/bin/sh\npwd > \"$0.started\"\n", true);
        WriteFile(source + QStringLiteral("readme.txt"), "read me");
        log.SourceDir = source;
        log.ProgName = QStringLiteral("Prog");
        log.DestDirName = QStringLiteral("Prog");
        log.GroupName = QStringLiteral("Prog");
        log.DefaultDest = tmp.filePath(QStringLiteral("home/.local/share/Prog"));
        // missing.txt is last, so a test that wants every copy to succeed removes it with pop_back
        // and sets EntryCount to 2.
        log.entries = {{QStringLiteral("prog"), QStringLiteral("Prog")},
                       {QStringLiteral("readme.txt"), QStringLiteral("NEIN!")},
                       {QStringLiteral("missing.txt"), QStringLiteral("NEIN!")}};
        log.EntryCount = 3;
        platform.PerUser = true;
        platform.root = tmp.filePath(QStringLiteral("root"));
        platform.dataHome = tmp.filePath(QStringLiteral("home/.local/share/"));
        // The trailing slash lets tests append Prog.desktop directly; the folder is created so the
        // shortcut has somewhere to go unless a row removes it.
        platform.desktopDir = tmp.filePath(QStringLiteral("home/Desktop/"));
        QDir().mkpath(platform.desktopDir);
    }
    // DefaultDest plus a slash, the form used in the expected error text and in file checks.
    QString Dest() const { return log.DefaultDest + '/'; }

    // Declared first, it is destroyed last, removing the whole tree after the members that point
    // into it are gone.
    QTemporaryDir tmp;
    QString source;
    InstallLog log;
    Platform platform;
};

void WindowsTest::interactiveRun_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("start");
    QTest::addColumn<bool>("desktopExists");
    QTest::addColumn<bool>("missingFile");
    QTest::newRow("desktop, start") << true << true << true << false;
    QTest::newRow("start menu only, no start") << false << false << true << false;
    QTest::newRow("a file missing") << true << true << true << true;
    // Asked for, but there is no desktop folder to put the shortcut in.
    QTest::newRow("no desktop folder") << true << false << false << false;
}

// Start shows the welcome form; the Next click then runs the whole install and does not return
// until the answerer has answered every box, so the checks below see the finished state.
void WindowsTest::interactiveRun()
{
    QFETCH(bool, desktop);
    QFETCH(bool, start);
    QFETCH(bool, desktopExists);
    QFETCH(bool, missingFile);
    RunFixture f;
    if (!missingFile) {
        f.log.entries.pop_back();
        f.log.EntryCount = 2;
    }
    // With the desktop folder gone, a requested shortcut cannot be made, and the completion text
    // must not claim one.
    if (!desktopExists)
        QVERIFY(QDir(f.platform.desktopDir).removeRecursively());
    SetupFlow flow(f.log, f.platform, false);
    QSignalSpy finished(&flow, &SetupFlow::Finished);
    flow.Start();
    QVERIFY(flow.Welcome()->isVisible());
    flow.Welcome()->findChild<QCheckBox *>(QStringLiteral("desktopOption"))->setChecked(desktop);
    flow.Welcome()->findChild<QCheckBox *>(QStringLiteral("startOption"))->setChecked(start);

    bool progressShown = false, welcomeHidden = false;
    BoxAnswerer answerer;
    QTimer spy;
    // The spy samples visibility every millisecond during the blocking click; Progress() is
    // checked first because it exists only while the install runs.
    QObject::connect(&spy, &QTimer::timeout, [&] {
        if (flow.Progress()) {
            progressShown = progressShown || flow.Progress()->isVisible();
            welcomeHidden = welcomeHidden || !flow.Welcome()->isVisible();
        }
    });
    spy.start(1);
    flow.Welcome()->findChild<QPushButton *>(QStringLiteral("nextButton"))->click();

    QVERIFY(progressShown);
    QVERIFY(welcomeHidden);
    // One error box per missing file precedes the completion box, so here there are one or two
    // boxes.
    QCOMPARE(answerer.boxes.size(), missingFile ? 2u : 1u);
    if (missingFile) {
        QCOMPARE(answerer.boxes[0].title, QStringLiteral("Error"));
        QCOMPARE(answerer.boxes[0].text,
                 QStringLiteral("Error while copying the file \n%1missing.txt\n to \n%2missing.txt ! This probably "
                                "means that the program is still running. Terminate the program or restart your "
                                "computer.")
                     .arg(f.source, f.Dest()));
    }
    const BoxAnswerer::Box &completion = answerer.boxes.back();
    // The shortcut exists and is reported only when it was asked for and the desktop folder
    // exists.
    const bool shortcut = desktop && desktopExists;
    QCOMPARE(completion.title,
             missingFile ? QStringLiteral("Installation incomplete") : QStringLiteral("Installation finished"));
    QCOMPARE(completion.icon, missingFile ? QMessageBox::Warning : QMessageBox::Information);
    QVERIFY2(completion.text.startsWith(missingFile ? QStringLiteral("The installation is incomplete: 1 file could "
                                                                     "not be copied.")
                                                    : QStringLiteral("The installation is now complete.")),
             qPrintable(completion.text));
    QCOMPARE(completion.text.contains(QStringLiteral("shortcut on the desktop")), shortcut);
    QCOMPARE(completion.text.contains(QStringLiteral("will be started")), start);
    QCOMPARE(finished.count(), 1);
    // Unlike the silent run, the interactive run finishes with code 0 even when a file was
    // missing.
    QCOMPARE(finished.at(0).at(0).toInt(), 0);
    QVERIFY(!flow.Progress());

    QVERIFY(QFileInfo::exists(f.Dest() + QStringLiteral("readme.txt")));
    QCOMPARE(QFileInfo::exists(f.platform.desktopDir + QStringLiteral("Prog.desktop")), shortcut);
    // No desktop folder means no desktop: the installer does not make one.
    QCOMPARE(QFileInfo::exists(f.platform.desktopDir), desktopExists);
    const QString started = f.Dest() + QStringLiteral("prog.started");
    // The program runs on its own, so the file is polled for up to 5 s; the canonical path of
    // Dest() drops the trailing slash, matching what pwd prints.
    if (start) {
        // Started in its own folder.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(started).size() > 0, 5000);
        QFile file(started);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()).trimmed(), QDir(f.Dest()).canonicalPath());
    } else {
        // The 300 ms wait gives a started program time to write its file before its absence is
        // checked.
        QTest::qWait(300);
        QVERIFY(!QFileInfo::exists(started));
    }
}

void WindowsTest::silentRunShowsNoBoxAndStartsNothing_data()
{
    QTest::addColumn<bool>("missingFile");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("every file there") << false << 0;
    QTest::newRow("a file missing") << true << 1;
}

// In a silent run Start does all the work before returning: Finished has already come, with 1 when
// a file is missing, no box has been shown, and the welcome form stays hidden.
void WindowsTest::silentRunShowsNoBoxAndStartsNothing()
{
    QFETCH(bool, missingFile);
    QFETCH(int, exitCode);
    RunFixture f;
    if (!missingFile) {
        f.log.entries.pop_back();
        f.log.EntryCount = 2;
    }
    SetupFlow flow(f.log, f.platform, true);
    QSignalSpy finished(&flow, &SetupFlow::Finished);
    BoxAnswerer answerer;
    flow.Start();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), exitCode);
    QVERIFY(!flow.Welcome()->isVisible());
    QVERIFY(answerer.boxes.empty());
    // Desktop shortcuts, as the option starts checked, but no program start.
    QVERIFY(QFileInfo::exists(f.platform.desktopDir + QStringLiteral("Prog.desktop")));
    // Waits as in the interactive run, so a started program would have had time to leave its file.
    QTest::qWait(300);
    QVERIFY(!QFileInfo::exists(f.Dest() + QStringLiteral("prog.started")));
}

// Creates the application and runs every slot of WindowsTest in declaration order, each test with
// all its data rows.
QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
