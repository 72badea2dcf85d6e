/*
 * Runs the converter as a child process on small files in a fresh temporary folder, then judges it
 * from outside: exit status, both output streams, what the folder holds afterwards and the cells
 * read back from the workbook. Most checks are table-driven: a method ending in _data fills rows,
 * and QtTest calls the method of the same name once per row, with init() before it to rebuild the
 * folder. Cases that need plain arguments go through runConvert; those that need pipes,
 * redirections, closed streams or a terminal go through runShell. compareCells then checks type
 * and value of the cells. The two fixtures written by init() are shared by nearly all tests, so
 * their names and contents recur in the expected listings and counts.
 */
#include "tests/support/convertprocess.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/support/workbookreader.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs a shell command line in which $CONVERT is the command, for real pipes
// and redirections.
ProcessRun runShell(const QString& commandLine, const QString& workDir) {
    // Starts from the full environment, so that bash and the tools in the command line are still
    // found through PATH.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The path travels as a variable, not pasted into the command text. Command lines write
    // "$CONVERT" in double quotes, so a path with spaces stays one word. HARVELO_CONVERT_EXE must
    // be a string literal, because QStringLiteral works at compile time.
    env.insert(QStringLiteral("CONVERT"), QStringLiteral(HARVELO_CONVERT_EXE));
    // pipefail: the status of a pipeline is the command's, not the last reader's.
    return runProcess(QStringLiteral("bash"),
                      {QStringLiteral("-c"), QStringLiteral("set -o pipefail; ") + commandLine},
                      env, workDir);
}

// Compares every cell openpyxl reads from `path` with `expected`: a double
// must be a number cell, a string a text cell, and no other cell may be there.
void compareCells(const QString& path, const QVariantMap& expected) {
    // The QVERIFY2 and QCOMPARE macros leave this helper with a plain return, so it has to be
    // void. After a failure the calling test is marked failed but carries on behind the call.
    const WorkbookContents book = readWorkbook(path);
    QVERIFY2(book.ok, qPrintable(book.error));
    // Comparing the whole key lists catches an extra cell as well as a missing one. If C2 were
    // written where A2 and B2 are expected, the test fails here, before a value is looked at.
    QCOMPARE(QStringList(book.cells.keys()), QStringList(expected.keys()));
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        // The key is known to be present, since the two lists were equal.
        const WorkbookCell& cell = book.cells[it.key()];
        // The C++ type in the table picks the branch, so an expected number must be written 1.0. A
        // plain 1 is an int and would be compared as text.
        if (it.value().type() == QVariant::Double) {
            QCOMPARE(cell.type, QStringLiteral("n"));
            // QCOMPARE on doubles allows a tiny relative difference, so the decimal 117918.70 need
            // not survive bit for bit.
            QCOMPARE(cell.value.toDouble(), it.value().toDouble());
        } else {
            // The type check is what tells the text "0123" from a number cell, which the value
            // alone might not show.
            QCOMPARE(cell.type, QStringLiteral("s"));
            QCOMPARE(cell.value.toString(), it.value().toString());
        }
    }
}

}  // namespace

// QtTest finds the private slots through the meta-object and runs them in the order declared. It
// treats init and the _data slots apart: a _data slot is tied to its test by name alone, so the
// two must be renamed together.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    void init();
    void usage_data();
    void usage();
    void convertsEachInput();
    void reportsFailuresAndGoesOn();
    void namedOutput();
    void severalInputsIntoOneWorkbook();
    void oneBadInputLeavesNoWorkbook_data();
    void oneBadInputLeavesNoWorkbook();
    void verboseAndQuiet_data();
    void verboseAndQuiet();

    void readsOtherFormats_data();
    void readsOtherFormats();
    void numbersUnderADecimalCommaLocale();
    void refusesWithItsLine_data();
    void refusesWithItsLine();
    void standardStreams_data();
    void standardStreams();
    void refusesToWriteAWorkbookToATerminal();
    void sourceDateEpochOutOfRange_data();
    void sourceDateEpochOutOfRange();
    void progressBarShowsNamesEscaped_data();
    void progressBarShowsNamesEscaped();
    void progressBarFitsTheTerminal_data();
    void progressBarFitsTheTerminal();
    void standardStreamsThatFail_data();
    void standardStreamsThatFail();
    void pathsAsTheSystemHasThem_data();
    void pathsAsTheSystemHasThem();
    void regularFilesInDevShm();
    void hints_data();
    void hints();

private:
    // Working folder of the child processes and home of the inputs. init() replaces it, and
    // destroying the old object deletes the old folder with what a previous row left there.
    std::unique_ptr<QTemporaryDir> dir_;
};

// Runs before every test row, not once per test method, so a row may create, overwrite or leave
// files without affecting the next one.
void TestCli::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    // Two records of two fields, so 2 rows and 4 cells. Sheets start in row 2, which puts "mã" in
    // A2, "số" in B2, "A01" in A3 and the number 117918.70 in B3.
    QVERIFY(writeBytes(dir_->filePath("good.txt"), "mã,số\nA01,117918.70\n"));
    QVERIFY(writeBytes(dir_->filePath("bad.txt"), "ok\nx\xC3\n"));
}

