// formidex-scan: the reader of scans that `formidex --read-scans` runs, and
// with --review FORM.fdx [SCAN...] the review window the designer opens.

#include "core/dynaarray.h"
#include "gui/cli/arguments.h"
#include "gui/cli/readscans.h"
#include "gui/language/windowtranslation.h"
#include "gui/scan/scanreview.h"
#include "language/errortext.h"
#include "language/transtable.h"
#include "layout/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMessageBox>

#include <cstring>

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

// The review window on the form, reading the scans named after it at once.
int RunReview(const QStringList &args)
{
    if (args.isEmpty()) {
        PrintError(Tx("formidex-scan --review FORM.fdx [SCAN...]"));
        return 2;
    }
    if (TTranslation *table = MessageTable()) {
        LoadToolkitTranslation(table->language);
        QLocale::setDefault(InterfaceLocale(table->language));
    }
    TScanReview window;
    TError error;
    if (!window.OpenForm(args[0], &error)) {
        QMessageBox::critical(nullptr, window.windowTitle(), ErrorText(error, MessageTable()));
        return 1;
    }
    window.show();
    window.ReadFiles(args.mid(1));
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    const bool review = argc > 1 && std::strcmp(argv[1], "--review") == 0;
    if (review) {
        QApplication app(argc, argv);
        QApplication::setApplicationDisplayName(QStringLiteral("Formidex"));
        QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
        StartUp(DesignerFolder());
        SetOutOfMemoryReporter([](const TError &error) { PrintError(error); });
        return RunReview(app.arguments().mid(2));
    }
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
