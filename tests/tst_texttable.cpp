/*
 * Checks how text becomes a table of records: decoding, line ends, splitting into fields, quoting,
 * sheet limits, and the errors and hints given when a text does not fit. Most tests come in pairs,
 * where a _data slot lists named rows and the slot without that suffix fetches one row and checks
 * it. Bytes go in through parseTextLines, files and streams through readTextLines, and both give a
 * Result holding either a LineTable or an Error with a kind, a line and a message. TrickleDevice
 * and describe() serve the tests that compare a stream, or another encoding, with the whole text
 * read at once.
 */
#include "core/formathint.h"
#include "core/linetablebuilder.h"
#include "core/outputpath.h"
#include "core/textreader.h"
#include "tests/support/convertprocess.h"
#include "tests/support/randomutf8.h"
#include "tests/support/tablerecords.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>

#ifndef _WIN32
#include <sys/mman.h>
#endif

using namespace harvelo;

// QtTest keeps the cells of a data table as values of registered types, so addColumn and QFETCH
// need these four declared. The macro has to stand outside every namespace and before the first
// use of the type as a column.
Q_DECLARE_METATYPE(harvelo::TextFormat)
Q_DECLARE_METATYPE(harvelo::TextEncoding)
Q_DECLARE_METATYPE(harvelo::ErrorKind)
Q_DECLARE_METATYPE(harvelo::FormatHint::Kind)

namespace {

// Sets the three things the tests vary; the other members, such as split, keep the defaults of
// TextFormat. With quoted false a quote is plain text, with true it can enclose separators and
// line breaks.
TextFormat textFormat(char delimiter, bool quoted, TextEncoding encoding = TextEncoding::Utf8) {
    TextFormat format;
    format.delimiter = delimiter;
    format.quoted = quoted;
    format.encoding = encoding;
    return format;
}

TextFormat csv(char delimiter = ',') {
    return textFormat(delimiter, true);
}

// A stream that hands out at most `piece` bytes a read, as a pipe may: lines,
// characters and byte-order marks arrive cut anywhere.
class TrickleDevice : public QIODevice {
public:
    // Opens itself, so a test can hand it to the reader at once. Unbuffered keeps QIODevice from
    // reading ahead into a buffer of its own, which would hide the small pieces from the reader
    // and make reads() count something else.
    TrickleDevice(QByteArray bytes, int piece) : bytes_(std::move(bytes)), piece_(piece) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // A sequential device has no size to ask for and no way back, so the reader has to work with
    // the bytes in the order they come.
    bool isSequential() const override { return true; }
    int reads() const { return reads_; }

protected:
    // Gives the least of what is asked for, the piece size and what is left. With 10 bytes, pieces
    // of 4 and a large maxSize, the calls return 4, 4, 2 and then 0, which is the end. Since at_
    // never passes the size, the count never turns negative; the calls returning 0 are counted in
    // reads_ too.
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = std::min({maxSize, qint64(piece_), qint64(bytes_.size()) - at_});
        std::memcpy(data, bytes_.constData() + at_, size_t(count));
        at_ += count;
        ++reads_;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    int piece_;
    qint64 at_ = 0;
    int reads_ = 0;
};

// What a table or its error says, for comparing two reads of the same text.
QStringList describe(const Result<LineTable>& table) {
    if (!table.ok())
        return {
            // An error becomes a list of one string, so a failed read compares unequal to a table
            // and two failed reads compare by line and message. The message goes in last, so a
            // percent sign in it is not taken for a place to fill.
            QStringLiteral("error at %1: %2").arg(table.error().line).arg(table.error().message)};
    QStringList lines;
    std::vector<QString> fields;
    for (int i = 0; i < table.value().count(); ++i) {
        // The vector is reused from line to line, so the loop goes by the returned count and not
        // by the size of the vector, which may still hold fields of a longer line.
        const int count = table.value().fields(i, fields);
        QStringList shown;
        for (int f = 0; f < count; ++f)
            shown << fields[size_t(f)];
        // The source line is part of the text, so two tables with equal fields that were found on
        // different lines do not compare equal. As above, the free text is filled in last.
        lines << QStringLiteral("%1: %2").arg(table.value().sourceLine(i)).arg(shown.join('|'));
    }
    return lines;
}

}  // namespace

// QtTest runs the private slots in the order they are declared here. A slot whose name ends in
// _data is no test of its own: it runs before its partner, which then runs once for each row. A
// new test therefore needs its declaration under private slots, and its data slot needs the same
// name plus _data.
class TestTextTable : public QObject {
    Q_OBJECT

private slots:
    void recordsAtTheSheetsLimits_data();
    void recordsAtTheSheetsLimits();
    void refusesMoreThan2GBOfText();
    void outputPath_data();
    void outputPath();

    void readsEncodingsAndLineEnds_data();
    void readsEncodingsAndLineEnds();
    void refusesBadText_data();
    void refusesBadText();
    void faultsInAnyBlockNameTheFirstLine_data();
    void faultsInAnyBlockNameTheFirstLine();
    void emptyFilesGiveNoLines_data();
    void emptyFilesGiveNoLines();
    void unreadableSourceIsAnError_data();
    void unreadableSourceIsAnError();
    void streamsReadAsWholeText_data();
    void streamsReadAsWholeText();
    void keepsEveryLineUpToTheRowLimit();
    void refusesMoreLinesThanRows_data();
    void refusesMoreLinesThanRows();

    void splitFields_data();
    void splitFields();
    void splitsLikeQt();

    void readsRecords_data();
    void readsRecords();
    void refusesBrokenQuoting_data();
    void refusesBrokenQuoting();
    void codePagesMatchIconv_data();
    void codePagesMatchIconv();
    void composesWindows1258Letters();
    void refusesTextTheEncodingDoesNotHold_data();
    void refusesTextTheEncodingDoesNotHold();
    void readsUtf16WithoutItsMark_data();
    void readsUtf16WithoutItsMark();
    void namesTheLikelyEncoding_data();
    void namesTheLikelyEncoding();
    void hints_data();
    void hints();

private:
    // Under plain private and not among the slots, so QtTest does not run it as a test. It gives
    // the text of each record, separators included, and leaves out the source lines, which callers
    // check on their own.
    static QStringList lines(const LineTable& table) {
        QStringList out;
        for (int i = 0; i < table.count(); ++i)
            out << tableLine(table, i);
        return out;
    }
};

