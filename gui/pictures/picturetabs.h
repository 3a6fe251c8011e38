#pragma once
// The preview pane of a page picture (PaintBox2, PaintBox3): the picture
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
