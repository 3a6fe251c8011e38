// formidex-scan: the reader of scans that `formidex --read-scans` runs.

#include "core/dynaarray.h"
#include "gui/cli/arguments.h"
#include "gui/cli/readscans.h"
#include "layout/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>

namespace {

// The designer's folder: this one in the build tree and a portable copy,
// the program folder of the installed tree otherwise. The reader shares the
// designer's data folder and so its language.
QString DesignerFolder()
{
    const QString own = QCoreApplication::applicationDirPath();
    if (QFileInfo(QDir(own).filePath(QStringLiteral("formidex"))).isExecutable())
        return own;
    return QDir::cleanPath(QDir(own).filePath(QStringLiteral(FORMIDEX_BIN_FROM_LIB)));
}

} // namespace

int main(int argc, char **argv)
{
    // Pages are laid out and drawn without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A damaged scan is named with its reason once, not with the image
    // readers' own warnings besides.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
    StartUp(DesignerFolder());
    const TCommandLine c = ParseCommandLine(app.arguments());
    if (c.exitCode)
        return *c.exitCode;
    if (c.mode != QLatin1String("read-scans")) {
        PrintError(Tx("formidex-scan liest nur Scans: formidex-scan --read-scans OUT.csv FORM.fdx SCAN..."));
        return 2;
    }
    SetOutOfMemoryReporter([](const TError &error) { PrintError(error); });
    return CmdReadScans(c.modeArgs);
}
