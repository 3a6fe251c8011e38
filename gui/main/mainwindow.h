#pragma once
// The main window of the designer. Its handlers live beside their subsystem:
// this folder the window shell, start-up and document commands
// (mainwindow.cpp), layout/ the layout tabs and their binding to the settings
// record (layouttabs.cpp) and the preview and printing (preview.cpp),
// pictures/ the tabs "Hintergrund" and "Logo" (picturetabs.cpp), edit/ the
// two lists of "Felder", the category and field commands, undo and the
// clipboard (editlists.cpp, editcommands.cpp, editundo.cpp).

#include "core/document.h"
#include "core/error.h"
#include "core/optionsfile.h"
#include "layout/renderer.h"
#include "core/settings.h"
#include "language/messages.h"
#include "layout/pagepictures.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QCheckBox;
class QColorDialog;
class QDoubleSpinBox;
class QFontDialog;
class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class QRect;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTimer;
class QUndoStack;
class QTreeWidget;
class QWidget;
class TAboutBox;
class TAndereKategorieForm;
class TKategorieBearbeitenForm;
struct TDocSnapshot;
class TFilenameEdit;
class TPicturePane;
class TPreviewBox;
class TPreviewPages;
class TShape;
class TTranslateForm;
class TTranslation;

enum class TPdfKind;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // `arguments`: the command line after the program name; `dataFolder`: where
    // options.dat and translate.dat are kept, ending in '/'.
    TMainForm(const QStringList &arguments, const QString &dataFolder, QWidget *parent = nullptr);
    ~TMainForm() override;

    // The document, the settings and the two page pictures the window owns.
    TFormDocument doc;
    TLayoutSettings settings;
    TPagePictures pictures;
    TLanguageOptions options;
    std::unique_ptr<TTranslation> translation;
    QString progpath;
    bool infirst = false;

    // Message N in the interface language.
    QString GetMessageText(int n);

    // Document commands of Part "Start-up and main window".
    void Neu1Click();
    void OpenBtnClick();
    bool OpenFile();
    void SaveBtnClick();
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

    // The settings record's values shown in their controls, without running
    // the controls' change handlers.
    void RefreshSettingControls();

    // Preview and printing.
    void PaintBox1Paint();
    void ZoomEdChange();
    void SeiteEdChange();
    void PageControl1Change(int index);
    void PaintBox1Click();
    void DruckenBtnClick();
    void Druckereinrichten1Click();
    void AlsPDFexportieren1Click();
    void AlsausfuellbaresPDFexportieren1Click();
    // The document changed in a way the layout depends on.
    void DocumentChanged();

    // Pictures.
    void FilenameEdit2Change();
    void FilenameEdit1Change();
    void PaintBox2Paint();
    void PaintBox3Paint();

    // The two lists of "Felder" (edit/editlists.cpp).
    // ListView2 refilled from the document, its first category selected,
    // then ListProds.
    void ListKats();
    void ListProds();
    void ListView2Change();
    void ListView2Click();
    void ListView1Change();
    void ListView1Click();
    void ListView1Resize();
    void ListView2Resize();
    // A category renamed in place.
    void ListView2Edited(int index);
    // Category and field commands (edit/editcommands.cpp).
    void NewKategorieBtnClick();
    void KategorieBearbeitenBtnClick();
    void KategorieLoechenBtnClick();
    void KategorienachObenBtnClick();
    void KategorienachuntenBtnClick();
    void NeuesProduktBtnClick();
    void NeuesAnkreuzfeldBtnClick();
    void NewRadioBtnBtnClick();
    void ProduktLoeschenBtnClick();
    void ProduktNachObenBtnClick();
    void ProduktNachUntenBtnClick();
    void AndereKategorieBtnClick();
    void ProdNameEdChange();
    void BreitFeldEdChange();
    void HochFeldEdChange();
    void TextCheckClick();
    void CheckCheckClick();
    void RadioCheckClick();
    // Undo and the clipboard (edit/editundo.cpp).
    void Ausschneiden1Click();
    void Kopieren1Click();
    void Einfgen1Click();
    // New or Open replaced the document: the lists show it and the undo
    // history starts again.
    void DocumentReplaced();
    // The document was saved: undoing from here on marks it changed.
    void DocumentSaved();
    // Selected row of ListView2, or -1; selected rows of ListView1 in order.
    int SelectedKat() const;
    QList<int> SelectedProds() const;

    QUndoStack *UndoStack = nullptr;
    TKategorieBearbeitenForm *KategorieBearbeitenForm = nullptr;
    TAndereKategorieForm *AndereKategorieForm = nullptr;

    // Button bar
    QPushButton *OpenBtn, *SaveBtn, *SaveAsBtn, *DruckenBtn, *EndeBtn;
    // Menus
    QAction *Neu1, *ffnen1, *Speichern1, *Speichernunter1, *Drucken1, *Druckereinrichten1, *AlsPDFexportieren1,
        *AlsausfuellbaresPDFexportieren1, *Beenden1;
    QAction *Deutsch1, *English1, *Franais1, *Nederlands1, *bersetzen1;
    QActionGroup *SpracheGroup;
    QAction *Rckgngig1, *Wiederholen1, *Ausschneiden1, *Kopieren1, *Einfgen1;
    QAction *ber1;
    QTimer *Timer1;

    QTabWidget *PageControl1, *PageControl2;

    // "Felder"
    QTreeWidget *ListView2, *ListView1;
    QPushButton *NewKategorieBtn, *KategorieBearbeitenBtn, *KategorienachObenBtn, *KategorieLoechenBtn,
        *KategorienachuntenBtn;
    QPushButton *NeuesProduktBtn, *ProduktLoeschenBtn, *ProduktNachObenBtn, *ProduktNachUntenBtn,
        *AndereKategorieBtn, *NeuesAnkreuzfeldBtn, *NewRadioBtnBtn;
    QPlainTextEdit *ProdNameEd;
    QRadioButton *TextCheck, *CheckCheck, *RadioCheck;
    QDoubleSpinBox *BreitFeldEd, *HochFeldEd;
    // "Voreinstellungen"
    QDoubleSpinBox *BreitDefEd, *HochDefEd;

    // "Formular erzeugen"
    QSpinBox *ZoomEd, *SeiteEd;
    QScrollArea *ScrollBox1;
    TPreviewBox *PaintBox1;
    QLineEdit *KeyEdit;

    // "Layout" and the size controls of "Hintergrund" and "Logo": bound to
    // the settings record by name through LayoutSettingList().
    QFontDialog *FontDialog[10] = {}; // FontDialog1 .. FontDialog9 by number
    QColorDialog *ColorDialog1 = nullptr;

    // "Hintergrund" and "Logo"
    TFilenameEdit *FilenameEdit2, *FilenameEdit1;
    QScrollArea *ScrollBox2, *ScrollBox3;
    TPicturePane *PaintBox2, *PaintBox3;

    TAboutBox *AboutBox = nullptr;

    // The menu "Sprache" (language/languagemenu.cpp). While `dontchlang` is
    // set the language handlers do nothing.
    bool dontchlang = false;
    void Deutsch1Click();
    void English1Click();
    void Franais1Click();
    void Nederlands1Click();
    void bersetzen1Click();
    TTranslateForm *TranslateForm = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void FormMouseWheelDown();
    void FormMouseWheelUp();

    void CreateMenus();
    QWidget *CreateButtonBar();
    QWidget *CreateFelderTab();
    QWidget *CreateVoreinstellungenTab();
    QWidget *CreatePreviewTab();
    QWidget *CreateLayoutTab();
    QWidget *CreateHintergrundTab();
    QWidget *CreateLogoTab();
    // Connects every control named in LayoutSettingList() to its member.
    void BindSettings();
    void ConnectPictureControls();
    void CreateEditMenu();
    void ConnectLanguageMenu();
    // Null for an index without a menu item.
    QAction *LanguageItem(int32_t index) const;
    // Checks the item of the start language read from the options file.
    void CheckStartLanguage();
    void ChooseLanguage(int32_t index);
    void ShowRestartBox();
    void ConnectEditControls();
    // The controls of "Felder" outlive the window's own part while it is
    // destroyed; from here on they no longer reach it.
    void DisconnectEditControls();
    std::vector<QObject *> editHooks;
    // The document as the last recorded step left it; the "before" of the next.
    std::shared_ptr<const TDocSnapshot> lastSnapshot;
    // Changes with each new field selection and each time the name box loses
    // the focus, so a burst of typing is one step.
    qint64 editBurst = 0;
    // After a command changed the document: one undo step named `text`
    // (German, translated here), the changed mark and the preview.
    // `takesName`: a new category, whose name typed in place joins its step.
    void RecordEdit(const TText &text, int mergeId = -1, qint64 mergeKey = 0, bool takesName = false);
    void RestoreSnapshot(const std::shared_ptr<const TDocSnapshot> &shot);
    void ConnectUndo();
    void SelectRows(int kat, const QList<int> &fields);
    void NewProd(int32_t kind, const TText &undoText);
    void MoveProdRow(int delta);
    void MoveKatRow(int delta);
    // Writes the editors into the first selected field, then one step.
    void EditFirstProd(const std::function<void(ProdRec &)> &write, const TText &undoText, int mergeId);
    qint64 FieldKey(int kat, int field) const;
    void SyncChangedMark();
    // The category (true) or the selected fields are what the clipboard
    // commands take.
    bool CategoryInFocus() const;
    bool CopySelection(bool cut);
    void FontButtonClick(int font);
    void ShapeMouseDown(TShape *shape);
    // An engine error in words of the interface language, in an error box.
    void ShowError(const QString &title, const TError &error);
    void ShowDocument();
    // The current printer's page; A4 at 600 dpi when no printer is installed.
    TPrinterPage CurrentPrinterPage() const;
    TRenderContext Context() const;
    void PaintPreviewPart(QPainter &painter, const QRect &part);
    void TabSheet1Resize();
    bool PrintInto(QPrinter &printer);
    QString AskPdfName();
    bool ExportPdf(TPdfKind kind);

    QStringList arguments;
    QString dataFolder;
    // The current printer, or a PDF writer with A4 at 600 dpi when no
    // printer is installed.
    std::unique_ptr<QPrinter> printer;
    bool printerInstalled = false;
    std::unique_ptr<TPreviewPages> preview;
    QWidget *previewSheet = nullptr; // ScrollBox1's content: PaintBox1 with its margins
    QWidget *categoryPanel = nullptr, *fieldPanel = nullptr, *fieldEditorPanel = nullptr;
    // Each shows its setting's value in its control.
    std::vector<std::function<void()>> refreshers;
    int wheelRest = 0; // eighths of a degree not yet turned into a wheel step
};

// Shows the out-of-memory report of the record arrays as an error box
// without a title of its own.
void InstallOutOfMemoryBox();
