#pragma once
// The command line of formidex: the designer window, optionally on one
// project file, or one of the modes that run the engine without a display.

#include "gui/cli/arguments.h"

#include <QString>
#include <QStringList>

#include <optional>

// Runs what the arguments ask for: `args` as the application gives them,
// program name first and Qt's own options taken out. Returns the exit code:
// 0 when it worked, 1 when a file failed, 2 for a wrong command line (named
// on standard error). Returns no code when the window is to start;
// `windowFile` is then the project file to open, empty for none.
std::optional<int> RunCommandLine(const QStringList &args, QString &windowFile);
