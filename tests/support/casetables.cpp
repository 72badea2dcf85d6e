/*
 * Holds the expected results for two rules of storing text in a workbook: which underscores must
 * be escaped, and which texts may become numbers. Each table pairs an input with its outcome and
 * sits next to its near misses, so that a rule drawn too wide fails as surely as one drawn too
 * narrow. Nothing is computed from the code under test; the expectations are written out by hand.
 */
#include "tests/support/casetables.h"

// Only the underscore that opens a lookalike is escaped, and the rest keeps its spelling, capital
// X and lower-case digits included. One underscore can close a lookalike and open the next: in
// "_x005F_x0041_" the first and the middle one both open one, so both become "_x005F_" and the
// result is "_x005F_x005F_x005F_x0041_". In "__x0041__" the outer underscores open nothing and
// stay as they are.
const QList<LookalikeCase>& escapeLookalikes() {
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid for the callers. The last rows, from the tab on, are stored unchanged: a tab is
    // written as itself and brings no underscore that could complete the pattern.
    static const QList<LookalikeCase> cases = {
        {"escape lookalike", QStringLiteral("_x0041_"), QStringLiteral("_x005F_x0041_")},
        {"lower-case lookalike", QStringLiteral("_x004a_"), QStringLiteral("_x005F_x004a_")},
        {"capital X lookalike", QStringLiteral("_X0041_"), QStringLiteral("_x005F_X0041_")},
        {"escaped underscore lookalike", QStringLiteral("_x005F_"),
         QStringLiteral("_x005F_x005F_")},
        {"surrogate escape lookalike", QStringLiteral("_xD800_"), QStringLiteral("_x005F_xD800_")},
        {"CR escape lookalike", QStringLiteral("_x000D_"), QStringLiteral("_x005F_x000D_")},
        {"lower-case CR escape lookalike inside a text", QStringLiteral("a_x000d_b"),
         QStringLiteral("a_x005F_x000d_b")},
        {"NUL escape lookalike", QStringLiteral("_x0000_"), QStringLiteral("_x005F_x0000_")},
        {"chained lookalikes", QStringLiteral("_x005F_x0041_"),
         QStringLiteral("_x005F_x005F_x005F_x0041_")},
        {"adjacent lookalikes", QStringLiteral("_x0041__x0042_"),
         QStringLiteral("_x005F_x0041__x005F_x0042_")},
        {"lookalikes amid words", QStringLiteral("_x00E9_ and _X0d0A_"),
         QStringLiteral("_x005F_x00E9_ and _x005F_X0d0A_")},
        {"lookalike between underscores", QStringLiteral("__x0041__"),
         QStringLiteral("__x005F_x0041__")},
        {"control then lookalike", QStringLiteral("\x01_x0041_"),
         QStringLiteral("_x0001__x005F_x0041_")},
        // The escape of the character after "_xHHHH" starts with the "_" that
        // would complete a lookalike.
        {"lookalike completed by a control's escape", QStringLiteral("_x001D\x01"),
         QStringLiteral("_x005F_x001D_x0001_")},
        {"lookalike completed by NUL's escape", QStringLiteral("_x0041") + QChar(0),
         QStringLiteral("_x005F_x0041_x0000_")},
        {"lookalike completed by U+FFFF's escape", QStringLiteral("_X0041") + QChar(0xFFFF),
         QStringLiteral("_x005F_X0041_xFFFF_")},
        {"tab completes nothing", QStringLiteral("_x0041\t"), QStringLiteral("_x0041\t")},
        {"no closing underscore", QStringLiteral("_x0041"), QStringLiteral("_x0041")},
        {"no opening underscore", QStringLiteral("x0041_"), QStringLiteral("x0041_")},
        {"not hex", QStringLiteral("_x00G1_"), QStringLiteral("_x00G1_")},
        {"too short", QStringLiteral("_x041_"), QStringLiteral("_x041_")},
    };
    return cases;
}

QString lookalikesAtTheLimit() {
    // 32767 / 7 is exactly 4681, so the text fills the limit with whole lookalikes and no
    // remainder. Stored, it takes 4681 * 13 = 60853 characters, which a check of the stored length
    // instead of the shown one would wrongly refuse.
    return QStringLiteral("_x0041_").repeated(32767 / 7);
}

