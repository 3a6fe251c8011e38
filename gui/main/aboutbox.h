#pragma once
// The "Info" dialog: the product, its maker and the maker's web address.

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    // The web address the web button opens.
    static QUrl WebAddress();

private:
    QLabel *ProgramIcon, *ProductName, *Version, *Copyright, *Comments;
    QPushButton *WebBtn, *OKButton;
};

// The product's picture, drawn rather than shipped: a form sheet with a
// header band, boxes and ticks, `size` pixels square.
QPixmap AboutPicture(int size);
