/*
 * Converts small texts with convertFile, convertText and convertFiles and checks one of two
 * things: the requests that reach the spreadsheet server, or the workbook that is left on disk.
 * Before each test init registers the real server under the spreadsheet's program name; a test
 * that studies requests registers a recording server or a small fake under the same name before it
 * converts, and cleanup removes whichever is there. The recording server's log is shared with the
 * test, which reads it after the conversion and can make chosen members fail. The tests share one
 * temporary folder, so files from earlier rows are still there when later ones run.
 */
#include "automation/serverregistry.h"
#include "core/conversion.h"
#include "spreadsheet/spreadsheetserver.h"
#include "tests/support/recordingserver.h"
#include "tests/support/testfiles.h"
#include "tests/support/workbookreader.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace harvelo;

namespace {

// What the conversion reports, in order, one word or count each.
class StatusLog : public ConversionObserver {
public:
    // In a successful run this word comes first, then a count for each line that has fields, and
    // "converted" last; tests rely on these places in the list.
    void outputChecked(bool exists) override { statuses << (exists ? "exists" : "absent"); }
    void fieldCount(int count) override { statuses << QString::number(count); }
    void converted() override { statuses << "converted"; }
    QStringList statuses;
};

using Cells = QMap<QString, QString>;  // reference -> text openpyxl reads back

}  // namespace

// Only private slots are run as tests, so a helper belongs outside that section. init and cleanup
// are names Qt Test knows and calls around each test and each row of a table.
class TestConversion : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void makesTheRequestsInOrder();
    void otherFormatsMakeTheSameRequests_data();
    void otherFormatsMakeTheSameRequests();
    void releasesEveryObject();
    void stopsAtARefusedRequest_data();
    void stopsAtARefusedRequest();
    void serverEndingAfterTheSave_data();
    void serverEndingAfterTheSave();
    void refusesToOverwriteTheSource();
    void namesAProgramThatIsNoSpreadsheet();
    void sendsBlocksToAServerThatTakesThem_data();
    void sendsBlocksToAServerThatTakesThem();
    void blocksGiveTheSameWorkbook_data();
    void blocksGiveTheSameWorkbook();

    void writesTheCells_data();
    void writesTheCells();
    void storesNumbersAndTexts();
    void convertingTwiceReplacesTheWorkbook();
    void failuresLeaveTheEarlierOutput_data();
    void failuresLeaveTheEarlierOutput();
    void splitsAtTheSheetsEdge_data();
    void splitsAtTheSheetsEdge();

private:
    // One folder for the whole run, deleted with the test object. A test that expects a file to be
    // absent needs a name of its own or has to delete the file first.
    QTemporaryDir dir_;
};

// Registering once for the whole run would not do: cleanup empties the entry after each row, and a
// test may have put another server in its place.
void TestConversion::init() {
    harvelo::spreadsheet::registerServer();
}

// Removal goes by program name, so it takes away a recording server as well as the real one, and
// no test inherits another's.
void TestConversion::cleanup() {
    harvelo::automation::ServerRegistry::remove(spreadsheetProgId());
}

void TestConversion::makesTheRequestsInOrder() {
    auto log = registerRecordingServer(spreadsheetProgId());
    // Three lines, the middle one empty: a and b go to row 2 and c to row 3, because an empty line
    // uses no row.
    const QString source = writeFixture(dir_.filePath("order.txt"), "a,b\n\nc\n");
    StatusLog statuses;
    // An empty output path asks for a workbook beside the source with the source's base name, here
    // order.xlsx.
    const ConversionResult result = convertFile(source, QString(), &statuses);
    QVERIFY2(result.ok(), qPrintable(result.error.message));
    // The server is given the path with the system's own separators, while the result keeps Qt's
    // forward slashes, as the last check of this test shows.
    const QString saved = QDir::toNativeSeparators(dir_.filePath("order.xlsx"));
    // The order matters as much as the words: the worksheet is fetched once and reused for the
    // cells, and the workbook is saved before it is closed with false, which means without saving
    // again.
    QCOMPARE(log->lines, QStringList({
                             "create",
                             "Application put Visible(false)",
                             "Application get Workbooks",
                             "Workbooks get Add",
                             "Application get ActiveWorkBook",
                             "ActiveWorkBook get Worksheets",
                             "Worksheets call Item(1)",
                             "Item call Range(\"A2\")",
                             "Range put Value(\"a\")",
                             "Item call Range(\"B2\")",
                             "Range put Value(\"b\")",
                             "Item call Range(\"A3\")",
                             "Range put Value(\"c\")",
                             "ActiveWorkBook call SaveAs(\"" + saved + "\")",
                             "ActiveWorkBook call Close(false)",
                             "Application call Quit()",
                         }));
    // The counts 2 and 1 belong to "a,b" and "c"; the empty line reports nothing.
    QCOMPARE(statuses.statuses, QStringList({"absent", "2", "1", "converted"}));
    QCOMPARE(result.outputPath, dir_.filePath("order.xlsx"));
}