void TestTextTable::outputPath_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    // A last ".txt", in whatever case, is replaced; after anything else ".xlsx" is added. So
    // data.csv becomes data.csv.xlsx, and even book.xlsx becomes book.xlsx.xlsx, which keeps the
    // output from landing on its own source.
    QTest::newRow("extension") << "C:/data/list.txt"
                               << "C:/data/list.xlsx";
    QTest::newRow("txt folder untouched") << "C:/txt/list.txt"
                                          << "C:/txt/list.xlsx";
    QTest::newRow("capital extension") << "C:/data/LIST.TXT"
                                       << "C:/data/LIST.xlsx";
    QTest::newRow("mixed case") << "/home/u/a.TxT"
                                << "/home/u/a.xlsx";
    // Only the ending counts: "txt" in a folder or earlier in the name stays. The rows below show
    // the same with a.txt.txt, which loses just one extension, and with mytxt, which has no dot
    // and so no extension to lose.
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
    // No source gives no output: an empty path must not turn into a file named just ".xlsx".
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("vietnamese and spaces") << "/d/Bảng lương.txt"
                                           << "/d/Bảng lương.xlsx";
}

void TestTextTable::outputPath() {
    QFETCH(QString, source);
    QFETCH(QString, output);
    // The check after this one states the rule behind the rows: a conversion must never write over
    // the file it reads. The empty path is left out of it, as there source and output are both
    // empty.
    QCOMPARE(outputPathFor(source), output);
    if (!source.isEmpty())
        QVERIFY(outputPathFor(source) != source);
}

void TestTextTable::readsEncodingsAndLineEnds_data() {
    QTest::addColumn<QString>("file");
    const QStringList expected = {"mã,tên", "0123,Nguyễn Văn Ánh", " ", "\"p,q\",x"};
    // The fixtures are held to one and the same table, so they may differ in encoding, byte-order
    // mark and line ends but not in text. The file name serves as the row's name.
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

void TestTextTable::recordsAtTheSheetsLimits_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("refusal");  // empty: it fits
    const QString tooMany = QStringLiteral(
        "the line has more than 16384 fields; a worksheet has 16384 columns (A to XFD)");
    const QString tooLong =
        QStringLiteral("field 2 has more than 32767 characters, the most a cell holds");
    // Fields are one more than separators: 16,383 commas part 16,384 empty fields, which just fit,
    // and one comma more makes 16,385. Empty fields count like filled ones, as each takes a
    // column.
    QTest::newRow("16,384 empty fields") << QByteArray(16383, ',') << "";
    QTest::newRow("16,385 empty fields") << QByteArray(16384, ',') << tooMany;
    QTest::newRow("16,384 fields") << QByteArray("a,").repeated(16383) + "a"
                                   << "";
    QTest::newRow("16,385 fields") << QByteArray("a,").repeated(16384) + "a" << tooMany;
    // The "x," in front makes the long field the second one, so the refusal has to name field 2
    // and not merely the line.
    QTest::newRow("32,767 units") << "x," + QByteArray(32767, 'a') << "";
    QTest::newRow("32,768 units") << "x," + QByteArray(32768, 'a') << tooLong;
    // Counted in UTF-16 units, as the spreadsheet counts: three bytes of
    // UTF-8 are one unit, four are two.
    QTest::newRow("32,767 units of three bytes")
        << "x," + QString(32767, QChar(0x1ED9)).toUtf8() << "";
    QTest::newRow("32,768 units of three bytes")
        << "x," + QString(32768, QChar(0x1ED9)).toUtf8() << tooLong;
    // U+1F600 takes a pair of units, so 16,383 of them make 32,766 and the "a" brings the field to
    // exactly 32,767. The next row has 16,384 pairs, 32,768 units, and is one too many.
    QTest::newRow("32,767 units, pairs among them")
        << "x," + QStringLiteral("\U0001F600").repeated(16383).toUtf8() + "a"
        << "";
    QTest::newRow("32,768 units, pairs among them")
        << "x," + QStringLiteral("\U0001F600").repeated(16384).toUtf8() << tooLong;
}

void TestTextTable::recordsAtTheSheetsLimits() {
    QFETCH(QByteArray, record);
    QFETCH(QString, refusal);
    // The record is checked by itself, without a text around it, so the caller says which line it
    // is on. The 7 is an arbitrary number that has to come back unchanged in the error.
    const Error error = checkRecordFits(record.constData(), record.size(), ',', 7);
    QCOMPARE(error.message, refusal);
    QCOMPARE(error.isError(), !refusal.isEmpty());
    if (error.isError()) {
        QCOMPARE(error.kind, ErrorKind::TooBigForSheet);
        QCOMPARE(error.line, qint64(7));
    }
}

// The records live in one QByteArray, which holds at most 2 GiB: more text
// is refused before a byte of it is read (these pages cannot be read at all).
void TestTextTable::refusesMoreThan2GBOfText() {
#ifdef _WIN32
    QSKIP("reserving pages that cannot be read is done with mmap; the guard is the same here");
#else
    // INT_MAX is 2,147,483,647, one byte short of 2 GiB. The four bytes added first bring the sum
    // to 2,147,483,651, so it is the total that has to be checked and not just the size of the new
    // text.
    const qint64 size = qint64(INT_MAX);
    void* pages =
        mmap(nullptr, size_t(size), PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    QVERIFY(pages != MAP_FAILED);
    // QVERIFY and QCOMPARE return from the function when they fail, so the pages are released by a
    // guard and not by a call at the end.
    const auto release = qScopeGuard([&] { munmap(pages, size_t(size)); });
    LineTableBuilder builder{TextFormat()};
    QVERIFY(!builder.addLines("a,1\n", 4).isError());
    const Error error = builder.addLines(static_cast<const char*>(pages), size);
    QCOMPARE(error.kind, ErrorKind::TooBigForSheet);
    QCOMPARE(error.message, QStringLiteral("the file holds more than 2 GB of text, more than one "
                                           "conversion can take; split it into smaller files"));
    QCOMPARE(error.line, qint64(2));
#endif
}

void TestTextTable::refusesBadText_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<qint64>("line");
    // A part of the message is enough here; kind and line are compared exactly, so the wording
    // around this part can change without touching the rows.
    QTest::addColumn<QString>("mentions");
    QTest::addColumn<ErrorKind>("kind");
    QTest::newRow("invalid utf-8")
        << "texttable/invalid-utf8.txt" << qint64(4) << "UTF-8" << ErrorKind::NotUtf8;
    QTest::newRow("nul byte") << "texttable/nul-byte.txt" << qint64(2) << "NUL"
                              << ErrorKind::NulCharacter;
    QTest::newRow("utf-16 lone surrogate") << "texttable/utf16-lone-surrogate.txt" << qint64(2)
                                           << "UTF-16LE" << ErrorKind::InvalidWideText;
    // A low surrogate with no high one before it is no character either,
    // and the fault is the UTF-16 text's, not UTF-8's.
    QTest::newRow("utf-16 lone low surrogate")
        << "texttable/utf16-lone-low-surrogate.txt" << qint64(2) << "the text is not valid UTF-16LE"
        << ErrorKind::InvalidWideText;
}

