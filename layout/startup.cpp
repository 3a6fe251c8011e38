/*
 * Prepares the process for the engine by naming the application, installing font substitutions and
 * storing the chosen data folder, which DataFolder hands out afterwards; until StartUp runs,
 * DataFolder returns an empty string.
 */
#include "layout/startup.h"

#include "core/appfiles.h"
#include "layout/fonts.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

QString &ChosenDataFolder()
{
    static QString folder;
    return folder;
}

} // namespace

void StartUp(const QString &designerFolder)
{
    // The per-user data folder is named after the application.
    QCoreApplication::setApplicationName(QStringLiteral("formidex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FORMIDEX_VERSION));
    InstallFontSubstitutions();
    // This must follow setApplicationName, because AppDataLocation is built from the application
    // name.
    ChosenDataFolder() =
        designerFolder.isEmpty()
            ? ProgramDataFolder()
            : DataFolderFor(designerFolder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

const QString &DataFolder() { return ChosenDataFolder(); }
