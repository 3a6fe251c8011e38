#pragma once
// The installer from a read Install.log to its end: the welcome window (or
// none in silent mode), the progress window, the completion box and the
// start of the installed program.

#include "installer/actions.h"
#include "installer/installlog.h"
#include "installer/platform.h"

#include <QObject>

class ProgressForm;
class WelcomeForm;

// The caption and text of the box that ends an interactive installation:
// complete, or incomplete with the number of files not copied; the desktop
// shortcut named only when one was made, the program's start only when it
// follows.
QString CompletionTitle(const InstallOutcome &outcome);
QString CompletionText(const InstallOutcome &outcome, bool startProgram);

// The first parameter, exactly "-silent", selects the installation without
// windows to answer.
bool IsSilentCommandLine(int argc, const char *const *argv);

// Install.log could not be read: the box, or in silent mode standard error.
// Returns the exit code.
int ReportCorruptInstallLog(bool silent);

class SetupFlow : public QObject, private InstallReport {
    Q_OBJECT
public:
    SetupFlow(const InstallLog &log, const Platform &platform, bool silent);
    ~SetupFlow() override;

    // Shows the welcome window, or in silent mode installs at once.
    void Start();
    WelcomeForm *Welcome() const { return welcome; }
    ProgressForm *Progress() const { return progress; }

signals:
    // The installer is done; the program ends with this exit code.
    void Finished(int exitCode);

private:
    void RunInstallation();
    void ShowStatus(const QString &text) override;
    void ShowCopyError(const QString &text) override;

    InstallLog log;
    Platform platform;
    bool silent;
    WelcomeForm *welcome;
    ProgressForm *progress = nullptr;
};