void TestTextTable::refusesBadText() {
    QFETCH(QString, file);
    QFETCH(qint64, line);
    QFETCH(QString, mentions);
    QFETCH(ErrorKind, kind);
    Result<LineTable> table = readTextLines(fixturePath(file));
    QVERIFY(!table.ok());
    QCOMPARE(table.error().kind, kind);
    QCOMPARE(table.error().line, line);
    QVERIFY2(table.error().message.contains(mentions), qPrintable(table.error().message));
}

// A text of several pieces of reading (4 MiB), each checked by blocks of
// lines on several threads: a fault in any block is refused with the line
// and message that reading the faulty line alone gives, and the first of two
// faults is the one named, whichever block holds it.
void TestTextTable::faultsInAnyBlockNameTheFirstLine_data() {
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<QList<int>>("lines");  // faulty lines, 1-based
    QTest::addColumn<QByteArray>("fault");  // what each holds
    QTest::addColumn<int>("named");         // the line the refusal names
    QTest::addColumn<QString>("message");   // empty: what the faulty line alone gives
    // 0xFF occurs nowhere in UTF-8, and 40,000 characters are more than the 32,767 a cell holds.
    // The text with the NUL is given its length, 5, because a QByteArray made from a plain C
    // string would end at the NUL.
    const QList<QByteArray> faults{"a,b\xFF,c", QByteArray("a,\0,c", 5),
                                   "a," + QByteArray(40000, 'x') + ",c"};
    const QList<const char*> names{"bad byte", "NUL", "over-long field"};
    // 31 bytes a line: 200,000 lines are two pieces of 4 MiB and a bit.
    for (int f = 0; f < faults.size(); ++f) {
        for (const int line : {1, 9000, 70000, 135000, 200000}) {
            QTest::addRow("%s on line %d", names[f], line)
                << false << QList<int>{line} << faults[f] << line << QString();
            QTest::addRow("%s on line %d, with --csv", names[f], line)
                << true << QList<int>{line} << faults[f] << line << QString();
        }
        QTest::addRow("%s on lines 70000 and 150000", names[f])
            << false << QList<int>{150000, 70000} << faults[f] << 70000 << QString();
    }
    // An open quote takes in every line after it: near the end it is left
    // open, early its field outgrows a cell.
    const QByteArray openQuote("a,\"b,c");
    // Only ten good lines, 310 bytes, follow the open quote here, so its field stays well under a
    // cell's limit and the end of the text is what makes it a fault.
    QTest::newRow("open quote near the end")
        << true << QList<int>{199990} << openQuote << 199990 << QString();
    // After a little over a thousand lines of 31 bytes the field passes 32,767 characters, long
    // before the text ends. The faulty line alone would be refused as never closed, so this row
    // has to give its message itself.
    QTest::newRow("open quote on line 1")
        << true << QList<int>{1} << openQuote << 1
        << QStringLiteral("field 2 has more than 32767 characters, the most a cell holds");
}

void TestTextTable::faultsInAnyBlockNameTheFirstLine() {
    QFETCH(bool, quoted);
    QFETCH(QList<int>, lines);
    QFETCH(QByteArray, fault);
    QFETCH(int, named);
    QFETCH(QString, message);
    TextFormat format;
    format.quoted = quoted;
    const QByteArray good("aaaa,117918.70,cccc,2026-01-23\n");
    QByteArray text;
    text.reserve(200000 * good.size() + fault.size());
    // Lines are numbered from 1, as errors number them. A faulty line takes the place of a good
    // one and is not added to them, so the text has 200,000 lines whatever the row.
    for (int line = 1; line <= 200000; ++line)
        text += lines.contains(line) ? fault + '\n' : good;
    const Result<LineTable> read = parseTextLines(text, format);
    QVERIFY(!read.ok());
    // The faulty line alone, in the same format, is the reference for the message. This works
    // because the message does not depend on where the line stands: the number is kept apart in
    // error().line, which is 1 here and has to be the named line in the long text.
    const Result<LineTable> alone = parseTextLines(fault + '\n', format);
    QVERIFY(!alone.ok());
    QCOMPARE(read.error().message, message.isEmpty() ? alone.error().message : message);
    QCOMPARE(read.error().line, qint64(named));

    // Without faults, every line is read.
    const QByteArray clean = QByteArray(good).repeated(200000);
    // Shows that the refusal above comes from the fault and not from the size, and that no line is
    // lost or read twice where the blocks meet.
    const Result<LineTable> whole = parseTextLines(clean, format);
    QVERIFY(whole.ok());
    QCOMPARE(whole.value().count(), 200000);
}

void TestTextTable::emptyFilesGiveNoLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty file") << QByteArray();
    // Three line ends, the middle one CR LF. The CR belongs to its line end, so that line is as
    // empty as the others and gives no record.
    QTest::newRow("empty lines") << QByteArray("\n\r\n\n");
    // A mark says how the text is encoded and is not a character of it. Kept as text, it would
    // give one record with something invisible in it.
    QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("utf-16 mark only") << QByteArray("\xFF\xFE");
}

void TestTextTable::emptyFilesGiveNoLines() {
    QFETCH(QByteArray, bytes);
    Result<LineTable> table = parseTextLines(bytes);
    QVERIFY(table.ok());
    QCOMPARE(table.value().count(), 0);
    // The rows above go through memory only, so the way through a file is checked too. This does
    // not depend on the row and is simply repeated for each.
    QVERIFY(readTextLines(fixturePath("texttable/empty.txt")).ok());
}

void TestTextTable::unreadableSourceIsAnError_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << fixturePath("texttable/does-not-exist.txt");
    // A folder exists, so finding the path is not enough: it has to be refused as a source as
    // well, and with the same kind of error as a missing file.
    QTest::newRow("folder") << fixturePath("texttable");
    QTest::newRow("no path") << QString();
}

void TestTextTable::unreadableSourceIsAnError() {
    QFETCH(QString, path);
    Result<LineTable> table = readTextLines(path);
    QVERIFY(!table.ok());
    QCOMPARE(table.error().kind, ErrorKind::SourceUnreadable);
    QVERIFY(!table.error().message.isEmpty());
}

