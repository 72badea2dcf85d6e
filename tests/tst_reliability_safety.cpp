// What harvelo-convert must never destroy or leave behind, run as people run
// it (a shell, pipes, signals, limits, without traps): a file nobody named as
// output (a device, a named pipe, an input of the same run, the workbook of
// another input), memory on an endless stream, the temp folder on "-o -", a
// terminal that is sent a file name.
#include "reliability.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

using namespace reliability;

namespace {

QByteArray numberedRows(int count) {
    QByteArray text;
    for (int i = 1; i <= count; ++i) {
        text += QByteArray::number(i) + ",tên " + QByteArray::number(i) + ',' +
                QByteArray::number(i) + ".25,abc,def,ghi jkl,mno\n";
    }
    return text;
}

// What a folder holds, as "name kind content" lines: named pipes stay named
// pipes, links stay links and files keep their bytes.
QStringList snapshot(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString name = QDir(folder).relativeFilePath(it.filePath());
        if (info.isSymLink())
            found << name + " link " + info.symLinkTarget();
        else if (info.isDir())
            found << name + " folder";
        else if (!info.isFile())
            found << name + " special";
        else
            found << name + " file " + QString::fromLatin1(readBytes(it.filePath()).toHex());
    }
    found.sort();
    return found;
}

// Peak memory of a command run by /usr/bin/time, in KiB, from its output file.
qint64 peakKiB(const QString& timeOutput) {
    const QList<QByteArray> lines = readBytes(timeOutput).trimmed().split('\n');
    return lines.isEmpty() ? -1 : lines.last().trimmed().toLongLong();
}

}  // namespace

class TestReliabilitySafety : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedBeforeAnything_data();
    void refusedBeforeAnything();
    void streamInputs_data();
    void streamInputs();
    void endlessInputIsRefusedEarly_data();
    void endlessInputIsRefusedEarly();
    void standardOutput_data();
    void standardOutput();
    void stoppedWhileCopyingToAPipe();
    void fileSizeLimitWithoutATrap();
    void namesAreShownEscaped();
    void outputFolderIsAFile();
    void replacedWorkbookKeepsItsMode();
    void everyWorkbookOpensInLibreOffice();

private:
    // Runs a bash script in the work folder with pipefail, $CONVERT naming
    // harvelo-convert and TMPDIR the test's own temp folder.
    ProcessRun shell(const QString& script) const;

    QByteArray bigSource_;
    std::unique_ptr<QTemporaryDir> root_;
    QString work_, temp_;
    WorkbookAudit audit_;
};

void TestReliabilitySafety::initTestCase() {
    // Large enough that its workbook does not fit in a pipe's buffer.
    bigSource_ = numberedRows(50000);
    QVERIFY2(QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable(),
             "GNU time measures the command's peak memory (apt-get install time)");
}

void TestReliabilitySafety::init() {
    root_ = std::make_unique<QTemporaryDir>();
    work_ = root_->filePath("work");
    temp_ = root_->filePath("tmp");
    QVERIFY(QDir().mkpath(work_));
    QVERIFY(QDir().mkpath(temp_));
}

void TestReliabilitySafety::cleanup() {
    if (root_) {
        // Whatever a test did, nothing may be left in the temp folder.
        const QStringList left = entries(temp_);
        QVERIFY2(left.isEmpty(), qPrintable("left in TMPDIR: " + left.join(", ")));
        root_.reset();
    }
}

ProcessRun TestReliabilitySafety::shell(const QString& script) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CONVERT", QStringLiteral(HARVELO_CONVERT_EXE));
    environment.insert("TMPDIR", temp_);
    return runProcess("/bin/bash", {"-c", "set -o pipefail; " + script}, environment, work_);
}