// The rows differ in delimiter, quoting, line ends and a missing last line end, yet give the same
// fields: a and b, nothing, c.
void TestConversion::otherFormatsMakeTheSameRequests_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<char>("delimiter");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<bool>("fromMemory");
    QTest::newRow("quoted") << QByteArray("\"a\",b\n\n\"c\"\n") << ',' << true << false;
    QTest::newRow("semicolons") << QByteArray("a;b\n\nc") << ';' << false << false;
    QTest::newRow("quoted tabs") << QByteArray("a\t\"b\"\r\n\r\nc\n") << '\t' << true << false;
    QTest::newRow("text from memory") << QByteArray("a,b\n\nc\n") << ',' << false << true;
}

// Another reader gives the fields; the requests and their order stay those
// of the plain file "a,b", "", "c".
void TestConversion::otherFormatsMakeTheSameRequests() {
    QFETCH(QByteArray, bytes);
    QFETCH(char, delimiter);
    QFETCH(bool, quoted);
    QFETCH(bool, fromMemory);
    // Both runs save to this one path, because SaveAs carries the path and a second name would
    // make the logs differ.
    const QString output = dir_.filePath("same.xlsx");
    QStringList expected;
    {
        // The plain run gets a recording server of its own, and its lines are copied out before
        // the next one is registered; otherwise the two runs' requests could mix.
        auto log = registerRecordingServer(spreadsheetProgId());
        QVERIFY(convertFile(writeFixture(dir_.filePath("plain.txt"), "a,b\n\nc\n"), output).ok());
        expected = log->lines;
    }
    auto log = registerRecordingServer(spreadsheetProgId());
    TextFormat format;
    format.delimiter = delimiter;
    format.quoted = quoted;
    // Both ways in take the same output and format. Text from memory has no path to derive a name
    // from, so the output is given here.
    const ConversionResult result =
        fromMemory
            ? convertText(bytes, output, nullptr, format)
            : convertFile(writeFixture(dir_.filePath("other.txt"), bytes), output, nullptr, format);
    QVERIFY2(result.ok(), qPrintable(result.error.withLine()));
    QCOMPARE(log->lines, expected);
    // Three lines but two rows: the empty one is not counted.
    QCOMPARE(result.rowsWritten, 2);
}

void TestConversion::releasesEveryObject() {
    auto log = registerRecordingServer(spreadsheetProgId());
    const QString source = writeFixture(dir_.filePath("release.txt"), "a,b,c\nd,e,f\n");
    QVERIFY(convertFile(source).ok());
    // Each range object is gone before the next cell is asked for: the count
    // of live server objects is the same at every Range request.
    QSet<int> liveAtRange;
    for (int i = 0; i < log->lines.size(); ++i) {
        if (log->lines[i].contains("call Range"))
            liveAtRange << log->liveAtRequest[i - 1];
    }
    // Six cells are written. If each range object stayed alive, the count would grow by one per
    // cell and the set would hold six numbers instead of one.
    QCOMPARE(liveAtRange.size(), 1);
    // Nothing may outlive the conversion, the application object included: a server that is still
    // referenced could keep running.
    QCOMPARE(log->liveObjects, 0);
}

// The member names are in lower case, as the recording server is told them. The closes column is
// false where the refusal comes before a workbook exists, so that there is nothing to close.
void TestConversion::stopsAtARefusedRequest_data() {
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("step");
    QTest::newRow("visible") << "visible" << int(ErrorKind::Internal) << false
                             << "starting the spreadsheet program";
    QTest::newRow("add") << "add" << int(ErrorKind::Internal) << false << "creating the workbook";
    // By the time Item is asked for, Add has succeeded and the active workbook is known, so from
    // this row on Close is expected.
    QTest::newRow("item") << "item" << int(ErrorKind::Internal) << true << "creating the workbook";
    QTest::newRow("range") << "range" << int(ErrorKind::Internal) << true << "writing the cells";
    QTest::newRow("value") << "value" << int(ErrorKind::Internal) << true << "writing the cells";
    // The one row with a kind of its own: a refused save means that the output could not be
    // written, where the other refusals count as internal errors.
    QTest::newRow("save") << "saveas" << int(ErrorKind::CannotWrite) << true
                          << "saving the workbook";
    // Close is refused, yet it is expected in the log, which notes a request even when it then
    // fails. The same holds for Quit in the next row.
    QTest::newRow("close") << "close" << int(ErrorKind::Internal) << true << "closing the workbook";
    QTest::newRow("quit") << "quit" << int(ErrorKind::Internal) << true
                          << "closing the spreadsheet program";
}