// An empty stdoutHas or stderrHas means that the stream must be empty, not that it goes unchecked.
// Other values are looked for as part of the text. Exit status 2 stands for a usage error.
void TestCli::usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutHas");
    QTest::addColumn<QString>("stderrHas");
    QTest::newRow("no input") << QStringList{} << 2 << ""
                              << "no input file";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: harvelo-convert"
                          << "";
    // No x.txt exists in the folder, so status 0 shows that -h is answered without the input being
    // needed.
    QTest::newRow("short help") << QStringList{"-h", "x.txt"} << 0 << "--output"
                                << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "harvelo-convert 1.5"
                             << "";
    QTest::newRow("unknown option") << QStringList{"--frobnicate", "good.txt"} << 2 << ""
                                    << "unknown option --frobnicate";
    QTest::newRow("output without path") << QStringList{"good.txt", "-o"} << 2 << ""
                                         << "needs a path";
    QTest::newRow("standard input among several inputs")
        << QStringList{"-o", "x.xlsx", "good.txt", "-"} << 2 << ""
        << "standard input (-) is converted alone";
    // The message repeats the option as the user spelled it: -d here, --delimiter in the next
    // rows.
    QTest::newRow("delimiter of two characters") << QStringList{"-d", "ab", "good.txt"} << 2 << ""
                                                 << "-d needs one ASCII character";
    // The arguments go to the process as a list in this table, so the double quote really arrives
    // as the delimiter value.
    QTest::newRow("quote as delimiter") << QStringList{"--delimiter=\"", "good.txt"} << 2 << ""
                                        << "--delimiter needs one ASCII character";
    QTest::newRow("delimiter without value") << QStringList{"good.txt", "--delimiter"} << 2 << ""
                                             << "--delimiter needs";
    // Checked as part of the text, so the list in the message may go on. windows-1252 and the name
    // cp1258 are accepted as well, as the rows of readsOtherFormats show.
    QTest::newRow("unknown encoding") << QStringList{"-e", "latin-9", "good.txt"} << 2 << ""
                                      << "-e needs one of utf-8, utf-16, utf-16le, utf-16be, "
                                         "windows-1258";
    QTest::newRow("standard input without -o") << QStringList{"-"} << 2 << ""
                                               << "standard input (-)";
    // Both spellings count as the same option: -o followed by --output= is a repeat, and the
    // message uses the long name for it and quotes both values.
    QTest::newRow("output given twice")
        << QStringList{"-o", "x.xlsx", "good.txt", "--output=y.xlsx"} << 2 << ""
        << "harvelo-convert: --output is given twice (x.xlsx and y.xlsx); name one workbook\n";
    // In -qx the q is a known option and the x is not, so the message names -x alone and not the
    // whole word.
    QTest::newRow("unknown option among combined ones") << QStringList{"-qx", "good.txt"} << 2 << ""
                                                        << "harvelo-convert: unknown option -x\n";
    // The o at the end of -qo takes the next argument as its path. As -qo is the last argument,
    // there is none.
    QTest::newRow("combined options end in one without its value")
        << QStringList{"good.txt", "-qo"} << 2 << ""
        << "harvelo-convert: -o needs a path\n";
    QTest::newRow("value for an option that takes none")
        << QStringList{"--output=x.xlsx", "--csv=1", "good.txt"} << 2 << ""
        << "harvelo-convert: --csv takes no value\n";
    // Only the Windows programs can have an installed program write the workbook.
    QTest::newRow("installed server off Windows")
        << QStringList{"--server", "excel", "good.txt"} << 2 << ""
        << "harvelo-convert: --server excel: only on Windows";
    QTest::newRow("server of another office program off Windows")
        << QStringList{"--server=Calc.Application", "good.txt"} << 2 << ""
        << "--server Calc.Application: only on Windows";
    // The form of the name is checked before the platform: with a space in it the answer is what
    // --server needs, not that the server works on Windows alone.
    QTest::newRow("server name that is no identifier")
        << QStringList{"--server", "Excel Application", "good.txt"} << 2 << ""
        << "--server needs harvelo, excel or the programmatic identifier";
    QTest::newRow("server without name") << QStringList{"good.txt", "--server"} << 2 << ""
                                         << "--server";
    // The full two-line message is expected here, including the pointer to --help that follows the
    // reason.
    QTest::newRow("an empty file name") << QStringList{"good.txt", ""} << 2 << ""
                                        << "harvelo-convert: an empty argument was given as an "
                                           "input file name\nTry 'harvelo-convert --help'.\n";
    QTest::newRow("a value for a short option that takes none")
        << QStringList{"-v=1", "good.txt"} << 2 << ""
        << "harvelo-convert: -v takes no value\nTry 'harvelo-convert --help'.\n";
    // The =1 belongs to the letter before it, so -v is blamed although the word starts with -q.
    QTest::newRow("a value for the last of combined short options")
        << QStringList{"-qv=1", "good.txt"} << 2 << ""
        << "harvelo-convert: -v takes no value\nTry 'harvelo-convert --help'.\n";
    QTest::newRow("help names --server") << QStringList{"--help"} << 0 << "--server NAME"
                                         << "";
    QTest::newRow("help names every option") << QStringList{"--help"} << 0 << "--delimiter CHAR"
                                             << "";
    // This and the following rows pin the example command lines in the help text. Changing an
    // example there means changing its row here.
    QTest::newRow("help example for --csv")
        << QStringList{"--help"} << 0 << "harvelo-convert --csv report.csv"
        << "";
    QTest::newRow("help example for several inputs")
        << QStringList{"--help"} << 0 << "harvelo-convert jan.txt feb.txt mar.txt -o q1.xlsx"
        << "";
    QTest::newRow("help example for --split")
        << QStringList{"--help"} << 0 << "harvelo-convert --split export-2025.txt"
        << "";
    QTest::newRow("help example for -e")
        << QStringList{"--help"} << 0 << "harvelo-convert -e windows-1258 danhsach.txt"
        << "";
}

void TestCli::usage() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);
    // The fixture folder is the working directory, so relative names such as good.txt resolve
    // there and a stray workbook would turn up there too.
    const ProcessRun run = runConvert(args, dir_->path());
    QCOMPARE(run.exitCode, exitCode);
    // Help and version say nothing on standard error; a usage error writes
    // nothing on standard output and no file.
    QVERIFY2(stdoutHas.isEmpty() ? run.out.isEmpty() : run.out.contains(stdoutHas),
             qPrintable(run.out));
    QVERIFY2(stderrHas.isEmpty() ? run.err.isEmpty() : run.err.contains(stderrHas),
             qPrintable(run.err));
    // Exactly the two fixtures may remain. A workbook begun before the arguments were fully
    // checked, such as x.xlsx in the row that gives the output twice, would show up here.
    QCOMPARE(entries(dir_->path()), QStringList({"bad.txt", "good.txt"}));
}

void TestCli::convertsEachInput() {
    QVERIFY(writeBytes(dir_->filePath("second.TXT"), "x,y\n"));
    const ProcessRun run = runConvert({"good.txt", "second.TXT"}, dir_->path());
    QCOMPARE(run.exitCode, 0);
    // Success is silent on standard output unless -v is given.
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QString());  // no progress bar when standard error is no terminal
    const WorkbookContents good = readWorkbook(dir_->filePath("good.xlsx"));
    QVERIFY2(good.ok, qPrintable(good.error));
    QCOMPARE(good.cells["A2"].value.toString(), QStringLiteral("mã"));
    QCOMPARE(good.cells["B3"].value.toDouble(), 117918.7);
    // The line "x,y" is the first record, so "y" stands in the second column of row 2.
    QCOMPARE(readWorkbook(dir_->filePath("second.xlsx")).cells["B2"].value.toString(),
             QStringLiteral("y"));
}

// The two failing inputs come first on purpose: good.xlsx can exist only if the run went on after
// them.
void TestCli::reportsFailuresAndGoesOn() {
    const ProcessRun run = runConvert({"bad.txt", "missing.txt", "good.txt"}, dir_->path());
    // One failed input is enough for status 1, even though another was converted.
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
    // One line for each failed input and none for the good one, in the order the inputs were
    // given.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(
        lines[0].startsWith("harvelo-convert: bad.txt: line 2: ") && lines[0].contains("UTF-8"),
        qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith("harvelo-convert: missing.txt: "), qPrintable(lines[1]));
    QVERIFY(!QFileInfo::exists(dir_->filePath("bad.xlsx")));
    QVERIFY(QFileInfo::exists(dir_->filePath("good.xlsx")));
}

// With -o the workbook gets the given name instead of the default one, not in addition to it.
void TestCli::namedOutput() {
    const ProcessRun run = runConvert({"--output", "named.xlsx", "good.txt"}, dir_->path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFileInfo::exists(dir_->filePath("named.xlsx")));
    QVERIFY(!QFileInfo::exists(dir_->filePath("good.xlsx")));
    // Input and output are the same file. That is refused with status 1, not the usage status 2,
    // because the arguments are well formed and the fault lies in what the paths refer to.
    const ProcessRun self = runConvert({"-o", "good.txt", "good.txt"}, dir_->path());
    QCOMPARE(self.exitCode, 1);
    QCOMPARE(self.err, QStringLiteral("harvelo-convert: good.txt: the workbook \"good.txt\" would "
                                      "overwrite the input \"good.txt\"\n"
                                      "harvelo-convert: nothing was converted\n"));
}

// A sheet for each input, in the order given, named after the file: made a
// valid sheet name, repeats told apart without regard to letter case; only
// the last extension goes ("report.2025.txt" gives "report.2025").
void TestCli::severalInputsIntoOneWorkbook() {
    // This name and the next differ in letter case and extension alone. Both would give the same
    // sheet name once case is ignored, so the later one becomes "đà nẵng (2)".
    QVERIFY(writeBytes(dir_->filePath("Đà Nẵng.txt"), "1,2\n"));
    QVERIFY(writeBytes(dir_->filePath("đà nẵng.csv"), "x\n\ny,z\n"));
    // The characters [, ] and : become an underscore each, and the space stays: "q[1]: total"
    // turns into "q_1__ total". The quoted "a,b" is one cell, because the run uses --csv.
    QVERIFY(writeBytes(dir_->filePath("q[1]: total.txt"), "\"a,b\"\n"));
    QVERIFY(writeBytes(dir_->filePath("report.2025.txt"), "5\n"));
    const ProcessRun run = runConvert({"-v", "--csv", "good.txt", "Đà Nẵng.txt", "đà nẵng.csv",
                                       "q[1]: total.txt", "report.2025.txt", "-o", "book.xlsx"},
                                      dir_->path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.err, QString());
    // The totals run over all sheets. Rows are 2 + 1 + 2 + 1 + 1 = 7 and cells 4 + 2 + 3 + 1 + 1 =
    // 11; the empty line in đà nẵng.csv counts as no row.
    QCOMPARE(run.out, QStringLiteral("good.txt Đà Nẵng.txt đà nẵng.csv q[1]: total.txt "
                                     "report.2025.txt -> book.xlsx (7 rows, 11 cells; sheets: "
                                     "good, Đà Nẵng, đà nẵng (2), q_1__ total, report.2025)\n"));
    const WorkbookContents book = readWorkbook(dir_->filePath("book.xlsx"));
    QVERIFY2(book.ok, qPrintable(book.error));
    QCOMPARE(book.sheetTitles,
             QStringList({"good", "Đà Nẵng", "đà nẵng (2)", "q_1__ total", "report.2025"}));
    // Sheets are taken by position here, so these checks also show that the contents follow the
    // order of the inputs and not just the titles.
    QCOMPARE(book.sheets[0]["B3"].value.toDouble(), 117918.7);
    QCOMPARE(book.sheets[1]["B2"].value.toDouble(), 2.0);
    // Each sheet starts in row 2, and an empty line uses no row.
    QCOMPARE(QStringList(book.sheets[2].keys()), QStringList({"A2", "A3", "B3"}));
    QCOMPARE(book.sheets[3]["A2"].value.toString(), QStringLiteral("a,b"));
    // good.txt and bad.txt from init(), the four files written above, and book.xlsx make 7. A
    // working file left behind would make it 8.
    QCOMPARE(entries(dir_->path()).size(), 7);  // the inputs and one workbook
}

