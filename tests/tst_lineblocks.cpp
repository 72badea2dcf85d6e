// Text of several blocks is split into records on the reading workers and
// joined in order: the table must hold what a line-by-line read gives, the
// records' text and the line each starts on, whatever the blocks held.
#include "core/textreader.h"

#include <QtTest>

#include <vector>

using namespace harvelo;

namespace {

// What a line-by-line read keeps: the non-empty lines, without their line
// ends, each with its 1-based line number.
struct Expected {
    QByteArray text;
    std::vector<QByteArray> records;
    std::vector<qint64> lines;
};

enum class Shape { Plain, EmptyLines, CrLf, LongRecords, NoFinalLineEnd, CodePage };

Expected makeText(Shape shape) {
    Expected out;
    // About 30 bytes a line: 300,000 lines are three pieces of reading and
    // some twenty blocks.
    constexpr int kLines = 300000;
    out.text.reserve(kLines * 32);
    for (int i = 1; i <= kLines; ++i) {
        QByteArray line = "r" + QByteArray::number(i) + ",4711.25,2026-01-23,xyz";
        QByteArray record = line;
        if (shape == Shape::EmptyLines && (i % 7 == 3 || i % 1000 < 5))
            line = record = QByteArray();
        if (shape == Shape::LongRecords && i % 20000 == 0)
            line = record = QByteArray(20000, 'x') + ",y";
        if (shape == Shape::CodePage) {
            line += "\xE9";        // é in Windows-1252
            record += "\xC3\xA9";  // and in UTF-8
        }
        const bool last = i == kLines;
        const char* end = shape == Shape::CrLf && i % 3 == 0 ? "\r\n" : "\n";
        out.text += line;
        if (!(last && shape == Shape::NoFinalLineEnd))
            out.text += end;
        if (!record.isEmpty()) {
            out.records.push_back(record);
            out.lines.push_back(i);
        }
    }
    return out;
}

}  // namespace

class TestLineBlocks : public QObject {
    Q_OBJECT
private slots:
    void tableAsLineByLine_data();
    void tableAsLineByLine();
    void faultAfterEmptyLinesNamesItsLine_data();
    void faultAfterEmptyLinesNamesItsLine();
};

void TestLineBlocks::tableAsLineByLine_data() {
    QTest::addColumn<int>("shape");
    QTest::newRow("plain lines") << int(Shape::Plain);
    QTest::newRow("empty lines in every block") << int(Shape::EmptyLines);
    QTest::newRow("CR LF and LF mixed") << int(Shape::CrLf);
    QTest::newRow("records long enough to be checked") << int(Shape::LongRecords);
    QTest::newRow("no line end at the end") << int(Shape::NoFinalLineEnd);
    QTest::newRow("Windows-1252, decoded first") << int(Shape::CodePage);
}

void TestLineBlocks::tableAsLineByLine() {
    QFETCH(int, shape);
    const Expected expected = makeText(Shape(shape));
    TextFormat format;
    if (Shape(shape) == Shape::CodePage)
        format.encoding = TextEncoding::Windows1252;
    const Result<LineTable> read = parseTextLines(expected.text, format);
    QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.error().message));
    const LineTable& table = read.value();
    QCOMPARE(size_t(table.count()), expected.records.size());
    for (int i = 0; i < table.count(); ++i) {
        const QByteArray record(table.lineData(i), table.lineSize(i));
        if (record != expected.records[size_t(i)] ||
            table.sourceLine(i) != expected.lines[size_t(i)])
            QFAIL(qPrintable(QStringLiteral("record %1: \"%2\" on line %3, expected \"%4\" on %5")
                                 .arg(i)
                                 .arg(QString::fromUtf8(record.left(40)))
                                 .arg(table.sourceLine(i))
                                 .arg(QString::fromUtf8(expected.records[size_t(i)].left(40)))
                                 .arg(expected.lines[size_t(i)])));
    }
}

// The blocks before a fault were split on the workers: the line it names
// counts their empty lines too.
void TestLineBlocks::faultAfterEmptyLinesNamesItsLine_data() {
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("line");
    for (const int line : {2, 140001, 299999}) {
        QTest::addRow("bad byte on line %d", line) << QByteArray("a,b\xFF,c") << line;
        QTest::addRow("NUL on line %d", line) << QByteArray("a,\0,c", 5) << line;
    }
}

void TestLineBlocks::faultAfterEmptyLinesNamesItsLine() {
    QFETCH(QByteArray, fault);
    QFETCH(int, line);
    QList<QByteArray> lines = makeText(Shape::EmptyLines).text.split('\n');
    lines[line - 1] = fault;
    const Result<LineTable> read = parseTextLines(lines.join('\n'));
    QVERIFY(!read.ok());
    const Result<LineTable> alone = parseTextLines(fault + '\n');
    QVERIFY(!alone.ok());
    QCOMPARE(read.error().message, alone.error().message);
    QCOMPARE(read.error().line, qint64(line));
}

QTEST_GUILESS_MAIN(TestLineBlocks)
#include "tst_lineblocks.moc"
