#include "app/applicationfont.h"

#include <QApplication>
#include <QFontDatabase>

namespace harvelo {

void useFormFont() {
    // Liberation Sans has the metrics of the narrow sans serif the fixed
    // geometry was drawn with.
    if (QFontDatabase().families().contains(QStringLiteral("Liberation Sans"))) {
        QFont font = QApplication::font();
        font.setFamily(QStringLiteral("Liberation Sans"));
        QApplication::setFont(font);
    }
}

}  // namespace harvelo
