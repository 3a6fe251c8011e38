/*
 * Drives one installation from a read Install.log to an exit code. The constructor builds the
 * welcome window and wires its signals. Start shows it, or in silent mode installs at once.
 * RunInstallation copies through the free ::RunInstallation with this object as its InstallReport,
 * whose two overrides route status texts to the progress window and copy errors to a box or
 * standard error. The welcome window exists even in silent mode, because its fields and options
 * are what RunInstallation reads. Every path ends in Finished.
 */
#include "installer/setupflow.h"

#include "installer/progressform.h"
#include "installer/welcomeform.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>
#include <cstring>

namespace {

// Shared by the interactive box and the silent standard-error line.
const QString kCorruptText = QStringLiteral("The file Install.log is corrupted! The installation can not be done!");

// The folders handed to the copy end in '/', so names can be appended: "/opt/a" becomes "/opt/a/",
// "/opt/a/" stays; an empty text becomes "/".
QString WithSlash(const QString &folder) { return folder.endsWith('/') ? folder : folder + '/'; }

QSize ScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window's own size is used, so the progress window lands at 0,
    // 0.
    return screen ? screen->geometry().size() : QSize(kWindowWidth, kWindowHeight);
}

void PrintError(const QString &text)
{
    // Converted to line feeds and the local 8-bit encoding, with a "setuply: " prefix.
    std::fprintf(stderr, "setuply: %s\n", WithLineFeeds(text).toLocal8Bit().constData());
}

} // namespace

QString CompletionTitle(const InstallOutcome &outcome)
{
    return outcome.failedCopies == 0 ? QStringLiteral("Installation finished")
                                     : QStringLiteral("Installation incomplete");
}

QString CompletionText(const InstallOutcome &outcome, bool startProgram)
{
    QString text;
    // Singular for one failure; three give "3 files could not be copied."
    if (outcome.failedCopies == 0)
        text = QStringLiteral("The installation is now complete.");
    else if (outcome.failedCopies == 1)
        text = QStringLiteral("The installation is incomplete: 1 file could not be copied.");
    else
        text =
            QStringLiteral("The installation is incomplete: %1 files could not be copied.").arg(outcome.failedCopies);
    text += outcome.desktopShortcutMade
                ? QStringLiteral(" A start menu entry and a shortcut on the desktop has been created.")
                : QStringLiteral(" A start menu entry has been created.");
    if (startProgram)
        text += QStringLiteral(" The program will be started for the first time now.");
    return text;
}

// Only the first parameter counts; "-silent" in a later position is ignored, and argc > 1 keeps
// argv[1] from being read when there is none.
bool IsSilentCommandLine(int argc, const char *const *argv) { return argc > 1 && std::strcmp(argv[1], "-silent") == 0; }

int ReportCorruptInstallLog(bool silent)
{
    // In silent mode no one is there to answer a box.
    if (silent) {
        PrintError(kCorruptText);
        return 1;
    }
    // The interactive path ends with exit code 0; only the silent one reports 1.
    QMessageBox::information(nullptr, QStringLiteral("Installation canceled!"), kCorruptText);
    return 0;
}

SetupFlow::SetupFlow(const InstallLog &log, const Platform &platform, bool silent)
    : log(log), platform(platform), silent(silent),
      welcome(new WelcomeForm(log.ProgName, log.SourceDir, log.DefaultDest, log.DestDirName))
{
    welcome->PlaceOnScreen(ScreenSize());
    connect(welcome, &WelcomeForm::NextRequested, this, &SetupFlow::RunInstallation);
    // Covers a confirmed Cancel and a closed window alike; both end with exit code 0.
    connect(welcome, &WelcomeForm::QuitRequested, this, [this] { emit Finished(0); });
}

// The welcome window has no parent, so it is deleted here.
SetupFlow::~SetupFlow() { delete welcome; }

void SetupFlow::Start()
{
    if (silent)
        RunInstallation();
    else
        welcome->show();
}

void SetupFlow::RunInstallation()
{
    const bool desktopFlag = welcome->DesktopChecked();
    const bool startFlag = welcome->StartChecked();
    welcome->hide();
    // Parented to the welcome window but flagged as a window, so it is a top-level window of its
    // own.
    progress = new ProgressForm(welcome);
    progress->PlaceOnScreen(ScreenSize());
    // Both fields are cut to kMaxPath characters before the slash is added.
    const QString sourceDir = WithSlash(welcome->SourceText().left(kMaxPath));
    const QString destDir = WithSlash(welcome->DestinationText().left(kMaxPath));

    progress->show();
    // Lets the progress window appear before the copy blocks the event loop.
    QCoreApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The leading :: reaches the free function rather than this member; *this is passed as the
    // InstallReport, its private base.
    const InstallOutcome outcome = ::RunInstallation(log, sourceDir, destDir, desktopFlag, platform, *this);
    QApplication::restoreOverrideCursor();

    if (!silent) {
        // A program whose copy failed is not there to start.
        const bool start = startFlag && QFileInfo(outcome.programToStart).isFile();
        // A clean run gets an information box, one with failed copies a warning box.
        if (outcome.failedCopies == 0)
            QMessageBox::information(progress, CompletionTitle(outcome), CompletionText(outcome, start));
        else
            QMessageBox::warning(progress, CompletionTitle(outcome), CompletionText(outcome, start));
        // Reset to null so Progress() never returns a deleted window.
        delete progress;
        progress = nullptr;
        // The program starts in its own folder as working folder.
        if (start)
            OpenWithShell(outcome.programToStart, QFileInfo(outcome.programToStart).path());
    } else {
        delete progress;
        progress = nullptr;
    }
    // A silent run has no one to tell of a failed copy but its exit code.
    emit Finished(silent && outcome.failedCopies > 0 ? 1 : 0);
}

// Called only during ::RunInstallation, while progress is set.
void SetupFlow::ShowStatus(const QString &text) { progress->SetStatus(text); }

void SetupFlow::ShowCopyError(const QString &text)
{
    // Silent mode prints the error and lets the copy go on.
    if (silent) {
        PrintError(text);
        return;
    }
    // The arrow comes back for the box; the wait cursor is set again before the copy continues.
    QApplication::restoreOverrideCursor();
    // A box without a caption of its own shows the system's, "Error".
    QMessageBox::information(progress, QStringLiteral("Error"), WithLineFeeds(text));
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
