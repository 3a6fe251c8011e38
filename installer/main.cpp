// setuply: the installer. Reads Install.log beside itself and installs what it lists.

#include "installer/installlog.h"
#include "installer/platform.h"
#include "installer/setupflow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    const bool silent = IsSilentCommandLine(argc, argv);
    // A silent installation may run where there is no display at all; its
    // progress window then goes unseen.
    if (silent && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    const Platform platform = Platform::FromEnvironment();
    InstallLog log;
    if (!ReadInstallLog(QCoreApplication::applicationDirPath(), platform.GetBaseFolder(), log))
        return ReportCorruptInstallLog(silent);

    SetupFlow flow(log, platform, silent);
    QObject::connect(&flow, &SetupFlow::Finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    flow.Start();
    return app.exec();
}
