#include "core/mainwindow.h"

#include "core/dynaarray.h"
#include "language/errortext.h"

#include <QMessageBox>

void InstallOutOfMemoryBox()
{
    SetOutOfMemoryReporter([](const TError &error) {
        QMessageBox box(QMessageBox::Critical, QString(), ErrorText(error, nullptr), QMessageBox::Ok);
        box.exec();
    });
}

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("MainForm");
    setWindowTitle("Velmora Formidex 1.0");
    resize(764, 582);
    InstallOutOfMemoryBox();
}

TMainForm::~TMainForm() { SetOutOfMemoryReporter(nullptr); }