void TestTextTable::keepsEveryLineUpToTheRowLimit() {
    // The old fixed table dropped everything after 10,000 lines.
    QByteArray bytes;
    // Odd lines end in CR LF and even ones in LF, so both kinds are met in one text. Each line
    // holds its own number, which makes a dropped, doubled or moved line show up in the
    // comparisons below.
    for (int i = 1; i <= kMaxLines; ++i)
        bytes += QByteArray::number(i) + (i % 2 ? "\r\n" : "\n");
    Result<LineTable> table = parseTextLines(bytes);
    QVERIFY2(table.ok(), qPrintable(table.error().withLine()));
    QCOMPARE(table.value().count(), kMaxLines);
    QCOMPARE(tableLine(table.value(), 10000), QStringLiteral("10001"));
    QCOMPARE(tableLine(table.value(), kMaxLines - 1), QString::number(kMaxLines));
}

void TestTextTable::refusesMoreLinesThanRows_data() {
    QTest::addColumn<TextFormat>("format");
    QTest::newRow("plain text") << TextFormat();
    QTest::newRow("quoted fields (--csv)") << csv();
    QTest::newRow("semicolons") << textFormat(';', false);
}

// One record more than a sheet holds is refused whatever the format; --split
// keeps it.
void TestTextTable::refusesMoreLinesThanRows() {
    QFETCH(TextFormat, format);
    QByteArray bytes = "\n";  // an empty first line uses no row but counts for the line number
    // Counting from 0 up to and including kMaxLines gives kMaxLines + 1 records, one too many.
    for (int i = 0; i <= kMaxLines; ++i)
        bytes += "x\n";
    Result<LineTable> table = parseTextLines(bytes, format);
    QVERIFY(!table.ok());
    QCOMPARE(table.error().kind, ErrorKind::TooManyLines);
    QCOMPARE(table.error().line, qint64(kMaxLines) + 2);
    QVERIFY(table.error().message.contains("1,048,575"));
    // Split over sheets, the lines past the first sheet are kept.
    TextFormat split = format;
    // Only this flag differs from the format refused above, and the same bytes are read again, so
    // the change in outcome is due to it alone. One record more than kMaxLines then has to come
    // through.
    split.split = true;
    table = parseTextLines(bytes, split);
    QVERIFY2(table.ok(), qPrintable(table.error().withLine()));
    QCOMPARE(table.value().count(), kMaxLines + 1);
}

void TestTextTable::splitFields_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("three") << "a,b,c" << QStringList{"a", "b", "c"};
    QTest::newRow("empty middle") << "a,,c" << QStringList{"a", "", "c"};
    QTest::newRow("empty last") << "a,b," << QStringList{"a", "b", ""};
    QTest::newRow("no comma") << "abc" << QStringList{"abc"};
    QTest::newRow("one space") << " " << QStringList{" "};
    // This split knows nothing of quoting: a comma parts fields even between quotes, and the
    // quotes stay in the text.
    QTest::newRow("quotes do not protect") << "\"p,q\"" << QStringList{"\"p", "q\""};
    QTest::newRow("spaces kept") << " a , b " << QStringList{" a ", " b "};
    QTest::newRow("only commas") << ",," << QStringList{"", "", ""};
    QTest::newRow("vietnamese") << "Hà Nội,Đà Nẵng" << QStringList{"Hà Nội", "Đà Nẵng"};
    QTest::newRow("outside the basic plane") << "𝄞,€," << QStringList{"𝄞", "€", ""};
    // An empty record still has one field, which is empty. The number of fields is therefore never
    // 0, but one more than the number of separators.
    QTest::newRow("empty line") << "" << QStringList{""};
    // Records are searched a block of sixteen bytes at a time: a separator
    // at each end of a block and of the record.
    for (int length : {15, 16, 17, 31, 32, 33}) {
        // The first and last two places of the record, and those on both sides of a sixteen-byte
        // border. Places past the end are skipped, as 15, 16 and 17 are in a record of 15 bytes.
        for (int at : {0, 1, 14, 15, 16, 17, length - 2, length - 1}) {
            if (at < 0 || at >= length)
                continue;
            // The filler is ASCII, so a place in the string is the same place in the UTF-8 bytes.
            // QString::split() gives the expected fields; the row's name counts bytes from 1.
            QString line(length, QLatin1Char('v'));
            line[at] = QLatin1Char(',');
            QTest::addRow("comma at byte %d of %d", at + 1, length)
                << line << line.split(QLatin1Char(','));
        }
    }
}

void TestTextTable::splitFields() {
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    // The split reuses its strings; it gives the same fields whatever they held.
    std::vector<QString> reused = {QStringLiteral("a longer stale field"), QStringLiteral("x")};
    const QByteArray utf8 = line.toUtf8();
    // The vector starts with two strings, so "a,b,c" makes it grow while "abc" needs just one.
    // Only the first count entries belong to the result; what stands after them may be left from
    // before and must not be read.
    const int count = splitFieldsInto(utf8.constData(), utf8.size(), reused);
    QStringList got;
    for (int i = 0; i < count; ++i)
        got << reused[size_t(i)];
    QCOMPARE(got, fields);
}

// Random records of every length up to a few blocks split as QString::split()
// splits them, into reused strings and into reused values, with a separator
// just past each record's end that must not count.
void TestTextTable::splitsLikeQt() {
    // A fixed seed makes the same records on each run, so a failure can be repeated.
    std::mt19937 random(20261218);
    std::vector<QString> strings;
    std::vector<QVariant> values;
    for (int round = 0; round < 5000; ++round) {
        // Odd rounds split at commas, even ones at semicolons, so the separator passed in is what
        // has to be used and not a fixed comma.
        const char separator = round % 2 ? ',' : ';';
        const QByteArray line = randomUtf8(random, int(random() % 12), separator);
        const QStringList expected = QString::fromUtf8(line).split(QLatin1Char(separator));
        // Only line.size() is passed below, so the two separators lie just outside the record. A
        // block search that did not cut off what it found past the end would count one or two
        // fields too many.
        const QByteArray buffer = line + separator + separator;
        // The strings and the values live across all rounds, so most splits meet fields left by
        // earlier records. The type of the vector's elements picks the overload, and both have to
        // give what Qt gives.
        int count = splitFieldsInto(buffer.constData(), line.size(), strings, separator);
        QCOMPARE(QStringList(strings.begin(), strings.begin() + count), expected);
        count = splitFieldsInto(buffer.constData(), line.size(), values, separator);
        QStringList fromValues;
        for (int i = 0; i < count; ++i)
            fromValues << values[size_t(i)].toString();
        QCOMPARE(fromValues, expected);
    }
}

