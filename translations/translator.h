#pragma once

#include <QLocale>

class QTranslator;

namespace harvelo {

// Installs the translation of our messages for the first of the user's
// languages that we have one for (on Linux from LANGUAGE, LC_ALL, LC_MESSAGES
// and LANG; on Windows the user's display languages): Vietnamese for a
// Vietnamese user, and the texts as written, in English, for everybody else.
// Returns the translator installed, owned by the application, or nullptr.
QTranslator* installTranslations(const QLocale& locale = QLocale::system());

}  // namespace harvelo
