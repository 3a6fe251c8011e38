// formidex: the designer window, or one of the command-line modes.

#include "core/appfiles.h"
#include "gui/cli/commandline.h"
#include "gui/main/mainwindow.h"
#include "layout/startup.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    if (WantsNoWindow(argc, argv)) {
        // The modes draw and measure text but need no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt Charts draws the report's charts as graphics widgets.
        const std::unique_ptr<QGuiApplication> app = WantsCharts(argc, argv)
                                                         ? std::make_unique<QApplication>(argc, argv)
                                                         : std::make_unique<QGuiApplication>(argc, argv);
        StartUp();
        QString windowFile;
        if (const std::optional<int> code = RunCommandLine(app->arguments(), windowFile))
            return *code;
        // Only Qt's own options were left: written with two dashes, they
        // looked like a mode.
        std::fputs("formidex: Qt's options for the window take one dash (-platform, -style)\n", stderr);
        return 2;
    }
    // The desktop's own file, colour and font dialogs, unless Qt's are asked
    // for (scripted tests and screenshots fill Qt's in).
    if (!qEnvironmentVariableIsEmpty("FORMIDEX_QT_DIALOGS"))
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    // The desktop entry the window belongs to: its icon and name in task bars.
    QGuiApplication::setDesktopFileName(QStringLiteral("formidex"));
    StartUp();
    QString windowFile;
    if (const std::optional<int> code = RunCommandLine(app.arguments(), windowFile))
        return *code;
    TMainForm window(windowFile.isEmpty() ? QStringList() : QStringList{windowFile}, DataFolder(),
                     ShippedFilesFolder(QCoreApplication::applicationDirPath()));
    window.show();
    return app.exec();
}