void TestTextTable::readsRecords_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextFormat>("format");
    QTest::addColumn<QList<QStringList>>("expected");
    QTest::addColumn<QList<qint64>>("sourceLines");
    using Records = QList<QStringList>;
    using Lines = QList<qint64>;
    QTest::newRow("semicolons") << QByteArray("a;b,c\n;x;\n") << textFormat(';', false)
                                << Records{{"a", "b,c"}, {"", "x", ""}} << Lines{1, 2};
    QTest::newRow("tabs, quotes are text") << QByteArray("\"a\tb\"\tc\n") << textFormat('\t', false)
                                           << Records{{"\"a", "b\"", "c"}} << Lines{1};
    QTest::newRow("quoted comma") << QByteArray("1,\"Smith, J\",x\n") << csv()
                                  << Records{{"1", "Smith, J", "x"}} << Lines{1};
    // Inside quotes, two quotes stand for one. The last field is four quotes: the outer two
    // enclose it and the inner two are one quote character.
    QTest::newRow("doubled quotes") << QByteArray("\"say \"\"hi\"\"\",\"\"\"\"\n") << csv()
                                    << Records{{"say \"hi\"", "\""}} << Lines{1};
    QTest::newRow("empty quoted fields") << QByteArray("\"\",a\n\"\"\n\"a\",\n") << csv()
                                         << Records{{"", "a"}, {""}, {"a", ""}} << Lines{1, 2, 3};
    QTest::newRow("quoted line break, CR LF")
        << QByteArray("\"two\r\nlines\",x\r\nnext\r\n") << csv()
        << Records{{"two\nlines", "x"}, {"next"}} << Lines{1, 3};
    QTest::newRow("empty line inside quotes is kept, outside skipped")
        << QByteArray("\"a\n\nb\"\n\nc") << csv() << Records{{"a\n\nb"}, {"c"}} << Lines{1, 5};
    QTest::newRow("quote opening on a later line of the record")
        << QByteArray("a,\"b\",\"c\nd\"\n") << csv() << Records{{"a", "b", "c\nd"}} << Lines{1};
    // A quote opens a field only as the field's first character. After other text, even after a
    // single space as in the next row, it is an ordinary character and commas part fields again.
    QTest::newRow("quote inside an unquoted field is text")
        << QByteArray("5\" disk,x\" \"\n") << csv() << Records{{"5\" disk", "x\" \""}} << Lines{1};
    QTest::newRow("space before the quote: unquoted")
        << QByteArray(" \"a,b\"\n") << csv() << Records{{" \"a", "b\""}} << Lines{1};
    QTest::newRow("bare CR inside quotes")
        << QByteArray("\"a\rb\"") << csv() << Records{{"a\rb"}} << Lines{1};
    // Only CR LF is a line end: a CR last in a file without a line feed is
    // the last field's character.
    QTest::newRow("CR at the very end, no line feed")
        << QByteArray("a,b\r\nc,d\r") << textFormat(',', false) << Records{{"a", "b"}, {"c", "d\r"}}
        << Lines{1, 2};
    QTest::newRow("CR at the very end, no line feed, --csv")
        << QByteArray("a,b\r\nc,d\r") << csv() << Records{{"a", "b"}, {"c", "d\r"}} << Lines{1, 2};
    QTest::newRow("quoted semicolon")
        << QByteArray("\"a;b\";\"c,d\"\n") << csv(';') << Records{{"a;b", "c,d"}} << Lines{1};
    QTest::newRow("vietnamese in quotes") << QByteArray("\"Hà Nội, Việt Nam\",1\n") << csv()
                                          << Records{{"Hà Nội, Việt Nam", "1"}} << Lines{1};
}

void TestTextTable::readsRecords() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextFormat, format);
    QFETCH(QList<QStringList>, expected);
    QFETCH(QList<qint64>, sourceLines);
    Result<LineTable> table = parseTextLines(bytes, format);
    QVERIFY2(table.ok(), qPrintable(table.error().withLine()));
    // Compared as whole records first, then by source line. For a record over several lines the
    // source line is the one it starts on.
    QCOMPARE(tableRecords(table.value()), expected);
    QList<qint64> got;
    for (int i = 0; i < table.value().count(); ++i)
        got << table.value().sourceLine(i);
    QCOMPARE(got, sourceLines);
}

void TestTextTable::refusesBrokenQuoting_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("mentions");
    // The line named is 2, where the quote opens, and not the last line, where the text runs out:
    // the opening quote is the place to look at.
    QTest::newRow("never closed") << QByteArray("x\n\"open\nmore\n") << qint64(2)
                                  << "field 1 opens a quote that is never closed";
    QTest::newRow("never closed, second field, later line")
        << QByteArray("x\ny,\n\"open") << qint64(3) << "field 1 opens a quote";
    QTest::newRow("opened on a record's second line")
        << QByteArray("a,\"b\nc\",\"d\n") << qint64(2) << "field 3 opens a quote";
    QTest::newRow("text after the closing quote")
        << QByteArray("ok\nx,\"a\"b,c\n") << qint64(2) << "field 2: text follows its closing quote";
    QTest::newRow("text after a closing quote on the record's next line: the record's line")
        << QByteArray("h\n\"a\nb\" c\n") << qint64(2) << "field 1: text follows";
}

void TestTextTable::refusesBrokenQuoting() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, line);
    QFETCH(QString, mentions);
    Result<LineTable> table = parseTextLines(bytes, csv());
    QVERIFY(!table.ok());
    QCOMPARE(table.error().kind, ErrorKind::BadQuoting);
    QCOMPARE(table.error().line, line);
    QVERIFY2(table.error().message.contains(mentions), qPrintable(table.error().message));
}

void TestTextTable::codePagesMatchIconv_data() {
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("iconvName");
    QTest::newRow("windows-1252") << TextEncoding::Windows1252 << "CP1252";
    QTest::newRow("windows-1258") << TextEncoding::Windows1258 << "CP1258";
}

