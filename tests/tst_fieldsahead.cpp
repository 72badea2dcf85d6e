// The records a sheet's requests send, made ahead on a worker: each record's
// fields as the table gives them, the A1 name of each field's cell in the
// record's row, and how many of its fields are not empty, in order, across
// blocks and blocks used again.
#include "core/fieldsahead.h"
#include "core/textreader.h"

#include "common/cellnames.h"
#include "common/varianttext.h"

#include <QtTest>

#include <vector>

using namespace harvelo;

namespace {

// Lines of one to five fields, some of them empty, the last one too.
QByteArray makeText(int lines) {
    QByteArray text;
    for (int i = 0; i < lines; ++i) {
        const int fields = 1 + i % 5;
        for (int f = 0; f < fields; ++f) {
            if (f > 0)
                text += ',';
            if ((i + f) % 3 != 0)
                text += "v" + QByteArray::number(i) + "_" + QByteArray::number(f);
        }
        // A line that is all empty fields still needs a byte to be kept.
        if (fields == 1 && i % 3 == 0)
            text += "w";
        text += '\n';
    }
    return text;
}

QString textOf(const QVariant& value) {
    const QString* text = constTextOrNull(value);
    return text ? *text : QStringLiteral("<not a text>");
}

}  // namespace

class TestFieldsAhead : public QObject {
    Q_OBJECT

private slots:
    void recordsNamesAndCells_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("firstRow");
        // One block: decoded as asked for, with no worker.
        QTest::newRow("one block") << 300 << 0 << 300 << 1;
        QTest::newRow("several blocks") << 1300 << 0 << 1300 << 1;
        // More blocks than are ever in flight, so blocks are used again, from
        // a later record and into rows whose names grow a digit (A9999, A10000).
        QTest::newRow("blocks used again, rows past 9999") << 13000 << 500 << 12000 << 0;
    }
    void recordsNamesAndCells() {
        QFETCH(int, lines);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(int, firstRow);
        const Result<LineTable> read = parseTextLines(makeText(lines));
        QVERIFY(read.ok());
        const LineTable& table = read.value();
        QCOMPARE(table.count(), lines);

        FieldsAhead ahead(table, first, count, firstRow);
        std::vector<QString> expected;
        for (int k = 0; k < count; ++k) {
            const int want = table.fields(first + k, expected);
            const FieldsAhead::Record record = ahead.next();
            QCOMPARE(record.count, want);
            int cells = 0;
            for (int f = 0; f < want; ++f) {
                QCOMPARE(textOf(record.fields[f]), expected[size_t(f)]);
                QCOMPARE(textOf(record.names[f]), cellName(firstRow + k, f));
                cells += expected[size_t(f)].isEmpty() ? 0 : 1;
            }
            QCOMPARE(record.cells, cells);
        }
    }
};

QTEST_GUILESS_MAIN(TestFieldsAhead)
#include "tst_fieldsahead.moc"
