#pragma once

// A prototype of a cheaper FormButton::paintEvent, tried on the live program
// without changing it: an event filter on each graphical FormButton takes
// over its Paint events and draws the same face, bevel and caption as the
// runtime does, with two changes:
//  - the one-pixel bevel rings are filled rectangles instead of lines drawn
//    through pixel centres (the same pixels at any whole device pixel ratio,
//    without the stroker);
//  - the caption is a QStaticText laid out once per button instead of a
//    drawText call that lays the text out again on every paint.

#include <QObject>

class QWidget;

namespace proto {

// Puts the filter on every graphical FormButton inside `window`.
void useFastButtonPaint(QWidget* window);

} // namespace proto
