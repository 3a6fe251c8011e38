#pragma once
// --read-scans runs the reader of scans, a program of its own so that the
// designer does not load the image processing libraries at every start.

#include <QString>
#include <QStringList>

// The reader beside the program (the build tree, a portable copy) or in its
// private library folder (an installed tree); empty when neither has it.
QString ScanReaderProgram(const QString &programFolder);

// Replaces this process by the reader with "--read-scans" and `args`;
// returns only when it cannot be started, with exit code 1 after saying so.
int CmdReadScansLauncher(const QStringList &args);