// A number may have 15 significant digits and 20 decimal places at most. Trailing zeros count as
// significant, leading ones do not: "1234567.89012345" has 7 + 8 = 15 digits and is a number,
// "12345678.90123450" has 16 and stays text. "0.00000123456789012345" passes with 5 zeros and 15
// digits, 20 places in all; one more zero makes 21 and fails.
const QList<NumberCase>& numberCases() {
    // Differs from 0 places: whole numbers up to 11 digits, the minus sign not counted, keep the
    // General format, while those of 12 to 15 digits ask for a format with 0 places.
    constexpr int general = -1;
    // The value alone would lose how a text was written, so the places carry it: "117918.70" is
    // the double 117918.7 with 2 places, which shows the last zero again. Forms that no such
    // format gives back, such as "0123", "+5", "1e5", ".5" or "-0", must stay text, as must dates,
    // formulas, blanks around a number and digits of other scripts.
    static const QList<NumberCase> cases = {
        {"zero", QStringLiteral("0"), true, 0.0, general},
        {"integer", QStringLiteral("42"), true, 42.0, general},
        {"negative", QStringLiteral("-17"), true, -17.0, general},
        {"11 digits stay General", QStringLiteral("12345678901"), true, 12345678901.0, general},
        {"negative 11 digits", QStringLiteral("-12345678901"), true, -12345678901.0, general},
        {"12 digits need 0", QStringLiteral("123456789012"), true, 123456789012.0, 0},
        {"15 digits", QStringLiteral("999999999999999"), true, 999999999999999.0, 0},
        {"16 digits", QStringLiteral("1234567890123456"), false, 0.0, general},
        {"16 digits, trailing zeros count", QStringLiteral("1000000000000000"), false, 0.0,
         general},
        {"decimal keeps its places", QStringLiteral("117918.70"), true, 117918.7, 2},
        {"one place", QStringLiteral("0.1"), true, 0.1, 1},
        {"zero with places", QStringLiteral("0.000"), true, 0.0, 3},
        {"negative decimal", QStringLiteral("-0.5"), true, -0.5, 1},
        {"leading zeros after point are not significant", QStringLiteral("0.00000123456789012345"),
         true, 1.23456789012345e-6, 20},
        {"21 places with 15 significant digits", QStringLiteral("0.000000123456789012345"), false,
         0.0, general},
        {"and a trailing zero is the 16th", QStringLiteral("0.000000000000001234567890123450"),
         false, 0.0, general},
        {"15 significant with point", QStringLiteral("1234567.89012345"), true, 1234567.89012345,
         8},
        {"16 significant with point", QStringLiteral("1234567.890123456"), false, 0.0, general},
        {"trailing zero makes 16", QStringLiteral("12345678.90123450"), false, 0.0, general},
        // Spreadsheets show number formats to 20 places at most: a longer
        // decimal would show rounded, so it stays the text it was.
        {"21 places", QStringLiteral("0.000000000000000000012"), false, 0.0, general},
        {"negative with 30 places", QStringLiteral("-0.000000000000000000000000000001"), false, 0.0,
         general},
        {"20 places", QStringLiteral("0.00000000000000000001"), true, 1e-20, 20},
        {"nearest double", QStringLiteral("0.3"), true, 0.3, 1},
        {"negative zero", QStringLiteral("-0"), false, 0.0, general},
        {"negative zero with places", QStringLiteral("-0.00"), false, 0.0, general},
        {"leading zero", QStringLiteral("0123"), false, 0.0, general},
        {"double zero", QStringLiteral("00"), false, 0.0, general},
        {"leading zero before point", QStringLiteral("00.5"), false, 0.0, general},
        {"plus sign", QStringLiteral("+5"), false, 0.0, general},
        {"plus formula", QStringLiteral("+1"), false, 0.0, general},
        {"exponent", QStringLiteral("1e5"), false, 0.0, general},
        {"date", QStringLiteral("2026-01-23"), false, 0.0, general},
        {"leading blank", QStringLiteral(" 12"), false, 0.0, general},
        {"trailing blank", QStringLiteral("12 "), false, 0.0, general},
        {"boolean word", QStringLiteral("TRUE"), false, 0.0, general},
        {"NaN", QStringLiteral("NaN"), false, 0.0, general},
        {"inf", QStringLiteral("inf"), false, 0.0, general},
        {"no integer part", QStringLiteral(".5"), false, 0.0, general},
        {"no fraction digits", QStringLiteral("5."), false, 0.0, general},
        {"minus alone", QStringLiteral("-"), false, 0.0, general},
        {"double minus", QStringLiteral("--5"), false, 0.0, general},
        {"comma decimal", QStringLiteral("1,5"), false, 0.0, general},
        {"two points", QStringLiteral("1.2.3"), false, 0.0, general},
        {"hex", QStringLiteral("0x1A"), false, 0.0, general},
        {"formula", QStringLiteral("=SUM(A1:A9)"), false, 0.0, general},
        {"at sign", QStringLiteral("@x"), false, 0.0, general},
        {"error literal", QStringLiteral("#N/A"), false, 0.0, general},
        {"Arabic-Indic digits", QString::fromUtf8("\u0661\u0662"), false, 0.0, general},
        {"fullwidth digits", QString::fromUtf8("\uFF11\uFF12"), false, 0.0, general},
        {"very long digits", QString(40, QLatin1Char('1')), false, 0.0, general},
    };
    return cases;
}
