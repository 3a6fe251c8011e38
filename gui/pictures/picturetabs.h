#pragma once
// The tabs "Hintergrund" and "Logo", and the preview pane of a page picture (PaintBox2, PaintBox3): the picture
// 1:1 through DrawDib, sized to it so that the scroll box around it scrolls.

#include "pictures/dibkit3.h"

#include <QWidget>

class TPicturePane : public QWidget {
    Q_OBJECT
public:
    // `picture` stays owned by the caller and is read at every paint.
    TPicturePane(const dib *picture, QWidget *parent = nullptr);
    // PaintBox2Paint / PaintBox3Paint: nothing without a picture; otherwise
    // sized to the picture and painted again.
    void PicturePaint();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const dib *picture;
};

class QScrollArea;
class TFilenameEdit;
class TFormSession;
class TSettingBinding;

// "Hintergrund": the background picture, its processing, colours and size.
class THintergrundTab : public QWidget {
    Q_OBJECT
public:
    explicit THintergrundTab(TFormSession &session, QWidget *parent = nullptr);
    const TSettingBinding &Binding() const { return *binding; }

private:
    // The background loaded again from the settings and shown.
    void FilenameEdit2Change();
    void PaintBox2Paint();

    TFormSession &session;
    TSettingBinding *binding = nullptr;
    TFilenameEdit *FilenameEdit2;
    QScrollArea *ScrollBox2;
    TPicturePane *PaintBox2;
};

// "Logo": the logo picture and its size.
class TLogoTab : public QWidget {
    Q_OBJECT
public:
    explicit TLogoTab(TFormSession &session, QWidget *parent = nullptr);
    const TSettingBinding &Binding() const { return *binding; }

private:
    // The logo loaded again from the settings and shown.
    void FilenameEdit1Change();
    void PaintBox3Paint();

    TFormSession &session;
    TSettingBinding *binding = nullptr;
    TFilenameEdit *FilenameEdit1;
    QScrollArea *ScrollBox3;
    TPicturePane *PaintBox3;
};
