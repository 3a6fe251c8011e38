#pragma once
// The setting controls of one page of the main window, each bound by its
// name to one member of the settings record: an edit of the control writes
// the member, Refresh shows the members in their controls. Font buttons and
// colour swatches open their dialogs from here.

#include "core/settings.h"

#include <QObject>

#include <functional>
#include <vector>

class QColorDialog;
class QFontDialog;
class QWidget;
class TFormSession;
class TShape;

class TSettingBinding : public QObject {
    Q_OBJECT
public:
    // Binds every control under `page` named like a setting to the session's
    // settings record. A font button's label (its name + "Font") tells the
    // font it holds and, where another face stands in, the face that prints.
    TSettingBinding(TFormSession &session, QWidget *page);

    // The record's values shown in their controls, without running the
    // controls' change handlers.
    void Refresh();
    // How many settings this page shows.
    int Bound() const { return int(refreshers.size()) + fontCount; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowFonts();
    void FontButtonClick(int font);
    // "Arial Black, 16 pt, fett – gedruckt in DejaVu Sans Bold"
    QString FontDescription(const TFontSetting &setting) const;
    void ShapeMouseDown(TShape *shape);

    TFormSession &session;
    TLayoutSettings &settings;
    QWidget *page;
    // Each shows its setting's value in its control.
    std::vector<std::function<void()>> refreshers;
    std::vector<std::function<void()>> fontLabels;
    int fontCount = 0;
    QFontDialog *FontDialog[10] = {}; // FontDialog1 .. FontDialog9 by number
    QColorDialog *ColorDialog1 = nullptr;
};
