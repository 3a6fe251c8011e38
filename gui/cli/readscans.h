#pragma once
// --read-scans OUT.csv FORM.fdx SCAN...: the answers of scanned pages of a
// form into a table, and the answers to look at by hand beside it.

#include <QString>
#include <QStringList>

// The arguments after the mode's flag. Returns the exit code: 0 when every
// file could be read, 1 when one could not (named on standard error), 2
// for a wrong command line.
int CmdReadScans(const QStringList &args);

// Beside OUT.csv: OUT.pruefen.csv and the folder OUT-bilder.
QString ReviewTablePath(const QString &csv);
QString PictureFolderPath(const QString &csv);
