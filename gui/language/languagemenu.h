#pragma once
// The main window's menu "Sprache": the four languages and the translation
// editor. Windows keep the language they were given at start, so every
// change ends in the box asking for a restart.

#include <QObject>

#include <cstdint>

class QAction;
class QActionGroup;
class QMenuBar;
class QWidget;
class TFormSession;
class TTranslateForm;

class TLanguageMenu : public QObject {
    Q_OBJECT
public:
    // Adds the menu to `bar`; `window` owns the dialogs and boxes.
    TLanguageMenu(TFormSession &session, QMenuBar *bar, QWidget *window);

    // Checks the item of the start language read from the options file.
    void CheckStartLanguage();
    // While set, the language handlers do nothing.
    void SetDontChLang(bool on) { dontchlang = on; }

    void Deutsch1Click();
    void English1Click();
    void Franais1Click();
    void Nederlands1Click();
    void bersetzen1Click();

private:
    // Null for an index without a menu item.
    QAction *LanguageItem(int32_t index) const;
    void ChooseLanguage(int32_t index);
    void ShowRestartBox();

    TFormSession &session;
    QWidget *window;
    QAction *Deutsch1, *English1, *Franais1, *Nederlands1, *bersetzen1;
    QActionGroup *SpracheGroup;
    TTranslateForm *TranslateForm = nullptr;
    bool dontchlang = false;
};
