#pragma once

// How a button looks to a person, from its pixels: what the style sheet and
// palette make of it, not what isEnabled() says.

#include <QColor>
#include <QImage>

class QAbstractButton;

// The button as drawn now, and which of its pixels its text covers.
struct ButtonLook {
    QImage picture;
    QImage textless;  // the same button drawn without its text

    // Whether the text covers the pixel: it differs clearly from the textless picture.
    bool isText(int x, int y) const;
};

ButtonLook lookOf(QAbstractButton* button);

// Two colours a person tells apart: a channel differs by more than a tenth of its range.
bool clearlyDiffers(QRgb a, QRgb b);

// The share (0 to 1) of `before`'s text pixels that `after` draws clearly otherwise.
double changedTextShare(const ButtonLook& before, const ButtonLook& after);

// Whether some text pixel has exactly `colour`, as the strokes of a text
// drawn in that colour do.
bool textHasColour(const ButtonLook& look, const QColor& colour);
