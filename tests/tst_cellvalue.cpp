// The pure pieces of the spreadsheet server: how a field's text is stored, how
// a cell reference is read, and which texts a cell refuses.
#include "automation/automationobject.h"
#include "automation/serverregistry.h"
#include "automation/valuearray.h"
#include "common/typedvalue.h"
#include "spreadsheet/cellreference.h"
#include "spreadsheet/cellvalue.h"
#include "spreadsheet/installedserver.h"
#include "tests/support/casetables.h"
#include "tests/support/recordingserver.h"
#include "tests/support/testenvironment.h"
#include "xlsx/row.h"

#include <QtTest>

#include <charconv>
#include <clocale>
#include <random>

using namespace harvelo::spreadsheet;
using harvelo::kMaxCellLength;

// Checks how a cell's text becomes a number, a text or nothing, how an A1 reference becomes a row
// and column, how a row stores its cells, and what values reach an installed server. Number and
// reference reading are each tested twice: against tables of expected results, and against a plain
// version kept here, over edge cases and seeded random texts. The row tests write through the xlsx
// Row and read its cells back. The last test sends values through a typing wrapper to a recording
// server and reads its log. The numeric locale and the server registry outlive a test function, so
// the tests that change them put them back.
Q_DECLARE_METATYPE(harvelo::spreadsheet::CellKind)

static_assert(kGeneralFormat == -1, "numberCases() gives the General format as -1");