void TestReliabilitySafety::refusedBeforeAnything_data() {
    QTest::addColumn<QString>("setup");  // shell commands that lay out the folder
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("refusal");  // the whole of standard error but its last line
    const QString input = "printf 'a,1\\n' > in.txt; ";
    const QString notRegular =
        "the output \"%1\" is not a regular file (a device, a named pipe or a socket), which a "
        "workbook must not replace; to write into a pipe, use -o - and redirect";
    QTest::newRow("output is a named pipe") << input + "mkfifo out.xlsx"
                                            << "-o out.xlsx in.txt"
                                            << "in.txt: " + notRegular.arg("out.xlsx");
    QTest::newRow("output is a device") << input << "-o /dev/null in.txt"
                                        << "in.txt: " + notRegular.arg("/dev/null");
    QTest::newRow("output is standard output by its device name")
        << input << "in.txt -o /dev/stdout > /dev/null"
        << "in.txt: " + notRegular.arg("/dev/stdout");
    QTest::newRow("the workbook is a later input")
        << "printf 'a,1\\n' > a.txt; printf 'text,2\\n' > a.xlsx"
        << "a.txt a.xlsx"
        << "a.txt: the workbook \"a.xlsx\" would overwrite the input \"a.xlsx\"";
    QTest::newRow("the workbook is an earlier input")
        << "printf 'a,1\\n' > a.txt; printf 'text,2\\n' > a.xlsx"
        << "a.xlsx a.txt"
        << "a.txt: the workbook \"a.xlsx\" would overwrite the input \"a.xlsx\"";
    QTest::newRow("-o names the input through a link")
        << input + "ln -s in.txt link.xlsx"
        << "-o link.xlsx in.txt"
        << "in.txt: the workbook \"link.xlsx\" would overwrite the input \"in.txt\"";
    QTest::newRow("-o names the input through a hard link")
        << input + "ln in.txt hard.xlsx"
        << "-o hard.xlsx in.txt"
        << "in.txt: the workbook \"hard.xlsx\" would overwrite the input \"in.txt\"";
    QTest::newRow("-o names the input by another path")
        << input + "mkdir sub"
        << "-o sub/../in.txt in.txt"
        << "in.txt: the workbook \"sub/../in.txt\" would overwrite the input \"in.txt\"";
    QTest::newRow("two inputs differ in letter case")
        << "printf 'a,1\\n' > r.txt; printf 'b,2\\n' > r.TXT"
        << "r.txt r.TXT"
        << "r.TXT: its workbook \"r.xlsx\" is also the workbook of r.txt";
    QTest::newRow("a name with and without .txt")
        << "printf 'a,1\\n' > g; printf 'b,2\\n' > g.txt"
        << "g g.txt"
        << "g.txt: its workbook \"g.xlsx\" is also the workbook of g";
    QTest::newRow("the same input twice")
        << input << "in.txt ./in.txt"
        << "./in.txt: its workbook \"./in.xlsx\" is also the workbook of in.txt";
    QTest::newRow("a device as input without -o")
        << input << "/dev/stdin < in.txt"
        << "/dev/stdin: not a regular file (a device, a named pipe or a socket), so it gives no "
           "name for the workbook; name it with -o PATH";
    QTest::newRow("a named pipe as input without -o")
        << "mkfifo p.txt"
        << "p.txt"
        << "p.txt: not a regular file (a device, a named pipe or a socket), so it gives no name "
           "for the workbook; name it with -o PATH";
}

// Refused before any input is read: every file stays as it was (a named pipe
// still a named pipe), nothing new appears, exit status 1.
void TestReliabilitySafety::refusedBeforeAnything() {
    QFETCH(QString, setup);
    QFETCH(QString, args);
    QFETCH(QString, refusal);
    QVERIFY(shell(setup).ok());
    const QStringList before = snapshot(work_);
    const QFileInfo besideStandardInput("/dev/stdin.xlsx");
    const QDateTime changedBefore = besideStandardInput.lastModified();
    const ProcessRun run = shell("\"$CONVERT\" " + args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, "harvelo-convert: " + refusal + "\nharvelo-convert: nothing was converted\n");
    QCOMPARE(run.out, QString());
    QCOMPARE(snapshot(work_), before);
    QCOMPARE(QFileInfo("/dev/stdin.xlsx").lastModified(), changedBefore);
}

void TestReliabilitySafety::streamInputs_data() {
    QTest::addColumn<QString>("script");
    QTest::newRow("a named pipe with -o")
        << "mkfifo p; cat in.txt > p & \"$CONVERT\" p -o out.xlsx; wait $!";
    QTest::newRow("/dev/stdin with -o") << "\"$CONVERT\" /dev/stdin -o out.xlsx < in.txt";
    QTest::newRow("standard input from a pipe") << "cat in.txt | \"$CONVERT\" - -o out.xlsx";
}

