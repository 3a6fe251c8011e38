/*
 * Turns the parsed command line into one outcome: an early exit code, the window with its project
 * file, or a mode looked up by its flag and run on the arguments after it. An out-of-memory
 * reporter is installed only for the modes.
 */
#include "gui/cli/commandline.h"

#include "core/dynaarray.h"
#include "gui/cli/exportcommands.h"
#include "gui/cli/jsoncommands.h"
#include "gui/cli/scanlauncher.h"

namespace {

struct TModeRun {
    const char *flag;
    int (*run)(const QStringList &);
};

// Every mode flag that ParseCommandLine can set needs an entry here; the loop below relies on
// always finding one.
const TModeRun kRuns[] = {
    {"export-pdf", CmdExportPdf}, {"export-png", CmdExportPng}, {"layout-json", CmdLayoutJson},
    {"to-json", CmdToJson},       {"from-json", CmdFromJson},   {"read-scans", CmdReadScansLauncher},
    {"report", CmdReport},
};

} // namespace

std::optional<int> RunCommandLine(const QStringList &args, QString &windowFile)
{
    const TCommandLine c = ParseCommandLine(args);
    if (c.exitCode)
        return c.exitCode;
    if (c.mode.isEmpty()) {
        windowFile = c.windowFile;
        return std::nullopt;
    }
    // The engine prints nothing itself: an allocation failure is told here.
    SetOutOfMemoryReporter([](const TError &error) { PrintError(error); });
    for (const TModeRun &m : kRuns)
        if (c.mode == QLatin1String(m.flag))
            return m.run(c.modeArgs);
    Q_UNREACHABLE();
}