namespace {

// The number check and the reference reading as they were first written, a
// character at a time with every rule checked in place: the reference for
// the quicker versions, which must give the same answer for every text.
CellValue firstClassifyCell(QStringView text) {
    const auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    // Each power of ten up to 1e22 is exact as a double, and so is an integer of 15 digits, which
    // lies below 2 to the 53rd. One division of two exact values is rounded once, which gives the
    // nearest double. The index is the number of places, so kMaxNumberPlaces must not grow past 22
    // without another method.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    CellValue cell;
    const int size = int(text.size());
    if (size == 0)
        return cell;
    cell.kind = CellKind::Text;
    // The longest number is a sign, a leading zero or the significant digits, a point and the
    // places: with 15 digits and 20 places, 1 + 15 + 1 + 20 = 37 units. Longer texts are Text
    // without a look at their characters.
    if (size > 1 + kMaxSignificantDigits + 1 + kMaxNumberPlaces)
        return cell;
    const char16_t* c = text.utf16();
    const bool negative = c[0] == u'-';
    const int integerStart = negative ? 1 : 0;
    // A zero followed by another digit, as in 00123 or -00, makes the field Text, since a number
    // would drop the zeros. A single zero goes on, as in 0 or 0.5.
    if (c[integerStart] == u'0' && integerStart + 1 < size && isDigit(c[integerStart + 1]))
        return cell;
    quint64 digits = 0;
    int i = integerStart;
    // The subtraction is unsigned, so a character below '0' wraps to a huge value and one
    // comparison refuses both sides. Up to 37 digits may wrap the 64-bit total as well, which does
    // no harm: the count of significant digits refuses such a text before the total is used.
    for (unsigned digit; i < size && (digit = unsigned(c[i]) - u'0') <= 9; ++i)
        digits = digits * 10 + digit;
    const int integerDigits = i - integerStart;
    if (integerDigits == 0)
        return cell;
    int decimals = 0;
    const bool point = i < size;
    if (point) {
        if (c[i] != u'.')
            return cell;
        const int fractionStart = ++i;
        for (unsigned digit; i < size && (digit = unsigned(c[i]) - u'0') <= 9; ++i)
            digits = digits * 10 + digit;
        // Counted to the end of the text, not to where the digits stopped. In 1.2.3 the loop stops
        // at the second point, so i differs from size and the text is refused; 1. has no places
        // and is refused too.
        decimals = size - fractionStart;
        if (i != size || decimals == 0 || decimals > kMaxNumberPlaces)
            return cell;
    }
    // Zeros before the first other digit do not count, but zeros at the end do. For 0.00573 the
    // five places less two zeros leave 3 significant digits, while 1. with twenty zeros has 21 and
    // becomes Text. A zero value leaves 0, which is how -0 and -0.0 are found and kept as Text.
    int significant = integerDigits + decimals;
    if (c[integerStart] == u'0') {
        significant = decimals;
        for (int k = integerStart + 2; k < size && c[k] == u'0'; ++k)
            --significant;
    }
    if (significant > kMaxSignificantDigits || (significant == 0 && negative))
        return cell;
    const double value = double(digits) / kPowers[decimals];
    cell.kind = CellKind::Number;
    cell.number = negative ? -value : value;
    // A written point fixes the places, so 1.50 keeps two although its value is 1.5. A whole
    // number takes General while it is short enough, then the format with 0 places, because
    // General shows long numbers with an exponent.
    if (point)
        cell.decimals = decimals;
    else
        cell.decimals = integerDigits <= kMaxGeneralDigits ? kGeneralFormat : 0;
    return cell;
}

// Reads up to three letters, then up to seven digits, then requires the end of the text. The order
// of the checks decides which reason a text with several faults gets, and the comparison below
// includes the wording, so reordering them changes results.
CellReference firstParseCellReference(QStringView text) {
    const auto refused = [&](const QString& why) {
        CellReference reference;
        // Both values go into one arg() call, which fills the places in a single pass. With
        // chained calls, a text that itself contains %2 would be taken for a place to fill.
        reference.error = QStringLiteral("\"%1\" is not a single cell: %2").arg(text, why);
        return reference;
    };
    const QString lastColumn = QStringLiteral("the last column is XFD");
    const QString rows = QStringLiteral("rows run from 1 to 1048576");
    const char16_t* c = text.utf16();
    const int size = int(text.size());
    int i = 0;
    int column = 0;
    for (; i < size; ++i) {
        // Setting bit 0x20 folds A to Z onto a to z, and the unsigned subtraction sends everything
        // else to 26 or more. À (0xC0) becomes 0xE0, which is 127 past 'a', so it ends the
        // letters.
        const unsigned small = unsigned(c[i] | 0x20) - u'a';
        if (small >= 26)
            break;
        if (i == 3)
            return refused(lastColumn);
        // Letters count from 1, as there is no zero letter: BA is 2 * 26 + 1 = 53, and XFD is 24 *
        // 676 + 6 * 26 + 4 = 16384. Three letters reach 18278 at most, so the limit on columns
        // still has to be checked afterwards.
        column = column * 26 + int(small) + 1;
    }
    const int letters = i;
    int row = 0;
    for (unsigned digit; i < size && (digit = unsigned(c[i]) - u'0') <= 9; ++i) {
        // An eighth digit is refused before it is added, so the row stays at or below 9999999 and
        // cannot overflow an int.
        if (i - letters == 7)
            return refused(rows);
        row = row * 10 + int(digit);
    }
    const int digits = i - letters;
    // The order matters: c[letters] is read when at least one digit is known to be there. A0 has
    // the right shape but row 0, so its error names the range of rows; A01 gives row 1 and gets
    // the general message about A1 style.
    if (letters == 0 || digits == 0 || i != size || c[letters] == u'0') {
        if (letters > 0 && digits > 0 && i == size && row == 0)
            return refused(rows);
        return refused(QStringLiteral("write a column and a row in A1 style, such as \"B7\""));
    }
    if (column > kMaxColumns)
        return refused(lastColumn);
    if (row > kMaxRows)
        return refused(rows);
    CellReference reference;
    // The text counts from 1 and the result from 0: B7 becomes row 6, column 1.
    reference.row = row - 1;
    reference.column = column - 1;
    return reference;
}

// A random text of up to `longest` characters drawn from `alphabet`.
QString randomText(std::mt19937_64& random, const QString& alphabet, int longest) {
    QString text;
    // The length runs from 0 to longest inclusive, so empty texts occur. A character repeated in
    // the alphabet is drawn more often. The engine's raw output is the same on every platform for
    // a given seed, unlike that of the standard distributions, so a failing text comes back on the
    // next run.
    for (int length = int(random() % unsigned(longest + 1)); length > 0; --length)
        text += alphabet[int(random() % unsigned(alphabet.size()))];
    return text;
}

}  // namespace

// Qt Test runs the private slots in order and calls a slot ending in _data before the test of the
// same name, once, to fill its table. The test then runs once for each row. The names and types
// given to addColumn must match those in QFETCH.
class TestCellValue : public QObject {
    Q_OBJECT

private slots:
    void classifies_data();
    void classifies();
    void decimalPointIgnoresLocale();
    void numbersAreTheNearestDouble();
    void classifiesAsTheFirstWayDid();
    void formatCodes_data();
    void formatCodes();
    void references_data();
    void references();
    void readsReferencesAsTheFirstWayDid();
    void refusedTexts_data();
    void refusedTexts();
    void rowKeepsLastWritePerColumn();
    void installedServerGetsTypedValues_data();
    void installedServerGetsTypedValues();
};