void TestConversion::stopsAtARefusedRequest() {
    QFETCH(QString, member);
    QFETCH(int, kind);
    QFETCH(bool, closes);
    QFETCH(QString, step);
    auto log = registerRecordingServer(spreadsheetProgId());
    // Set before the conversion starts; each request for this member is then refused, while the
    // others go on working.
    log->failingMembers.insert(member);
    const QString source = writeFixture(dir_.filePath("refused.txt"), "a,b\n");
    StatusLog statuses;
    const ConversionResult result = convertFile(source, QString(), &statuses);
    QVERIFY(!result.ok());
    QCOMPARE(int(result.error.kind), kind);
    // The step in words is the detail; the request and the server's words
    // are only in the trace; what a person reads names no member.
    QCOMPARE(result.error.detail, step);
    QVERIFY2(result.error.trace.contains("refused by the recording server"),
             qPrintable(result.error.trace));
    // Compared without regard to case, since the table says "saveas" and a message could say
    // "SaveAs".
    QVERIFY2(!result.error.message.contains(member, Qt::CaseInsensitive),
             qPrintable(result.error.message));
    QVERIFY(!statuses.statuses.contains("converted"));
    // The run still ends properly: the workbook is closed unsaved and the
    // server asked to quit.
    QCOMPARE(log->lines.last(), QStringLiteral("Application call Quit()"));
    QCOMPARE(log->lines.contains("ActiveWorkBook call Close(false)"), closes);
    // The way out after an error has to release the same objects as a run that succeeds.
    QCOMPARE(log->liveObjects, 0);
}

// The spreadsheet program's process ends (closed, or died) at a request:
// before the workbook is saved the conversion fails and says so; once it is
// saved, closing and quitting have nothing left to lose.
void TestConversion::serverEndingAfterTheSave_data() {
    // The rows stand on both sides of the save: a value or the save itself fails the conversion,
    // close and quit do not.
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("converted");
    QTest::newRow("writing a cell") << "value" << false;
    QTest::newRow("saving") << "saveas" << false;
    QTest::newRow("closing the workbook") << "close" << true;
    QTest::newRow("quitting") << "quit" << true;
}

void TestConversion::serverEndingAfterTheSave() {
    QFETCH(QString, member);
    QFETCH(bool, converted);
    auto log = registerRecordingServer(spreadsheetProgId());
    log->failingMembers.insert(member);
    // Changes the kind of failure from a refusal to a process that has ended. With a plain
    // refusal, close and quit do fail the conversion, as stopsAtARefusedRequest expects; only the
    // ended process is forgiven there.
    log->failingKind = ErrorKind::ServerStopped;
    const QString source = writeFixture(dir_.filePath("ended.txt"), "a,b\n");
    const ConversionResult result = convertFile(source);
    // For "close" and "quit" the result is a success although a request failed, because the save
    // was already done.
    QCOMPARE(result.ok(), converted);
    if (!converted) {
        QCOMPARE(result.error.kind, ErrorKind::ServerStopped);
        QCOMPARE(result.error.message,
                 QStringLiteral("the spreadsheet program stopped before the workbook was saved; "
                                "nothing was written"));
    }
    // Quit is still sent to a server that has stopped, so the way out is the same for both kinds
    // of failure.
    QCOMPARE(log->lines.last(), QStringLiteral("Application call Quit()"));
    QCOMPARE(log->liveObjects, 0);
}

// A program registered under the name asked for that knows none of a
// spreadsheet's members (as Scripting.Dictionary through --server).
void TestConversion::namesAProgramThatIsNoSpreadsheet() {
    // Answers each name with the unknown member. The conversion should give up at the lookup; were
    // it to call invoke all the same, the failure there would bring other words into the error and
    // the checks below would fail.
    class KnowsNothing : public harvelo::automation::Dispatch {
    public:
        // This name is what the message quotes, so that a person sees which program was started.
        QString typeName() const override { return QStringLiteral("Dictionary"); }
        harvelo::automation::MemberId memberId(QStringView) override {
            return harvelo::automation::kUnknownMember;
        }
        harvelo::automation::Reply invoke(harvelo::automation::MemberId,
                                          const harvelo::automation::Request&) override {
            return harvelo::automation::Reply::failure(QStringLiteral("never asked"));
        }
    };
    // Takes the place of the server that init registered. The factory makes a new object for each
    // start and leaves the error string alone, as it cannot fail.
    harvelo::automation::ServerRegistry::add(
        spreadsheetProgId(), [](const harvelo::automation::ServerOptions&, QString*) {
            return std::make_shared<KnowsNothing>();
        });
    const QString source = writeFixture(dir_.filePath("other.txt"), "a,b\n");
    const ConversionResult result = convertFile(source);
    // Visible is the first member a conversion asks for, so it is the one named as lacking and the
    // step is still the start of the program.
    QCOMPARE(result.error.kind, ErrorKind::NotASpreadsheet);
    QCOMPARE(result.error.message,
             QStringLiteral("\"Dictionary\" is not a spreadsheet program (it has no member "
                            "\"Visible\"); nothing was written"));
    QCOMPARE(result.error.detail, QStringLiteral("starting the spreadsheet program"));
    QVERIFY2(result.error.trace.contains("SetVisible(bool)"), qPrintable(result.error.trace));
    QVERIFY(!QFileInfo::exists(dir_.filePath("other.xlsx")));
}

