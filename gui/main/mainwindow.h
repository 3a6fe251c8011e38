#pragma once
// The main window of the designer: a shell of menus, the button bar and the
// tabs, each tab a class of its own in the folder of its subsystem. The
// document, its settings and the undo history live in the session the tabs
// share; the tabs learn of changes from its signals.

#include "core/error.h"

#include <QMainWindow>
#include <QStringList>

class QAction;
class QPushButton;
class QTabWidget;
class QTimer;
class TAboutBox;
class TFelderTab;
class TFormSession;
class TLanguageMenu;
class TPreviewTab;
class TRecentFiles;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // `arguments`: the command line after the program name; `dataFolder`: where
    // options.dat and translate.dat are kept; `shippedFolder`: where the files
    // shipped with the program lie, the sample among them; both ending in '/'.
    TMainForm(const QStringList &arguments, const QString &dataFolder, const QString &shippedFolder,
              QWidget *parent = nullptr);
    ~TMainForm() override;

    TFormSession &Session() { return *session; }
    const TFormSession &Session() const { return *session; }
    TLanguageMenu &LanguageMenu() { return *languageMenu; }

    // Document commands.
    void Neu1Click();
    void OpenBtnClick();
    bool OpenFile();
    void SaveBtnClick();
    void ScansEinlesen1Click();
    bool SaveFile();
    void SaveAsBtnClick();
    void EndeBtnClick();
    void Beenden1Click();
    void ber1Click();
    void Timer1Timer();
    // Opens a project file and shows what it holds: settings in the controls,
    // its pictures, the preview. Shows nothing itself when it fails.
    bool OpenFileWithName(const QString &path, TError *error = nullptr);
    // The unsaved-changes question; true when the caller may go on.
    bool AskToSave();
    // A file of "Zuletzt geöffnet"; one that is gone leaves the list with a message.
    void OpenRecentFile(const QString &path);
    // The document was replaced from outside the window's commands: every
    // tab shows it and the undo history starts again.
    void DocumentReplaced();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    // The document saved under its name, which goes first in "Zuletzt geöffnet".
    void DocumentSaved();

    void CreateMenus();
    void CreateEditMenu();
    QWidget *CreateButtonBar();
    // The undo menu items after the history started again.
    void ResetUndoItems();
    // An engine error in words of the interface language, in an error box.
    void ShowError(const QString &title, const TError &error);

    QStringList arguments;
    QString shippedFolder;
    TFormSession *session;
    TRecentFiles *recentFiles = nullptr;
    bool infirst = false;

    QPushButton *OpenBtn, *SaveBtn, *SaveAsBtn, *DruckenBtn, *EndeBtn;
    QAction *Neu1, *ffnen1, *Speichern1, *Speichernunter1, *Drucken1, *Druckereinrichten1, *AlsPDFexportieren1,
        *ScansEinlesen1, *AlsausfuellbaresPDFexportieren1, *Beenden1;
    QAction *Rckgngig1, *Wiederholen1, *Ausschneiden1, *Kopieren1, *Einfgen1;
    QAction *ber1;
    QTimer *Timer1;
    QTabWidget *PageControl1;
    TFelderTab *felderTab;
    TPreviewTab *previewTab;
    TLanguageMenu *languageMenu = nullptr;
    TAboutBox *AboutBox = nullptr;
};

// Shows the out-of-memory report of the record arrays as an error box
// without a title of its own.
void InstallOutOfMemoryBox();
