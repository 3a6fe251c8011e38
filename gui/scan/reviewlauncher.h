#pragma once
// "Scans einlesen..." of the designer: the review window is a window of the
// reader formidex-scan, started as a process of its own on the saved form.

#include <QString>

class QWidget;
class TFormSession;

// Starts formidex-scan --review `form`; false after telling `parent` why
// when the reader is missing or cannot be started.
bool StartScanReview(QWidget *parent, TFormSession &session, const QString &form);
