#pragma once
// The command-line modes of formidex: the same engine without a display.

#include "core/error.h"

#include <QStringList>

// True when the arguments name one of the modes below.
bool IsCommandLineMode(const QStringList &args);
// Runs the mode; errors go to standard error with the file name and the
// reason. Returns the exit code.
int RunCommandLineMode(const QStringList &args);

// The JSON modes, each given the arguments after its own flag.
int CmdToJson(const QStringList &args);    // FILE.fdx
int CmdFromJson(const QStringList &args);  // FORM.json OUT.fdx

// An engine error on standard error, put into words as the window shows it.
void PrintError(const TError &error);