// The rows reach each bound of a block: 1,000 rows, 8 MiB, and a field of more than 8,000
// characters. For the second, 8,388,608 bytes divided by 32,060 a row is about 261.7, so 261 rows
// fit, from row 2 to row 262, and the other 39 of the 300 go to rows 263 to 301.
void TestConversion::sendsBlocksToAServerThatTakesThem_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QStringList>("requests");  // Range and Value; "Value" alone: any value
    QTest::addColumn<QList<int>>("progress");   // lines written, as the progress bar hears it

    // The rectangle is as wide as its longest row. The field that "c" lacks is sent as empty,
    // while the two fields of "," are there and go as empty strings. The empty line takes no row,
    // so three rows are written.
    QTest::newRow("ragged rows fill their rectangle")
        << QByteArray("a,b\n\nc\n,\n")
        << QStringList{"Range(\"A2:B4\")", "Value({\"a\",\"b\";\"c\",empty;\"\",\"\"})"}
        << QList<int>{3};
    // 8,000 characters is the longest field a block takes and 8,001 the shortest it does not, so
    // this pair pins the bound from both sides.
    const QString longest(8000, QLatin1Char('q'));
    const QString tooLong(8001, QLatin1Char('r'));
    // The whole row of the long field leaves the block, the short "p" too. The rows before it are
    // sent first and a new block starts after it, which gives progress at 2, 3 and 4.
    QTest::newRow("a field past 8,000 characters goes cell by cell")
        << ("x\n" + longest + "\np," + tooLong + "\ny,z\n").toUtf8()
        << QStringList{"Range(\"A2:A3\")", "Value({\"x\";\"" + longest + "\"})",
                       "Range(\"A4\")",    "Value(\"p\")",
                       "Range(\"B4\")",    "Value(\"" + tooLong + "\")",
                       "Range(\"A5:B5\")", "Value({\"y\",\"z\"})"}
        << QList<int>{2, 3, 4};
    // 2,001 rows make two full blocks and one of a single row. Even that last cell is asked for as
    // a rectangle, A2002:A2002.
    QTest::newRow("1,000 rows a block")
        << QByteArray("1\n").repeated(2001)
        << QStringList{"Range(\"A2:A1001\")",    "Value", "Range(\"A1002:A2001\")", "Value",
                       "Range(\"A2002:A2002\")", "Value"}
        << QList<int>{1000, 2000, 2001};
    // Two fields of 8,000 characters are 32,060 bytes a row as they travel:
    // 261 rows fill 8 MiB.
    QTest::newRow("8 MiB a block")
        << ("a" + QString(7999, 'b') + "," + longest + "\n").toUtf8().repeated(300)
        << QStringList{"Range(\"A2:B262\")", "Value", "Range(\"A263:B301\")", "Value"}
        << QList<int>{261, 300};
    // Without rows there is no Range, no Value and no progress, yet the conversion succeeds.
    QTest::newRow("empty file") << QByteArray() << QStringList() << QList<int>();
}

// A server that takes blocks gets a Range of a rectangle of rows and one
// Value for it, as one two-dimensional array; a block is bounded, and a row
// an array cannot carry goes cell by cell between blocks.
void TestConversion::sendsBlocksToAServerThatTakesThem() {
    QFETCH(QByteArray, source);
    QFETCH(QStringList, requests);
    QFETCH(QList<int>, progress);
    auto log =
        registerRecordingServer(spreadsheetProgId(), harvelo::automation::CellTransfer::Blocks);
    // The progress bar moves once a block, and once a row sent cell by cell.
    class ProgressLog : public StatusLog {
    public:
        // Keeps the first number, the lines written so far, and leaves the second unread. The base
        // class goes on collecting the statuses.
        void progress(int linesWritten, int) override { written << linesWritten; }
        QList<int> written;
    } statuses;
    const ConversionResult result =
        convertFile(writeFixture(dir_.filePath("blocks.txt"), source), QString(), &statuses);
    QVERIFY2(result.ok(), qPrintable(result.error.message));
    // Keeps the requests that carry cells, in the order they were sent, and drops those for the
    // application and the workbook, which do not depend on the transfer.
    QStringList sent;
    for (const QString& line : log->lines) {
        if (line.startsWith("Item call Range("))
            sent << line.mid(int(strlen("Item call ")));
        else if (line.startsWith("Range put Value("))
            sent << line.mid(int(strlen("Range put ")));
    }
    // The lengths are compared first because the loop below uses one index for both lists.
    QCOMPARE(sent.size(), requests.size());
    for (int i = 0; i < sent.size(); ++i) {
        // "Value" alone stands for an array too long to write out in the table; for it, only the
        // start of an array is checked.
        if (requests[i] != "Value")
            QCOMPARE(sent[i], requests[i]);
        else
            QVERIFY2(sent[i].startsWith("Value({"), qPrintable(sent[i].left(80)));
    }
    // The window's statuses are the per-cell path's: a field count a row.
    QCOMPARE(statuses.statuses.size(), source.count('\n') - source.count("\n\n") + 2);
    QCOMPARE(statuses.written, progress);
    QCOMPARE(log->lines.last(), QStringLiteral("Application call Quit()"));
}

