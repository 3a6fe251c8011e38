// The main window's menu "Sprache": the language handlers and the
// translation editor. Windows keep the language they were given at start,
// so every change ends in the box asking for a restart.

#include "gui/main/mainwindow.h"
#include "gui/language/translateform.h"
#include "language/transtable.h"

#include <QAction>
#include <QMessageBox>

void TMainForm::ConnectLanguageMenu()
{
    connect(Deutsch1, &QAction::triggered, this, &TMainForm::Deutsch1Click);
    connect(English1, &QAction::triggered, this, &TMainForm::English1Click);
    connect(Franais1, &QAction::triggered, this, &TMainForm::Franais1Click);
    connect(Nederlands1, &QAction::triggered, this, &TMainForm::Nederlands1Click);
    connect(bersetzen1, &QAction::triggered, this, &TMainForm::bersetzen1Click);
}

QAction *TMainForm::LanguageItem(int32_t index) const
{
    switch (index) {
    case 0: return Deutsch1;
    case 1: return English1;
    case 2: return Franais1;
    case 3: return Nederlands1;
    default: return nullptr;
    }
}

void TMainForm::CheckStartLanguage()
{
    dontchlang = true;
    LanguageItem(CheckedLanguageItem(options.languagesetto))->setChecked(true);
    dontchlang = false;
}

void TMainForm::ChooseLanguage(int32_t index)
{
    if (dontchlang)
        return;
    LanguageItem(index)->setChecked(true);
    options.language = index;
    translation->language = index;
    ShowRestartBox();
}

void TMainForm::Deutsch1Click() { ChooseLanguage(0); }
void TMainForm::English1Click() { ChooseLanguage(1); }
void TMainForm::Franais1Click() { ChooseLanguage(2); }
void TMainForm::Nederlands1Click() { ChooseLanguage(3); }

void TMainForm::bersetzen1Click()
{
    TranslateForm->FillStringGrid();
    TranslateForm->exec();
    ShowRestartBox();
}

void TMainForm::ShowRestartBox()
{
    QMessageBox::information(this, GetMessageText(msgTranslateTitle), GetMessageText(msgRestartProgram), QMessageBox::Ok);
}
