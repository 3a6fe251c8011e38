#pragma once
// What the command line of formidex may say: the modes, their options and
// file names, the help and the version. Nothing here runs a mode.

#include "core/error.h"

#include <QString>
#include <QStringList>

#include <optional>

class TTranslation;

// True when the raw arguments, before the application object takes Qt's own
// options out, ask for no window: a mode, the help, the version or any option
// written with two dashes. Qt's options for the window take one dash
// (-platform, -style).
bool WantsNoWindow(int argc, char **argv);
// True when the raw arguments ask for the report, whose charts (Qt Charts)
// need the widget application even without a window.
bool WantsCharts(int argc, char **argv);

// What the arguments ask for.
struct TCommandLine {
    // Set when the program stops here with this code: after the help or the
    // version (0), or a wrong command line named on standard error (2).
    std::optional<int> exitCode;
    // The flag of the mode to run ("export-pdf", …) and the arguments after
    // it; empty for the window.
    QString mode;
    QStringList modeArgs;
    // The project file the window opens, empty for none.
    QString windowFile;
};

// `args` as the application gives them, program name first and Qt's own
// options taken out.
TCommandLine ParseCommandLine(const QStringList &args);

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
    QString overlay; // --read-scans: folder for the pages with their boxes drawn
    int threads = 0; // --read-scans: pages read at once, 0 for one per core
    bool scannable = false;
    int copies = 0; // 0: one copy without copy numbers
};

// Reads the arguments after the flag of mode `mode` ("export-pdf", …): its
// file names and the options that mode takes. False, after naming the fault
// on standard error, for an option the mode does not take, a missing or
// out-of-range value, a paper the printer page does not know (then with the
// papers it knows), or a wrong number of file names (then with the mode's
// usage line).
bool ParseModeArguments(const QString &mode, const QStringList &args, TModeOptions &options);

// The translation table the window would use, in the language it would
// show, so a text reads the same on the command line as in the window. None
// before the start-up has chosen the data folder: the German texts then.
TTranslation *MessageTable();

// An engine error on standard error, put into words as the window shows it.
void PrintError(const TError &error);
// A text of the command line's own in the interface language.
QString SayText(const TText &text);
// A line of the command line's own on standard error, as it stands.
void PrintError(const QString &text);
// A text of the command line's own on standard error, in the interface
// language as the window would show it.
void PrintError(const TText &text);
// The output of a mode on standard output; false, after saying so on
// standard error, when it could not all be written (a full disk, a closed pipe).
bool WriteStandardOutput(const QByteArray &bytes);