// Each row is converted twice, so the table needs no expected cells: the workbook written cell by
// cell is the standard for the one written in blocks.
void TestConversion::blocksGiveTheSameWorkbook_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArrayList>("texts");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<QString>("locale");  // how numbers and dates are read; empty: the C rules
    // Shortens the rows that have one source file; quoting is off and the locale empty unless a
    // row says otherwise.
    const auto one = [](const char* tag, const QByteArray& text, bool quoted = false,
                        const QString& locale = QString()) {
        QTest::newRow(tag) << QStringList{"list.txt"} << QByteArrayList{text} << quoted << locale;
    };
    // Holds texts close to being numbers, such as a leading zero, a fraction, an equals sign, a
    // negative zero and an exponent, so both ways of sending must decide alike.
    one("numbers and texts", "mã,số tiền\nA01,117918.70\n00123,1/2,=A1,-0,1e5\n");
    // Has empty fields at the start, middle and end, a line of commas, an empty line and a line of
    // one space. The last row is the longest, so the rows above it are filled up to its six
    // columns.
    one("empty fields and ragged rows", ",a,,b,\n,,\nc\n\n \nd,e,f,g,h,i\n");
    one("quoted fields", "\"p,q\",x\n\"say \"\"hi\"\"\",\"two\nlines\"\n\"\",\"00123\"\n", true);
    one("mixed fixture", readBytes(fixturePath("workbook/mixed.txt")));
    one("CRLF fixture", readBytes(fixturePath("texttable/crlf.txt")));
    // The row with 9,000 characters must go cell by cell and the row of 8,000 may still go in a
    // block, so the second run switches between the two within one sheet.
    one("a field of 9,000 characters",
        "a,b\nc," + QByteArray(9000, 'x') + ",d\n1,2\n" + QByteArray(8000, 'y') + "\n");
    one("empty file", QByteArray());
    // Values read by the columns' conventions travel typed in a block too.
    one("amounts, dates and percentages as vi-VN writes them",
        "\"15.000\",23/01/2026,15%,\"117918,70\",1.234\n"
        "\"1.500.000 ₫\",01/02/2026 08:30,\"12,5%\",\"-0,5\",\"1.234,5\"\n"
        "0123,29/02/2025,x,(1.234),\"1,234.5\"\n",
        true, "vi-VN");
    // 1,200 rows are more than the 1,000 of a block, so the second run needs two. For i = 2 the
    // line is "2,Khách 2,2.5,02,=B2", as %1 is filled wherever it stands.
    QByteArray rows;
    for (int i = 1; i <= 1200; ++i)
        rows += QStringLiteral("%1,Khách %1,%2,0%3,=B%1\n").arg(i).arg(i * 1.25).arg(i).toUtf8();
    one("1,200 rows", rows);
    // Several sources in one workbook: blocks must start afresh with each sheet, and the sheets'
    // names must come out the same.
    QTest::newRow("three files, three sheets")
        << QStringList{"Hà Nội.txt", "b.txt", "c.txt"}
        << QByteArrayList{"mã,tên\n1,Ánh\n", "00123\n", "1/2,=A1\n"} << false << QString();
}

