#include "displayscaling.h"

#include <QApplication>

void enableDisplayScaling() {
    // The form's geometry is in pixels at 96 DPI. Without scaling, a larger
    // logical DPI grows the fonts while every widget keeps its pixels, and the
    // texts are cut; with it, Qt scales geometry and fonts together, and the
    // point sizes keep meaning what they meant at 100 %.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Windows' 125 % and 175 % are kept as they are, not rounded to 1 or 2.
    QApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // The icon's 32-pixel image where 16 logical pixels take more than 16.
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}
