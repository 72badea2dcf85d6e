#pragma once

// What the machine running the tests offers. In CI (CI=true) scripts/install-deps
// has installed everything the tests use, so a missing piece there is a
// failure, not a skip.

#include <QByteArray>
#include <QtTest>

bool runsInCi();

#ifdef Q_OS_WIN
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// Skips the test on a developer's machine; fails it in CI.
#define SKIP_OUTSIDE_CI(message) \
    do {                         \
        if (runsInCi())          \
            QFAIL(message);      \
        QSKIP(message);          \
    } while (false)

// An installed UTF-8 locale whose decimal separator is a comma: vi_VN.UTF-8,
// the users' own (scripts/install-deps test generates it), or else a German
// or French one. Empty when there is none.
QByteArray decimalCommaLocale();
constexpr char kNoDecimalCommaLocale[] =
    "no locale with a decimal comma is installed (scripts/install-deps test generates "
    "vi_VN.UTF-8)";
