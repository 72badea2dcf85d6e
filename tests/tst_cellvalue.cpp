// The pure pieces of the spreadsheet server: how a field's text is stored, how
// a cell reference is read, and which texts a cell refuses.
#include "automation/automationobject.h"
#include "automation/serverregistry.h"
#include "spreadsheet/cellreference.h"
#include "spreadsheet/cellvalue.h"
#include "spreadsheet/installedserver.h"
#include "xlsx/row.h"

#include "casetables.h"
#include "recordingserver.h"
#include "testenvironment.h"

#include <QtTest>

#include <charconv>
#include <clocale>
#include <random>

using namespace spreadsheet;
using harvelo::kMaxCellLength;

Q_DECLARE_METATYPE(spreadsheet::CellKind)

static_assert(kGeneralFormat == -1, "numberCases() gives the General format as -1");

class TestCellValue : public QObject {
    Q_OBJECT

private slots:
    void classifies_data();
    void classifies();
    void decimalPointIgnoresLocale();
    void numbersAreTheNearestDouble();
    void formatCodes_data();
    void formatCodes();
    void references_data();
    void references();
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
        if (text.size() > 46 || (number.find('.') != std::string::npos &&
                                 text.size() - text.find('.') - 1 > size_t(kMaxNumberPlaces)))
            continue;

        const CellValue cell = classifyCell(QString::fromStdString(text));
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        QVERIFY2(cell.kind == CellKind::Number, text.c_str());
        QVERIFY2(cell.number == expected, text.c_str());
    }
}

void TestCellValue::decimalPointIgnoresLocale() {
    const QByteArray chosen = decimalCommaLocale();
    if (chosen.isEmpty())
        SKIP_OUTSIDE_CI(kNoDecimalCommaLocale);
    QVERIFY(std::setlocale(LC_NUMERIC, chosen.constData()));
    const CellValue point = classifyCell(u"1.5");
    const CellValue comma = classifyCell(u"1,5");
    std::setlocale(LC_NUMERIC, "C");
    QCOMPARE(point.kind, CellKind::Number);
    QCOMPARE(point.number, 1.5);
    QCOMPARE(comma.kind, CellKind::Text);
}

void TestCellValue::formatCodes_data() {
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QByteArray>("code");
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
        QCOMPARE(cellName(row, column), text.toUpper());
    } else {
        QVERIFY2(reference.error.contains(QLatin1Char('"') + text + QLatin1Char('"')),
                 qPrintable(reference.error));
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
        text.replace(at, 1, emoji);
        QTest::addRow("a pair from unit %d of 10", at + 1) << text << QString();
    }
}

void TestCellValue::refusedTexts() {
    QFETCH(QString, text);
    QFETCH(QString, error);

    xlsx::Row row;
    row.reset(1);
    const xlsx::Status status = row.setText(0, text);
    if (error.isEmpty()) {
        QVERIFY2(status.ok(), qPrintable(status.message()));
        QCOMPARE(row.cells().size(), size_t(1));
        QCOMPARE(row.text(row.cells()[0]), QStringView(text));
    } else {
        QVERIFY2(status.message().contains(error), qPrintable(status.message()));
        QVERIFY(row.isEmpty());
    }
}

void TestCellValue::rowKeepsLastWritePerColumn() {
    xlsx::Row row;
    row.reset(4);
    QVERIFY(row.setText(3, u"first").ok());
    row.setNumber(1, 1.0, kGeneralFormat);
    row.setEmpty(9);  // nothing there to clear
    QVERIFY(row.setText(3, u"second").ok());
    row.setNumber(0, 2.5, 1);
    QVERIFY(row.setText(2, u"gone").ok());
    row.setEmpty(2);
    row.settle();

    QCOMPARE(row.index(), 4);
    const std::vector<xlsx::RowCell>& cells = row.cells();
    QCOMPARE(int(cells.size()), 3);
    QCOMPARE(cells[0].column, 0);
    QCOMPARE(cells[0].number, 2.5);
    QCOMPARE(cells[1].column, 1);
    QCOMPARE(cells[2].column, 3);
    QCOMPARE(row.text(cells[2]).toString(), QStringLiteral("second"));

    row.reset(5);
    QVERIFY(row.isEmpty());
}

void TestCellValue::installedServerGetsTypedValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sent");
    QTest::newRow("number") << "117918.70"
                            << "Range put Value(117918.7)";
    QTest::newRow("negative whole number") << "-42"
                                           << "Range put Value(-42)";
    QTest::newRow("leading zeros") << "00123"
                                   << "Range put Value(\"'00123\")";
    QTest::newRow("a date to Excel") << "1/2"
                                     << "Range put Value(\"'1/2\")";
    QTest::newRow("a formula to Excel") << "=A1"
                                        << "Range put Value(\"'=A1\")";
    QTest::newRow("apostrophe of its own") << "'x"
                                           << "Range put Value(\"''x\")";
    QTest::newRow("Vietnamese") << "Nguyễn Văn Ánh"
                                << "Range put Value(\"'Nguyễn Văn Ánh\")";
    QTest::newRow("empty") << ""
                           << "Range put Value(\"\")";
}

// What an installed spreadsheet program gets for a field: the requests stay
// the conversion's, only the value of each cell is typed.
void TestCellValue::installedServerGetsTypedValues() {
    QFETCH(QString, text);
    QFETCH(QString, sent);
    const QString recording = QStringLiteral("Test.Recording");
    const QString installed = QStringLiteral("Test.Installed");
    const std::shared_ptr<RecordingLog> log = registerRecordingServer(recording);
    automation::ServerRegistry::add(
        installed,
        withTypedCellValues([recording](const automation::ServerOptions& options, QString* error) {
            return automation::ServerRegistry::create(recording, options, error);
        }));
    {
        automation::AutomationObject app(installed);
        automation::AutomationObject* sheet = app.querySubObject("ActiveSheet");
        QVERIFY(sheet);
        automation::AutomationObject* range =
            sheet->querySubObject("Range(QVariant,QVariant)", QStringLiteral("B2"));
        QVERIFY(range);
        QVERIFY(range->dynamicCall("SetValue(const QVariant&)", text).isValid());
        QVERIFY(sheet->dynamicCall("SetName(const QString&)", text).isValid());
    }
    automation::ServerRegistry::remove(installed);
    automation::ServerRegistry::remove(recording);
    const QStringList writes = log->lines.filter(QStringLiteral(" put "));
    QCOMPARE(writes.value(0), sent);
    // Only a cell's value is typed: a sheet's name goes as it is.
    QCOMPARE(writes.value(1),
             QStringLiteral("ActiveSheet put Name(%1)").arg(describeVariant(text)));
    QCOMPARE(log->liveObjects, 0);
}

QTEST_GUILESS_MAIN(TestCellValue)
#include "tst_cellvalue.moc"
