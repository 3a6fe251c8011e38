/*
 * Each maker creates its widget as a child of parent, sets its object name and its text, range or
 * buddy, and returns it to the caller's layout; AddCmRow puts a cm box with its caption and unit
 * into three grid columns.
 */
#include "gui/widgets/controls.h"

#include "core/settings.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

QLabel *Caption(const QString &text, QWidget *control, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(control);
    return label;
}

QPushButton *Button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = Named<QPushButton>(name, parent);
    b->setText(text);
    return b;
}

QCheckBox *Check(const char *name, const QString &text, QWidget *parent)
{
    auto *c = Named<QCheckBox>(name, parent);
    c->setText(text);
    return c;
}

QAction *MenuItem(QMenu *menu, const char *name, const QString &text, const QKeySequence &shortcut)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(shortcut);
    return a;
}

QDoubleSpinBox *CmSpin(const QString &name, double value, QWidget *parent)
{
    auto *e = new QDoubleSpinBox(parent);
    e->setObjectName(name);
    // Range, step and decimals all come from spin::FieldCm, so every cm box shares one limit;
    // setValue comes last, so a start value outside that range is clamped to it and rounded to
    // those decimals.
    e->setRange(spin::FieldCm.minValue, spin::FieldCm.maxValue);
    e->setSingleStep(spin::FieldCm.step);
    e->setDecimals(spin::FieldCm.decimals);
    e->setAlignment(Qt::AlignRight);
    e->setValue(value);
    return e;
}

void AddCmRow(QGridLayout *grid, int row, int column, const QString &caption, QDoubleSpinBox *size, QWidget *parent)
{
    // The caption gets size as its buddy, so its mnemonic moves the focus into the box.
    grid->addWidget(Caption(caption, size, parent), row, column);
    grid->addWidget(size, row, column + 1);
    grid->addWidget(new QLabel(QStringLiteral("cm"), parent), row, column + 2);
}
