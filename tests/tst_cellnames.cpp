#include "common/cellnames.h"
#include "common/sheetlimits.h"
#include "core/rowcellnames.h"

#include <QtTest>

#include <climits>
#include <string>

using namespace harvelo;

// Cells' A1 names: common/cellnames.h, and core's names of a row.
class TestCellNames : public QObject {
    Q_OBJECT

private slots:
    void cellName_data();
    void cellName();
    void cellNameLimits_data();
    void cellNameLimits();
};

void TestCellNames::cellName_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("reference");
    QTest::newRow("first cell") << 0 << 2 << "A2";
    QTest::newRow("third field, sixth line") << 2 << 7 << "C7";
    QTest::newRow("26th field") << 25 << 2 << "Z2";
    QTest::newRow("27th field") << 26 << 2 << "AA2";
    QTest::newRow("28th field") << 27 << 3 << "AB3";
    QTest::newRow("52nd field") << 51 << 2 << "AZ2";
    QTest::newRow("53rd field") << 52 << 2 << "BA2";
    QTest::newRow("702nd field") << 701 << 2 << "ZZ2";
    QTest::newRow("703rd field") << 702 << 2 << "AAA2";
    // Rows of every length of digits, which are copied four at a time.
    QTest::newRow("three-digit row") << 3 << 999 << "D999";
    QTest::newRow("four-digit row") << 0 << 1000 << "A1000";
    QTest::newRow("five-digit row") << 27 << 54321 << "AB54321";
    QTest::newRow("six-digit row") << 702 << 123456 << "AAA123456";
    QTest::newRow("last column, last row") << 16383 << 1048576 << "XFD1048576";
}

// The one A1 name builder (common/cellnames.h) that the conversion, the
// server and the sheet's XML use.
void TestCellNames::cellName() {
    QFETCH(int, field);
    QFETCH(int, row);
    QFETCH(QString, reference);
    QCOMPARE(harvelo::cellName(row - 1, field), reference);
    QCOMPARE(harvelo::columnName(field) + QString::number(row), reference);
    std::string appended = "x";
    harvelo::appendCellName(appended, row - 1, field);
    QCOMPARE(QString::fromStdString(appended), "x" + reference);
    // Through the names of a row, written over a longer name in place (as the
    // conversion reuses them), after another row and column.
    QString reused = QStringLiteral("XFD1048576+");
    harvelo::RowCellNames names;
    names.setRow(kMaxRows - 1, kMaxColumns);
    names.setName(reused, kMaxColumns - 1);
    names.setRow(row - 1, field + 1);
    names.setName(reused, field);
    QCOMPARE(reused, reference);
}

void TestCellNames::cellNameLimits_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("row");
    QTest::newRow("column past XFD") << 16384 << 2;
    QTest::newRow("row past the sheet") << 0 << 1048577;
    QTest::newRow("row zero") << 0 << 0;
    QTest::newRow("negative column") << -1 << 2;
    // Found by fuzz_cellreference: nothing may overflow for the last int.
    QTest::newRow("last int column") << INT_MAX << 2;
}

// Nothing outside the sheet names a cell.
void TestCellNames::cellNameLimits() {
    QFETCH(int, field);
    QFETCH(int, row);
    QCOMPARE(harvelo::cellName(row - 1, field), QString());
    if (field < 0 || field >= kMaxColumns)
        QCOMPARE(harvelo::columnName(field), QString());
}

QTEST_GUILESS_MAIN(TestCellNames)
#include "tst_cellnames.moc"
