#include "core/texttable.h"
#include "workbookreader.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace harvelo;

class TestTextTable : public QObject {
    Q_OBJECT

private slots:
    void outputPath_data();
    void outputPath();

    void readsEncodingsAndLineEnds_data();
    void readsEncodingsAndLineEnds();
    void refusesBadText_data();
    void refusesBadText();
    void emptyFilesGiveNoLines_data();
    void emptyFilesGiveNoLines();
    void unreadableSourceIsAnError_data();
    void unreadableSourceIsAnError();
    void keepsEveryLineUpToTheRowLimit();
    void refusesMoreLinesThanRows();

    void splitFields_data();
    void splitFields();

    void cellReference_data();
    void cellReference();
    void cellReferenceLimits_data();
    void cellReferenceLimits();

private:
    static QStringList lines(const LineTable& table) {
        QStringList out;
        for (int i = 0; i < table.count(); ++i)
            out << table.line(i);
        return out;
    }
};

void TestTextTable::outputPath_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    QTest::newRow("extension") << "C:/data/list.txt"
                               << "C:/data/list.xlsx";
    QTest::newRow("txt folder untouched") << "C:/txt/list.txt"
                                          << "C:/txt/list.xlsx";
    QTest::newRow("capital extension") << "C:/data/LIST.TXT"
                                       << "C:/data/LIST.xlsx";
    QTest::newRow("mixed case") << "/home/u/a.TxT"
                                << "/home/u/a.xlsx";
    QTest::newRow("txt inside the name") << "/d/mytxt.txt"
                                         << "/d/mytxt.xlsx";
    QTest::newRow("only the last extension") << "a.txt.txt"
                                             << "a.txt.xlsx";
    QTest::newRow("no extension") << "notes"
                                  << "notes.xlsx";
    QTest::newRow("other extension") << "/d/data.csv"
                                     << "/d/data.csv.xlsx";
    QTest::newRow("already xlsx") << "/d/book.xlsx"
                                  << "/d/book.xlsx.xlsx";
    QTest::newRow("txt without dot") << "/d/mytxt"
                                     << "/d/mytxt.xlsx";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("vietnamese and spaces") << "/d/Bảng lương.txt"
                                           << "/d/Bảng lương.xlsx";
}

void TestTextTable::outputPath() {
    QFETCH(QString, source);
    QFETCH(QString, output);
    QCOMPARE(outputPathFor(source), output);
    if (!source.isEmpty())
        QVERIFY(outputPathFor(source) != source);
}

void TestTextTable::readsEncodingsAndLineEnds_data() {
    QTest::addColumn<QString>("file");
    const QStringList expected = {"mã,tên", "0123,Nguyễn Văn Ánh", " ", "\"p,q\",x"};
    for (const char* name : {"utf8.txt", "utf8-bom.txt", "utf16le.txt", "utf16be.txt",
                             "utf32le.txt", "utf32be.txt", "crlf.txt", "no-final-newline.txt"})
        QTest::newRow(name) << fixturePath(QStringLiteral("texttable/") + name);
}

void TestTextTable::readsEncodingsAndLineEnds() {
    QFETCH(QString, file);
    Result<LineTable> table = readTextLines(file);
    QVERIFY2(table.ok(), qPrintable(table.error().withLine()));
    // Empty lines use no entry; the line holding one space is kept; quotes stay.
    QCOMPARE(lines(table.value()),
             QStringList({"mã,tên", "0123,Nguyễn Văn Ánh", " ", "\"p,q\",x"}));
    QCOMPARE(table.value().sourceLine(0), 1);
    QCOMPARE(table.value().sourceLine(1), 3);
    QCOMPARE(table.value().sourceLine(3), 5);
}

void TestTextTable::refusesBadText_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("invalid utf-8") << "texttable/invalid-utf8.txt" << qint64(4) << "UTF-8";
    QTest::newRow("nul byte") << "texttable/nul.txt" << qint64(2) << "NUL";
    QTest::newRow("utf-16 lone surrogate")
        << "texttable/utf16-lone-surrogate.txt" << qint64(2) << "UTF-16LE";
}

void TestTextTable::refusesBadText() {
    QFETCH(QString, file);
    QFETCH(qint64, line);
    QFETCH(QString, mentions);
    Result<LineTable> table = readTextLines(fixturePath(file));
    QVERIFY(!table.ok());
    QCOMPARE(table.error().kind, ErrorKind::NotUtf8);
    QCOMPARE(table.error().line, line);
    QVERIFY2(table.error().message.contains(mentions), qPrintable(table.error().message));
}

void TestTextTable::emptyFilesGiveNoLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("empty lines") << QByteArray("\n\r\n\n");
    QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("utf-16 mark only") << QByteArray("\xFF\xFE");
}