// Our own server given blocks writes the very workbook it writes a cell at
// a time, byte for byte; openpyxl reads the same cells from both.
void TestConversion::blocksGiveTheSameWorkbook() {
    QFETCH(QStringList, names);
    QFETCH(QByteArrayList, texts);
    QFETCH(bool, quoted);
    QFETCH(QString, locale);
    QStringList sources;
    for (int i = 0; i < names.size(); ++i)
        sources << writeFixture(dir_.filePath(names[i]), texts[i]);
    TextFormat format;
    format.quoted = quoted;
    // Without a locale the format keeps its own default rules for reading values.
    if (!locale.isEmpty())
        format.values = valueSettingsOf(QLocale(locale));
    // Both conversions must run under this one fixed time. With the clock's time, the two packages
    // could differ in their dates and the comparison of bytes would fail.
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
    // Runs the sources once with the transfer it is given. Server, sources and format stay the
    // same, so a difference between the two workbooks can come only from the way the cells were
    // sent.
    const auto convertWith = [&](harvelo::automation::CellTransfer transfer,
                                 const QString& output) {
        // Registers again under the same name, replacing the entry of init or of the run before.
        harvelo::automation::ServerRegistry::add(
            spreadsheetProgId(),
            [](const harvelo::automation::ServerOptions& options, QString*) {
                return harvelo::spreadsheet::newApplication(options.workingFolder);
            },
            transfer);
        // One source takes the path of a plain conversion, several the one that gives each file a
        // sheet.
        return sources.size() == 1 ? convertFile(sources[0], output, nullptr, format)
                                   : convertFiles(sources, output, nullptr, format);
    };
    const QString perCellPath = dir_.filePath("per-cell.xlsx");
    const QString blocksPath = dir_.filePath("blocks.xlsx");
    const ConversionResult perCell =
        convertWith(harvelo::automation::CellTransfer::PerCell, perCellPath);
    const ConversionResult blocks =
        convertWith(harvelo::automation::CellTransfer::Blocks, blocksPath);
    // Unset before the first check, since a failing check leaves the function at once.
    qunsetenv("SOURCE_DATE_EPOCH");
    QVERIFY2(perCell.ok(), qPrintable(perCell.error.message));
    QVERIFY2(blocks.ok(), qPrintable(blocks.error.message));
    QCOMPARE(blocks.rowsWritten, perCell.rowsWritten);
    QCOMPARE(blocks.cellsWritten, perCell.cellsWritten);
    QCOMPARE(blocks.sheetNames, perCell.sheetNames);

    const WorkbookContents expected = readWorkbook(perCellPath);
    const WorkbookContents read = readWorkbook(blocksPath);
    // Both error texts are joined, so the output tells what went wrong whichever of the two could
    // not be read.
    QVERIFY2(expected.ok && read.ok, qPrintable(expected.error + read.error));
    QCOMPARE(read.sheetTitles, expected.sheetTitles);
    QCOMPARE(read.sheets.size(), expected.sheets.size());
    for (int s = 0; s < read.sheets.size(); ++s) {
        // The sets of cells must be equal before the loop looks them up. A cell that is in one
        // workbook only fails here and not as an odd empty value below.
        QCOMPARE(read.sheets[s].keys(), expected.sheets[s].keys());
        for (const QString& cell : read.sheets[s].keys()) {
            QCOMPARE(read.sheets[s][cell].type, expected.sheets[s][cell].type);
            QCOMPARE(read.sheets[s][cell].value, expected.sheets[s][cell].value);
            QCOMPARE(read.sheets[s][cell].format, expected.sheets[s][cell].format);
        }
    }
    // Comes last because it says only that the files differ, while the checks above name the
    // cell's type, value or format.
    QVERIFY2(readBytes(blocksPath) == readBytes(perCellPath), "the packages differ");
}

// The output is the source written another way, with "./" in it. Comparing the two paths as plain
// text would let it through.
void TestConversion::refusesToOverwriteTheSource() {
    const QString source = writeFixture(dir_.filePath("self.txt"), "a\n");
    const ConversionResult result = convertFile(source, dir_.filePath("./self.txt"));
    QCOMPARE(result.error.kind, ErrorKind::InvalidArgument);
    QCOMPARE(readBytes(source), QByteArray("a\n"));
}

