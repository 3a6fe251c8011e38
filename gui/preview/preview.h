#pragma once
// PaintBox1: the page preview inside ScrollBox1. It paints only the part of
// the page that is exposed, through the owner's paint function.

#include <QWidget>

#include <functional>

class TPreviewBox : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewBox(QWidget *parent = nullptr);
    // Draws `part` (widget coordinates) of the preview.
    std::function<void(QPainter &painter, const QRect &part)> paint;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