void TestCellValue::classifies_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<CellKind>("kind");
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("decimals");

    QTest::newRow("empty") << "" << CellKind::Empty << 0.0 << int(kGeneralFormat);
    // A case that is not a number expects Text. Its value and places still fill the columns, but
    // classifies() does not compare them.
    for (const NumberCase& c : numberCases()) {
        QTest::newRow(c.name) << c.text << (c.number ? CellKind::Number : CellKind::Text) << c.value
                              << c.places;
    }
}

void TestCellValue::classifies() {
    QFETCH(QString, text);
    QFETCH(CellKind, kind);
    QFETCH(double, number);
    QFETCH(int, decimals);

    const CellValue cell = classifyCell(text);
    QCOMPARE(cell.kind, kind);
    if (kind == CellKind::Number) {
        // Exact: the double nearest to the decimal, not a sum of digit steps.
        QCOMPARE(cell.number, number);
        QCOMPARE(cell.decimals, decimals);
    }
}

// Random decimals of every shape a number may take (up to 15 significant
// digits, up to 20 places, leading and trailing zeros, a sign) must give the
// very double the standard library's correctly rounded parser gives.
void TestCellValue::numbersAreTheNearestDouble() {
    std::mt19937_64 random(20261215);
    const auto below = [&](int n) { return int(random() % unsigned(n)); };
    for (int round = 0; round < 200000; ++round) {
        std::string text = below(4) == 0 ? "-" : "";
        const int leadingZeros = below(5) == 0 ? 1 + below(12) : 0;
        const int significant = 1 + below(15);
        // -1 means no point; otherwise this is how many digits stand before it, from none to all.
        // With the digits 573, 1 gives 5.73, 0 with two leading zeros gives 0.00573, and 3 gives
        // 573. whose bare point is removed below, as a number may not end in one.
        const int pointAfter = below(3) == 0 ? -1 : below(significant + 1);
        std::string digits = std::to_string(1 + below(9));
        while (int(digits.size()) < significant)
            digits += char('0' + below(10));
        std::string number;
        if (pointAfter < 0) {
            number = digits;
        } else {
            const std::string integer =
                pointAfter == 0 ? "0" : digits.substr(0, size_t(pointAfter));
            // Zeros after the point only lead when the integer part is 0.
            const size_t zeros = pointAfter == 0 ? size_t(leadingZeros) : 0;
            number = integer + "." + std::string(zeros, '0') + digits.substr(size_t(pointAfter));
            if (number.back() == '.')
                number.pop_back();
        }
        text += number;
        // Twelve leading zeros and 15 digits can make 27 places. A text with more places than the
        // limit is Text by rule, so it has no double to compare and the round is skipped.
        if (text.size() > 46 || (number.find('.') != std::string::npos &&
                                 text.size() - text.find('.') - 1 > size_t(kMaxNumberPlaces)))
            continue;

        const CellValue cell = classifyCell(QString::fromStdString(text));
        double expected = 0;
        // from_chars ignores the locale and rounds correctly, so it can serve as the expected
        // value. The comparison below uses ==, so a difference in the last bit fails.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        QVERIFY2(cell.kind == CellKind::Number, text.c_str());
        QVERIFY2(cell.number == expected, text.c_str());
    }
}

