// What harvelo-convert refuses before it destroys anything, run as people run
// it (a shell, pipes, links): a file nobody named as output (a device, a named
// pipe, an input of the same run through a link or another path, the workbook
// of another input), and a stream that never ends, refused in little memory.
// Each case takes a fraction of a second.
#include "tests/support/commandfolder.h"
#include "tests/support/convertprocess.h"
#include "tests/support/testfiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The peak memory an endless stream may cost before it is refused: near
// what the program needs (11 to 23 MiB), so that a loosened reading bound
// fails; AddressSanitizer's shadow memory takes about three times as much.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kPeakBoundKiB = 120 * 1024;
#else
constexpr qint64 kPeakBoundKiB = 40 * 1024;
#endif

// Peak memory of a command run by /usr/bin/time, in KiB, from its output file.
qint64 peakKiB(const QString& timeOutput) {
    const QList<QByteArray> lines = readBytes(timeOutput).trimmed().split('\n');
    return lines.isEmpty() ? -1 : lines.last().trimmed().toLongLong();
}

}  // namespace

class TestRefusals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusedBeforeAnything_data();
    void refusedBeforeAnything();
    void endlessInputIsRefusedEarly_data();
    void endlessInputIsRefusedEarly();
    void runningOutOfMemoryIsAnError_data();
    void runningOutOfMemoryIsAnError();
    void runningOutOfMemoryAnywhereIsAnError_data();
    void runningOutOfMemoryAnywhereIsAnError();
    void littleAddressSpaceIsEnough_data();
    void littleAddressSpaceIsEnough();
    void outOfMemoryOnAnyThreadIsAnError_data();
    void outOfMemoryOnAnyThreadIsAnError();
    void outOfMemoryInABlockIsReadAgain();
    void threadsAtNeed_data();
    void threadsAtNeed();
    void threadsWithinACpuQuota();

private:
    ProcessRun shell(const QString& script) const;
    ProcessRun unprivileged(const QString& script);

    std::unique_ptr<CommandFolder> folder_;
    QString work_;
};

void TestRefusals::initTestCase() {
    QVERIFY2(QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable(),
             "GNU time measures the command's peak memory (apt-get install time)");
}

void TestRefusals::init() {
    folder_ = std::make_unique<CommandFolder>();
    QVERIFY(folder_->isValid());
    work_ = folder_->work();
}

void TestRefusals::cleanup() {
    // Whatever a test did, nothing may be left in the temp folder.
    const QStringList left = folder_ ? folder_->leftInTemp() : QStringList();
    folder_.reset();
    QVERIFY2(left.isEmpty(), qPrintable("left in TMPDIR: " + left.join(", ")));
}

ProcessRun TestRefusals::shell(const QString& script) const {
    return folder_->shell(script, 60000);
}

ProcessRun TestRefusals::unprivileged(const QString& script) {
    return folder_->unprivilegedShell(script, 60000);
}

void TestRefusals::refusedBeforeAnything_data() {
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
    QTest::newRow("two workbooks meet through a linked folder")
        << "mkdir real; ln -s real link; printf 'a,1\\n' > real/r.txt; printf 'b,2\\n' > "
           "real/r.TXT"
        << "real/r.txt link/r.TXT"
        << "link/r.TXT: its workbook \"link/r.xlsx\" is also the workbook of real/r.txt";
    QTest::newRow("a name with and without .txt")
        << "printf 'a,1\\n' > g; printf 'b,2\\n' > g.txt"
        << "g g.txt"
        << "g.txt: its workbook \"g.xlsx\" is also the workbook of g";
    QTest::newRow("the same input twice")
        << input << "in.txt ./in.txt"
        << "./in.txt: its workbook \"./in.xlsx\" is also the workbook of in.txt";
    // A name that stands for an open file gives no name, whatever is open
    // there; its folder is no place for a workbook.
    const QString openFile =
        ": stands for a file open already (by its descriptor number), so it "
        "gives no name for the workbook; name it with -o PATH";
    QTest::newRow("standard input by its name, from a regular file")
        << input << "/dev/stdin < in.txt"
        << "/dev/stdin" + openFile;
    QTest::newRow("an open file by its number") << input << "/dev/fd/3 3< in.txt"
                                                << "/dev/fd/3" + openFile;
    QTest::newRow("an open file in the process's own table") << input << "/proc/self/fd/0 < in.txt"
                                                             << "/proc/self/fd/0" + openFile;
    QTest::newRow("a link to standard input") << input + "ln -s /dev/stdin link.txt"
                                              << "link.txt < in.txt"
                                              << "link.txt" + openFile;
    QTest::newRow("a device as input without -o")
        << input << "/dev/zero"
        << "/dev/zero: not a regular file (a device, a named pipe or a socket), so it gives no "
           "name for the workbook; name it with -o PATH";
    QTest::newRow("a named pipe as input without -o")
        << "mkfifo p.txt"
        << "p.txt"
        << "p.txt: not a regular file (a device, a named pipe or a socket), so it gives no name "
           "for the workbook; name it with -o PATH";
}

