/*
 * Draws a one-pixel rectangle twice, solid white and then black in one-on, one-off dashes,
 * restoring the painter afterwards.
 */
#include "common/FocusFrame.h"

#include <QPainter>
#include <QPen>

void DrawFocusFrame(QPainter& painter, const QRect& rect) {
    painter.save();
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the one-pixel pen on pixel centres, so the lines stay sharp.
    const QRectF line = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(line);
    QPen dots(Qt::black, 1, Qt::CustomDashLine);
    dots.setDashPattern({1, 1});
    painter.setPen(dots);
    painter.drawRect(line);
    painter.restore();
}