void TestTextTable::codePagesMatchIconv() {
    if (kWindows)
        QSKIP("iconv, the reference, is a Linux tool: the Linux build compares");
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, iconvName);
    // Every byte on a line of its own; iconv -c drops the bytes it finds no
    // character for, leaving their lines empty.
    QByteArray everyByte;
    // Byte 0 is left out, as a NUL is refused whatever the encoding. Without LF and CR that leaves
    // 253 bytes, each with a line feed behind it.
    for (int byte = 1; byte <= 255; ++byte) {
        if (byte != '\n' && byte != '\r')  // line ends, not characters
            everyByte += char(byte) + QByteArray("\n");
    }
    const ProcessRun iconv =
        runProcess(QStringLiteral("iconv"), {"-c", "-f", iconvName, "-t", "UTF-8"},
                   QProcessEnvironment::systemEnvironment(), QString(), everyByte);
    QVERIFY2(iconv.finished, qPrintable(iconv.output()));
    const QList<QByteArray> expected = iconv.rawOut.split('\n');
    QCOMPARE(expected.size(), 254);  // 253 lines and the empty piece after the last

    int undefined = 0;
    for (int line = 0; line < 253; ++line) {
        // Each line of everyByte is two bytes, the character and its line feed, so line n has its
        // character at 2 * n.
        const char byte = everyByte[2 * line];
        // One byte at a time, because a single undefined byte refuses the whole text and would
        // hide what the others decode to.
        const Result<LineTable> table =
            parseTextLines(QByteArray(1, byte), textFormat(',', false, encoding));
        if (expected[line].isEmpty()) {
            ++undefined;
            QVERIFY(!table.ok());
            QCOMPARE(table.error().line, 1);
            QVERIFY2(table.error().message.contains(QStringLiteral("0x%1").arg(
                         uint(static_cast<unsigned char>(byte)), 2, 16, QChar('0'))),
                     qPrintable(table.error().message));
        } else {
            QVERIFY2(table.ok(), qPrintable(table.error().withLine()));
            // Compares the stored bytes of the record and not its fields: the comma is among the
            // bytes tried and would otherwise come back as two empty fields.
            QCOMPARE(QByteArray(table.value().lineData(0), table.value().lineSize(0)),
                     expected[line]);
        }
    }
    // The number of undefined bytes is pinned as well, so the test does not rest on iconv alone:
    // were iconv to drop more or fewer bytes than expected, this would fail even with the table
    // agreeing.
    QCOMPARE(undefined, encoding == TextEncoding::Windows1252 ? 5 : 9);
}

void TestTextTable::composesWindows1258Letters() {
    if (kWindows)
        QSKIP("iconv, the reference, is a Linux tool: the Linux build compares");
    const QString typed = QStringLiteral("Nguyễn Thị Hằng,Đà Nẵng,Tiếng Việt có dấu\n");
    const QByteArray bytes = iconvFromUtf8(typed.toUtf8(), QStringLiteral("WINDOWS-1258"));
    QVERIFY(bytes.contains('\xF2'));  // the dot below is a tone mark of its own
    Result<LineTable> table =
        parseTextLines(bytes, textFormat(',', false, TextEncoding::Windows1258));
    QVERIFY2(table.ok(), qPrintable(table.error().withLine()));
    // The line feed ends the record and is not part of it, so it is trimmed off the typed text
    // before comparing.
    QCOMPARE(tableLine(table.value(), 0), typed.trimmed());
    // The typed text comes from a string literal, which could itself hold letters and marks apart.
    // Comparing with its composed form makes sure that the table holds whole letters.
    QCOMPARE(tableLine(table.value(), 0), typed.trimmed().normalized(QString::NormalizationForm_C));
}

void TestTextTable::refusesTextTheEncodingDoesNotHold_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<QString>("mentions");
    QTest::addColumn<ErrorKind>("kind");
    QTest::newRow("undefined in windows-1258")
        << QByteArray(
               "a\nb\n\xE0\xE1,x\x8A"
               "\n")
        << TextEncoding::Windows1258 << qint64(3)
        << "byte 0x8a at byte 5 of the line is no character in windows-1258"
        << ErrorKind::NotInCodePage;
    QTest::newRow("undefined in windows-1252") << QByteArray(
                                                      "caf\xE9"
                                                      "\n\x81")
                                               << TextEncoding::Windows1252 << qint64(2)
                                               << "byte 0x81 at byte 1" << ErrorKind::NotInCodePage;
    QTest::newRow("NUL in windows-1252") << QByteArray("a\0", 2) << TextEncoding::Windows1252
                                         << qint64(1) << "NUL" << ErrorKind::NulCharacter;
    // The literal is cut after the mark because a hex escape takes in every hex digit after it:
    // "\xBFabc" would be read as one escape too large for a char.
    QTest::newRow("utf-8 mark on a code page file")
        << QByteArray(
               "\xEF\xBB\xBF"
               "abc")
        << TextEncoding::Windows1258 << qint64(1)
        << "starts with a UTF-8 byte-order mark, so it is not windows-1258 text"
        << ErrorKind::EncodingMismatch;
    QTest::newRow("utf-16le given a UTF-16BE mark")
        << QByteArray("\xFE\xFF\0a", 4) << TextEncoding::Utf16LittleEndian << qint64(1)
        << "starts with a UTF-16BE byte-order mark, so it is not UTF-16LE text"
        << ErrorKind::EncodingMismatch;
    // The mark of UTF-32LE, FF FE 00 00, begins with that of UTF-16LE, FF FE. The longer one has
    // to be tried first, or this text would be reported as UTF-16LE.
    QTest::newRow("utf-16be given a UTF-32LE mark")
        << QByteArray("\xFF\xFE\0\0a\0\0\0", 8) << TextEncoding::Utf16BigEndian << qint64(1)
        << "starts with a UTF-32LE byte-order mark, so it is not UTF-16BE text"
        << ErrorKind::EncodingMismatch;
    QTest::newRow("utf-16 given a UTF-8 mark")
        << QByteArray(
               "\xEF\xBB\xBF"
               "abc")
        << TextEncoding::Utf16 << qint64(1)
        << "starts with a UTF-8 byte-order mark, so it is not UTF-16 text"
        << ErrorKind::EncodingMismatch;
}

void TestTextTable::refusesTextTheEncodingDoesNotHold() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(qint64, line);
    QFETCH(QString, mentions);
    QFETCH(ErrorKind, kind);
    Result<LineTable> table = parseTextLines(bytes, textFormat(',', false, encoding));
    QVERIFY(!table.ok());
    QCOMPARE(table.error().kind, kind);
    QCOMPARE(table.error().line, line);
    QVERIFY2(table.error().message.contains(mentions), qPrintable(table.error().message));
}

void TestTextTable::readsUtf16WithoutItsMark_data() {
    QTest::addColumn<QByteArray>("utf16");
    QTest::addColumn<TextEncoding>("encoding");
    const QByteArray text("mã,số tiền\r\nNguyễn Văn Ánh,117918.70\n\n𝄞,€\n");
    QTest::newRow("utf-16, little-endian")
        << utf16WithoutMark(text, "UTF-16LE") << TextEncoding::Utf16;
    QTest::newRow("utf-16le") << utf16WithoutMark(text, "UTF-16LE")
                              << TextEncoding::Utf16LittleEndian;
    // The text gets a UTF-8 mark in front before it is converted, so the converted text starts
    // with the same character, U+FEFF, in its own byte order.
    QTest::newRow("utf-16le with its mark")
        << utfFromUtf8("\xEF\xBB\xBF" + text, "UTF-16LE") << TextEncoding::Utf16LittleEndian;
    QTest::newRow("utf-16be") << utf16WithoutMark(text, "UTF-16BE") << TextEncoding::Utf16BigEndian;
    QTest::newRow("utf-16, big-endian by its mark")
        << utfFromUtf8("\xEF\xBB\xBF" + text, "UTF-16BE") << TextEncoding::Utf16;
}

