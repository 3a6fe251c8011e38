#pragma once
// Pieces of the window tests: a main window over a data folder of its own,
// and a script that answers the modal dialogs the window opens, in order.

#include "gui/fields/categorydialogs.h"
#include "gui/language/translateform.h"
#include "gui/main/aboutbox.h"
#include "gui/main/formsession.h"
#include "gui/main/mainwindow.h"
#include "gui/pictures/picturetabs.h"
#include "gui/preview/preview.h"
#include "gui/widgets/filenameedit.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUndoStack>

#include <deque>
#include <functional>
#include <memory>

// The control of the window named `name`, as a user or a screen reader
// finds it; fails the program when the window has none, so a renamed control
// is named by the test that looked for it.
template <class T> T *Ctl(const QObject &window, const char *name)
{
    T *control = window.findChild<T *>(QString::fromLatin1(name));
    if (!control)
        qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
    return control;
}

// The selected row of the category list, or -1; the selected rows of the
// field list in order.
int SelectedKat(const TMainForm &window);
QList<int> SelectedProds(const TMainForm &window);

// Answers modal dialogs as they appear, one step per dialog. A dialog that
// appears when no step is left is rejected and counted as unexpected.
class TModalScript : public QObject {
public:
    using Step = std::function<void(QWidget *dialog)>;
    TModalScript();
    TModalScript &Then(Step step);
    int Pending() const { return int(steps.size()); }
    int Unexpected() const { return unexpected; }

private:
    void Poll();
    std::deque<Step> steps;
    QTimer timer;
    QPointer<QWidget> last;
    int unexpected = 0;
};

struct TMessageSeen {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Steps: a message box answered with `button` (what it showed goes to *seen);
// a file dialog given `path` and accepted; any dialog cancelled.
TModalScript::Step Answer(QMessageBox::StandardButton button, TMessageSeen *seen = nullptr);
TModalScript::Step ChooseFile(const QString &path);
TModalScript::Step Cancel();
// Runs the event loop until every step was taken (a test failure after 30 s:
// a first font dialog reads the font database, slow on a busy machine).
void WaitFor(const TModalScript &script);

// A shown main window with an empty data folder of its own and, apart from
// it, an empty folder of shipped files, "shipped/"; the sample offer timer is
// stopped unless `keepOffer`.
class TWindowFixture {
public:
    explicit TWindowFixture(const QStringList &arguments = {}, bool keepOffer = false);
    ~TWindowFixture();
    TMainForm &Window() { return *window; }
    QString Path(const QString &name) const { return dir.filePath(name); }
    // A copy of the shipped sample in the fixture's folder.
    QString SampleCopy(const QString &name = QStringLiteral("sample.fdx")) const;

private:
    QTemporaryDir dir;
    std::unique_ptr<TMainForm> window;
};
