// PaintBox1, the page preview box.

#include "gui/preview/preview.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

TPreviewBox::TPreviewBox(QWidget *parent) : QWidget(parent) {}

void TPreviewBox::paintEvent(QPaintEvent *event)
{
    // Until SetPaint has been called, nothing is drawn.
    if (!paint)
        return;
    QPainter painter(this);
    paint(painter, event->rect());
}

void TPreviewBox::mousePressEvent(QMouseEvent *event)
{
    // The press is accepted and reported as clicked.
    event->accept();
    emit clicked();
}