void TestReliabilitySafety::streamInputs() {
    QFETCH(QString, script);
    QVERIFY(writeBytes(work_ + "/in.txt", bigSource_));
    const ProcessRun run = shell(script);
    QVERIFY2(run.ok(), qPrintable(run.output()));
    QCOMPARE(run.err, QString());
    const QString problems = audit_.check(work_ + "/out.xlsx", bigSource_);
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void TestReliabilitySafety::endlessInputIsRefusedEarly_data() {
    QTest::addColumn<QString>("source");  // a command that writes without end
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("refusal");
    const QString tooLong = "line 1: field 1 has more than 32767 characters, the most a cell holds";
    QTest::newRow("endless short lines")
        << "yes aaaa"
        << ""
        << "line 1048576: the file has more than 1,048,575 non-empty lines; a worksheet has "
           "1,048,576 rows and the first one stays empty; --split puts the lines past it on "
           "further sheets";
    QTest::newRow("one endless line") << "yes | tr -d '\\n'"
                                      << "" << tooLong;
    QTest::newRow("one endless line of fields")
        << "yes a, | tr -d '\\n'"
        << ""
        << "line 1: the line has more than 16384 fields; a worksheet has 16384 columns (A to XFD)";
    QTest::newRow("one endless line, --csv") << "yes | tr -d '\\n'"
                                             << "--csv" << tooLong;
    QTest::newRow("an endless quoted field over lines, --csv") << "{ printf '\"'; yes a; }"
                                                               << "--csv" << tooLong;
    QTest::newRow("one endless line, windows-1258") << "yes | tr -d '\\n'"
                                                    << "-e windows-1258" << tooLong;
    QTest::newRow("one endless line, UTF-16")
        << "/usr/bin/python3 -c 'import sys\n"
           "sys.stdout.buffer.write(b\"\\xff\\xfe\")\n"
           "while True: sys.stdout.buffer.write(b\"y\\0\" * 4096)' 2> /dev/null"
        << "" << tooLong;
}

// A stream that never ends is refused at its first line that no sheet can
// hold, in seconds and in little memory, not after reading all it can.
void TestReliabilitySafety::endlessInputIsRefusedEarly() {
    QFETCH(QString, source);
    QFETCH(QString, options);
    QFETCH(QString, refusal);
    const ProcessRun run = shell(source + " | /usr/bin/time -f %M -o peak.txt \"$CONVERT\" " +
                                 options + " - -o out.xlsx; echo \"status ${PIPESTATUS[-1]}\"");
    QVERIFY2(run.finished, qPrintable(run.output()));
    QCOMPARE(run.out, QStringLiteral("status 1\n"));
    QCOMPARE(run.err, "harvelo-convert: standard input: " + refusal + "\n");
    // Well below the gigabytes an unbounded reader takes before it refuses.
    const qint64 peak = peakKiB(work_ + "/peak.txt");
    qInfo("peak memory: %lld KiB", peak);
    QVERIFY(peak > 0);
    QVERIFY2(peak < 512 * 1024, qPrintable(QString::number(peak)));
    QVERIFY(!QFileInfo::exists(work_ + "/out.xlsx"));
}

void TestReliabilitySafety::standardOutput_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("status");     // of harvelo-convert
    QTest::addColumn<QString>("error");  // a pattern for all of standard error
    const QString big = "\"$CONVERT\" big.txt -o - ";
    QTest::newRow("into a file") << big + "> out.xlsx" << 0 << "";
    QTest::newRow("into a pipe read to its end") << big + "| cat > out.xlsx" << 0 << "";
    QTest::newRow("appended to a file")
        << "printf 'x' > out.xlsx; " + big + ">> out.xlsx" << 0 << "";
    // The reader takes one byte and goes: no signal kills the command, it
    // says what happened, and nothing stays in the temp folder.
    QTest::newRow("into a pipe closed early")
        << big + "| head -c 1 > /dev/null; exit ${PIPESTATUS[0]}" << 1
        << "harvelo-convert: big.txt: cannot write standard output: Broken pipe; writing was cut "
           "off before the workbook was complete\n";
    QTest::newRow("temp folder missing")
        << "TMPDIR=\"$PWD/missing\" " + big + "> out.xlsx" << 1
        << "harvelo-convert: big.txt: cannot write standard output: the temp folder "
           "\"[^\"]*/missing\" does not exist; choose a folder that exists and that you may "
           "write to\n";
    QTest::newRow("temp folder full (a file-size limit)")
        << "ulimit -f 256; " + big + "| cat > /dev/null; exit ${PIPESTATUS[0]}" << 1
        << "harvelo-convert: big.txt: cannot write standard output: File too large; the disk is "
           "full or the file would pass a size limit: make room or write elsewhere\n";
}

void TestReliabilitySafety::standardOutput() {
    QFETCH(QString, script);
    QFETCH(int, status);
    QFETCH(QString, error);
    QVERIFY(writeBytes(work_ + "/big.txt", bigSource_));
    const ProcessRun run = shell(script);
    QVERIFY2(run.finished, qPrintable(run.output()));
    QCOMPARE(run.exitCode, status);
    const QRegularExpression expected(QRegularExpression::anchoredPattern(error));
    QVERIFY2(expected.match(run.err).hasMatch(), qPrintable(run.err));
    if (status == 0) {
        QByteArray workbook = readBytes(work_ + "/out.xlsx");
        if (script.contains(">>")) {
            QVERIFY(workbook.startsWith("xPK"));
            QVERIFY(writeBytes(work_ + "/out.xlsx", workbook.mid(1)));
        }
        const QString problems = audit_.check(work_ + "/out.xlsx", bigSource_);
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    }
}