// The same table as the UTF-8 text: no mark is needed, and one that agrees
// is not read as a character.
void TestTextTable::readsUtf16WithoutItsMark() {
    QFETCH(QByteArray, utf16);
    QFETCH(TextEncoding, encoding);
    const QByteArray text("mã,số tiền\r\nNguyễn Văn Ánh,117918.70\n\n𝄞,€\n");
    QCOMPARE(describe(parseTextLines(utf16, textFormat(',', false, encoding))),
             describe(parseTextLines(text, TextFormat())));
}

void TestTextTable::namesTheLikelyEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ErrorKind>("kind");
    QTest::addColumn<int>("likely");  // a TextEncoding, or -1: none
    const QByteArray vietnamese("mã,tên\nA01,Nguyễn Văn Ánh\n");
    const int none = -1;
    // The first letter, "m", is 6D 00 in UTF-16LE, so a NUL is met at the second byte, before the
    // E3 of "ã" can break the UTF-8. In UTF-16BE the very first byte is the NUL.
    QTest::newRow("UTF-16LE") << utf16WithoutMark(vietnamese, "UTF-16LE") << ErrorKind::NulCharacter
                              << int(TextEncoding::Utf16LittleEndian);
    QTest::newRow("UTF-16BE") << utf16WithoutMark(vietnamese, "UTF-16BE") << ErrorKind::NulCharacter
                              << int(TextEncoding::Utf16BigEndian);
    // "ễ" first: its units break UTF-8 before any NUL is met.
    QTest::newRow("UTF-16LE, a letter past ASCII first")
        << utf16WithoutMark("ễ,a\n", "UTF-16LE") << ErrorKind::NotUtf8
        << int(TextEncoding::Utf16LittleEndian);
    QTest::newRow("a stray NUL in ASCII")
        << QByteArray("abc\0def\nghi\n", 12) << ErrorKind::NulCharacter << none;
    // "Nguyễn,Tiếng\nViệt,Đà Nẵng\n" as iconv writes it: tone marks apart.
    QTest::newRow("windows-1258")
        << QByteArray("Nguy\xEA\xDEn,Ti\xEA\xECng\nVi\xEA\xF2t,\xD0\xE0 N\xE3\xDEng\n")
        << ErrorKind::NotUtf8 << int(TextEncoding::Windows1258);
    // Past the first 64 KiB: the piece that failed is what is looked at.
    QTest::newRow("windows-1258 after much ASCII")
        << QByteArray("abc,def\n").repeated(10000) + "Vi\xEA\xF2t,\xD0\xE0 N\xE3\xDEng\n"
        << ErrorKind::NotUtf8 << int(TextEncoding::Windows1258);
    QTest::newRow("windows-1252, Portuguese")
        << QByteArray("a\xE7\xE3o,S\xE3o Paulo,n\xE3o\n") << ErrorKind::NotUtf8 << none;
    // The last literal is cut before its "e", a hex digit that would otherwise be taken into the
    // escape for the letter before it.
    QTest::newRow("windows-1252, French") << QByteArray(
                                                 "caf\xE9,cr\xE8"
                                                 "me br\xFBl\xE9"
                                                 "e\n")
                                          << ErrorKind::NotUtf8 << none;
    // C3 is the start of a two-byte character, but a line feed follows it. The rest is good UTF-8,
    // so one broken character must not lead to naming another encoding.
    QTest::newRow("UTF-8 with one broken character")
        << QByteArray("Nguyễn Văn Ánh,Đà Nẵng\nx\xC3\n") << ErrorKind::NotUtf8 << none;
}

// A text refused as UTF-8 carries the encoding it plausibly is, for the
// command's hint, and only when its bytes fit that encoding well.
void TestTextTable::namesTheLikelyEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(ErrorKind, kind);
    QFETCH(int, likely);
    const Result<LineTable> table = parseTextLines(bytes, TextFormat());
    QVERIFY(!table.ok());
    QCOMPARE(table.error().kind, kind);
    // likelyEncoding may hold nothing, so it is read only when set; -1 stands for no guess,
    // matching the rows.
    QCOMPARE(table.error().likelyEncoding ? int(*table.error().likelyEncoding) : -1, likely);
    // A pipe gives the first bytes a few at a time: the same guess.
    TrickleDevice stream(bytes, 3);
    const Result<LineTable> streamed = readTextLines(stream, TextFormat());
    QCOMPARE(streamed.error().likelyEncoding ? int(*streamed.error().likelyEncoding) : -1, likely);
}

void TestTextTable::hints_data() {
    using Kind = FormatHint::Kind;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextFormat>("format");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<qint64>("line");
    QTest::addColumn<int>("delimiter");
    QTest::addColumn<int>("count");
    const TextFormat plain;
    QTest::newRow("quoted comma") << QByteArray("a,b\n\nc,5\" x\nx,\"p,q\"\n") << plain
                                  << Kind::QuotedDelimiter << qint64(4) << int(',') << 0;
    QTest::newRow("quoted line break") << QByteArray("a\nb,\"x\ny\",z\n") << plain
                                       << Kind::QuotedLineBreak << qint64(2) << int(',') << 0;
    QTest::newRow("quoted semicolon with -d ;")
        << QByteArray("\"a;b\";c\n") << textFormat(';', false) << Kind::QuotedDelimiter << qint64(1)
        << int(';') << 0;
    // The count is of separators in a line, not of fields: "a;b;c" has 2. Such a hint is about the
    // whole text, so it names no line and gives 0.
    QTest::newRow("semicolons") << QByteArray("a;b;c\n\n1;2;3\n") << plain << Kind::OtherDelimiter
                                << qint64(0) << int(';') << 2;
    QTest::newRow("tabs") << QByteArray("a\tb\n1\t2") << plain << Kind::OtherDelimiter << qint64(0)
                          << int('\t') << 1;
    // The pipe stands once in each line, the semicolon in the first line only, so just the pipe
    // can be the separator.
    QTest::newRow("pipes, uneven semicolons")
        << QByteArray("a|b;\n1|2\n") << plain << Kind::OtherDelimiter << qint64(0) << int('|') << 1;
    // Neither quote changes how the text is split: the first stands inside a field, and the second
    // encloses a field without a comma or a line break.
    QTest::newRow("quotes only as text")
        << QByteArray("5\" disk,x\n\"a\",b\n") << plain << Kind::None << qint64(0) << 0 << 0;
    QTest::newRow("never closed") << QByteArray("a,\"b\nc,d\n") << plain << Kind::None << qint64(0)
                                  << 0 << 0;
    QTest::newRow("broken quoting before a quoted comma")
        << QByteArray("\"a\"b,c\n\"p,q\"\n") << plain << Kind::None << qint64(0) << 0 << 0;
    QTest::newRow("uneven semicolons")
        << QByteArray("a;b\n1;2;3\n") << plain << Kind::None << qint64(0) << 0 << 0;
    // A single comma in the text shows that the separator in use does split something, so no other
    // one is suggested though the semicolons are even.
    QTest::newRow("one comma") << QByteArray("a;b\n1,2;3\n") << plain << Kind::None << qint64(0)
                               << 0 << 0;
    QTest::newRow("read with --csv already")
        << QByteArray("x,\"p,q\"\n") << csv() << Kind::None << qint64(0) << 0 << 0;
    QTest::newRow("tabs with -d ;: no delimiter hint")
        << QByteArray("a\tb\n") << textFormat(';', false) << Kind::None << qint64(0) << 0 << 0;
    QTest::newRow("empty file") << QByteArray() << plain << Kind::None << qint64(0) << 0 << 0;
}