void TestCli::oneBadInputLeavesNoWorkbook_data() {
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("error");
    // The bad input comes after a good one, which has been read by then.
    QTest::newRow("not UTF-8") << QStringList{"good.txt", "bad.txt", "good.txt"}
                               << "harvelo-convert: bad.txt: line 2: the text is not valid UTF-8";
    // The expected text is a prefix, so the reason after "cannot open the file" is left open here;
    // pathsAsTheSystemHasThem checks it in full.
    QTest::newRow("missing") << QStringList{"good.txt", "missing.txt"}
                             << "harvelo-convert: missing.txt: cannot open the file";
    QTest::newRow("a field too long")
        << QStringList{"good.txt", "long.txt"}
        << "harvelo-convert: long.txt: line 3: field 2 has more than 32767 characters";
}

void TestCli::oneBadInputLeavesNoWorkbook() {
    QFETCH(QStringList, inputs);
    QFETCH(QString, error);
    // Written for every row, though one row alone reads it, so the folder looks the same whichever
    // input fails.
    QVERIFY(writeBytes(dir_->filePath("long.txt"), "a\nb\nc," + QByteArray(32768, 'x') + "\n"));
    // An earlier workbook stays as it was.
    QVERIFY(writeBytes(dir_->filePath("book.xlsx"), "earlier"));
    // Taken after the last file is written and before the run, so a later difference can come from
    // the converter alone.
    const QStringList before = entries(dir_->path());
    const ProcessRun run = runConvert(inputs + QStringList{"-o", "book.xlsx"}, dir_->path());
    QCOMPARE(run.exitCode, 1);
    // A matching start and a single line break together mean one message in all: the good inputs
    // before and after the bad one add nothing.
    QVERIFY2(run.err.startsWith(error) && run.err.count('\n') == 1, qPrintable(run.err));
    QCOMPARE(entries(dir_->path()), before);
    // The listing compares names alone. The bytes have to be checked too, or an emptied or
    // half-written book.xlsx would pass.
    QCOMPARE(readBytes(dir_->filePath("book.xlsx")), QByteArray("earlier"));
}

void TestCli::verboseAndQuiet_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("line");
    const QByteArray good("mã,số\nA01,117918.70\n");
    // -q does not cancel -v: the summary line still appears. What -q silences are the hints, as
    // the rows of hints and refusesWithItsLine show.
    QTest::newRow("-v -q") << good << QStringList{"-v", "-q"}
                           << "in.txt -> in.xlsx (2 rows, 4 cells)";
    QTest::newRow("-qv, as getopt takes it")
        << good << QStringList{"-qv"} << "in.txt -> in.xlsx (2 rows, 4 cells)";
    // An option with a value can end a group of combined letters, and it then takes the next
    // argument: -vqo named.xlsx means -v -q -o named.xlsx.
    QTest::newRow("-vqo with its value")
        << good << QStringList{"-vqo", "named.xlsx"} << "in.txt -> named.xlsx (2 rows, 4 cells)";
    // What follows the o in the same word is its value. The letters n, a, m and so on are not read
    // as further options.
    QTest::newRow("-vonamed.xlsx, the value joined")
        << good << QStringList{"-vonamed.xlsx"} << "in.txt -> named.xlsx (2 rows, 4 cells)";
    // Row and cell take the singular when the count is 1.
    QTest::newRow("one of each") << QByteArray("a\n") << QStringList{"-v"}
                                 << "in.txt -> in.xlsx (1 row, 1 cell)";
    // Empty fields leave their cells empty, and a line of them no row the
    // sheet holds: only what is written counts.
    QTest::newRow("empty fields") << QByteArray(",,\na,,b\n,\n") << QStringList{"-v"}
                                  << "in.txt -> in.xlsx (1 row, 2 cells)";
}

void TestCli::verboseAndQuiet() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, args);
    QFETCH(QString, line);
    QVERIFY(writeBytes(dir_->filePath("in.txt"), text));
    // The input's name goes last, after the options, so a row such as -vqo named.xlsx keeps its
    // value next to its option.
    const ProcessRun run = runConvert(args + QStringList{"in.txt"}, dir_->path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, line + "\n");
}

