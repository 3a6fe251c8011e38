#pragma once
// Install.log is 8-bit text in the Windows-1252 code page, whatever the
// locale of the machine that reads it.

#include <QByteArray>
#include <QString>

QString FromWindows1252(const QByteArray &bytes);
