/*
 * Opens the scan review for a form by starting the reader program found beside this one as a
 * detached process with --review and the form path. Each failure is shown in a warning box and
 * returns false.
 */
#include "gui/scan/reviewlauncher.h"

#include "gui/cli/scanlauncher.h"
#include "gui/main/formsession.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProcess>

bool StartScanReview(QWidget *parent, TFormSession &session, const QString &form)
{
    const QString title = session.Text(Tx("Scans einlesen"));
    const QString program = ScanReaderProgram(QCoreApplication::applicationDirPath());
    if (program.isEmpty()) {
        QMessageBox::warning(parent, title, session.Text(Tx("Das Programm formidex-scan fehlt neben formidex.")));
        return false;
    }
    // startDetached leaves the reader running as a process of its own, so it keeps running after
    // the designer closes.
    if (!QProcess::startDetached(program, {QStringLiteral("--review"), form})) {
        QMessageBox::warning(parent, title, session.Text(Tx("formidex-scan kann nicht gestartet werden.")));
        return false;
    }
    return true;
}
