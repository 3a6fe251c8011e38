/*
 * Checks that, with a main window open, a record array that cannot get memory shows a critical
 * message box and throws EOutOfMemory. The box is modal, so a zero-delay timer reads and closes it
 * from inside its own event loop while the allocator refuses every request.
 */
#include "core/dynaarray.h"
#include "core/mainwindow.h"

#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <cstdlib>

namespace {

// Stands in for the block allocator so every record-array allocation fails.
void *refuseEverything(std::size_t) { return nullptr; }

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void outOfMemoryShowsErrorBoxAndOperationFails();
};

void MainWindowTest::outOfMemoryShowsErrorBoxAndOperationFails()
{
    // The window is built first, as the failing Add is expected to report through a message box
    // that needs it.
    TMainForm window({}, QDir::tempPath() + "/");
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The box is modal: read and close it from the event loop it runs.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(qApp->activeModalWidget());
        QVERIFY(box);
        text = box->text();
        title = box->windowTitle();
        icon = box->icon();
        box->accept();
    });
    BlockAllocator old = SetBlockAllocator(refuseEverything);
    int *cur = nullptr;
    TDynaList<int> list(&cur);
    bool failed = false;
    try {
        // The first Add must allocate and so fails; the exception is caught to prove it is thrown,
        // while the box has already been shown and closed.
        list.Add();
    } catch (const EOutOfMemory &) {
        failed = true;
    }
    SetBlockAllocator(old);

    QVERIFY(failed);
    // The failed Add leaves the list with no item.
    QCOMPARE(list.count, 0u);
    QCOMPARE(text, QString("Error 1 while trying to allocate 400 bytes of RAM. Not enough memory."));
    QCOMPARE(title, QString());
    QCOMPARE(icon, QMessageBox::Critical);
}

QTEST_MAIN(MainWindowTest)
#include "mainwindow_test.moc"
