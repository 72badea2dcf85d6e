/*
 * Finds a button's text by drawing it twice, with and without the text, and comparing the two
 * pictures pixel by pixel. The other checks look only at pixels found that way, so background and
 * border don't count.
 */
#include "tests/support/buttonlook.h"

#include <QAbstractButton>

#include <algorithm>
#include <cstdlib>

bool ButtonLook::isText(int x, int y) const {
    return clearlyDiffers(picture.pixel(x, y), textless.pixel(x, y));
}

ButtonLook lookOf(QAbstractButton* button) {
    ButtonLook look;
    look.picture = button->grab().toImage();
    const QString text = button->text();
    // The text is taken away only for the second picture and put back before returning.
    button->setText(QString());
    look.textless = button->grab().toImage();
    button->setText(text);
    return look;
}

bool clearlyDiffers(QRgb a, QRgb b) {
    const int most = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                               std::abs(qBlue(a) - qBlue(b))});
    // Integer division makes the limit 25: a channel difference of 25 is still alike, 26 is not.
    return most > 255 / 10;
}

double changedTextShare(const ButtonLook& before, const ButtonLook& after) {
    // Pictures of unequal size can't be compared by pixel, so they count as wholly changed.
    if (before.picture.size() != after.picture.size())
        return 1.0;
    int text = 0;
    int changed = 0;
    for (int y = 0; y < before.picture.height(); ++y) {
        for (int x = 0; x < before.picture.width(); ++x) {
            if (!before.isText(x, y))
                continue;
            ++text;
            if (clearlyDiffers(before.picture.pixel(x, y), after.picture.pixel(x, y)))
                ++changed;
        }
    }
    // A button without visible text has nothing to change, and would divide by zero.
    return text == 0 ? 0.0 : double(changed) / text;
}

bool textHasColour(const ButtonLook& look, const QColor& colour) {
    for (int y = 0; y < look.picture.height(); ++y) {
        for (int x = 0; x < look.picture.width(); ++x) {
            if (look.isText(x, y) && look.picture.pixelColor(x, y).rgb() == colour.rgb())
                return true;
        }
    }
    return false;
}
