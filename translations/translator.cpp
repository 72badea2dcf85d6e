#include "translations/translator.h"

#include <QCoreApplication>
#include <QTranslator>

namespace harvelo {

QTranslator* installTranslations(const QLocale& locale) {
    for (const QString& language : locale.uiLanguages()) {
        // "vi-VN" and "vi" both ask for Vietnamese.
        const QString code = QLocale(language).name().section(QLatin1Char('_'), 0, 0);
        // English is what the sources say: a user who puts it before
        // Vietnamese gets it, whatever comes after.
        if (code == QLatin1String("en"))
            return nullptr;
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(QStringLiteral(":/translations/harvelo_%1.qm").arg(code)) &&
            QCoreApplication::installTranslator(translator))
            return translator;
        delete translator;
    }
    return nullptr;
}

}  // namespace harvelo
