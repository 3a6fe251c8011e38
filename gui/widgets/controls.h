#pragma once
// Makers of the named controls the windows are built from. The object name
// is how the window's code, the tests and the start-up translation find a
// control, so every control gets one where it is made.

#include <QKeySequence>
#include <QString>
#include <QWidget>

class QAction;
class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;

// A control of kind T named `name`, child of `parent`.
template <class T> T *Named(const char *name, QWidget *parent)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A caption whose buddy is `control`: screen readers name the control by it.
QLabel *Caption(const QString &text, QWidget *control, QWidget *parent);
QPushButton *Button(const char *name, const QString &text, QWidget *parent);
QCheckBox *Check(const char *name, const QString &text, QWidget *parent);
// A size box in cm as the field sizes take it.
QDoubleSpinBox *CmSpin(const QString &name, double value, QWidget *parent);
// A row of `grid` from `column` on: the caption of `size`, `size` and "cm".
void AddCmRow(QGridLayout *grid, int row, int column, const QString &caption, QDoubleSpinBox *size, QWidget *parent);
// An item appended to `menu`.
QAction *MenuItem(QMenu *menu, const char *name, const QString &text, const QKeySequence &shortcut = {});