void TestConversion::writesTheCells_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<Cells>("cells");
    // Data begins in row 2; row 1 stays empty.
    QTest::newRow("rows start at 2")
        << QByteArray("a,b,c\nd\ne\n")
        << Cells{{"A2", "a"}, {"B2", "b"}, {"C2", "c"}, {"A3", "d"}, {"A4", "e"}};
    QTest::newRow("empty lines use no row")
        << QByteArray("x\n\ny\n") << Cells{{"A2", "x"}, {"A3", "y"}};
    // An empty field leaves no cell, so B2 is missing from the map, but it still counts as a
    // column and c lands in C2.
    QTest::newRow("empty fields keep positions")
        << QByteArray("a,,c\n,b,\n") << Cells{{"A2", "a"}, {"C2", "c"}, {"B3", "b"}};
    QTest::newRow("later lines longer")
        << QByteArray("a\nb,c\nd,e,f,g\nh,i\n")
        << Cells{{"A2", "a"}, {"A3", "b"}, {"B3", "c"}, {"A4", "d"}, {"B4", "e"},
                 {"C4", "f"}, {"D4", "g"}, {"A5", "h"}, {"B5", "i"}};
    // Quoting is off by default, so the comma between the quotes divides too and the quote marks
    // stay in the cells.
    QTest::newRow("quotes stay") << QByteArray("\"p,q\",x\n")
                                 << Cells{{"A2", "\"p"}, {"B2", "q\""}, {"C2", "x"}};
    QTest::newRow("windows line ends")
        << QByteArray("a,b\r\nc\r\n") << Cells{{"A2", "a"}, {"B2", "b"}, {"A3", "c"}};
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBFmã,tên\n") << Cells{{"A2", "mã"}, {"B2", "tên"}};
    // The first two bytes mark UTF-16 with the low byte first, so "H\0" is H and "\xE0\0" is à.
    // The length 4 is given because the text holds zero bytes, at which a plain C string would
    // end.
    QTest::newRow("utf-16") << (QByteArray("\xFF\xFE") + QByteArray("H\0\xE0\0", 4))
                            << Cells{{"A2", "Hà"}};
    // A space is content: the line gets a row and a cell, unlike an empty one.
    QTest::newRow("a line of one space") << QByteArray(" \n") << Cells{{"A2", " "}};
    QByteArray wide;
    Cells wideCells;
    // Field 26 (i = 25) goes to Z2, field 27 to AA2 and field 30 to AD2. The x after the number
    // keeps the fields as text.
    for (int i = 0; i < 30; ++i) {
        wide += (i ? "," : "") + QByteArray::number(i + 1) + "x";
        wideCells.insert(i < 26 ? QString(QChar('A' + i)) + "2"
                                : QStringLiteral("A") + QChar('A' + i - 26) + "2",
                         QString::number(i + 1) + "x");
    }
    QTest::newRow("more than 26 fields") << wide << wideCells;
    QTest::newRow("empty file gives an empty sheet") << QByteArray() << Cells{};
}

void TestConversion::writesTheCells() {
    QFETCH(QByteArray, source);
    QFETCH(Cells, cells);
    const QString path = writeFixture(dir_.filePath("cells.txt"), source);
    const ConversionResult result = convertFile(path);
    QVERIFY2(result.ok(), qPrintable(result.error.withLine()));
    const WorkbookContents book = readWorkbook(dir_.filePath("cells.xlsx"));
    QVERIFY2(book.ok, qPrintable(book.error));
    // Types are left aside here, as the values are compared as strings. The whole maps are
    // compared, so a cell too many fails as well as one too few.
    Cells read;
    for (auto it = book.cells.begin(); it != book.cells.end(); ++it)
        read.insert(it.key(), it.value().value.toString());
    QCOMPARE(read, cells);
}

void TestConversion::storesNumbersAndTexts() {
    const QString path =
        writeFixture(dir_.filePath("values.txt"), "117918.70,0123,=SUM(A1:A9),-42,2026-01-23\n");
    QVERIFY(convertFile(path).ok());
    const WorkbookContents book = readWorkbook(dir_.filePath("values.xlsx"));
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.cells["A2"].type, QStringLiteral("n"));
    QCOMPARE(book.cells["A2"].value.toDouble(), 117918.7);
    // A double cannot hold the last zero of 117918.70, so the cell's format has to bring the two
    // decimals back.
    QCOMPARE(book.cells["A2"].format, QStringLiteral("0.00"));
    // As a number, 0123 would lose its leading zero.
    QCOMPARE(book.cells["B2"].type, QStringLiteral("s"));
    QCOMPARE(book.cells["B2"].value.toString(), QStringLiteral("0123"));
    // openpyxl gives a formula the type "f"; "s" shows that the text with the equals sign was
    // stored as text and will not be calculated.
    QCOMPARE(book.cells["C2"].type, QStringLiteral("s"));
    QCOMPARE(book.cells["C2"].value.toString(), QStringLiteral("=SUM(A1:A9)"));
    QCOMPARE(book.cells["D2"].type, QStringLiteral("n"));
    QCOMPARE(book.cells["E2"].value.toString(), QStringLiteral("2026-01-23"));
}

void TestConversion::convertingTwiceReplacesTheWorkbook() {
    const QString path = writeFixture(dir_.filePath("twice.txt"), "first\n");
    StatusLog first, second;
    QVERIFY(convertFile(path, QString(), &first).ok());
    // Same path, new content: the second run derives the same twice.xlsx and meets the first run's
    // workbook there.
    writeFixture(path, "second\n");
    QVERIFY(convertFile(path, QString(), &second).ok());
    // The observer hears about an existing output at the start, before it is replaced.
    QCOMPARE(first.statuses.first(), "absent");
    QCOMPARE(second.statuses.first(), "exists");
    const WorkbookContents book = readWorkbook(dir_.filePath("twice.xlsx"));
    QCOMPARE(book.cells["A2"].value.toString(), QStringLiteral("second"));
}