// Texts at the edges of the rules, and random texts of digits, points,
// signs and a few other characters, classified as the first version did.
void TestCellValue::classifiesAsTheFirstWayDid() {
    QStringList texts = {"0",  "-0",   "-0.0",  "0.0", "00",  "-00", "0.", ".0",   "-", "-.5",
                         "1.", "1..2", "1.2.3", "+1",  "1e5", " 1",  "1 ", "0x1F", "٣", "１"};
    const QString fifteen = QStringLiteral("123456789012345");
    // These pairs straddle the limits: 15 and 16 significant digits, 20 and 21 places, 37 and 38
    // units. 1234567.12345678 has 7 + 8 = 15 digits and is a number; one more digit makes it Text.
    texts << fifteen << fifteen + "6"
          << "-" + fifteen << fifteen.left(11) << fifteen.left(12) << "0." + fifteen
          << "0." + fifteen + "6"
          << "0.000" + fifteen << "1234567.12345678"
          << "1234567.123456789"
          << "0." + QString(19, QLatin1Char('0')) + "1"
          << "0." + QString(20, QLatin1Char('0')) + "1"
          << "1." + QString(20, QLatin1Char('0')) << "1." + QString(21, QLatin1Char('0'))
          << "-0." + QString(20, QLatin1Char('0')) << QString(37, QLatin1Char('1'))
          << "-" + QString(36, QLatin1Char('9')) << QString(38, QLatin1Char('1'));
    std::mt19937_64 random(20261219);
    // Zeros and points are repeated so that leading zeros, trailing zeros and second points come
    // up often. U+0663 is a digit in Unicode but not one of 0 to 9, so it must make a text.
    const QString alphabet = QStringLiteral("0000123456789..-e x\u0663");
    // Texts of up to 8 units are often valid numbers, while those of up to 40 also pass the limit
    // on length.
    for (int round = 0; round < 200000; ++round)
        texts << randomText(random, alphabet, round % 2 ? 8 : 40);
    for (const QString& text : texts) {
        const CellValue cell = classifyCell(text);
        const CellValue first = firstClassifyCell(text);
        QVERIFY2(cell.kind == first.kind, qPrintable(text));
        QVERIFY2(cell.number == first.number, qPrintable(text));
        // Checked apart because == holds 0.0 and -0.0 to be equal.
        QVERIFY2(std::signbit(cell.number) == std::signbit(first.number), qPrintable(text));
        QVERIFY2(cell.decimals == first.decimals, qPrintable(text));
    }
}

void TestCellValue::decimalPointIgnoresLocale() {
    const QByteArray chosen = decimalCommaLocale();
    if (chosen.isEmpty())
        SKIP_OUTSIDE_CI(kNoDecimalCommaLocale);
    QVERIFY(std::setlocale(LC_NUMERIC, chosen.constData()));
    const CellValue point = classifyCell(u"1.5");
    const CellValue comma = classifyCell(u"1,5");
    // The locale belongs to the whole process. It is set back before any result is compared,
    // because a failing QCOMPARE returns at once and would leave the decimal comma to the tests
    // that follow.
    std::setlocale(LC_NUMERIC, "C");
    QCOMPARE(point.kind, CellKind::Number);
    QCOMPARE(point.number, 1.5);
    QCOMPARE(comma.kind, CellKind::Text);
}

void TestCellValue::formatCodes_data() {
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("code");
    // General has an empty code. Other formats are a 0, followed when there are places by a point
    // and one zero for each.
    QTest::newRow("General") << kGeneralFormat << QByteArray();
    QTest::newRow("integer") << 0 << QByteArray("0");
    QTest::newRow("two places") << 2 << QByteArray("0.00");
    QTest::newRow("most places") << kMaxDecimalPlaces << "0." + QByteArray(kMaxDecimalPlaces, '0');
}

void TestCellValue::formatCodes() {
    QFETCH(int, decimals);
    QFETCH(QByteArray, code);
    QCOMPARE(numberFormatCode(decimals), code);
}

