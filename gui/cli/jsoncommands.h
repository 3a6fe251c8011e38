#pragma once
// The JSON modes of the command line, each given the arguments after its own
// flag. Errors go to standard error with the file name and the reason; the
// result is the exit code.

#include <QStringList>

int CmdToJson(const QStringList &args);   // FILE.fdx
int CmdFromJson(const QStringList &args); // FORM.json OUT.fdx
