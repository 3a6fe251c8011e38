/*
 * Builds the tab that sets the size of new form fields: two cm boxes in a grid, whose values the
 * session takes once here and again on each change of either box.
 */
#include "gui/settings/voreinstellungentab.h"

#include "gui/main/formsession.h"
#include "gui/widgets/controls.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>

TVoreinstellungenTab::TVoreinstellungenTab(TFormSession &session, QWidget *parent) : QWidget(parent)
{
    QWidget *page = this;
    auto *grid = new QGridLayout(page);
    BreitDefEd = CmSpin(QStringLiteral("BreitDefEd"), 6.0, page);
    HochDefEd = CmSpin(QStringLiteral("HochDefEd"), 1.25, page);
    grid->addWidget(new QLabel(QStringLiteral("Neue Formularfelder sollen folgende Breite und Höhe haben:"), page), 0,
                    0, 1, 3);
    AddCmRow(grid, 1, 0, QStringLiteral("Breite:"), BreitDefEd, page);
    AddCmRow(grid, 2, 0, QStringLiteral("Höhe:"), HochDefEd, page);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
    // valueChanged fires only on later edits, so without this call the session would not get 6.0
    // by 1.25 cm from these boxes until the user changed one.
    session.SetNewFieldSize(BreitDefEd->value(), HochDefEd->value());
    // Both boxes are read on every change, so an edit of the width passes the current height along
    // too.
    auto take = [this, &session] { session.SetNewFieldSize(BreitDefEd->value(), HochDefEd->value()); };
    connect(BreitDefEd, &QDoubleSpinBox::valueChanged, this, take);
    connect(HochDefEd, &QDoubleSpinBox::valueChanged, this, take);
}