void TestCli::readsOtherFormats_data() {
    QTest::addColumn<QByteArray>("text");  // UTF-8
    QTest::addColumn<QString>("iconvTo");  // the file's encoding, when not UTF-8
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QVariantMap>("cells");
    QTest::newRow("--csv quoted comma")
        << QByteArray("id,name\n1,\"Smith, J\"\n") << "" << QStringList{"--csv"}
        << QVariantMap{{"A2", "id"}, {"B2", "name"}, {"A3", 1.0}, {"B3", "Smith, J"}};
    // Three quote rules in one line: a doubled quote inside a quoted field gives one quote, so
    // "say ""hi""" reads as say "hi"; the field """" is a single quote; and in 5" disk the quote
    // is plain text, because the field does not start with one.
    QTest::newRow("--csv doubled quotes")
        << QByteArray("\"say \"\"hi\"\"\",\"\"\"\",5\" disk\n") << "" << QStringList{"--csv"}
        << QVariantMap{{"A2", "say \"hi\""}, {"B2", "\""}, {"C2", "5\" disk"}};
    // The record on lines 1 and 2 is row 2; a quoted number is a number, the
    // quotes only group.
    QTest::newRow("--csv quoted line break, quoted number")
        << QByteArray("\"two\r\nlines\",x\r\nnext,\"12\",\"0123\"\r\n") << ""
        << QStringList{"--csv"}
        << QVariantMap{
               {"A2", "two\nlines"}, {"B2", "x"}, {"A3", "next"}, {"B3", 12.0}, {"C3", "0123"}};
    // A given delimiter replaces the comma, it does not join it: "b,c" stays one text cell, while
    // 1.5 is still recognised as a number.
    QTest::newRow("-d ;") << QByteArray("a;b,c;1.5\n") << "" << QStringList{"-d", ";"}
                          << QVariantMap{{"A2", "a"}, {"B2", "b,c"}, {"C2", 1.5}};
    // As cmd.exe passes the hint's own advice on: with its quotes.
    QTest::newRow("-d with its character in single quotes")
        << QByteArray("a;b,c;1.5\n") << "" << QStringList{"-d", "';'"}
        << QVariantMap{{"A2", "a"}, {"B2", "b,c"}, {"C2", 1.5}};
    // The word tab names the character. Without --csv quotes mean nothing, so the second cell
    // keeps them as typed.
    QTest::newRow("--delimiter=tab")
        << QByteArray("a\t\"b\"\n") << "" << QStringList{"--delimiter=tab"}
        << QVariantMap{{"A2", "a"}, {"B2", "\"b\""}};
    // The argument is two characters, a backslash and a t, as a shell passes them on; the
    // converter turns them into a tab.
    QTest::newRow("-d \\t") << QByteArray("a\tb,c\n") << "" << QStringList{"-d", "\\t"}
                            << QVariantMap{{"A2", "a"}, {"B2", "b,c"}};
    // Any ASCII character but a quote or a line break, as --help says.
    QTest::newRow("-d #") << QByteArray("a#b,c#1.5\n") << "" << QStringList{"-d", "#"}
                          << QVariantMap{{"A2", "a"}, {"B2", "b,c"}, {"C2", 1.5}};
    // The quote rules of --csv work with any delimiter: the bar inside the quotes belongs to the
    // field, the one after them separates.
    QTest::newRow("--csv -d |") << QByteArray("\"a|b\"|c\n") << ""
                                << QStringList{"--csv", "-d", "|"}
                                << QVariantMap{{"A2", "a|b"}, {"B2", "c"}};
    // iconv writes most Vietnamese letters as a letter and a tone mark; the
    // cells hold the letters as typed (NFC).
    QTest::newRow("-e windows-1258") << QByteArray("Nguyễn Thị Hằng,Đà Nẵng\nTiếng Việt có dấu,₫\n")
                                     << "WINDOWS-1258" << QStringList{"-e", "windows-1258"}
                                     << QVariantMap{{"A2", "Nguyễn Thị Hằng"},
                                                    {"B2", "Đà Nẵng"},
                                                    {"A3", "Tiếng Việt có dấu"},
                                                    {"B3", "₫"}};
    // cp1258 is accepted as another name for windows-1258. The quoted semicolon also shows that
    // decoding, quotes and delimiter work together.
    QTest::newRow("--csv -d ; --encoding=cp1258")
        << QByteArray("\"Hà Nội; Việt Nam\";1\n") << "WINDOWS-1258"
        << QStringList{"--csv", "-d", ";", "--encoding=cp1258"}
        << QVariantMap{{"A2", "Hà Nội; Việt Nam"}, {"B2", 1.0}};
    // The euro sign and Œ lie in the byte range where windows-1252 differs from Latin-1, so a
    // plain Latin-1 decoder would fail this row.
    QTest::newRow("-e windows-1252")
        << QByteArray("café,€ 5,Œuvre\n") << "WINDOWS-1252" << QStringList{"-e", "windows-1252"}
        << QVariantMap{{"A2", "café"}, {"B2", "€ 5"}, {"C2", "Œuvre"}};
    QTest::newRow("-e utf-16") << QByteArray("mã,số\n1,2\n") << "UTF-16"
                               << QStringList{"-e", "utf-16"}
                               << QVariantMap{{"A2", "mã"}, {"B2", "số"}, {"A3", 1.0}, {"B3", 2.0}};
}

void TestCli::readsOtherFormats() {
    QFETCH(QByteArray, text);
    QFETCH(QString, iconvTo);
    QFETCH(QStringList, args);
    QFETCH(QVariantMap, cells);
    // The table holds the text as UTF-8, and the file gets the encoding in iconvTo. With an empty
    // iconvTo the bytes are written as they are.
    QVERIFY(writeBytes(dir_->filePath("in.txt"),
                       iconvTo.isEmpty() ? text : iconvFromUtf8(text, iconvTo)));
    const ProcessRun run = runConvert(args + QStringList{"in.txt", "-o", "out.xlsx"}, dir_->path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.err, QString());
    // The full map is compared, so a line split at the wrong delimiter fails through its extra
    // cells even if the expected ones were right.
    compareCells(dir_->filePath("out.xlsx"), cells);
}

// The users run it under vi_VN.UTF-8, whose decimal separator is a comma: a
// plain decimal is still a number, shown with its point as written.
void TestCli::numbersUnderADecimalCommaLocale() {
    // The locale has to be installed on the system. An empty result means there is none to test
    // with.
    const QByteArray locale = decimalCommaLocale();
    if (locale.isEmpty())
        SKIP_OUTSIDE_CI(kNoDecimalCommaLocale);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks the other locale variables, so settings of the machine that runs the test
    // cannot bring the decimal point back.
    environment.insert("LC_ALL", QString::fromLatin1(locale));
    // -0.5 and 1234 are plain numbers, whereas 1.5e3 is in exponent form and is expected as text
    // below.
    QVERIFY(writeBytes(dir_->filePath("in.txt"), "mã,số tiền\nA01,117918.70\n-0.5,1234,1.5e3\n"));
    const ProcessRun run = runConvert({"in.txt"}, dir_->path(), environment);
    const QString differences = outcomeDiffers(run, 0, {});
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    compareCells(dir_->filePath("in.xlsx"), {{"A2", "mã"},
                                             {"B2", "số tiền"},
                                             {"A3", "A01"},
                                             {"B3", 117918.7},
                                             {"A4", -0.5},
                                             {"B4", 1234.0},
                                             {"C4", "1.5e3"}});
    // The stored value cannot tell 117918.7 from 117918.70. This second reading gets the text as
    // displayed, which is where the trailing zero and the point must survive.
    QMap<QString, ShownCell> shown;
    QString error;
    QVERIFY2(readShownCells(dir_->filePath("in.xlsx"), &shown, &error), qPrintable(error));
    QCOMPARE(shown["B3"].text, QStringLiteral("117918.70"));
    QCOMPARE(shown["A4"].text, QStringLiteral("-0.5"));
}

void TestCli::refusesWithItsLine_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("unterminated quote")
        << QByteArray("a\nb,\"c\nd,e\n") << QStringList{"--csv"}
        << "in.txt: line 2: field 2 opens a quote that is never closed";
    QTest::newRow("text after a closing quote")
        << QByteArray("a\n\"b\"c\n") << QStringList{"--csv"}
        << "in.txt: line 2: field 1: text follows its closing quote; a quote inside a quoted "
           "field is written twice (\"\")";
    // Positions count from 1 within the line: x is byte 1 and 0x81 is byte 2.
    QTest::newRow("undefined windows-1258 byte")
        << QByteArray("ok\nx\x81\n") << QStringList{"-e", "windows-1258"}
        << "in.txt: line 2: byte 0x81 at byte 2 of the line is no character in windows-1258";
    QTest::newRow("undefined windows-1252 byte")
        << QByteArray("ok\n\n\x9D") << QStringList{"-e", "windows-1252"}
        << "in.txt: line 3: byte 0x9d at byte 1 of the line is no character in windows-1252";
    // The length 10 is given because the bytes contain NULs: without it QByteArray would stop at
    // the first one, after the two bytes of the mark.
    QTest::newRow("-e utf-16le given a UTF-16BE mark")
        << QByteArray("\xFE\xFF\0a\0,\0b\0\n", 10) << QStringList{"-e", "utf-16le"}
        << "in.txt: line 1: the file starts with a UTF-16BE byte-order mark, so it is not "
           "UTF-16LE text";
    // A text refused as UTF-8 that reads as another encoding names its -e.
    const QByteArray vietnamese("mã,tên\nA01,Nguyễn Văn Ánh\n");
    // In little-endian UTF-16 the letter m is the byte 6D followed by 00, so read as UTF-8 the
    // very first line holds a NUL. The message carries two lines, the refusal and the hint, and
    // the second brings its own program name.
    QTest::newRow("UTF-16LE without a mark")
        << utf16WithoutMark(vietnamese, "UTF-16LE") << QStringList{}
        << "in.txt: line 1: the line contains a NUL character, which a worksheet cell cannot "
           "hold\nharvelo-convert: in.txt: hint: it reads as UTF-16 (little-endian) without a "
           "byte-order mark; try -e utf-16le";
    // The same text with the bytes of each unit swapped; the hint has to name the other byte
    // order.
    QTest::newRow("UTF-16BE without a mark")
        << utf16WithoutMark(vietnamese, "UTF-16BE") << QStringList{}
        << "in.txt: line 1: the line contains a NUL character, which a worksheet cell cannot "
           "hold\nharvelo-convert: in.txt: hint: it reads as UTF-16 (big-endian) without a "
           "byte-order mark; try -e utf-16be";
    QTest::newRow("windows-1258")
        // "mã,Nguyễn\nĐà Nẵng\n" as iconv writes it: tone marks apart.
        << QByteArray("ma\xDE,Nguy\xEA\xDEn\n\xD0\xE0 N\xE3\xDEng\n") << QStringList{}
        << "in.txt: line 1: the text is not valid UTF-8 (byte 0xde at byte 3 of the line)"
           "\nharvelo-convert: in.txt: hint: it reads as Vietnamese in windows-1258; try -e "
           "windows-1258";
    // -q removes the hint and keeps the error. The status stays 1.
    QTest::newRow("windows-1258, -q") << QByteArray("m\x61\xDE\n") << QStringList{"-q"}
                                      << "in.txt: line 1: the text is not valid UTF-8 (byte 0xde "
                                         "at byte 3 of the line)";
    // The bytes are not valid UTF-8 either, but they must not be taken for Vietnamese. The refusal
    // comes without advice, as a wrong hint would mislead.
    QTest::newRow("windows-1252 gets no windows-1258 hint")
        << QByteArray("a\xE7\xE3o,S\xE3o Paulo,n\xE3o\n") << QStringList{}
        << "in.txt: line 1: the text is not valid UTF-8 (byte 0xe7 at byte 2 of the line)";
    // A line of 16384 delimiters has 16385 fields, one more than a sheet has columns. All of them
    // are empty, so the limit counts fields and not filled cells.
    QTest::newRow("too many fields at ;")
        << QByteArray("a\n") + QByteArray(16384, ';') << QStringList{"-d", ";"}
        << "in.txt: line 2: the line has more than 16384 fields; a worksheet has 16384 columns "
           "(A to XFD)";
    // A record's limits are reported on the line where it starts.
    QTest::newRow("long quoted field over two lines")
        << QByteArray("a\nx,\"") + QByteArray(20000, 'y') + "\n" + QByteArray(20000, 'z') + "\"\n"
        << QStringList{"--csv"}
        << "in.txt: line 2: field 2 has more than 32767 characters, the most a cell holds";
    QTest::newRow("too many quoted fields over two lines")
        << QByteArray("a\n\"\n\"") + QByteArray(16384, ',') + "\n"
        << QStringList{"--csv"}
        << "in.txt: line 2: the line has more than 16384 fields; a worksheet has 16384 columns "
           "(A to XFD)";
}

