// --split at the exact edge of a sheet: 1,048,575 lines fill one sheet from
// row 2 to its last row, one line more starts a second sheet, and a quoted
// record over the edge stays whole; the window's Explorer verb splits as the
// window does. The large fixtures are made once per run; every sheet is read
// back by openpyxl, and by LibreOffice for the split.

#include "core/texttable.h"
#include "tests/support/convertprocess.h"
#include "tests/support/libreoffice.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/support/workbookreader.h"

#include <QTemporaryDir>
#include <QtTest>

using harvelo::kMaxLines;

class TestSplit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void fullSheetStaysOne();
    void oneLineMoreTakesASecondSheet();
    void quotedRecordOverTheEdgeStaysWhole();
    void explorerVerbSplits();

private:
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

void TestSplit::initTestCase() {
    // Lines "N,text N,1.50": a number, a text and a number with its format.
    QByteArray lines;
    lines.reserve(30 * (kMaxLines + 1));
    for (int i = 1; i <= kMaxLines + 1; ++i)
        lines += QByteArray::number(i) + ",text " + QByteArray::number(i) + ",1.50\n";
    const int last = lines.lastIndexOf('\n', lines.size() - 2) + 1;  // where the extra line starts
    QVERIFY(writeBytes(path("full.txt"), lines.left(last)));
    QVERIFY(writeBytes(path("over.txt"), lines));
    QVERIFY(writeBytes(path("second.expected"), lines.mid(last)));
    // Records 1 to 1,048,574 on a line each, record 1,048,575 over the sheet's
    // edge (lines 1,048,575 and 1,048,576), then one more record.
    const int beforeEdge = lines.lastIndexOf('\n', last - 2) + 1;
    QVERIFY(
        writeBytes(path("quoted.txt"), lines.left(beforeEdge) + "\"over\nthe edge\",x\nnext,1\n"));
}

void TestSplit::fullSheetStaysOne() {
    const ProcessRun run = runConvert({"-v", "--split", "full.txt"}, dir_.path());
    QVERIFY2(run.ok(), qPrintable(run.output()));
    QCOMPARE(run.out, QStringLiteral("full.txt -> full.xlsx (1048575 rows, 3145725 cells)\n"));
    QCOMPARE(readSheetTitles(path("full.xlsx")), QStringList{"Sheet1"});
    QCOMPARE(compareWithOpenpyxl(path("full.xlsx"), path("full.txt")), QString());
}

void TestSplit::oneLineMoreTakesASecondSheet() {
    // Without --split the file is refused, and the refusal says what converts it.
    const ProcessRun refused = runConvert({"over.txt"}, dir_.path());
    const QString differs = outcomeDiffers(
        refused, 1,
        {"harvelo-convert: over.txt: line 1048576: the file has more than 1,048,575 non-empty "
         "lines; a worksheet has 1,048,576 rows and the first one stays empty; --split puts the "
         "lines past it on further sheets"});
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
    QVERIFY(!QFileInfo::exists(path("over.xlsx")));

    const ProcessRun run = runConvert({"-v", "--split", "over.txt"}, dir_.path());
    QVERIFY2(run.ok(), qPrintable(run.output()));
    QCOMPARE(run.out, QStringLiteral("over.txt -> over.xlsx (1048576 rows, 3145728 cells; sheets: "
                                     "Sheet1, Sheet2)\n"));
    const QString workbook = path("over.xlsx");
    QCOMPARE(readSheetTitles(workbook), QStringList({"Sheet1", "Sheet2"}));
    QCOMPARE(compareWithOpenpyxl(workbook, path("full.txt"), 0), QString());
    QCOMPARE(compareWithOpenpyxl(workbook, path("second.expected"), 1), QString());

    if (libreOfficeExecutable().isEmpty())
        SKIP_OUTSIDE_CI("LibreOffice is not installed (scripts/install-deps test)");
    // Every sheet to a CSV file of its own, "over-Sheet1.csv" and so on.
    const QString csvDir = path("csv");
    QCOMPARE(convertWithLibreOffice({workbook}, csvDir,
                                    QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,"
                                                   "true,true,true,false,false,-1")),
             QString());
    QCOMPARE(compareCsvWithExpected(workbook, path("full.txt"), csvDir + "/over-Sheet1.csv"),
             QString());
    QCOMPARE(compareCsvWithExpected(workbook, path("second.expected"), csvDir + "/over-Sheet2.csv"),
             QString());
}

void TestSplit::quotedRecordOverTheEdgeStaysWhole() {
    const ProcessRun run = runConvert({"--csv", "--split", "quoted.txt"}, dir_.path());
    QVERIFY2(run.ok(), qPrintable(run.output()));
    // The last row of the first sheet holds the whole record, line break and
    // all (its third cell is empty: the sheet is three columns wide); the
    // second sheet starts with the record after it.
    static const char script[] =
        "import sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
        "first, second = book.worksheets\n"
        "print(book.sheetnames)\n"
        "print(first.max_row, list(first.iter_rows(min_row=first.max_row, values_only=True)))\n"
        "print(list(second.iter_rows(values_only=True)))\n";
    const ProcessRun read = runPython({"-c", script, path("quoted.xlsx")});
    QVERIFY2(read.ok(), qPrintable(read.output()));
    QCOMPARE(read.out, QStringLiteral("['Sheet1', 'Sheet2']\n"
                                      "1048576 [('over\\nthe edge', 'x', None)]\n"
                                      "[(None, None), ('next', 1)]\n"));
}

void TestSplit::explorerVerbSplits() {
    // "harvelo --convert FILE" has no options; like the window it splits,
    // where a refusal would show a message box (and hang here until killed).
    QVERIFY(QDir(dir_.path()).mkdir("verb"));
    QVERIFY(QFile::copy(path("over.txt"), path("verb/over.txt")));
    QProcess window;
    window.setProgram(QStringLiteral(HARVELO_WINDOW_EXE));
    window.setArguments({"--convert", path("verb/over.txt")});
    window.start();
    const ProcessRun run = finishProcess(window, 120000);
    QVERIFY2(run.ok(), qPrintable(run.output()));
    const QString workbook = path("verb/over.xlsx");
    QCOMPARE(readSheetTitles(workbook), QStringList({"Sheet1", "Sheet2"}));
    QCOMPARE(compareWithOpenpyxl(workbook, path("second.expected"), 1), QString());
}

QTEST_GUILESS_MAIN(TestSplit)
#include "tst_split.moc"