// Refused before any input is read: every file stays as it was (a named pipe
// still a named pipe), nothing new appears, exit status 1.
void TestRefusals::refusedBeforeAnything() {
    QFETCH(QString, setup);
    QFETCH(QString, args);
    QFETCH(QString, refusal);
    QVERIFY(shell(setup).ok());
    const QStringList before = folderSnapshot(work_);
    const QFileInfo besideStandardInput("/dev/stdin.xlsx");
    const QDateTime changedBefore = besideStandardInput.lastModified();
    // Not as root: with its guard broken, a command that names a device or
    // /dev/stdin fails here instead of replacing the device.
    const ProcessRun run = unprivileged("\"$CONVERT\" " + args);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, "harvelo-convert: " + refusal + "\nharvelo-convert: nothing was converted\n");
    QCOMPARE(run.out, QString());
    QCOMPARE(folderSnapshot(work_), before);
    QCOMPARE(QFileInfo("/dev/stdin.xlsx").lastModified(), changedBefore);
}

void TestRefusals::endlessInputIsRefusedEarly_data() {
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
void TestRefusals::endlessInputIsRefusedEarly() {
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
    // It needs 11 to 23 MiB here: a reading bound loosened by tens of MiB fails.
    QVERIFY2(peak < kPeakBoundKiB, qPrintable(QString::number(peak)));
    QVERIFY(!QFileInfo::exists(work_ + "/out.xlsx"));
}

void TestRefusals::runningOutOfMemoryIsAnError_data() {
    QTest::addColumn<QString>("setup");
    // $LIMIT runs the command in 100 MiB of address space, $WIDE in 400 MiB
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("line");  // the one line on standard error
    const QString outOfMemory =
        ": not enough memory to hold the text and its workbook; try a smaller file, or close "
        "other programs and convert again";
    // 45 MB of short lines take more than 100 MiB to hold; the program itself
    // starts in about 50 MiB.
    const QString bigFile = "head -c 45000000 < <(yes 'aaaa,bbbb,cccc') > big.txt";
    QTest::newRow("a file") << bigFile << "$LIMIT \"$CONVERT\" big.txt"
                            << "big.txt" + outOfMemory;
    QTest::newRow("a file into a named workbook")
        << bigFile << "$LIMIT \"$CONVERT\" --split big.txt -o out.xlsx"
        << "big.txt" + outOfMemory;
    QTest::newRow("--split from an endless stream")
        << ""
        << "yes 'aaaa,bbbb,cccc' | $LIMIT \"$CONVERT\" --split - -o out.xlsx"
        << "standard input" + outOfMemory;
    QTest::newRow("--split from an endless stream to standard output")
        << ""
        << "yes 'aaaa,bbbb,cccc' | $LIMIT \"$CONVERT\" --split - -o - > out.xlsx"
        << "standard input" + outOfMemory;
    // Text past half of the memory a program may have is refused before
    // memory runs out: a file by its size, before a byte is read; an endless
    // stream of long lines (few lines, little besides the text) as it comes.
    const QString bound =
        ": the text is larger than %1 MiB, half of the memory a program may "
        "have here, which is the most a conversion holds; convert it in "
        "smaller parts";
    QTest::newRow("a file past the bound") << "truncate -s 60M big.txt"
                                           << "$LIMIT \"$CONVERT\" big.txt"
                                           << "big.txt" + bound.arg(50);
    QTest::newRow("--split from an endless stream past the bound")
        << ""
        << "yes \"$(printf '%01000d' 0)\" | $WIDE \"$CONVERT\" --split - -o out.xlsx"
        << "standard input" + bound.arg(200);
}

// Memory that runs out while a text is read, checked or written ends the run
// with one line and exit status 1, not with an abort: nothing is written and
// no working file stays (cleanup() looks at the temp folder).
void TestRefusals::runningOutOfMemoryIsAnError() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
    QFETCH(QString, setup);
    QFETCH(QString, command);
    QFETCH(QString, line);
    QVERIFY(shell(setup).ok());
    const QStringList before = entries(work_);
    const ProcessRun run =
        shell("LIMIT='prlimit --as=104857600' WIDE='taskset -c 0 prlimit --as=419430400'; " +
              command + "; echo \"status ${PIPESTATUS[-1]}\"");
    QVERIFY2(run.finished, qPrintable(run.output()));
    QCOMPARE(run.out, QStringLiteral("status 1\n"));
    QCOMPARE(run.err, "harvelo-convert: " + line + "\n");
    QStringList after = entries(work_);
    // A workbook on standard output gets nothing: the shell made it empty.
    if (command.endsWith("> out.xlsx")) {
        QCOMPARE(QFileInfo(work_ + "/out.xlsx").size(), 0);
        after.removeOne("out.xlsx");
    }
    QCOMPARE(after, before);
}