void TestCli::refusesWithItsLine() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QVERIFY(writeBytes(dir_->filePath("in.txt"), bytes));
    const ProcessRun run = runConvert(args + QStringList{"in.txt", "-o", "out.xlsx"}, dir_->path());
    // The program name is put before the first line here. outcomeDiffers returns an empty text
    // when status and messages are as expected, otherwise a description that becomes the failure
    // text.
    const QString differences = outcomeDiffers(run, 1, {"harvelo-convert: " + message});
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    // A refused input leaves neither out.xlsx nor a working file.
    QCOMPARE(entries(dir_->path()), QStringList({"bad.txt", "good.txt", "in.txt"}));
}

// The file named in the second column must sort after in.txt, because the test compares a sorted
// listing with that name at its end.
void TestCli::standardStreams_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QString>("stderrIs");
    QTest::newRow("standard input") << "cat in.txt | \"$CONVERT\" - -o out.xlsx"
                                    << "out.xlsx"
                                    << "";
    // The shell opens out.xlsx, so standard output is a regular file here. The next row sends it
    // through cat instead, where the converter sees a pipe and cannot seek.
    QTest::newRow("standard output") << "\"$CONVERT\" in.txt -o - > out.xlsx"
                                     << "out.xlsx"
                                     << "";
    QTest::newRow("standard output into a pipe") << "\"$CONVERT\" in.txt -o - | cat > piped.xlsx"
                                                 << "piped.xlsx"
                                                 << "";
    // Appending ignores seeks: the workbook goes through a copy, even into
    // an empty or a new file.
    QTest::newRow("standard output appended to an empty file")
        << ": > out.xlsx; \"$CONVERT\" in.txt -o - >> out.xlsx"
        << "out.xlsx"
        << "";
    QTest::newRow("standard output appended to a new file")
        << "\"$CONVERT\" in.txt -o - >> new.xlsx"
        << "new.xlsx"
        << "";
    // The verbose line goes to standard error: standard output holds the workbook.
    QTest::newRow("both, verbose") << "\"$CONVERT\" -v --csv - -o - < in.txt > out.xlsx"
                                   << "out.xlsx"
                                   << "standard input -> standard output (2 rows, 4 cells)\n";
}

