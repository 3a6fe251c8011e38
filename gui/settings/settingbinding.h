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
class TShape;

class TSettingBinding : public QObject {
    Q_OBJECT
public:
    // Binds every control under `page` named like a setting.
    TSettingBinding(TLayoutSettings &settings, QWidget *page);

    // The record's values shown in their controls, without running the
    // controls' change handlers.
    void Refresh();
    // How many settings this page shows.
    int Bound() const { return int(refreshers.size()) + fontCount; }

private:
    void FontButtonClick(int font);
    void ShapeMouseDown(TShape *shape);

    TLayoutSettings &settings;
    QWidget *page;
    // Each shows its setting's value in its control.
    std::vector<std::function<void()>> refreshers;
    int fontCount = 0;
    QFontDialog *FontDialog[10] = {}; // FontDialog1 .. FontDialog9 by number
    QColorDialog *ColorDialog1 = nullptr;
};
