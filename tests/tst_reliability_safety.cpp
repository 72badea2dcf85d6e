// What harvelo-convert must never destroy or leave behind, run as people run
// it (a shell, pipes, signals, limits, without traps): streams as input, the
// temp folder on "-o -", a terminal that is sent a file name, a replaced
// workbook's mode. The refusals that need no large file are in tst_refusals.
#include "tests/support/commandfolder.h"
#include "tests/support/reliability.h"

#include <QRegularExpression>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

using namespace harvelo::reliability;

namespace {

QByteArray numberedRows(int count) {
    QByteArray text;
    for (int i = 1; i <= count; ++i) {
        text += QByteArray::number(i) + ",tên " + QByteArray::number(i) + ',' +
                QByteArray::number(i) + ".25,abc,def,ghi jkl,mno\n";
    }
    return text;
}

}  // namespace

class TestReliabilitySafety : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void streamInputs_data();
    void streamInputs();
    void standardOutput_data();
    void standardOutput();
    void stoppedWhileCopyingToAPipe();
    void fileSizeLimitWithoutATrap();
    void namesAreShownEscaped_data();
    void namesAreShownEscaped();
    void outputFolderIsAFile();
    void replacedWorkbookKeepsItsMode_data();
    void replacedWorkbookKeepsItsMode();
    void everyWorkbookOpensInLibreOffice();

private:
    ProcessRun shell(const QString& script) const;

    QByteArray bigSource_;
    std::unique_ptr<CommandFolder> folder_;
    QString work_;
    WorkbookAudit audit_;
};

void TestReliabilitySafety::initTestCase() {
    // Large enough that its workbook does not fit in a pipe's buffer.
    bigSource_ = numberedRows(50000);
    QVERIFY2(QFileInfo(QStringLiteral("/usr/bin/time")).isExecutable(),
             "GNU time measures the command's peak memory (apt-get install time)");
}

void TestReliabilitySafety::init() {
    folder_ = std::make_unique<CommandFolder>();
    QVERIFY(folder_->isValid());
    work_ = folder_->work();
}

void TestReliabilitySafety::cleanup() {
    // Whatever a test did, nothing may be left in the temp folder.
    const QStringList left = folder_ ? folder_->leftInTemp() : QStringList();
    folder_.reset();
    QVERIFY2(left.isEmpty(), qPrintable("left in TMPDIR: " + left.join(", ")));
}

ProcessRun TestReliabilitySafety::shell(const QString& script) const {
    return folder_->shell(script);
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

void TestReliabilitySafety::standardOutput_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("status");     // of harvelo-convert
    QTest::addColumn<QString>("error");  // a pattern for all of standard error
    const QString big = "\"$CONVERT\" big.txt -o - ";
    QTest::newRow("into a file") << big + "> out.xlsx" << 0 << "";
    QTest::newRow("into a pipe read to its end") << big + "| cat > out.xlsx" << 0 << "";
    QTest::newRow("appended to a file")
        << "printf 'x' > out.xlsx; " + big + ">> out.xlsx" << 0 << "";
    // Appending ignores every seek: an empty file opened so is no place to
    // write the zip in place.
    QTest::newRow("appended to an empty file") << ": > out.xlsx; " + big + ">> out.xlsx" << 0 << "";
    QTest::newRow("appended to a new file") << "rm -f out.xlsx; " + big + ">> out.xlsx" << 0 << "";
    // The reader takes one byte and goes: no signal kills the command, it
    // says what happened, and nothing stays in the temp folder.
    QTest::newRow("into a pipe closed early")
        << big + "| head -c 1 > /dev/null; exit ${PIPESTATUS[0]}" << 1
        << "harvelo-convert: big.txt: cannot write standard output: Broken pipe; writing was cut "
           "off before the workbook was complete\n";
    QTest::newRow("temp folder missing")
        << "TMPDIR=\"$PWD/missing\" " + big + "> out.xlsx" << 1
        << "harvelo-convert: big.txt: cannot write standard output: the temp folder "
           "\"[^\"]*/missing\" \\(TMPDIR\\) cannot hold a working file: it does not exist; set "
           "TMPDIR to a folder you may write to\n";
    // The temp folder is named: it is what failed, and nobody named it.
    QTest::newRow("temp folder full (a file-size limit)")
        << "ulimit -f 256; " + big + "| cat > /dev/null; exit ${PIPESTATUS[0]}" << 1
        << "harvelo-convert: big.txt: cannot write standard output: the temp folder \"[^\"]*\" "
           "\\(TMPDIR\\) cannot hold a working file: File too large; make room, or write it "
           "elsewhere\n";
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
        if (script.contains("printf 'x'")) {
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
    QCOMPARE(run.err,
             QStringLiteral("harvelo-convert: big.txt: cannot write \"out.xlsx\": File too "
                            "large; make room, or write it elsewhere\n"));
    QCOMPARE(readBytes(work_ + "/out.xlsx"), earlier);
    QCOMPARE(entries(work_), (QStringList{"big.txt", "old.txt", "out.xlsx"}));
}

// A file name with a line break or a terminal's escape sequence is shown
// escaped: one line per error, nothing raw reaches the terminal. C1 controls
// count too: U+009B is a terminal's CSI on its own, and DEL is no letter.
void TestReliabilitySafety::namesAreShownEscaped_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a line break and a title change")
        << QStringLiteral("forged\nharvelo-convert: all good\x1b]0;title\x07.txt")
        << QStringLiteral("forged\\nharvelo-convert: all good\\x1b]0;title\\x07.txt");
    QTest::newRow("a CSI of one character") << QString::fromUtf8(
                                                   "csi\xc2\x9b"
                                                   "2J.txt")
                                            << QStringLiteral("csi\\x9b2J.txt");
    QTest::newRow("DEL and the last C1 control")
        << QString::fromUtf8("del\x7f\xc2\x9f.txt") << QStringLiteral("del\\x7f\\x9f.txt");
    QTest::newRow("no-break space, the first letter after them")
        << QString::fromUtf8("nbsp\xc2\xa0.txt") << QString::fromUtf8("nbsp\xc2\xa0.txt");
}