void TestCli::standardStreams() {
    QFETCH(QString, commandLine);
    QFETCH(QString, workbook);
    QFETCH(QString, stderrIs);
    // The quotes around số reveal whether --csv took effect: with it B2 is số, without it the
    // quotes are part of the cell.
    QVERIFY(writeBytes(dir_->filePath("in.txt"), "mã,\"số\"\nA01,117918.70\n"));
    // Nothing for standard output stays in the temp folder.
    QVERIFY(QDir(dir_->path()).mkdir("tmp"));
    // TMPDIR points into the test's own folder, so whatever the converter leaves among its
    // temporary files can be found below. It is exported on its own, which makes it hold for the
    // entire command line.
    const ProcessRun run = runShell("export TMPDIR=\"$PWD/tmp\"; " + commandLine, dir_->path());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(run.err, stderrIs);
    // Derived from the command line itself, so the table needs no further column for the expected
    // B2.
    const bool quoted = commandLine.contains("--csv");
    compareCells(dir_->filePath(workbook),
                 {{"A2", "mã"}, {"B2", quoted ? "số" : "\"số\""}, {"A3", "A01"}, {"B3", 117918.7}});
    // Hidden files are listed too, since a working file may start with a dot. The tmp folder is no
    // file and does not appear.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"bad.txt", "good.txt", "in.txt", workbook}));
    // The temporary folder must be empty after the run, whichever way the workbook reached
    // standard output.
    QCOMPARE(QDir(dir_->filePath("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());

    // A refused standard input writes no byte to standard output.
    const ProcessRun bad =
        runShell("printf 'ok\\nx\\xC3' | \"$CONVERT\" - -o - > bad.xlsx", dir_->path());
    // pipefail matters here: the status is the converter's failure, not hidden by another part of
    // the pipeline.
    QCOMPARE(bad.exitCode, 1);
    QVERIFY2(bad.err.startsWith("harvelo-convert: standard input: line 2: the text is not valid "
                                "UTF-8"),
             qPrintable(bad.err));
    // The shell creates bad.xlsx for the redirection before the converter starts, so the file
    // exists whatever happens. Size 0 is the sign that nothing was sent.
    QCOMPARE(QFileInfo(dir_->filePath("bad.xlsx")).size(), 0);
}

void TestCli::refusesToWriteAWorkbookToATerminal() {
    if (QStandardPaths::findExecutable("script").isEmpty())
        QSKIP("util-linux's script, which gives the command a terminal, is not installed");
    // script -e passes the command's exit status on; its output is the terminal's.
    const ProcessRun run =
        runShell("script -qec '\"$CONVERT\" good.txt -o -' /dev/null", dir_->path());
    // Status 2, as for a usage error: the remedy is a different command line, not a different
    // input.
    QCOMPARE(run.exitCode, 2);
    // Under script both streams of the command are the terminal, so the error message arrives in
    // run.out. It is searched for and not compared, as the terminal changes line ends.
    QVERIFY2(run.out.contains("standard output is a terminal"), qPrintable(run.out));
    QCOMPARE(entries(dir_->path()), QStringList({"bad.txt", "good.txt"}));
}

void TestCli::sourceDateEpochOutOfRange_data() {
    QTest::addColumn<QString>("epoch");
    QTest::addColumn<QString>("created");  // as openpyxl reads it; empty: now
    // The largest accepted value. The next row is one second later and already falls in the year
    // 10000.
    QTest::newRow("9999's last second") << "253402300799"
                                        << "9999-12-31T23:59:59";
    // Year 10000 gave a workbook readers refuse.
    QTest::newRow("year 10000") << "253402300800"
                                << "";
    // 1980 begins at second 315532800 in UTC, so this is the last second before the range.
    QTest::newRow("before 1980") << "315532799"
                                 << "";
}

// A time no workbook can carry is ignored with a warning, and the workbook
// (read back by openpyxl) is dated now; one it can carry is its date.
void TestCli::sourceDateEpochOutOfRange() {
    QFETCH(QString, epoch);
    QFETCH(QString, created);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SOURCE_DATE_EPOCH", epoch);
    // Taken before the run starts, as the lower bound for a workbook that is dated now.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const ProcessRun run = runConvert({"good.txt"}, dir_->path(), environment);
    const QString warning = "harvelo-convert: warning: SOURCE_DATE_EPOCH=" + epoch +
                            " is ignored: it is no number of seconds from 1980 to 9999; the "
                            "workbook is dated now\n";
    // Worked out for both kinds of row but used for an accepted date alone, where nothing may be
    // printed. An ignored date has its exact warning compared instead.
    const QString differences = outcomeDiffers(run, 0, {});
    if (created.isEmpty())
        QCOMPARE(run.err, warning);
    else
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
    // The warning does not turn the run into a failure.
    QCOMPARE(run.exitCode, 0);
    // The path is passed as an argument and read from sys.argv, so it needs no quoting inside the
    // Python source.
    const ProcessRun read =
        runProcess("/usr/bin/python3",
                   {"-c",
                    "import openpyxl, sys; "
                    "print(openpyxl.load_workbook(sys.argv[1]).properties.created.isoformat())",
                    dir_->filePath("good.xlsx")});
    QVERIFY2(read.exitCode == 0, qPrintable(read.output()));
    const QString readBack = read.out.trimmed();
    if (!created.isEmpty()) {
        QCOMPARE(readBack, created);
    } else {
        // The text from Python carries no zone, so Qt takes it as local time.
        const QDateTime date = QDateTime::fromString(readBack, Qt::ISODate);
        QVERIFY2(date.isValid(), qPrintable(readBack));
        QDateTime utc = date;
        // Changes the zone and keeps the clock digits, since the workbook's time is in UTC.
        // Converting instead would shift it: at UTC+7, 12:00 would become 05:00 and look seven
        // hours too old.
        utc.setTimeSpec(Qt::UTC);
        // One second of slack allows for times cut to whole seconds. There is no upper bound.
        QVERIFY2(utc.toSecsSinceEpoch() >= before - 1, qPrintable(readBack));
    }
}

// The first column is a format for the shell's printf, so \033 and \007 become real control bytes
// in the file's name. The second is the visible text expected for them.
void TestCli::progressBarShowsNamesEscaped_data() {
    QTest::addColumn<QString>("name");  // printf's format of the file's name
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("rate");
    QTest::newRow("a title for the terminal") << "\\033]0;pwned\\007.txt"
                                              << "\\x1b]0;pwned\\x07.txt"
                                              << "C"
                                              << " lines/s ";
    QTest::newRow("a line break") << "two\\nlines.txt"
                                  << "two\\nlines.txt"
                                  << "C"
                                  << " lines/s ";
    // Letters outside ASCII stay readable while the escape byte is written out. The rate is
    // expected in Vietnamese, which shows that the language reached the bar.
    QTest::newRow("clearing the screen, in Vietnamese") << "\\033[2JĐà Nẵng.txt"
                                                        << "\\x1b[2JĐà Nẵng.txt"
                                                        << "vi_VN.UTF-8"
                                                        << " dòng/giây ";
}

// On a terminal (script gives it one) the bar's label is the file's name
// escaped as messages show it: the terminal gets no escape sequence but the
// bar's own (\r and erase to the end of the line), and the bar's words are
// in the user's language.
void TestCli::progressBarShowsNamesEscaped() {
    if (QStandardPaths::findExecutable("script").isEmpty())
        QSKIP("util-linux's script, which gives the command a terminal, is not installed");
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QFETCH(QString, language);
    QFETCH(QString, rate);
    // LANGUAGE, LC_ALL and LC_MESSAGES would override LANG, so they are removed first. NAME is
    // exported because the inner single quotes leave "$CONVERT" and "$NAME" to the shell that
    // script starts, which knows them from the environment alone.
    const ProcessRun run = runShell(
        "unset LANGUAGE LC_ALL LC_MESSAGES; export LANG=" + language + " NAME=\"$(printf '" + name +
            "')\"; printf 'a,1\\n' > \"$NAME\"; "
            "script -qec '\"$CONVERT\" -o out.xlsx \"$NAME\"' /dev/null",
        dir_->path());
    QVERIFY2(run.ok(), qPrintable(run.output()));
    // Works on the raw bytes, since the check is about control bytes that decoding or trimming
    // could alter.
    QByteArray terminal = run.rawOut;
    // Takes out the bar's own erase sequence. Any escape byte still there must have come from the
    // file's name.
    terminal.replace("\x1b[K", "");
    QVERIFY2(!terminal.contains('\x1b') && !terminal.contains('\x07'), terminal.toHex(' ').data());
    const QString text = QString::fromUtf8(terminal);
    // The carriage return and the " [" pin the label to the start of the line and to its end, so
    // the name appears whole and in its place.
    QVERIFY2(text.contains("\r" + shown + " [") && text.contains(rate), qPrintable(text));
    // A terminal turns a line break into \r\n, so both forms are ruled out. This matters for the
    // row whose name contains one.
    QVERIFY2(!text.contains("two\r\nlines") && !text.contains("two\nlines"), qPrintable(text));
}

void TestCli::progressBarFitsTheTerminal_data() {
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("escapes");
    QTest::newRow("a terminal with escape sequences") << "xterm" << true;
    // As a Windows console without virtual terminal processing: carriage
    // returns and spaces alone.
    QTest::newRow("a dumb terminal") << "dumb" << false;
}

// On a terminal 40 columns wide the bar of a long name keeps within 39 (a
// wrapped line would leave a trail of them); a terminal that takes no escape
// sequences gets none, and the bar is cleared with spaces.
void TestCli::progressBarFitsTheTerminal() {
    if (QStandardPaths::findExecutable("script").isEmpty())
        QSKIP("util-linux's script, which gives the command a terminal, is not installed");
    QFETCH(QString, term);
    QFETCH(bool, escapes);
    // 48 characters, so the name alone is wider than the terminal and has to be shortened.
    const QString name = "danh-sach-khach-hang-thang-muoi-hai-nam-2025.txt";
    QVERIFY(writeBytes(dir_->filePath(name), "a,1\nb,2\n"));
    // stty runs inside the terminal that script opens, just before the converter, so the width of
    // 40 is in place when the bar asks for it.
    const ProcessRun run =
        runShell("export TERM=" + term + "; script -qec 'stty cols 40; \"$CONVERT\" -o out.xlsx " +
                     name + "' /dev/null",
                 dir_->path());
    QVERIFY2(run.ok(), qPrintable(run.output()));
    QByteArray terminal = run.rawOut;
    // Checked both ways: xterm must get the erase sequence, and the dumb terminal must not.
    QCOMPARE(terminal.contains("\x1b[K"), escapes);
    terminal.replace("\x1b[K", "");
    QVERIFY2(!terminal.contains('\x1b'), terminal.toHex(' ').data());
    const QString text = QString::fromUtf8(terminal);
    // The end of the name is kept, because that is where similar files differ. Its last 11
    // characters are "am-2025.txt", and with the ellipsis the label is 12 wide.
    QVERIFY2(text.contains("…" + name.right(11) + " ["), qPrintable(text));
    // Each redraw starts with a carriage return, so the pieces between them are the lines as
    // drawn. The text is decoded first, so the ellipsis counts as one character and not as its
    // three bytes.
    for (const QString& line : text.split('\r', Qt::SkipEmptyParts))
        QVERIFY2(line.size() <= 39, qPrintable(QString("%1: %2").arg(line.size()).arg(line)));
    // Cleared at the end, by an escape sequence or by spaces.
    QVERIFY2(run.rawOut.endsWith(escapes ? "\r\x1b[K" : " \r"), run.rawOut.toHex(' ').data());
}

void TestCli::standardStreamsThatFail_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("err");  // WORK stands for the test's folder
    QTest::addColumn<QString>("listing");
    // One name to a line in sorted order, the form the test builds from the folder. Rows add the
    // names that sort after these.
    const QString fixtures = "bad.txt\ngood.txt\n";
    const QString full = "harvelo-convert: cannot write standard output: No space left on device\n";
    // As GNU tools do: what cannot be printed is an error.
    QTest::newRow("help into a full device")
        << "\"$CONVERT\" --help > /dev/full" << full << fixtures;
    // The Vietnamese help is longer than the stream's buffer: it fails while
    // it is printed, and the reason is the system's all the same.
    QTest::newRow("Vietnamese help into a full device")
        << "LANGUAGE= LC_ALL= LC_MESSAGES= LANG=vi_VN.UTF-8 \"$CONVERT\" --help > /dev/full"
        << "harvelo-convert: không ghi được ra đầu ra chuẩn: ổ đĩa đã hết chỗ trống\n"
        << fixtures;
    QTest::newRow("version into a full device")
        << "\"$CONVERT\" --version > /dev/full" << full << fixtures;
    // The workbook is finished before its summary line is printed. It stays when the printing
    // fails, though the status is 1.
    QTest::newRow("-v line into a full device")
        << "\"$CONVERT\" -v good.txt > /dev/full" << full << fixtures + "good.xlsx\n";
    QTest::newRow("-v line into a closed standard output")
        << "\"$CONVERT\" -v good.txt >&-"
        << "harvelo-convert: cannot write standard output: it is closed\n"
        << fixtures + "good.xlsx\n";
    // Here the workbook itself is what could not be written, so the message names the input and no
    // file appears.
    QTest::newRow("-o - into a closed standard output")
        << "\"$CONVERT\" good.txt -o - >&-"
        << "harvelo-convert: good.txt: cannot write standard output: it is closed\n"
        << fixtures;
    // <&- starts the command without a standard input, which is told apart from an empty one.
    // out.xlsx is not created.
    QTest::newRow("a closed standard input")
        << "\"$CONVERT\" - -o out.xlsx <&-"
        << "harvelo-convert: standard input: it is closed (the command was started without it)\n"
        << fixtures;
    // /dev/full accepts the open and refuses the write. Unlike the row for the help text, the
    // message names the input and adds advice.
    QTest::newRow("-o - into a full device")
        << "\"$CONVERT\" good.txt -o - > /dev/full"
        << "harvelo-convert: good.txt: cannot write standard output: No space left on device; "
           "make room, or write it elsewhere\n"
        << fixtures;
    // A pipe whose reader is gone before the first byte: no race with it.
    QTest::newRow("-o - into a pipe nobody reads")
        << "/usr/bin/python3 -c 'import os, sys; r, w = os.pipe(); os.close(r); os.dup2(w, 1); "
           "os.execv(sys.argv[1], sys.argv[1:])' \"$CONVERT\" good.txt -o -"
        << "harvelo-convert: good.txt: cannot write standard output: Broken pipe; writing was cut "
           "off before the workbook was complete\n"
        << fixtures;
    // Standard output has no folder: its working files go to the temp
    // folder, which is named when it is what fails.
    QTest::newRow("-o - with TMPDIR a file")
        << "TMPDIR=\"$PWD/good.txt\" \"$CONVERT\" good.txt -o - > out.xlsx"
        << "harvelo-convert: good.txt: cannot write standard output: the temp folder "
           "\"WORK/good.txt\" (TMPDIR) cannot hold a working file: Not a directory; set TMPDIR "
           "to a folder you may write to\n"
        << fixtures + "out.xlsx\n";
    // TMPDIR is set for this one command. The shell has already created out.xlsx by then, so it is
    // listed, and the test checks that it is empty.
    QTest::newRow("-o - with TMPDIR missing")
        << "TMPDIR=\"$PWD/missing\" \"$CONVERT\" good.txt -o - > out.xlsx"
        << "harvelo-convert: good.txt: cannot write standard output: the temp folder "
           "\"WORK/missing\" (TMPDIR) cannot hold a working file: it does not exist; set TMPDIR "
           "to a folder you may write to\n"
        << fixtures + "out.xlsx\n";
}

// Exit status 1, exactly one line each, and nothing more in the folder than
// the listing (an output redirected to a file stays empty).
void TestCli::standardStreamsThatFail() {
    QFETCH(QString, commandLine);
    QFETCH(QString, err);
    QFETCH(QString, listing);
    // The echo turns the status into text. It still works in the rows that close or redirect
    // standard output, because those redirections apply to the converter alone.
    const ProcessRun run = runShell(commandLine + "; echo \"status $?\"", dir_->path());
    QVERIFY2(run.finished, qPrintable(run.output()));
    // The folder's path changes with every run, so the table writes WORK and the real path is put
    // in here.
    QCOMPARE(run.err, QString(err).replace("WORK", dir_->path()));
    // Nothing but the status line may be there, so this also shows that no stray text reached
    // standard output.
    QCOMPARE(run.out, "status 1\n");
    QCOMPARE(entries(dir_->path()).join('\n') + '\n', listing);
    if (listing.contains("out.xlsx"))
        QCOMPARE(QFileInfo(dir_->filePath("out.xlsx")).size(), 0);
}

void TestCli::pathsAsTheSystemHasThem_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    // ls -b writes undecodable bytes in octal, whereas the messages use hexadecimal: the byte 0xe9
    // is \351 in a listing and \xe9 on standard error.
    QTest::addColumn<QString>("listing");  // the folder afterwards, as ls -b shows it
    // Follows a refusal made before work on any input began. Errors met while opening or saving
    // come without it.
    const QString nothing = "harvelo-convert: nothing was converted\n";
    const QString fixtures = "bad.txt\ngood.txt\n";
    // Names are bytes: one that is no UTF-8 is neither opened under another
    // name nor written as one.
    QTest::newRow("input name not UTF-8")
        << "printf 'a,1\\n' > \"$(printf 'lat\\xe9.txt')\"; \"$CONVERT\" \"$(printf "
           "'lat\\xe9.txt')\""
        << 1
        << "harvelo-convert: lat\\xe9.txt: the file name is not valid UTF-8; rename it\n" + nothing
        << fixtures + "lat\\351.txt\n";
    // good.txt is fine and comes first, yet nothing is written: the names are checked before the
    // first input is converted.
    QTest::newRow("input name not UTF-8 among letters that are")
        << "\"$CONVERT\" good.txt \"$(printf 'Đà\\xffNẵng.txt')\" -o out.xlsx" << 1
        << "harvelo-convert: Đà\\xffNẵng.txt: the file name is not valid UTF-8; rename it\n" +
               nothing
        << fixtures;
    // The advice differs from that for an input: an existing file has to be renamed, while for a
    // new one another name can be chosen.
    QTest::newRow("-o name not UTF-8")
        << "\"$CONVERT\" good.txt -o \"$(printf 'out\\xff.xlsx')\"" << 1
        << "harvelo-convert: out\\xff.xlsx: the file name is not valid UTF-8; choose one that "
           "is\n" +
               nothing
        << fixtures;
    // printf needs the -- because its format begins with a dash. The message shows the path alone,
    // without the -o it was joined to.
    QTest::newRow("-o name not UTF-8, joined to its option")
        << "\"$CONVERT\" good.txt \"$(printf -- '-oout\\xc3.xlsx')\"" << 1
        << "harvelo-convert: out\\xc3.xlsx: the file name is not valid UTF-8; choose one that "
           "is\n" +
               nothing
        << fixtures;
    // A character beyond U+FFFF is two UTF-16 units, the second of which
    // looks like an undecodable byte on its own.
    QTest::newRow("a name beyond U+FFFF")
        << "printf 'a,1\\n' > 🂀𠀀.txt; \"$CONVERT\" 🂀𠀀.txt && test -f 🂀𠀀.xlsx && rm 🂀𠀀.*" << 0
        << "" << fixtures;
    // What a path is comes from the system, not from its name.
    QTest::newRow("a folder named fd")
        << "mkdir fd; printf 'a,1\\n' > fd/in.txt; \"$CONVERT\" fd/in.txt && test -f fd/in.xlsx"
        << 0 << ""
        << "bad.txt\nfd\ngood.txt\n";
    // The input is named by a path, not by -, and is redirected from a regular file. The cells are
    // compared with those of good.txt.
    QTest::newRow("/dev/stdin from a regular file, with -o")
        << "\"$CONVERT\" /dev/stdin -o out.xlsx < good.txt" << 0 << "" << fixtures + "out.xlsx\n";
    QTest::newRow("-o in /proc, refused by the system at the save")
        << "\"$CONVERT\" good.txt -o /proc/x.xlsx" << 1
        << "harvelo-convert: good.txt: cannot write \"/proc/x.xlsx\": No such file or directory; "
           "choose a folder that exists and that you may write to\n"
        << fixtures;
    // Opening an input: the system's reason, "it does not exist" only for
    // what does not.
    QTest::newRow("a loop of links")
        << "ln -s b.txt a.txt; ln -s a.txt b.txt; \"$CONVERT\" good.txt a.txt -o out.xlsx" << 1
        << "harvelo-convert: a.txt: cannot open the file: Too many levels of symbolic links\n"
        << "a.txt\nb.txt\n" + fixtures;
    // good.txt is a file, so it cannot be passed through like a folder. The message gives the
    // system's reason and not "it does not exist".
    QTest::newRow("a file in place of a folder")
        << "\"$CONVERT\" good.txt/in.txt" << 1
        << "harvelo-convert: good.txt/in.txt: cannot open the file: Not a directory\n"
        << fixtures;
    // 304 characters, more than the 255 bytes a file name may have on the usual Linux file
    // systems.
    const QString longName = QString(300, 'x') + ".txt";
    QTest::newRow("a name too long")
        << "\"$CONVERT\" " + longName << 1
        << "harvelo-convert: " + longName + ": cannot open the file: File name too long\n"
        << fixtures;
    QTest::newRow("a missing file")
        << "\"$CONVERT\" missing.txt" << 1
        << "harvelo-convert: missing.txt: cannot open the file: it does not exist\n"
        << fixtures;
}

// Exact outcomes through a shell: exit status, standard error, and what the
// folder holds afterwards (no workbook under another name, no working file).
void TestCli::pathsAsTheSystemHasThem() {
    QFETCH(QString, commandLine);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QString, listing);
    // ls -A also shows hidden files, so a working file with a leading dot would be noticed. The
    // status is printed before the listing and both are compared as one text.
    const ProcessRun run = runShell(commandLine + "; echo \"status $?\"; ls -bA", dir_->path());
    QVERIFY2(run.finished, qPrintable(run.output()));
    QCOMPARE(run.err, err);
    QCOMPARE(run.out, QStringLiteral("status %1\n").arg(exitCode) + listing);
    // A row that lists out.xlsx must have been given the contents of good.txt, since those cells
    // are expected here.
    if (listing.contains("out.xlsx"))
        compareCells(dir_->filePath("out.xlsx"),
                     {{"A2", "mã"}, {"B2", "số"}, {"A3", "A01"}, {"B3", 117918.7}});
}