// Rows and columns are counted from 0, so AA10 is row 9, column 26. A refused text has 0 and 0 as
// fillers, which are not compared.
void TestCellValue::references_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::newRow("A1") << "A1" << true << 0 << 0;
    QTest::newRow("A2") << "A2" << true << 1 << 0;
    QTest::newRow("Z9") << "Z9" << true << 8 << 25;
    QTest::newRow("AA10") << "AA10" << true << 9 << 26;
    QTest::newRow("AZ1") << "AZ1" << true << 0 << 51;
    QTest::newRow("BA1") << "BA1" << true << 0 << 52;
    QTest::newRow("last cell") << "XFD1048576" << true << 1048575 << 16383;
    QTest::newRow("lower case") << "xfd7" << true << 6 << 16383;
    QTest::newRow("row 0") << "A0" << false << 0 << 0;
    QTest::newRow("past XFD") << "XFE1" << false << 0 << 0;
    QTest::newRow("four letters") << "AAAA1" << false << 0 << 0;
    QTest::newRow("past last row") << "A1048577" << false << 0 << 0;
    QTest::newRow("eight digits") << "A10000001" << false << 0 << 0;
    QTest::newRow("digits first") << "1A" << false << 0 << 0;
    QTest::newRow("empty") << "" << false << 0 << 0;
    QTest::newRow("letters only") << "A" << false << 0 << 0;
    QTest::newRow("digits only") << "12" << false << 0 << 0;
    QTest::newRow("area") << "A1:B2" << false << 0 << 0;
    QTest::newRow("absolute") << "$A$1" << false << 0 << 0;
    QTest::newRow("leading zero row") << "A01" << false << 0 << 0;
    QTest::newRow("blank") << " A1" << false << 0 << 0;
    QTest::newRow("R1C1") << "R1C1" << false << 0 << 0;
    QTest::newRow("lower case first cell") << "a1" << true << 0 << 0;
    QTest::newRow("last row") << "A1048576" << true << 1048575 << 0;
    QTest::newRow("three letters") << "AAA1" << true << 0 << 702;
    QTest::newRow("three letters past XFD") << "ZZZ1" << false << 0 << 0;
    QTest::newRow("last column, row 0") << "XFD0" << false << 0 << 0;
    // Four units are read as digits at once: a unit that is a digit plus
    // 0x100 (İ is U+0130, Ĺ U+0139) must not pass for one.
    QTest::newRow("dotted capital I among the digits")
        << QString::fromUtf8("B1İ23") << false << 0 << 0;
    QTest::newRow("dotless i first") << QString::fromUtf8("Bı234") << false << 0 << 0;
    QTest::newRow("L with acute last") << QString::fromUtf8("AA99Ĺ") << false << 0 << 0;
    QTest::newRow("U+0239 after four digits") << QString::fromUtf8("C1234ȹ") << false << 0 << 0;
}

void TestCellValue::references() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, row);
    QFETCH(int, column);

    const CellReference reference = parseCellReference(text);
    QCOMPARE(reference.ok(), valid);
    if (valid) {
        QCOMPARE(reference.row, row);
        QCOMPARE(reference.column, column);
        // The way back: the name built from the expected row and column must be the text again, in
        // upper case because lower case is accepted on reading.
        QCOMPARE(cellName(row, column), text.toUpper());
    } else {
        QVERIFY2(reference.error.contains(QLatin1Char('"') + text + QLatin1Char('"')),
                 qPrintable(reference.error));
    }
}

// References at the edges, and random texts of letters and digits (and a
// few other characters), read as the first version read them: the same cell
// or the same refusal.
void TestCellValue::readsReferencesAsTheFirstWayDid() {
    // Around the last column, XEZ is 16380 and still valid although its last letter is past D,
    // while XFE is 16385 and refused: the column must be compared as a number, not letter by
    // letter.
    QStringList texts = {"XFD1048576", "xfd1048576", "XFD1048577", "XFE1",     "XFD0",
                         "A0",         "A01",        "a1",         "AAAA1",    "AAA1",
                         "ZZZ1",       "XEZ1",       "A1048576",   "A1048577", "A9999999",
                         "A10000000",  "A1234567",   "",           "A",        "1",
                         "A1A",        "A-1",        "\u00C01",    "A\u0661"};
    // Four digits are read at once: a unit just below '0', just above '9' or
    // far above, in each of the four places.
    texts += QStringList{"A/234", "A1/34",      "A12/4",      "A123/",   "A:234",
                         "A12:4", "A\uFFFD234", "A123\uFFFD", "AB1234/", "A1234567/"};
    std::mt19937_64 random(20261220);
    const QString alphabet = QStringLiteral("AXFDEZaxfdz0001234567899$:/\u00E9\uFFFD");
    for (int round = 0; round < 200000; ++round)
        texts << randomText(random, alphabet, round % 2 ? 6 : 12);
    for (const QString& text : texts) {
        const CellReference reference = parseCellReference(text);
        const CellReference first = firstParseCellReference(text);
        QVERIFY2(reference.ok() == first.ok(), qPrintable(text));
        // The wording is compared too, so the quicker version must pick the same reason when
        // several apply.
        QCOMPARE(reference.error, first.error);
        if (first.ok()) {
            QVERIFY2(reference.row == first.row, qPrintable(text));
            QVERIFY2(reference.column == first.column, qPrintable(text));
        }
    }
}