// The processors a command runs on: one, or all the machine has.
void addProcessorRows() {
    QTest::addColumn<QString>("cpus");  // the command's prefix
    QTest::newRow("one processor") << "taskset -c 0";
    QTest::newRow("every processor") << "";
}

void TestRefusals::runningOutOfMemoryAnywhereIsAnError_data() {
    addProcessorRows();
}

// Limits from where the program barely starts to where a 4 MB file just
// fits, so that memory runs out in each step in turn: reading, the sheet's
// rows, the writer's threads, the package. Every run succeeds or says why in
// one line; none aborts. The range is found on the machine at hand: about
// the least address space the file converts in (by halving), and the sweep
// well below and above it.
void TestRefusals::runningOutOfMemoryAnywhereIsAnError() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
    QFETCH(QString, cpus);
    QVERIFY(shell("head -c 4000000 < <(yes 'aaaa,bbbb,cccc') > mid.txt").ok());
    const ProcessRun run = shell(
        "convert() { " + cpus +
        " prlimit --as=$(($1 << 20)) \"$CONVERT\" --split mid.txt -o - > out.xlsx 2> err.txt; }\n"
        "low=8 high=1024\n"
        "convert $high || { echo \"no room at $high MiB: $(cat err.txt)\"; exit 1; }\n"
        "while [ $((high - low)) -gt 2 ]; do\n"
        "  mid=$(((low + high) / 2))\n"
        "  if convert $mid; then high=$mid; else low=$mid; fi\n"
        "done\n"
        // Wide on both sides: how much a run needs varies a little with how
        // many workers the machine's load lets start, so the edge found by
        // halving is only near the real one.
        "for mib in $(seq $((high > 72 ? high - 64 : 8)) 8 $((high + 32))); do\n"
        "  convert $mib\n"
        "  status=$?\n"
        // Below some limit the system cannot even load the program.
        "  grep -q 'error while loading shared libraries' err.txt && continue\n"
        "  echo \"$mib $status $(wc -l < err.txt)\"\n"
        "done");
    QVERIFY2(run.ok(), qPrintable(run.output()));
    int failed = 0, converted = 0;
    for (const QString& outcome : run.out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = outcome.split(' ');
        QVERIFY2(fields.size() == 3 && (fields[1] == "0" || fields[1] == "1"),
                 qPrintable("at MiB, exit status, lines: " + outcome));
        QVERIFY2(fields[2] == (fields[1] == "0" ? "0" : "1"),
                 qPrintable("at MiB, exit status, lines: " + outcome));
        (fields[1] == "0" ? converted : failed) += 1;
    }
    // The sweep reached both sides.
    QVERIFY2(failed > 0 && converted > 0, qPrintable(run.out));
}

void TestRefusals::littleAddressSpaceIsEnough_data() {
    addProcessorRows();
}

