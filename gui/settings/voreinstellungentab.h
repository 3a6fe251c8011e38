#pragma once
// The tab "Voreinstellungen": the size of new fields.

#include <QWidget>

class QDoubleSpinBox;
class TFormSession;

class TVoreinstellungenTab : public QWidget {
    Q_OBJECT
public:
    explicit TVoreinstellungenTab(TFormSession &session, QWidget *parent = nullptr);

private:
    QDoubleSpinBox *BreitDefEd, *HochDefEd;
};
