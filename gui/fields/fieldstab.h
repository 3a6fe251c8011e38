#pragma once
// The tab "Felder": the category list ListView2, the field list ListView1,
// the commands beside them, the editors of the selected field, the two
// category dialogs, the undo steps of every edit and the clipboard.
// The handlers are spread by concern: the lists (editlists.cpp), the
// commands (editcommands.cpp), undo and the clipboard (editundo.cpp).

#include "core/docedits.h"
#include "core/error.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <vector>

class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class TAndereKategorieForm;
class TFormDocument;
class TFormSession;
class TKategorieBearbeitenForm;

class TFelderTab : public QWidget {
    Q_OBJECT
public:
    explicit TFelderTab(TFormSession &session, QWidget *parent = nullptr);
    ~TFelderTab() override;

    // The menu "Bearbeiten" of the window.
    void Ausschneiden1Click();
    void Kopieren1Click();
    void Einfgen1Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreateControls();
    void ConnectEditControls();
    // The controls outlive the tab's own part while it is destroyed; from
    // here on they no longer reach it.
    void DisconnectEditControls();
    void TabSheet1Resize();

    // The two lists (editlists.cpp).
    // ListView2 refilled from the document, its first category selected,
    // then ListProds.
    void DocumentReplaced();
    void ListKats();
    void ListProds();
    void ListView2Change();
    void ListView2Click();
    void ListView1Change();
    void ListView1Click();
    void ListView1Resize();
    void ListView2Resize();
    // Selected row of ListView2, or -1; selected rows of ListView1 in order.
    int SelectedKat() const;
    QList<int> SelectedProds() const;
    void SelectRows(int kat, const QList<int> &fields);

    // Category and field commands (editcommands.cpp).
    // A category renamed in place.
    void ListView2Edited(int index);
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
    void NewProd(int32_t kind, const TText &undoText);
    void MoveProdRow(int delta);
    void MoveKatRow(int delta);

    // Undo and the clipboard (editundo.cpp).
    // What the lists show, as the steps take it.
    TDocSelection Selection() const;
    // Pushes a command's step, which makes the edit; false when there is
    // none or it changes nothing. `inPlace`: the edit was typed into a
    // list row or an editor, which already show it, so the lists stay as
    // they are until an undo or redo.
    bool Push(std::unique_ptr<TDocStep> step, bool inPlace = false);
    // After each redo and undo: the lists, the changed mark and the preview.
    void StepShown(const TDocSelection &sel, TStepTurn turn);
    // The category (true) or the selected fields are what the clipboard
    // commands take.
    bool CategoryInFocus() const;
    bool CopySelection(bool cut);

    TFormSession &session;
    TFormDocument &doc;

    QWidget *categoryPanel = nullptr, *fieldPanel = nullptr, *fieldEditorPanel = nullptr;
    QTreeWidget *ListView2, *ListView1;
    QPushButton *NewKategorieBtn, *KategorieBearbeitenBtn, *KategorienachObenBtn, *KategorieLoechenBtn,
        *KategorienachuntenBtn;
    QPushButton *NeuesProduktBtn, *ProduktLoeschenBtn, *ProduktNachObenBtn, *ProduktNachUntenBtn, *AndereKategorieBtn,
        *NeuesAnkreuzfeldBtn, *NewRadioBtnBtn;
    QPlainTextEdit *ProdNameEd;
    QRadioButton *TextCheck, *CheckCheck, *RadioCheck;
    QDoubleSpinBox *BreitFeldEd, *HochFeldEd;
    TKategorieBearbeitenForm *KategorieBearbeitenForm = nullptr;
    TAndereKategorieForm *AndereKategorieForm = nullptr;

    std::vector<QObject *> editHooks;
    std::unique_ptr<TDocEdits> edits;
    bool pushingInPlace = false;
    // Changes with each new field selection and each time the name box loses
    // the focus, so a burst of typing is one step.
    qint64 editBurst = 0;
};
