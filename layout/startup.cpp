#include "layout/startup.h"

#include "core/appfiles.h"
#include "layout/fonts.h"

#include <QCoreApplication>

namespace {

QString &ChosenDataFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void StartUp()
{
    // The per-user data folder is named after the application.
    QCoreApplication::setApplicationName(QStringLiteral("formidex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FORMIDEX_VERSION));
    InstallFontSubstitutions();
    ChosenDataFolder() = ProgramDataFolder();
}

const QString &DataFolder() { return ChosenDataFolder(); }
