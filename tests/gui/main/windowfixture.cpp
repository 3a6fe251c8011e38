/*
 * Drives modal dialogs in GUI tests and builds a main window whose files live in a temporary
 * folder. A TModalScript checks every 5 ms for a newly active modal widget and passes it to the
 * next queued step; a dialog arriving with no step left is rejected and counted as unexpected.
 * Answer, ChooseFile and Cancel build such steps, and WaitFor blocks until every step has run.
 * TWindowFixture redirects settings and turns off native dialogs before it creates the window.
 */
#include "tests/gui/main/windowfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

TModalScript::TModalScript()
{
    timer.setInterval(5);
    connect(&timer, &QTimer::timeout, this, &TModalScript::Poll);
    timer.start();
}

TModalScript &TModalScript::Then(Step step)
{
    steps.push_back(std::move(step));
    return *this;
}

void TModalScript::Poll()
{
    QWidget *dialog = qApp->activeModalWidget();
    // Skipping the widget already handled keeps one dialog from taking several steps over
    // successive polls.
    if (!dialog || dialog == last)
        return;
    last = dialog;
    // A dialog made once and shown again counts anew once it was closed.
    if (auto *d = qobject_cast<QDialog *>(dialog))
        connect(
            d, &QDialog::finished, this, [this] { last = nullptr; }, Qt::SingleShotConnection);
    if (steps.empty()) {
        ++unexpected;
        // Queued, so the dialog is closed after Poll returns rather than from inside the timer
        // slot.
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        return;
    }
    Step step = std::move(steps.front());
    steps.pop_front();
    step(dialog);
    // A step whose check failed left its dialog open; closing it lets the
    // test end with the failure instead of waiting for the watchdog.
    if (QTest::currentTestFailed())
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
}

TModalScript::Step Answer(QMessageBox::StandardButton button, TMessageSeen *seen)
{
    return [button, seen](QWidget *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        QVERIFY2(box, qPrintable(QStringLiteral("expected a message box, got ") + dialog->metaObject()->className()));
        if (seen)
            *seen = TMessageSeen{box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
        QAbstractButton *b = box->button(button);
        QVERIFY(b);
        b->click();
    };
}

TModalScript::Step ChooseFile(const QString &path)
{
    return [path](QWidget *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        QVERIFY2(files, qPrintable(QStringLiteral("expected a file dialog, got ") + dialog->metaObject()->className()));
        files->selectFile(path);
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    };
}

TModalScript::Step Cancel()
{
    return [](QWidget *dialog) { QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection); };
}

// Fails the test if any step is still pending after 30 seconds.
void WaitFor(const TModalScript &script) { QTRY_COMPARE_WITH_TIMEOUT(script.Pending(), 0, 30000); }

TWindowFixture::TWindowFixture(const QStringList &arguments, bool keepOffer)
{
    // Qt's own dialogs, which the scripts fill in, on any desktop.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    // The user's configuration (window state, recent files) of this window alone.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    const QString shipped = dir.filePath(QStringLiteral("shipped"));
    if (!QDir().mkpath(shipped))
        qWarning("no folder %s", qPrintable(shipped));
    window = std::make_unique<TMainForm>(arguments, dir.path() + QLatin1Char('/'), shipped + QLatin1Char('/'));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        qWarning("the main window was not exposed");
    if (!keepOffer)
        Ctl<QTimer>(*window, "Timer1")->stop();
}

TWindowFixture::~TWindowFixture() = default;

QString TWindowFixture::SampleCopy(const QString &name) const
{
    const QString target = dir.filePath(name);
    // QFile::copy does not overwrite an existing file, so an earlier copy is removed first.
    QFile::remove(target);
    QFile::copy(QStringLiteral(FORMIDEX_DATA_DIR "/test.fdx"), target);
    // The copy may keep the source's read-only permissions; owner write is added so the test can
    // save into it.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
    return target;
}

int SelectedKat(const TMainForm &window)
{
    const QTreeWidget *list = Ctl<QTreeWidget>(window, "ListView2");
    const QList<QTreeWidgetItem *> rows = list->selectedItems();
    // -1 when nothing is selected, otherwise the top-level index of the first selected row.
    return rows.isEmpty() ? -1 : list->indexOfTopLevelItem(rows.first());
}

QList<int> SelectedProds(const TMainForm &window)
{
    const QTreeWidget *list = Ctl<QTreeWidget>(window, "ListView1");
    QList<int> rows;
    for (QTreeWidgetItem *item : list->selectedItems())
        rows << list->indexOfTopLevelItem(item);
    // Sorted so the result does not depend on the order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}
