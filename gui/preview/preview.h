#pragma once
// PaintBox1: the page preview inside ScrollBox1. It paints only the part of
// the page that is exposed, through the owner's paint function.

#include <QWidget>

#include <functional>

class TPreviewBox : public QWidget {
    Q_OBJECT
public:
    using Paint = std::function<void(QPainter &painter, const QRect &part)>;
    explicit TPreviewBox(QWidget *parent = nullptr);
    // `paint` draws a part (widget coordinates) of the preview.
    void SetPaint(Paint paint) { this->paint = std::move(paint); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    Paint paint;
};