// A 1 MB text converts in 256 MiB of address space whatever the number of
// processors: threads start at need, each with a small stack, and share
// their memory's reserve instead of taking 64 MiB each.
void TestRefusals::littleAddressSpaceIsEnough() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves more address space than the limit allows");
#endif
    QFETCH(QString, cpus);
    const ProcessRun run = shell(
        "head -c 1000000 < <(yes 'aaaa,117918.70,cccc,2026-01-23') > one.txt\n"
        "for i in 1 2 3 4 5; do\n"
        "  " +
        cpus +
        " prlimit --as=268435456 \"$CONVERT\" one.txt || exit\n"
        "done");
    QVERIFY2(run.ok(), qPrintable(run.output()));
    QCOMPARE(run.err, QString());
    QVERIFY(QFileInfo(work_ + "/one.xlsx").size() > 0);
}

void TestRefusals::outOfMemoryOnAnyThreadIsAnError_data() {
    QTest::addColumn<QString>("fault");   // HARVELO_TEST_FAULT
    QTest::addColumn<int>("processors");  // the fewest that start the thread
    QTest::newRow("a sheet worker's first allocation") << "memory:sheet" << 1;
    QTest::newRow("a deflate worker's first allocation") << "memory:deflate" << 1;
    QTest::newRow("no room to start a sheet worker") << "start:sheet" << 1;
    QTest::newRow("no room to start a deflate worker") << "start:deflate" << 1;
    // Without room for a fields worker the converting thread decodes the
    // fields itself: only running out on one is a failure.
    QTest::newRow("a fields worker's first allocation") << "memory:fields" << 2;
}

// Memory that runs out on a thread of the writer, or a thread that cannot be
// started, ends the conversion with the message and exit status 1, never an
// abort: the earlier workbook is untouched and nothing is left behind. The
// text is small, so the advice is not to try a smaller one.
void TestRefusals::outOfMemoryOnAnyThreadIsAnError() {
    QFETCH(QString, fault);
    QFETCH(int, processors);
    if (shell("nproc").out.trimmed().toInt() < processors)
        QSKIP("the thread starts only with more processors than the test may use");
    const ProcessRun run = shell(
        "head -c 3000000 < <(yes 'aaaa,117918.70,cccc,2026-01-23') > in.txt\n"
        "printf 'earlier' > in.xlsx\n"
        "HARVELO_TEST_FAULT=" +
        fault +
        " \"$CONVERT\" in.txt; echo \"status $?\"\n"
        "cat in.xlsx; echo; ls -A");
    QVERIFY2(run.finished, qPrintable(run.output()));
    QCOMPARE(run.out, QStringLiteral("status 1\nearlier\nin.txt\nin.xlsx\n"));
    QCOMPARE(run.err, QStringLiteral("harvelo-convert: in.txt: not enough memory is left for the "
                                     "conversion; close other programs and convert again\n"));
}

// Memory that runs out while a reading worker splits a block of lines leaves
// that piece to the line-by-line reading: the same workbook, no abort.
void TestRefusals::outOfMemoryInABlockIsReadAgain() {
    if (shell("nproc").out.trimmed().toInt() < 2)
        QSKIP("blocks are split ahead only with more than one processor");
    const ProcessRun run = shell(
        "export SOURCE_DATE_EPOCH=1700000000\n"
        "head -c 3000000 < <(yes 'aaaa,117918.70,cccc,2026-01-23') > in.txt\n"
        "\"$CONVERT\" -q -o whole.xlsx in.txt || exit\n"
        "HARVELO_TEST_FAULT=memory:block \"$CONVERT\" -q -o again.xlsx in.txt; echo \"status $?\"\n"
        "cmp whole.xlsx again.xlsx && echo same");
    QVERIFY2(run.finished, qPrintable(run.output()));
    QCOMPARE(run.out, QStringLiteral("status 0\nsame\n"));
    QCOMPARE(run.err, QString());
}

