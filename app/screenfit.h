#pragma once

#include <QRect>

class QWidget;

namespace harvelo {

// Where a window of `wanted` geometry goes on a screen whose free area (less
// the task bar and panels) is `available`: scaled down by `factor` where it
// is too large (1 where it fits), and moved in so that all of it shows.
struct ScreenFit {
    qreal factor = 1;
    QRect geometry;
};
ScreenFit fitOnScreen(const QRect& wanted, const QRect& available);

// Shows `window`, a form of fixed geometry, at `factor` of the size it was
// built at: its size, each child widget's place and each font's point size.
// Always scales from what the form was built with, so it may be called again
// (another screen, another factor); 1 puts the form back as built.
void scaleForm(QWidget* window, qreal factor);

// Makes `window` fit the free area of its screen (fitOnScreen, scaleForm).
void fitToScreen(QWidget* window);

// Sizes `dialog` (not yet shown) to what it asks for, at most the free area of
// the screen `parent` is on, and centres it over that area.
void fitToScreenOf(QWidget* dialog, const QWidget* parent);

}  // namespace harvelo