void TestTextTable::hints() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextFormat, format);
    QFETCH(FormatHint::Kind, kind);
    QFETCH(qint64, line);
    QFETCH(int, delimiter);
    QFETCH(int, count);
    Result<LineTable> table = parseTextLines(bytes, format);
    QVERIFY2(table.ok(), qPrintable(table.error().withLine()));
    // The hint is worked out from the table after a successful read, and needs the format the
    // table was read with: with quoting already on, or a separator chosen, there is less to
    // suggest.
    const FormatHint hint = formatHint(table.value(), format);
    QCOMPARE(hint.kind, kind);
    // Without a hint the other members are not compared, so the zeros in those rows only fill the
    // columns.
    if (kind == FormatHint::Kind::None)
        return;
    QCOMPARE(hint.line, line);
    QCOMPARE(int(hint.delimiter), delimiter);
    QCOMPARE(hint.count, count);
}

void TestTextTable::streamsReadAsWholeText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextFormat>("format");
    const QByteArray vietnamese("mã,số tiền\r\nNguyễn Văn Ánh,117918.70\n\n𝄞,€\n");
    QTest::newRow("UTF-8") << vietnamese << TextFormat();
    QTest::newRow("UTF-8 with its mark") << "\xEF\xBB\xBF" + vietnamese << TextFormat();
    QTest::newRow("UTF-16LE") << utfFromUtf8("\xEF\xBB\xBF" + vietnamese, "UTF-16LE")
                              << TextFormat();
    QTest::newRow("UTF-16BE, -e utf-16") << utfFromUtf8("\xEF\xBB\xBF" + vietnamese, "UTF-16BE")
                                         << textFormat(',', false, TextEncoding::Utf16);
    QTest::newRow("UTF-32LE") << utfFromUtf8("\xEF\xBB\xBF" + vietnamese, "UTF-32LE")
                              << TextFormat();
    // Without a mark, UTF-16 is little-endian, as Windows writes it.
    QTest::newRow("UTF-16LE without its mark, -e utf-16")
        << utf16WithoutMark(vietnamese, "UTF-16LE") << textFormat(',', false, TextEncoding::Utf16);
    QTest::newRow("UTF-16LE without its mark, -e utf-16le")
        << utf16WithoutMark(vietnamese, "UTF-16LE")
        << textFormat(',', false, TextEncoding::Utf16LittleEndian);
    QTest::newRow("UTF-16BE without its mark, -e utf-16be")
        << utf16WithoutMark(vietnamese, "UTF-16BE")
        << textFormat(',', false, TextEncoding::Utf16BigEndian);
    QTest::newRow("UTF-16BE with its mark, -e utf-16be")
        << utfFromUtf8("\xEF\xBB\xBF" + vietnamese, "UTF-16BE")
        << textFormat(',', false, TextEncoding::Utf16BigEndian);
    QTest::newRow("windows-1258, tone marks to compose")
        // "Nguyễn,Tiếng\nViệt,Đà Nẵng\n" as iconv writes it: tone marks apart.
        << QByteArray("Nguy\xEA\xDEn,Ti\xEA\xECng\nVi\xEA\xF2t,\xD0\xE0 N\xE3\xDEng\n")
        << textFormat(',', false, TextEncoding::Windows1258);
    // Holds a doubled quote, a quoted line break, and empty lines both inside and outside quotes,
    // so that a read can end in the middle of each of them.
    QTest::newRow("--csv, records over lines")
        << QByteArray("a,\"b\nc\",\"d\"\"e\"\r\n\n\"\",f\n\"g\n\n\nh\"\n") << csv();
    QTest::newRow("bad UTF-8 on line 3") << QByteArray("a\nb\nc\xC3(\n") << TextFormat();
    // Five characters are 10 bytes, the mark makes 12 and the "x" 13. The last byte is half a
    // unit, and this can be known only once the stream has ended.
    QTest::newRow("UTF-16 ends inside a character")
        << utfFromUtf8("a,b\nc", "UTF-16LE").prepend("\xFF\xFE").append('x') << TextFormat();
    QTest::newRow("unclosed quote") << QByteArray("a\n\"b\nc\n") << csv();
    QTest::newRow("a field too long") << "a\n" + QByteArray(40000, 'x') + ",b\n" << TextFormat();
    // No line feed ever comes, so the field has to be refused on its size, with the same line and
    // message as when the whole text is at hand.
    QTest::newRow("a field too long, never ended")
        << "a\n" + QByteArray(300000, 'x') << TextFormat();
    QTest::newRow("too many quoted fields over lines, never ended")
        << "a\n\"\n\"" + QByteArray(200000, ',') << csv();
}

// A stream read piece by piece gives the same table, or the same error on
// the same line, as the whole text at once, wherever the pieces are cut.
void TestTextTable::streamsReadAsWholeText() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextFormat, format);
    const QStringList whole = describe(parseTextLines(bytes, format));
    // A piece of 1 cuts each character of several bytes and each CR LF; 2, 3 and 7 shift the cuts
    // against units of two and four bytes; 4096 takes the short texts in one read.
    for (int piece : {1, 2, 3, 7, 4096}) {
        // A new device for each piece size, since a sequential one cannot be wound back.
        TrickleDevice stream(bytes, piece);
        QCOMPARE(describe(readTextLines(stream, format)), whole);
        // The pieces reached the reader as they came, not gathered first.
        QVERIFY(stream.reads() >= qMin(bytes.size(), 128 * 1024) / piece);
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the code that moc makes for the Q_OBJECT class, which is needed here because the class is
// declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestTextTable)
#include "tst_texttable.moc"