void TestConversion::failuresLeaveTheEarlierOutput_data() {
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<QString>("output");  // relative to the test folder; empty: derived
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("line");
    // The bad bytes are on the second line on purpose: at the very start FF FE would be a UTF-16
    // mark and the file would be read that way.
    QTest::newRow("not utf-8") << QByteArray("ok\n\xFF\xFE bad\n") << QString()
                               << int(ErrorKind::NotUtf8) << qint64(2);
    // The length 7 counts the zero byte and what follows it; without it the text would end at x
    // and hold no error.
    QTest::newRow("nul byte") << QByteArray("ok\nx\0y\n", 7) << QString()
                              << int(ErrorKind::NulCharacter) << qint64(2);
    // 16,384 commas make 16,385 fields, one more than a sheet has columns.
    QTest::newRow("too many fields") << (QByteArray("a\n") + QByteArray(16384, ',')) << QString()
                                     << int(ErrorKind::TooBigForSheet) << qint64(2);
    // 32,768 characters are one more than a cell can hold. The error's line is 3 although the text
    // would go to row 3 only because rows start at 2: the empty line counts as a line of the
    // source but takes no row.
    QTest::newRow("field too long") << (QByteArray("a\n\nb,") + QByteArray(32768, 'x')) << QString()
                                    << int(ErrorKind::TooBigForSheet) << qint64(3);
    QTest::newRow("save into a missing folder")
        << QByteArray("a\n") << "missing/out.xlsx" << int(ErrorKind::OutputFolderUnusable)
        << qint64(0);
}

void TestConversion::failuresLeaveTheEarlierOutput() {
    QFETCH(QByteArray, source);
    QFETCH(QString, output);
    QFETCH(int, kind);
    QFETCH(qint64, line);
    const QString path = writeFixture(dir_.filePath("fails.txt"), source);
    const QString target = output.isEmpty() ? dir_.filePath("fails.xlsx") : dir_.filePath(output);
    const QByteArray earlier = "an earlier workbook";
    // The row with the missing folder gets no earlier workbook, since writing one would need the
    // folder that has to be missing.
    if (output.isEmpty())
        writeFixture(target, earlier);
    // Taken after the fixtures are written and with hidden files included, so that a temporary
    // file left by the failed run shows up in the comparison at the end.
    const QStringList before = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    StatusLog statuses;
    const ConversionResult result =
        convertFile(path, output.isEmpty() ? QString() : target, &statuses);
    QVERIFY(!result.ok());
    QCOMPARE(int(result.error.kind), kind);
    QCOMPARE(result.error.line, line);
    QVERIFY(!statuses.statuses.contains("converted"));
    // A failure must leave the old workbook byte for byte; where there was none, no partial one
    // may appear.
    if (output.isEmpty())
        QCOMPARE(readBytes(target), earlier);
    else
        QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), before);
}

// kMaxLines is the number of lines that fill one sheet. The first row shows that asking for a
// split adds no empty second sheet when the lines just fit.
void TestConversion::splitsAtTheSheetsEdge_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QStringList>("sheets");  // none: refused
    QTest::newRow("a full sheet, --split") << kMaxLines << true << QStringList{"Sheet1"};
    QTest::newRow("one line more") << kMaxLines + 1 << false << QStringList();
    QTest::newRow("one line more, --split")
        << kMaxLines + 1 << true << QStringList{"Sheet1", "Sheet2"};
}

// The sheet's last row is the edge: one line past it is refused, or with
// --split starts a second sheet.
void TestConversion::splitsAtTheSheetsEdge() {
    QFETCH(int, lines);
    QFETCH(bool, split);
    QFETCH(QStringList, sheets);
    QByteArray text;
    // Each line is two bytes, "x" and the line end, so the text is built without growing on the
    // way.
    text.reserve(2 * lines);
    for (int i = 0; i < lines; ++i)
        text += "x\n";
    TextFormat format;
    format.split = split;
    const QString output = dir_.filePath("edge.xlsx");
    // The rows share this path, and the full sheet's workbook is still there when the refused row
    // checks that no output exists.
    QFile::remove(output);
    const ConversionResult result = convertText(text, output, nullptr, format);
    if (sheets.isEmpty()) {
        QCOMPARE(result.error.kind, ErrorKind::TooManyLines);
        // The error names the first line that no longer fits, counted from 1.
        QCOMPARE(result.error.line, qint64(kMaxLines) + 1);
        QVERIFY(!QFileInfo::exists(output));
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.error.withLine()));
    // The rows are counted over both sheets, so the line that went to the second one is included.
    QCOMPARE(result.rowsWritten, lines);
    QCOMPARE(result.sheetNames, sheets);
    // The names are also read from the file itself, so the result cannot list a sheet that was not
    // written.
    QCOMPARE(readSheetTitles(output), sheets);
}

QTEST_GUILESS_MAIN(TestConversion)
#include "tst_conversion.moc"