// SIGTERM while the workbook goes to a pipe: exit status 1, one line on
// standard error, nothing left in the temp folder (cleanup() checks).
void TestReliabilitySafety::stoppedWhileCopyingToAPipe() {
    QVERIFY(writeBytes(work_ + "/big.txt", bigSource_));
    // A pipe that nobody reads (the shell holds it open): the command fills
    // it and waits in its write, with the workbook in the temp folder.
    const ProcessRun run = shell(
        "mkfifo pipe; exec 3<>pipe; \"$CONVERT\" big.txt -o - > pipe & pid=$!; "
        "for i in $(seq 600); do "
        "  [ \"$(ls -l /proc/$pid/fd 2>/dev/null | grep -c \"$TMPDIR/.*(deleted)\")\" -ge 2 ] && "
        "  break; sleep 0.05; done; "
        "kill -TERM $pid; wait $pid; echo \"status $?\"");
    QVERIFY2(run.finished, qPrintable(run.output()));
    QCOMPARE(run.out, QStringLiteral("status 1\n"));
    QCOMPARE(run.err, QStringLiteral("harvelo-convert: stopped (SIGTERM); the workbook being "
                                     "written was not saved\n"));
}

// A file-size limit as a user sets it, with no trap: the command reports the
// failed write naming the output, and the earlier workbook stays.
void TestReliabilitySafety::fileSizeLimitWithoutATrap() {
    QVERIFY(writeBytes(work_ + "/big.txt", bigSource_));
    QVERIFY(writeBytes(work_ + "/old.txt", "old,1\n"));
    QVERIFY(shell("\"$CONVERT\" old.txt -o out.xlsx").ok());
    const QByteArray earlier = readBytes(work_ + "/out.xlsx");
    const ProcessRun run = shell("ulimit -f 128; \"$CONVERT\" big.txt -o out.xlsx");
    QVERIFY2(run.finished, "killed by SIGXFSZ");
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("harvelo-convert: big.txt: cannot write \"out.xlsx\": File too "
                                     "large; the disk is full or the file would pass a size "
                                     "limit: make room or write elsewhere\n"));
    QCOMPARE(readBytes(work_ + "/out.xlsx"), earlier);
    QCOMPARE(entries(work_), (QStringList{"big.txt", "old.txt", "out.xlsx"}));
}

// A file name with a line break or a terminal's escape sequence is shown
// escaped: one line per error, nothing raw reaches the terminal.
void TestReliabilitySafety::namesAreShownEscaped() {
    const QString name = QStringLiteral("forged\nharvelo-convert: all good\x1b]0;title\x07.txt");
    QVERIFY(writeBytes(work_ + "/" + name, "a\xff\n"));
    const ProcessRun run = runConvert({name}, work_);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("harvelo-convert: forged\\nharvelo-convert: all "
                                     "good\\x1b]0;title\\x07.txt: line 1: the text is not valid "
                                     "UTF-8 (byte 0xff at byte 2 of the line)\n"));
}

void TestReliabilitySafety::outputFolderIsAFile() {
    QVERIFY(writeBytes(work_ + "/in.txt", "a,1\n"));
    QVERIFY(writeBytes(work_ + "/s.txt", "text\n"));
    const ProcessRun run = runConvert({"in.txt", "-o", "s.txt/out.xlsx"}, work_);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, QStringLiteral("harvelo-convert: in.txt: cannot write \"s.txt/out.xlsx\": "
                                     "\"%1/s.txt\" is a file, not a folder; choose a folder that "
                                     "exists and that you may write to\n")
                          .arg(work_));
    QCOMPARE(readBytes(work_ + "/s.txt"), QByteArray("text\n"));
}

void TestReliabilitySafety::replacedWorkbookKeepsItsMode() {
    QVERIFY(writeBytes(work_ + "/in.txt", "a,1\n"));
    for (const char* mode : {"444", "640"}) {
        const ProcessRun run = shell(QStringLiteral("\"$CONVERT\" in.txt && chmod %1 in.xlsx && "
                                                    "\"$CONVERT\" in.txt && stat -c %a in.xlsx")
                                         .arg(QLatin1String(mode)));
        QVERIFY2(run.ok(), qPrintable(run.output()));
        QCOMPARE(run.out.trimmed(), QLatin1String(mode));
        QVERIFY(QFile::remove(work_ + "/in.xlsx"));
    }
}

void TestReliabilitySafety::everyWorkbookOpensInLibreOffice() {
    checkAuditWithLibreOffice(audit_);
}

QTEST_GUILESS_MAIN(TestReliabilitySafety)
#include "tst_reliability_safety.moc"
