#include "app/displayscaling.h"

#include <QApplication>

namespace harvelo {

void enableDisplayScaling() {
    // The form's geometry is in pixels at 96 DPI. Without scaling, a larger
    // logical DPI grows the fonts while every widget keeps its pixels, and the
    // texts are cut; with it, Qt scales geometry and fonts together, and the
    // point sizes keep meaning what they meant at 100 %.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // A desktop that turns Qt's scaling off for every program (Plasma 5
    // exports QT_AUTO_SCREEN_SCALE_FACTOR=0) still raises the fonts' DPI, and
    // this fixed form would cut every text: the window keeps Qt's scaling. A
    // factor the desktop names (QT_SCREEN_SCALE_FACTORS, QT_SCALE_FACTOR)
    // still wins over the one Qt derives from the DPI.
    for (const char* veto : {"QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING"}) {
        bool isNumber = false;
        if (qEnvironmentVariableIntValue(veto, &isNumber) < 1 && isNumber)
            qunsetenv(veto);
    }
    // Without a logical DPI Qt 5 takes the physical one (a 100-DPI screen
    // would be 104 %); Qt 6 and every other program take 96.
    if (!qEnvironmentVariableIsSet("QT_FONT_DPI") && !displayNamesLogicalDpi())
        qputenv("QT_FONT_DPI", "96");
    // Windows' 125 % and 175 % are kept as they are, not rounded to 1 or 2.
    QApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    // The icon's larger images where 16 logical pixels take more than 16.
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
}

}  // namespace harvelo
