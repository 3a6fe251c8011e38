#pragma once
// A colour swatch: a rectangle filled with a colour setting. A press of any
// mouse button (or Space or Enter while it has the focus) reports mouseDown;
// the owner decides what to do with it.

#include "core/settings.h"

#include <QWidget>

class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget *parent = nullptr);
    TColorRef Color() const { return color; }
    // Repaints; emits nothing.
    void SetColor(TColorRef value);
    QSize sizeHint() const override { return QSize(41, 22); }

signals:
    void mouseDown();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TColorRef color = clBlack;
};
