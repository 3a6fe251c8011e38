#pragma once
// The tab "Layout": five sub-tabs (PageControl2) of settings bound to the
// settings record.

#include <QWidget>

class TFormSession;
class TSettingBinding;

class TLayoutTab : public QWidget {
    Q_OBJECT
public:
    explicit TLayoutTab(TFormSession &session, QWidget *parent = nullptr);
    const TSettingBinding &Binding() const { return *binding; }

private:
    TSettingBinding *binding = nullptr;
};
