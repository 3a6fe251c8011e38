/*
 * Fills the widget with the colour and frames it; a mouse press or Space, Return or Enter emits
 * mouseDown.
 */
#include "gui/widgets/swatch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

TShape::TShape(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void TShape::SetColor(TColorRef value)
{
    color = value;
    update();
}

void TShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), ResolveColor(color));
    // A highlight-coloured frame shows keyboard focus; the one-pixel shrink keeps the right and
    // bottom edges inside the widget.
    p.setPen(hasFocus() ? palette().color(QPalette::Highlight) : QColor(Qt::black));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TShape::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    emit mouseDown();
}

void TShape::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: emit mouseDown(); break;
    default: QWidget::keyPressEvent(event);
    }
}