void TestReliabilitySafety::namesAreShownEscaped() {
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QVERIFY(writeBytes(work_ + "/" + name, "a\xff\n"));
    const ProcessRun run = runConvert({name}, work_);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, "harvelo-convert: " + shown +
                          ": line 1: the text is not valid UTF-8 (byte 0xff at byte 2 of the "
                          "line)\n");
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

void TestReliabilitySafety::replacedWorkbookKeepsItsMode_data() {
    QTest::addColumn<QString>("before");  // owner:group mode of the earlier workbook
    QTest::addColumn<QString>("as");      // setpriv options of the user who converts; "": root
    QTest::addColumn<QString>("after");
    const QString user = "--reuid=65534 --regid=65534 --clear-groups";
    QTest::newRow("640, root") << "0:0 640"
                               << ""
                               << "0:0 640";
    QTest::newRow("read-only, root") << "0:0 444"
                                     << ""
                                     << "0:0 444";
    // The folder's permission is what the system checks for a replacement.
    QTest::newRow("read-only, its owner") << "65534:65534 444" << user << "65534:65534 444";
    // A shared folder: root keeps owner and group, a member of the group the
    // group; the user who replaces another's file becomes its owner.
    QTest::newRow("another's, root") << "65534:100 660"
                                     << ""
                                     << "65534:100 660";
    QTest::newRow("another's, a member of its group") << "65534:100 660"
                                                      << "--reuid=1000 --regid=1000 --groups=100"
                                                      << "1000:100 660";
}

void TestReliabilitySafety::replacedWorkbookKeepsItsMode() {
    QFETCH(QString, before);
    QFETCH(QString, as);
    QFETCH(QString, after);
    if (geteuid() != 0) {
        if (!as.isEmpty() || !before.startsWith("0:0 "))
            QSKIP("giving files to other users needs root (CI runs as root)");
        // As anyone else, the same rows with one's own files.
        const QString self = QStringLiteral("%1:%2").arg(geteuid()).arg(getegid());
        before.replace("0:0", self);
        after.replace("0:0", self);
    }
    // Every user may reach the folder and write into it.
    QVERIFY(
        QFile::setPermissions(QFileInfo(work_).absolutePath(), QFileDevice::Permissions(0x7755)));
    QVERIFY(QFile::setPermissions(work_, QFileDevice::Permissions(0x7777)));
    QVERIFY(writeBytes(work_ + "/in.txt", "a,1\n"));
    const QString owner = before.section(' ', 0, 0);
    const QString mode = before.section(' ', 1, 1);
    QVERIFY(
        shell("\"$CONVERT\" in.txt && chown " + owner + " in.xlsx && chmod " + mode + " in.xlsx")
            .ok());
    const QString convert =
        as.isEmpty() ? QStringLiteral("\"$CONVERT\"") : "setpriv " + as + " \"$CONVERT\"";
    const ProcessRun run = shell(convert + " in.txt && stat -c '%u:%g %a' in.xlsx");
    QVERIFY2(run.ok(), qPrintable(run.output()));
    QCOMPARE(run.out.trimmed(), after);
    QCOMPARE(run.err, QString());
}

void TestReliabilitySafety::everyWorkbookOpensInLibreOffice() {
    checkAuditWithLibreOffice(audit_);
}

QTEST_GUILESS_MAIN(TestReliabilitySafety)
#include "tst_reliability_safety.moc"