void TestCellValue::refusedTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");  // empty when the text is accepted

    const QString emoji = QString::fromUtf8("\U0001F600");
    QTest::newRow("at the limit") << QString(kMaxCellLength, QLatin1Char('a')) << QString();
    QTest::newRow("one past the limit")
        << QString(kMaxCellLength + 1, QLatin1Char('a')) << "at most 32767";
    // Excel counts UTF-16 units: 16,384 emoji are 32,768 units.
    QTest::newRow("surrogate pairs count twice") << emoji.repeated(16384) << "at most 32767";
    QTest::newRow("control characters at the limit")
        << QString(kMaxCellLength, QChar(u'\r')) << QString();
    // Counted as the spreadsheet counts them, not after escaping for the file.
    QTest::newRow("lookalikes at the limit") << lookalikesAtTheLimit() << QString();
    QTest::newRow("unpaired high surrogate")
        << QString(QChar(0xD83D)) + QStringLiteral("x") << "unpaired";
    QTest::newRow("unpaired low surrogate") << QString(QChar(0xDE00)) << "unpaired";
    QTest::newRow("high surrogate at the end")
        << QStringLiteral("ab") + QChar(0xD83D) << "unpaired";
    // Texts are looked through four units at a time: a surrogate is found in
    // every place of a group and in the units after the last whole group.
    for (int at = 0; at < 9; ++at) {
        QString text(9, QLatin1Char('a'));
        text[at] = QChar(0xDE00);
        QTest::addRow("lone surrogate at unit %d of 9", at + 1) << text << "unpaired";
        // Replacing one unit by an emoji's two makes the text 10 units long, with a valid pair
        // starting at each place in turn. Some pairs straddle two groups of four, and these must
        // not be taken for two lone halves.
        text.replace(at, 1, emoji);
        QTest::addRow("a pair from unit %d of 10", at + 1) << text << QString();
    }
    // Eight units at a time too, the last block ending with the text: every
    // place of texts as long as the blocks and a little longer.
    for (int length : {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24}) {
        for (int at = 0; at < length; ++at) {
            QString text(length, QLatin1Char('b'));
            // With at no higher than 23, this stays within D800 to D817, all high surrogates. A b
            // or the end of the text follows, never a low surrogate, so each one is unpaired.
            text[at] = QChar(0xD800 + at);
            QTest::addRow("lone surrogate at unit %d of %d", at + 1, length) << text << "unpaired";
        }
    }
}

void TestCellValue::refusedTexts() {
    QFETCH(QString, text);
    QFETCH(QString, error);

    harvelo::xlsx::Row row;
    row.reset(1);
    const harvelo::xlsx::Status status = row.setText(0, text);
    if (error.isEmpty()) {
        QVERIFY2(status.ok(), qPrintable(status.message()));
        QCOMPARE(row.cells().size(), size_t(1));
        QCOMPARE(row.text(row.cells()[0]), QStringView(text));
    } else {
        QVERIFY2(status.message().contains(error), qPrintable(status.message()));
        // A refused text must leave no cell behind, not even an empty or shortened one.
        QVERIFY(row.isEmpty());
    }
}

void TestCellValue::rowKeepsLastWritePerColumn() {
    harvelo::xlsx::Row row;
    row.reset(4);
    QVERIFY(row.setText(3, u"first").ok());
    row.setNumber(1, 1.0, kGeneralFormat);
    row.setEmpty(9);  // nothing there to clear
    QVERIFY(row.setText(3, u"second").ok());
    row.setNumber(0, 2.5, 1);
    QVERIFY(row.setText(2, u"gone").ok());
    row.setEmpty(2);
    // The columns were written as 3, 1, 3, 0, 2, with 2 cleared again. Once settled, the cells
    // must be in column order, one for each column, with the last text in 3 and nothing left for 2
    // or 9.
    row.settle();

    QCOMPARE(row.index(), 4);
    const std::vector<harvelo::xlsx::RowCell>& cells = row.cells();
    QCOMPARE(int(cells.size()), 3);
    QCOMPARE(cells[0].column, 0);
    QCOMPARE(cells[0].number, 2.5);
    QCOMPARE(cells[1].column, 1);
    QCOMPARE(cells[2].column, 3);
    QCOMPARE(row.text(cells[2]).toString(), QStringLiteral("second"));

    row.reset(5);
    QVERIFY(row.isEmpty());
}

