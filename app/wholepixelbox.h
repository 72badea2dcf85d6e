#pragma once

class QFrame;

namespace harvelo {

// Draws the box of `frame` (a plain QFrame::Box of one pixel) so that all
// four sides show at any display scaling. At 125 % a widget placed at an odd
// pixel (KQ at y = 10) starts half a device pixel in; QFrame draws its top
// and left lines on the device pixel before that, where the widget's clip
// cuts them away.
void drawBoxOnWholePixels(QFrame* frame);

}  // namespace harvelo