void TestRefusals::threadsAtNeed_data() {
    QTest::addColumn<QString>("cpus");
    QTest::addColumn<int>("lines");  // of about 30 bytes
    QTest::addColumn<int>("most");   // threads it may start; -1: as on every processor
    QTest::addColumn<int>("least");
    // A sheet of one batch of rows is written, and a workbook of one piece
    // packed, on the converting thread.
    QTest::newRow("a few lines") << "" << 3 << 0 << 0;
    QTest::newRow("a few lines on one processor") << "taskset -c 0" << 3 << 0 << 0;
    // A sheet worker and a deflate worker, and on one processor no fields
    // worker: no more of each than the processors allow.
    QTest::newRow("1 MB on one processor") << "taskset -c 0" << 33000 << 2 << 2;
    QTest::newRow("1 MB on two processors") << "taskset -c 0,1" << 33000 << 4 << 3;
    QTest::newRow("1 MB on every processor") << "" << 33000 << -1 << 2;
}

// The threads a conversion starts (told with HARVELO_DEBUG=1 and -v): a
// fields worker, sheet workers and deflate workers only as blocks of records,
// batches of rows and pieces of XML wait for them: deflate workers at most
// one per processor the command may run on, sheet workers one for every two,
// and a fields worker where there are two or more.
void TestRefusals::threadsAtNeed() {
    QFETCH(QString, cpus);
    QFETCH(int, lines);
    QFETCH(int, most);
    QFETCH(int, least);
    const ProcessRun run = shell(QStringLiteral("yes 'aaaa,117918.70,cccc,2026-01-23' | head -n "
                                                "%1 > in.txt\n")
                                     .arg(lines) +
                                 "HARVELO_DEBUG=1 " + cpus + " \"$CONVERT\" -v in.txt > /dev/null");
    QVERIFY2(run.ok(), qPrintable(run.output()));
    const QRegularExpression told(
        "^harvelo-convert: in.txt: threads started: (\\d+); processors usable: (\\d+)\n$");
    const QRegularExpressionMatch match = told.match(run.err);
    QVERIFY2(match.hasMatch(), qPrintable(run.err));
    const int started = match.captured(1).toInt();
    const int usable = match.captured(2).toInt();
    if (!cpus.isEmpty())
        QCOMPARE(usable, cpus.count(',') + 1);
    QVERIFY2(
        started >= least && started <= (most >= 0 ? most : usable + std::max(usable / 2, 1) + 1),
        qPrintable(run.err));
}

// A container's CPU quota (docker --cpus 2) holds like an affinity: a cgroup
// of its own with a quota of two processors, where the machine allows one
// to be made (root, cgroup v1's cpu controller or v2's).
void TestRefusals::threadsWithinACpuQuota() {
    const ProcessRun run = shell(
        "yes 'aaaa,117918.70,cccc,2026-01-23' | head -n 33000 > in.txt\n"
        "group=harvelo-test-$$\n"
        "if [ -w /sys/fs/cgroup/cpu ] && mkdir /sys/fs/cgroup/cpu/$group 2>/dev/null; then\n"
        "  folder=/sys/fs/cgroup/cpu/$group; echo 200000 > $folder/cpu.cfs_quota_us\n"
        "  echo 100000 > $folder/cpu.cfs_period_us\n"
        "elif grep -qw cpu /sys/fs/cgroup/cgroup.subtree_control 2>/dev/null &&\n"
        "     mkdir /sys/fs/cgroup/$group 2>/dev/null; then\n"
        "  folder=/sys/fs/cgroup/$group; echo '200000 100000' > $folder/cpu.max\n"
        "else\n"
        "  echo 'no cgroup can be made here'; exit 0\n"
        "fi\n"
        "bash -c \"echo \\$\\$ > $folder/cgroup.procs && HARVELO_DEBUG=1 exec \\\"$CONVERT\\\" -v "
        "in.txt\" "
        "> /dev/null; status=$?\n"
        "rmdir $folder; exit $status");
    QVERIFY2(run.ok(), qPrintable(run.output()));
    if (run.out.contains("no cgroup"))
        QSKIP("no cgroup with a CPU quota can be made here (not root, or no cpu controller)");
    // Two, or fewer where the affinity allows fewer (nproc counts those).
    const ProcessRun affinity = shell("nproc");
    const int expected = std::min(affinity.out.trimmed().toInt(), 2);
    QVERIFY2(run.err.endsWith(QStringLiteral("processors usable: %1\n").arg(expected)),
             qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestRefusals)
#include "tst_refusals.moc"
