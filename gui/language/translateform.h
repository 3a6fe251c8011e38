#pragma once
// The translation editor: the translation table in a grid, one column per
// language, written to translate.dat after every change.

#include <QDialog>

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;
class TTranslation;

class TTranslateForm : public QDialog {
    Q_OBJECT
public:
    TTranslateForm(TTranslation &translation, QWidget *parent = nullptr);

    // Fills the grid and shows the editor modally; true when a cell was
    // changed or a row deleted meanwhile.
    bool Edit();
    // Rebuilds the grid from the table: header row 0, table row i in grid row
    // i + 1. Columns past the four languages show only once they hold a text.
    void FillStringGrid();

    void FilterBtnClick();
    void DeleteRowBtnClick();
    void StringGrid1SetEditText(int col, int row, const QString &text);
    void FixedColCheckClick();
    void BackBtnClick();

    // Converts only a-z, so umlauts and accented letters match in their case.
    static QString UpperAscii(const QString &text);

protected:
    // Esc is the delete command, as for the window's cancel button.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *BackBtn, *FilterBtn, *DeleteRowBtn;
    QLineEdit *FilterEdit;
    QCheckBox *FixedColCheck;
    QTableWidget *StringGrid1;
    QStatusBar *StatusBar1;
    TTranslation &translation;
    bool filling = false;
    bool changed = false;
    int shownColumns = 0; // the four languages and the spare columns up to the last used
};
