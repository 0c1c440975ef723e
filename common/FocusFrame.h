#pragma once
// The frame that shows which control has the keyboard focus where the style
// draws none of its own: a dotted line, black over white, that shows on any
// colour beneath it.

class QPainter;
class QRect;

void DrawFocusFrame(QPainter& painter, const QRect& rect);
