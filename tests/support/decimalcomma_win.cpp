#include "tests/support/testenvironment.h"

#include <clocale>
#include <cstring>
#include <string>

// The C runtime knows locales by their Windows names; trying one means
// setting it, so the numeric locale in force is put back afterwards.
QByteArray decimalCommaLocale() {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    QByteArray found;
    for (const char* name : {"Vietnamese_Vietnam", "vi-VN", "German_Germany", "de-DE"}) {
        if (!std::setlocale(LC_NUMERIC, name))
            continue;
        if (std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            found = name;
            break;
        }
    }
    std::setlocale(LC_NUMERIC, before.c_str());
    return found;
}