void TestTextTable::emptyFilesGiveNoLines() {
    QFETCH(QByteArray, bytes);
    Result<LineTable> table = parseTextLines(bytes);
    QVERIFY(table.ok());
    QCOMPARE(table.value().count(), 0);
    QVERIFY(readTextLines(fixturePath("texttable/empty.txt")).ok());
}

void TestTextTable::unreadableSourceIsAnError_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << fixturePath("texttable/does-not-exist.txt");
    QTest::newRow("folder") << fixturePath("texttable");
    QTest::newRow("no path") << QString();
}

void TestTextTable::unreadableSourceIsAnError() {
    QFETCH(QString, path);
    Result<LineTable> table = readTextLines(path);
    QVERIFY(!table.ok());
    QCOMPARE(table.error().kind, ErrorKind::CannotRead);
    QVERIFY(!table.error().message.isEmpty());
}

void TestTextTable::keepsEveryLineUpToTheRowLimit() {
    // The old fixed table dropped everything after 10,000 lines.
    QByteArray bytes;
    for (int i = 1; i <= kMaxLines; ++i)
        bytes += QByteArray::number(i) + (i % 2 ? "\r\n" : "\n");
    Result<LineTable> table = parseTextLines(bytes);
    QVERIFY2(table.ok(), qPrintable(table.error().withLine()));
    QCOMPARE(table.value().count(), kMaxLines);
    QCOMPARE(table.value().line(10000), QStringLiteral("10001"));
    QCOMPARE(table.value().line(kMaxLines - 1), QString::number(kMaxLines));
}

void TestTextTable::refusesMoreLinesThanRows() {
    QByteArray bytes = "\n";  // an empty first line uses no row but counts for the line number
    for (int i = 0; i <= kMaxLines; ++i)
        bytes += "x\n";
    Result<LineTable> table = parseTextLines(bytes);
    QVERIFY(!table.ok());
    QCOMPARE(table.error().kind, ErrorKind::TooLarge);
    QCOMPARE(table.error().line, qint64(kMaxLines) + 2);
    QVERIFY(table.error().message.contains("1,048,575"));
}

void TestTextTable::splitFields_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("three") << "a,b,c" << QStringList{"a", "b", "c"};
    QTest::newRow("empty middle") << "a,,c" << QStringList{"a", "", "c"};
    QTest::newRow("empty last") << "a,b," << QStringList{"a", "b", ""};
    QTest::newRow("no comma") << "abc" << QStringList{"abc"};
    QTest::newRow("one space") << " " << QStringList{" "};
    QTest::newRow("quotes do not protect") << "\"p,q\"" << QStringList{"\"p", "q\""};
    QTest::newRow("spaces kept") << " a , b " << QStringList{" a ", " b "};
    QTest::newRow("only commas") << ",," << QStringList{"", "", ""};
    QTest::newRow("vietnamese") << "Hà Nội,Đà Nẵng" << QStringList{"Hà Nội", "Đà Nẵng"};
    QTest::newRow("outside the basic plane") << "𝄞,€," << QStringList{"𝄞", "€", ""};
    QTest::newRow("empty line") << "" << QStringList{""};
}

void TestTextTable::splitFields() {
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(harvelo::splitFields(line), fields);

    // The reusing split gives the same fields, whatever its buffers held.
    std::vector<QString> reused = {QStringLiteral("a longer stale field"), QStringLiteral("x")};
    const QByteArray utf8 = line.toUtf8();
    const int count = splitFieldsInto(utf8.constData(), utf8.size(), reused);
    QStringList got;
    for (int i = 0; i < count; ++i)
        got << reused[size_t(i)];
    QCOMPARE(got, fields);
}

void TestTextTable::cellReference_data() {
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
    QTest::newRow("last column, last row") << 16383 << 1048576 << "XFD1048576";
}

void TestTextTable::cellReference() {
    QFETCH(int, field);
    QFETCH(int, row);
    QFETCH(QString, reference);
    Result<QString> ref = harvelo::cellReference(field, row);
    QVERIFY(ref.ok());
    QCOMPARE(ref.value(), reference);
}

void TestTextTable::cellReferenceLimits_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("column past XFD") << 16384 << 2 << "XFD";
    QTest::newRow("row past the sheet") << 0 << 1048577 << "1048577";
    QTest::newRow("row zero") << 0 << 0 << "row 0";
}

void TestTextTable::cellReferenceLimits() {
    QFETCH(int, field);
    QFETCH(int, row);
    QFETCH(QString, mentions);
    Result<QString> ref = harvelo::cellReference(field, row);
    QVERIFY(!ref.ok());
    QCOMPARE(ref.error().kind, ErrorKind::TooLarge);
    QVERIFY2(ref.error().message.contains(mentions), qPrintable(ref.error().message));
}

QTEST_GUILESS_MAIN(TestTextTable)
#include "tst_texttable.moc"
