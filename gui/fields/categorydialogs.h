#pragma once
// The two dialogs of the category and field commands: the category dialog
// (name and properties) and the choice of a category to move fields into.
// Each is made once with the main window and reused.

#include <QDialog>
#include <QStringList>

struct TKatValues;

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TFilenameEdit;

class TKategorieBearbeitenForm : public QDialog {
    Q_OBJECT
public:
    explicit TKategorieBearbeitenForm(QWidget *parent = nullptr);

    // Shows `values` and runs the dialog; true with the values as confirmed,
    // false (and `values` as they were) when it was cancelled.
    bool Edit(TKatValues &values);
    // Runs the open dialog of FilenameEdit1; a cancelled choice keeps the name.
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Focus into the name with the caret at its end; the picture filter of
    // the image library.
    void FormShow();

    QLineEdit *Edit1;
    TFilenameEdit *FilenameEdit1;
    QDoubleSpinBox *BildBreitEd;
    QRadioButton *RadioButton1, *RadioButton2;
    QCheckBox *CheckBox1;
    QPlainTextEdit *Memo1;
    QPushButton *BitBtn3, *BitBtn1, *BitBtn2;
};

class TAndereKategorieForm : public QDialog {
    Q_OBJECT
public:
    explicit TAndereKategorieForm(QWidget *parent = nullptr);

    // Offers `names` and runs the dialog; the index of the confirmed one in
    // `names`, or -1 when it was cancelled or there was none to choose.
    int Choose(const QStringList &names);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QComboBox *ComboBox1;
    QPushButton *BitBtn1, *BitBtn2;
};
