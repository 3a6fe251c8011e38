#pragma once
// The command line of formidex: the designer window, optionally on one
// project file, or one of the modes that run the engine without a display.

#include "core/error.h"

#include <QString>
#include <QStringList>

#include <optional>

// True when the raw arguments, before the application object takes Qt's own
// options out, ask for no window: a mode, the help, the version or any option
// written with two dashes. Qt's options for the window take one dash
// (-platform, -style).
bool WantsNoWindow(int argc, char **argv);

// Runs what the arguments ask for: `args` as the application gives them,
// program name first and Qt's own options taken out. Returns the exit code:
// 0 when it worked, 1 when a file failed, 2 for a wrong command line (named
// on standard error). Returns no code when the window is to start;
// `windowFile` is then the project file to open, empty for none.
std::optional<int> RunCommandLine(const QStringList &args, QString &windowFile);

// The options of the modes and their defaults: A4 at 600 dpi for the
// printer, 96 dpi and zoom 100 for the screen.
struct TModeOptions {
    QStringList files;
    QString paper = QStringLiteral("A4");
    int printerDpi = 600;
    int dpi = 96;
    int zoom = 100;
    int page = 0; // 0: every page
    bool fillable = false;
};

// Reads the arguments after the flag of mode `mode` ("export-pdf", …): its
// file names and the options that mode takes. False, after naming the fault
// on standard error, for an option the mode does not take, a missing or
// out-of-range value, or a wrong number of file names (then with the mode's
// usage line).
bool ParseModeArguments(const QString &mode, const QStringList &args, TModeOptions &options);

// The JSON modes, each given the arguments after its own flag.
int CmdToJson(const QStringList &args);    // FILE.fdx
int CmdFromJson(const QStringList &args);  // FORM.json OUT.fdx

// An engine error on standard error, put into words as the window shows it.
void PrintError(const TError &error);
// A line of the command line's own on standard error.
void PrintError(const QString &text);