// A RAM disk's files are regular files: converted beside themselves, and a
// workbook is written there.
void TestCli::regularFilesInDevShm() {
    // /dev/shm is specific to the platform, so a system without it skips the test instead of
    // failing.
    if (!QFileInfo("/dev/shm").isDir())
        QSKIP("this system has no /dev/shm");
    // Qt replaces the XXXXXX with random characters, and the folder is removed when the object
    // goes out of scope, also after a failed check. dir_ lives elsewhere and would not cover this
    // case.
    QTemporaryDir shm("/dev/shm/harvelo-XXXXXX");
    QVERIFY(shm.isValid());
    QVERIFY(writeBytes(shm.filePath("in.txt"), "a,1\n"));
    // The process runs in dir_ while the input lies in the other folder, so in.xlsx must follow
    // its input and not the working directory.
    const ProcessRun beside = runConvert({shm.filePath("in.txt")}, dir_->path());
    QVERIFY2(beside.ok() && beside.err.isEmpty(), qPrintable(beside.output()));
    compareCells(shm.filePath("in.xlsx"), {{"A2", "a"}, {"B2", 1.0}});
    const ProcessRun named = runConvert({"good.txt", "-o", shm.filePath("out.xlsx")}, dir_->path());
    QVERIFY2(named.ok() && named.err.isEmpty(), qPrintable(named.output()));
    compareCells(shm.filePath("out.xlsx"),
                 {{"A2", "mã"}, {"B2", "số"}, {"A3", "A01"}, {"B3", 117918.7}});
    // Both ways of writing leave the two workbooks and the input, and no working file beside them.
    QCOMPARE(entries(shm.path()), QStringList({"in.txt", "in.xlsx", "out.xlsx"}));
}

