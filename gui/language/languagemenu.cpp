/*
 * Builds the menu "Sprache", with four checkable language items and the entry for the translation
 * editor. Each language item calls ChooseLanguage with its index, 0 to 3. ChooseLanguage stores
 * the index in both the options and the live translation, then shows the restart box.
 * CheckStartLanguage runs with dontchlang set, so checking the start item changes nothing else.
 */
#include "gui/language/languagemenu.h"

#include "core/optionsfile.h"
#include "gui/language/translateform.h"
#include "gui/main/formsession.h"
#include "gui/widgets/controls.h"
#include "language/transtable.h"

#include <QAction>
#include <QActionGroup>
#include <QMenuBar>
#include <QMessageBox>

TLanguageMenu::TLanguageMenu(TFormSession &session, QMenuBar *bar, QWidget *window)
    : QObject(window), session(session), window(window)
{
    QMenu *sprache = bar->addMenu(QStringLiteral("&Sprache"));
    sprache->setObjectName(QStringLiteral("Sprache1"));
    // Through the action group the four items exclude each other: checking one unchecks the rest.
    SpracheGroup = new QActionGroup(window);
    Deutsch1 = MenuItem(sprache, "Deutsch1", QStringLiteral("Deutsch"));
    English1 = MenuItem(sprache, "English1", QStringLiteral("English"));
    Franais1 = MenuItem(sprache, "Franais1", QStringLiteral("Français"));
    Nederlands1 = MenuItem(sprache, "Nederlands1", QStringLiteral("Nederlands"));
    for (QAction *item : {Deutsch1, English1, Franais1, Nederlands1}) {
        item->setCheckable(true);
        SpracheGroup->addAction(item);
    }
    Deutsch1->setChecked(true);
    sprache->addSeparator();
    bersetzen1 = MenuItem(sprache, "bersetzen1", QStringLiteral("Übersetzen..."));

    connect(Deutsch1, &QAction::triggered, this, &TLanguageMenu::Deutsch1Click);
    connect(English1, &QAction::triggered, this, &TLanguageMenu::English1Click);
    connect(Franais1, &QAction::triggered, this, &TLanguageMenu::Franais1Click);
    connect(Nederlands1, &QAction::triggered, this, &TLanguageMenu::Nederlands1Click);
    connect(bersetzen1, &QAction::triggered, this, &TLanguageMenu::bersetzen1Click);
}

QAction *TLanguageMenu::LanguageItem(int32_t index) const
{
    switch (index) {
    case 0: return Deutsch1;
    case 1: return English1;
    case 2: return Franais1;
    case 3: return Nederlands1;
    default: return nullptr;
    }
}

void TLanguageMenu::CheckStartLanguage()
{
    // The translation editor is created here once and reused afterwards by bersetzen1Click.
    if (!TranslateForm)
        TranslateForm = new TTranslateForm(session.Translation(), window);
    // While the flag is set, any call into ChooseLanguage returns at once, so the start language
    // is neither stored again nor answered with the restart box.
    dontchlang = true;
    LanguageItem(CheckedLanguageItem(session.Options().languagesetto))->setChecked(true);
    dontchlang = false;
}

void TLanguageMenu::ChooseLanguage(int32_t index)
{
    if (dontchlang)
        return;
    // The item is checked explicitly, so the menu also shows the choice when a click handler is
    // called directly rather than from the menu.
    LanguageItem(index)->setChecked(true);
    // The index goes to the options and to the live translation. The open windows keep their texts
    // until the program starts again.
    session.Options().language = index;
    session.Translation().language = index;
    ShowRestartBox();
}

void TLanguageMenu::Deutsch1Click() { ChooseLanguage(0); }
void TLanguageMenu::English1Click() { ChooseLanguage(1); }
void TLanguageMenu::Franais1Click() { ChooseLanguage(2); }
void TLanguageMenu::Nederlands1Click() { ChooseLanguage(3); }

void TLanguageMenu::bersetzen1Click()
{
    // The windows show the texts they were translated with at start: only a
    // change needs a restart.
    if (TranslateForm->Edit())
        ShowRestartBox();
}

void TLanguageMenu::ShowRestartBox()
{
    QMessageBox::information(window, session.Message(msgTranslateTitle), session.Message(msgRestartProgram),
                             QMessageBox::Ok);
}
