#pragma once
// The start of everything that runs the engine: the designer window, its
// command-line modes, the tests and the benchmarks. All of them lay out with
// the same fonts and find the same files.

#include <QString>

// Names the application ("formidex" and its version), installs the
// substitutes of the Windows fonts and chooses the data folder. Call once,
// after the application object exists. A helper program of the designer
// (the reader of scans, installed apart from it) passes the designer's
// folder, so that both use the same data folder.
void StartUp(const QString &designerFolder = QString());

// The folder of options.dat and translate.dat that StartUp chose, ending in
// '/'; empty before StartUp.
const QString &DataFolder();