// The expected texts are lines of the recording server's log. A number is sent as a number, so
// 117918.70 arrives as 117918.7. Other texts get an apostrophe in front, which Excel takes as a
// mark for text and not as content; that is why 'x needs a second one. An empty field gets none.
void TestCellValue::installedServerGetsTypedValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("kept");  // sent as a text the conversion keeps
    QTest::addColumn<QString>("sent");
    QTest::newRow("number") << "117918.70" << false << "Range put Value(117918.7)";
    QTest::newRow("negative whole number") << "-42" << false << "Range put Value(-42)";
    QTest::newRow("leading zeros") << "00123" << false << "Range put Value(\"'00123\")";
    QTest::newRow("a date to Excel") << "1/2" << false << "Range put Value(\"'1/2\")";
    QTest::newRow("a formula to Excel") << "=A1" << false << "Range put Value(\"'=A1\")";
    QTest::newRow("apostrophe of its own") << "'x" << false << "Range put Value(\"''x\")";
    QTest::newRow("Vietnamese") << "Nguyễn Văn Ánh" << false
                                << "Range put Value(\"'Nguyễn Văn Ánh\")";
    // A field its column reads two ways: text, whatever it looks like.
    QTest::newRow("a kept text") << "1.234" << true << "Range put Value(\"'1.234\")";
    QTest::newRow("empty") << "" << false << "Range put Value(\"\")";
}

// What an installed spreadsheet program gets for a field: the requests stay
// the conversion's, only the value of each cell is typed.
void TestCellValue::installedServerGetsTypedValues() {
    QFETCH(QString, text);
    QFETCH(bool, kept);
    QFETCH(QString, sent);
    const QVariant value = kept ? QVariant::fromValue(harvelo::KeptText{text}) : QVariant(text);
    const QString recording = QStringLiteral("Test.Recording");
    const QString installed = QStringLiteral("Test.Installed");
    const std::shared_ptr<RecordingLog> log = registerRecordingServer(recording);
    // The installed name leads to a wrapper that types cell values and passes each request on to
    // the recording server, so the log shows what a real program would receive.
    harvelo::automation::ServerRegistry::add(
        installed,
        withTypedCellValues(
            [recording](const harvelo::automation::ServerOptions& options, QString* error) {
                return harvelo::automation::ServerRegistry::create(recording, options, error);
            }));
    {
        // The inner block ends the application object's life before the log is read, so the count
        // of live objects at the end can show whether the sheet and ranges reached through it were
        // released.
        harvelo::automation::AutomationObject app(installed);
        harvelo::automation::AutomationObject* sheet = app.querySubObject("ActiveSheet");
        QVERIFY(sheet);
        harvelo::automation::AutomationObject* range =
            sheet->querySubObject("Range(QVariant,QVariant)", QStringLiteral("B2"));
        QVERIFY(range);
        QVERIFY(range->dynamicCall("SetValue(const QVariant&)", value).isValid());
        QVERIFY(sheet->dynamicCall("SetName(const QString&)", text).isValid());
        // A block's values are typed one by one; an empty one stays empty.
        harvelo::automation::ValueArray block;
        block.rows = 1;
        block.columns = 2;
        block.values = {value, QVariant()};
        harvelo::automation::AutomationObject* area =
            sheet->querySubObject("Range(QVariant,QVariant)", QStringLiteral("B2:C2"));
        QVERIFY(area);
        QVERIFY(
            area->dynamicCall("SetValue(const QVariant&)", QVariant::fromValue(block)).isValid());
    }
    // The wrapper's name goes first, as its factory creates servers under the recording name.
    harvelo::automation::ServerRegistry::remove(installed);
    harvelo::automation::ServerRegistry::remove(recording);
    // Three writes are expected in the order made: the cell, the sheet's name, the block. value()
    // gives an empty string for a missing line, so a lost write fails the comparison instead of
    // reading past the list.
    const QStringList writes = log->lines.filter(QStringLiteral(" put "));
    QCOMPARE(writes.value(0), sent);
    // Only a cell's value is typed: a sheet's name goes as it is.
    QCOMPARE(writes.value(1),
             QStringLiteral("ActiveSheet put Name(%1)").arg(describeVariant(text)));
    // Takes what stands between the parentheses: Range put Value(-42) gives -42, and the block's
    // line must then hold {-42,empty}.
    const QString typed = sent.mid(sent.indexOf('(') + 1).chopped(1);
    QCOMPARE(writes.value(2), QStringLiteral("Range put Value({%1,empty})").arg(typed));
    QCOMPARE(log->liveObjects, 0);
}

// Makes a main() with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestCellValue)
#include "tst_cellvalue.moc"