void TestCli::hints_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("hint");  // empty: none
    const QByteArray quotedCommas = "id,name\n\n1,\"Smith, J\"\n2,\"Lee, K\"\n";
    const QByteArray semicolons = "a;b;c\n1;2;3\n";
    QTest::newRow("quoted comma, once") << quotedCommas << QStringList{}
                                        << "line 3: quoted field holds a comma; --csv reads it as "
                                           "one field";
    QTest::newRow("quoted comma, -q") << quotedCommas << QStringList{"-q"} << "";
    // With --csv the field is already read as one, so there is nothing to advise.
    QTest::newRow("quoted comma, --csv") << quotedCommas << QStringList{"--csv"} << "";
    QTest::newRow("quoted line break")
        << QByteArray("a,b\n1,\"x\ny\"\n") << QStringList{}
        << "line 2: quoted field runs over a line break; --csv reads it as one cell";
    // The hint speaks of the delimiter in use: with -d ; a quoted semicolon matters and is named
    // as such.
    QTest::newRow("quoted semicolon with -d ;")
        << QByteArray("a;\"b;c\"\n") << QStringList{"-d", ";"}
        << "line 1: quoted field holds a semicolon; --csv reads it as one field";
    // Both lines hold two semicolons and no comma, which is the pattern that suggests another
    // delimiter.
    QTest::newRow("semicolons") << semicolons << QStringList{}
                                << "no commas, but every line has 2 semicolons; try -d ';'";
    QTest::newRow("semicolons, -d ;") << semicolons << QStringList{"-d", ";"} << "";
    // Naming the comma explicitly silences the hint, although the comma is also the default: a
    // delimiter the user chose is not questioned.
    QTest::newRow("semicolons, -d ,") << semicolons << QStringList{"-d", ","} << "";
    QTest::newRow("tabs") << QByteArray("a\tb\n1\t2\n") << QStringList{}
                          << "no commas, but every line has 1 tab; try -d tab";
    // A quoted field without a delimiter or line break inside gives no hint, as its line splits
    // into the same fields either way.
    QTest::newRow("plain commas") << QByteArray("a,b\n\"c\",d\n") << QStringList{} << "";
}

void TestCli::hints() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, args);
    QFETCH(QString, hint);
    QVERIFY(writeBytes(dir_->filePath("in.txt"), bytes));
    const ProcessRun run = runConvert(args + QStringList{"in.txt"}, dir_->path());
    QCOMPARE(run.exitCode, 0);  // a hint never stops the conversion
    QVERIFY(QFileInfo::exists(dir_->filePath("in.xlsx")));
    // Compared as a whole, so a row with an empty hint demands silence and the others demand
    // exactly one line.
    QCOMPARE(run.err, hint.isEmpty() ? QString() : "harvelo-convert: in.txt: hint: " + hint + "\n");
}

// Creates an application object without a GUI, so the tests need no display. The moc include after
// it is required because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
