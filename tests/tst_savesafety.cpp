// What a save must never destroy or misreport, through the command (bash, as
// people run it) and through the window's procedure (in a child process that
// handles signals as the window does): a file at the output that is not a
// workbook, a path whose identity cannot be read, ".." after a link, a text
// that changes while it is read, a stop at each step of the save on a file
// system without nameless files (HARVELO_TEST_NO_TMPFILE), and the ACL and
// extended attributes of a replaced workbook. Wherever nothing may change,
// the folder is compared entry by entry, bytes included, before and after.
#include "core/conversion.h"
#include "spreadsheet/spreadsheetserver.h"
#include "tests/support/commandfolder.h"
#include "tests/support/convertprocess.h"
#include "tests/support/testfiles.h"
#include "tests/support/windowlikechild.h"
#include "xlsx/metadatacopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Shell lines the cases share: an earlier workbook w.xlsx made by the
// command itself, and a wait for a test pause's marker that gives up after
// half a minute.
const QString kEarlierWorkbook = QStringLiteral(
    "printf 'old,1\\n' > old.txt && \"$CONVERT\" old.txt && mv old.xlsx w.xlsx && rm old.txt; ");
const QString kInput = QStringLiteral("printf 'a,1\\n2,b\\n' > in.txt; ");
const QString kAwaitMarker =
    QStringLiteral("for i in $(seq 600); do [ -e marker ] && break; sleep 0.05; done; ");

// The process runs until its pause at STEP, gets SIGNAL there, and goes on.
QString stoppedAt(const QString& step, const QString& signal, const QString& args) {
    return QStringLiteral(
               "HARVELO_TEST_NO_TMPFILE=1 HARVELO_TEST_PAUSE=%1:$PWD/marker "
               "\"$CONVERT\" %3 & pid=$!; %4kill -%2 $pid; sleep 0.2; rm -f marker; "
               "wait $pid")
        .arg(step, signal, args, kAwaitMarker);
}

// A raw POSIX ACL as the kernel keeps it in system.posix_acl_access: owner
// rw-, user 65534 rw-, group r--, mask rw-, others ---.
QByteArray sampleAcl(int group, int mask) {
    QByteArray acl("\x02\0\0\0", 4);
    const auto entry = [&acl](quint16 tag, quint16 permissions, quint32 id) {
        for (int i = 0; i < 2; ++i)
            acl += char(tag >> (8 * i));
        for (int i = 0; i < 2; ++i)
            acl += char(permissions >> (8 * i));
        for (int i = 0; i < 4; ++i)
            acl += char(id >> (8 * i));
    };
    entry(0x01, 6, 0xffffffff);  // ACL_USER_OBJ
    entry(0x02, 6, 65534);       // ACL_USER
    entry(0x04, quint16(group), 0xffffffff);
    if (mask >= 0)
        entry(0x10, quint16(mask), 0xffffffff);
    entry(0x20, 0, 0xffffffff);  // ACL_OTHER
    return acl;
}

QByteArray attribute(const QString& path, const char* name) {
    const QByteArray file = QFile::encodeName(path);
    const ssize_t size = ::getxattr(file.constData(), name, nullptr, 0);
    if (size < 0)
        return QByteArray();
    QByteArray value(int(size), '\0');
    return ::getxattr(file.constData(), name, value.data(), size_t(size)) == size ? value
                                                                                  : QByteArray();
}

// Waits (half a minute at most) for a test pause's marker.
bool awaitMarker(const QString& marker) {
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(marker)) {
        if (clock.elapsed() > 30000)
            return false;
        QThread::msleep(5);
    }
    return true;
}

}  // namespace

class TestSaveSafety : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void command_data();
    void command();
    void windowProcedure_data();
    void windowProcedure();
    void replacedWorkbookKeepsAclAndAttributes();
    void stickyFolderNamesItsCause();
    void roomForOneWorkbook_data();
    void roomForOneWorkbook();
    void strictestGroupBits_data();
    void strictestGroupBits();

private:
    std::unique_ptr<CommandFolder> folder_;
};

void TestSaveSafety::init() {
    folder_ = std::make_unique<CommandFolder>();
    QVERIFY(folder_->isValid());
}

void TestSaveSafety::cleanup() {
    const QStringList left = folder_ ? folder_->leftInTemp() : QStringList();
    folder_.reset();
    QVERIFY2(left.isEmpty(), qPrintable("left in TMPDIR: " + left.join(", ")));
}

void TestSaveSafety::command_data() {
    QTest::addColumn<QString>("setup");    // shell lines that lay out the folder
    QTest::addColumn<QString>("command");  // the run, its status the script's
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");  // the whole of standard error
    // What the run writes; everything else in the folder stays as it was.
    QTest::addColumn<QStringList>("written");

    const QString notWorkbook =
        "harvelo-convert: in.txt: cannot write \"%1\": it exists and is not a workbook; it was "
        "not replaced";
    QTest::newRow("a text at the output")
        << kInput + "printf 'notes\\n' > notes.xlsx"
        << "\"$CONVERT\" -o notes.xlsx in.txt" << 1 << QStringList{notWorkbook.arg("notes.xlsx")}
        << QStringList();
    // What a case-insensitive file system makes of -o IN.TXT for in.txt,
    // where the two spellings give two inode numbers.
    QTest::newRow("the input under another name, as case-blind systems give it")
        << kInput + "cp in.txt IN.TXT"
        << "\"$CONVERT\" -o IN.TXT in.txt" << 1 << QStringList{notWorkbook.arg("IN.TXT")}
        << QStringList();
    QTest::newRow("a picture at the output")
        << kInput + "printf '\\x89PNG\\r\\n\\x1a\\n' > p.xlsx"
        << "\"$CONVERT\" -o p.xlsx in.txt" << 1 << QStringList{notWorkbook.arg("p.xlsx")}
        << QStringList();
    QTest::newRow("an empty file at the output is replaced")
        << kInput + ": > e.xlsx"
        << "\"$CONVERT\" -o e.xlsx in.txt" << 0 << QStringList() << QStringList{"e.xlsx"};
    QTest::newRow("a workbook at the output is replaced")
        << kEarlierWorkbook + kInput << "\"$CONVERT\" -o w.xlsx in.txt" << 0 << QStringList()
        << QStringList{"w.xlsx"};

    const QString loop = "ln -s l2 l1; ln -s l1 l2; ";
    const QString unknown =
        "harvelo-convert: in.txt: cannot tell whether the workbook \"%1\" is the input "
        "\"in.txt\" (Too many levels of symbolic links); nothing was written";
    const QString nothing = "harvelo-convert: nothing was converted";
    QTest::newRow("-o through a loop of links")
        << kInput + loop << "\"$CONVERT\" -o l1/x.xlsx in.txt" << 1
        << QStringList{unknown.arg("l1/x.xlsx"), nothing} << QStringList();
    QTest::newRow("-o on a loop of links")
        << kInput + loop << "\"$CONVERT\" -o l1 in.txt" << 1
        << QStringList{unknown.arg("l1"), nothing} << QStringList();

    // lnk/.. is deep/, where the system takes it, not the current folder.
    QTest::newRow("'..' after a link")
        << kEarlierWorkbook +
               "cp w.xlsx q.xlsx; mkdir -p deep/real; printf 'q,1\\n' > deep/q.txt; "
               "printf 'not,this\\n' > q.txt; ln -s deep/real lnk"
        << "\"$CONVERT\" lnk/../q.txt" << 0 << QStringList() << QStringList{"deep/q.xlsx"};
    // Made and removed by the run itself: Qt cannot name such a folder.
    QTest::newRow("a current folder whose name is not UTF-8")
        << QString()
        << "mkdir $'n\\xff' && printf 'a,1\\n' > $'n\\xff/a.txt' && "
           "(cd $'n\\xff' && \"$CONVERT\" a.txt && test -s a.xlsx); s=$?; rm -r $'n\\xff'; "
           "exit $s"
        << 0 << QStringList() << QStringList();

    QTest::newRow("the text cut short while it is read")
        << kEarlierWorkbook + "head -n 20000 < <(yes 7869754.05,abc) > in.txt"
        << "HARVELO_TEST_PAUSE=read:$PWD/marker \"$CONVERT\" -o w.xlsx in.txt & pid=$!; " +
               kAwaitMarker + "truncate -s 1000 in.txt; rm marker; wait $pid"
        << 1
        << QStringList{"harvelo-convert: in.txt: the file changed while it was read; nothing "
                       "was written"}
        << QStringList{"in.txt"};
    QTest::newRow("the text grown while it is read")
        << kEarlierWorkbook + kInput
        << "HARVELO_TEST_PAUSE=read:$PWD/marker \"$CONVERT\" -o w.xlsx in.txt & pid=$!; " +
               kAwaitMarker + "printf '3,c\\n' >> in.txt; rm marker; wait $pid"
        << 1
        << QStringList{"harvelo-convert: in.txt: the file changed while it was read; nothing "
                       "was written"}
        << QStringList{"in.txt"};

    // The named working file of a save waits beside the workbook; a stop
    // before the rename removes it, one after it finds the workbook written.
    for (const QString signal : {"TERM", "INT", "HUP"}) {
        QTest::newRow(qPrintable("SIG" + signal + " before the rename"))
            << kEarlierWorkbook + kInput << stoppedAt("commit", signal, "-o w.xlsx in.txt") << 1
            << QStringList{"harvelo-convert: stopped (SIG" + signal +
                           "); the workbook being written was not saved"}
            << QStringList();
    }
    QTest::newRow("SIGTERM after the rename")
        << kEarlierWorkbook + kInput << stoppedAt("renamed", "TERM", "-o w.xlsx in.txt") << 0
        << QStringList{"harvelo-convert: stopped (SIGTERM) after the workbook \"w.xlsx\" was "
                       "written"}
        << QStringList{"w.xlsx"};
    QTest::newRow("SIGTERM after the first of two renames")
        << kInput + "cp in.txt two.txt" << stoppedAt("renamed", "TERM", "in.txt two.txt") << 1
        << QStringList{"harvelo-convert: stopped (SIGTERM) after the workbook \"in.xlsx\" was "
                       "written"}
        << QStringList{"in.xlsx"};
}

void TestSaveSafety::command() {
    QFETCH(QString, setup);
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, written);
    const QString work = folder_->work();
    QVERIFY(folder_->shell(setup, 60000).ok());
    QStringList before = folderSnapshot(work);
    const ProcessRun run = folder_->shell(command, 60000);
    QVERIFY2(run.finished, qPrintable(run.output()));
    const QString differs = outcomeDiffers(run, status, lines);
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
    QStringList after = folderSnapshot(work);
    for (const QString& name : written) {
        const auto of = [&name](const QString& line) { return line.startsWith(name + ' '); };
        before.erase(std::remove_if(before.begin(), before.end(), of), before.end());
        const int count = int(after.size());
        after.erase(std::remove_if(after.begin(), after.end(), of), after.end());
        QVERIFY2(after.size() == count - 1, qPrintable(name + " was not written"));
        // A workbook written is one openpyxl reads.
        if (name.endsWith(".xlsx") && !name.contains(QChar(0xFFFD))) {
            const ProcessRun read = runPython(
                {"-c", "import openpyxl, sys; openpyxl.load_workbook(sys.argv[1])", name}, work);
            QVERIFY2(read.ok(), qPrintable(read.output()));
        }
    }
    QCOMPARE(after, before);
}

void TestSaveSafety::windowProcedure_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("output");     // relative to the folder
    QTest::addColumn<QString>("pause");      // a test pause, or none
    QTest::addColumn<QString>("meanwhile");  // shell lines run at the pause
    QTest::addColumn<QString>("said");  // what the procedure reports ("killed …" for a signal)

    QTest::newRow("a text at the output")
        << kInput + "printf 'notes\\n' > notes.xlsx"
        << "notes.xlsx" << QString() << QString()
        << "\"%1/notes.xlsx\": it exists and is not a workbook; it was not replaced";
    QTest::newRow("a loop of links at the output")
        << kInput + "ln -s l2 l1; ln -s l1 l2"
        << "l1" << QString() << QString()
        << "cannot tell whether the output \"%1/l1\" is the source file (Too many levels of "
           "symbolic links); nothing was written";
    QTest::newRow("the text cut short while it is read")
        << kEarlierWorkbook + "head -n 20000 < <(yes 7869754.05,abc) > in.txt"
        << "w.xlsx"
        << "read"
        << "truncate -s 1000 in.txt"
        << "the file changed while it was read; nothing was written";
    QTest::newRow("SIGTERM before the rename") << kEarlierWorkbook + kInput << "w.xlsx"
                                               << "commit"
                                               << "kill -TERM $(cat pid)"
                                               << "the procedure was killed by signal 15";
}

// The window's procedure, harvelo::convertFile, as the window runs it; what
// it says must hold the message, and the folder (the source aside where the
// test changes it) must be as it was.
void TestSaveSafety::windowProcedure() {
    QFETCH(QString, setup);
    QFETCH(QString, output);
    QFETCH(QString, pause);
    QFETCH(QString, meanwhile);
    QFETCH(QString, said);
    const QString work = folder_->work();
    QVERIFY(folder_->shell(setup, 60000).ok());
    const QString marker = work + "/marker";
    if (!pause.isEmpty()) {
        qputenv("HARVELO_TEST_PAUSE", QFile::encodeName(pause + ':' + marker));
        qputenv("HARVELO_TEST_NO_TMPFILE", "1");
    }
    QStringList before = folderSnapshot(work);
    // At the pause, the change or the signal; then the run goes on.
    std::thread helper([&] {
        if (pause.isEmpty() || !awaitMarker(marker))
            return;
        // Plain system(): this thread has no event loop for a QProcess.
        const QByteArray script = "cd '" + QFile::encodeName(work) + "' && " + meanwhile.toUtf8() +
                                  "; sleep 0.2; rm -f marker";
        static_cast<void>(std::system(script.constData()));
    });
    const QString source = work + "/in.txt";
    const QString target = work + '/' + output;
    const QString pidFile = work + "/pid";
    const QString outcome = inWindowLikeChild([&] {
        writeBytes(pidFile, QByteArray::number(qint64(::getpid())));
        harvelo::spreadsheet::registerServer();
        const harvelo::ConversionResult result = harvelo::convertFile(source, target);
        return result.ok() ? QStringLiteral("converted") : result.error.message;
    });
    helper.join();
    qunsetenv("HARVELO_TEST_PAUSE");
    qunsetenv("HARVELO_TEST_NO_TMPFILE");
    QVERIFY2(outcome.contains(said.contains("%1") ? said.arg(work) : said), qPrintable(outcome));
    QFile::remove(pidFile);
    QStringList after = folderSnapshot(work);
    if (!meanwhile.isEmpty() && meanwhile.contains("in.txt")) {
        const auto isSource = [](const QString& line) { return line.startsWith("in.txt "); };
        before.erase(std::remove_if(before.begin(), before.end(), isSource), before.end());
        after.erase(std::remove_if(after.begin(), after.end(), isSource), after.end());
    }
    QCOMPARE(after, before);
}

// A workbook shared through an ACL (user 65534 may write it, the group only
// read) and carrying an attribute of its own keeps both when it is replaced,
// and its group gains nothing.
void TestSaveSafety::replacedWorkbookKeepsAclAndAttributes() {
    const QString work = folder_->work();
    QVERIFY(folder_->shell(kEarlierWorkbook + kInput + "chmod 0640 w.xlsx", 60000).ok());
    const QString workbook = work + "/w.xlsx";
    const QByteArray path = QFile::encodeName(workbook);
    const QByteArray note("kept by the save");
    if (::setxattr(path.constData(), "user.harvelo.note", note.constData(), size_t(note.size()),
                   0) != 0)
        QSKIP(qPrintable("this file system keeps no user attributes: " +
                         QString::fromLocal8Bit(std::strerror(errno))));
    const QByteArray acl = sampleAcl(4, 6);
    if (::setxattr(path.constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()),
                   0) != 0)
        QSKIP(qPrintable("this file system keeps no ACLs: " +
                         QString::fromLocal8Bit(std::strerror(errno))));
    const QFileDevice::Permissions mode = QFileInfo(workbook).permissions();
    const QByteArray earlier = readBytes(workbook);

    const ProcessRun run = folder_->shell("\"$CONVERT\" -o w.xlsx in.txt", 60000);
    QVERIFY2(run.ok(), qPrintable(run.output()));
    QVERIFY(readBytes(workbook) != earlier);
    QCOMPARE(attribute(workbook, "user.harvelo.note"), note);
    QCOMPARE(attribute(workbook, "system.posix_acl_access").toHex(), acl.toHex());
    QCOMPARE(QFileInfo(workbook).permissions(), mode);
}

// Another user's workbook in a shared folder (sticky, as /tmp is) cannot be
// replaced: the refusal says why, before anything is written, where the
// system would only say "Operation not permitted" after the work.
void TestSaveSafety::stickyFolderNamesItsCause() {
    if (::geteuid() != 0)
        QSKIP("a workbook of another user takes root to make");
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty())
        QSKIP("setpriv is not installed");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString shared = root.path() + "/shared";
    QVERIFY(QDir().mkdir(shared));
    QVERIFY(::chmod(QFile::encodeName(root.path()).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
    QVERIFY(folder_
                ->shell(kEarlierWorkbook + kInput + "chmod 0666 w.xlsx && mv w.xlsx in.txt '" +
                            shared + "'",
                        60000)
                .ok());
    const QStringList before = folderSnapshot(shared);
    const ConvertRun run =
        runConvert({"-o", "w.xlsx", "in.txt"}, shared, QProcessEnvironment::systemEnvironment(),
                   {setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"});
    if (run.err.contains("cannot open the file"))
        QSKIP("user 65534 cannot reach the test folder");
    const QString differs = outcomeDiffers(
        run, 1,
        {"harvelo-convert: in.txt: cannot write \"w.xlsx\": the file belongs to another user "
         "and its folder is shared (its sticky bit is set, as in /tmp), so only that user may "
         "replace it; choose another name"});
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
    QCOMPARE(folderSnapshot(shared), before);
}

void TestSaveSafety::roomForOneWorkbook_data() {
    QTest::addColumn<QString>("temp");  // TMPDIR for the run
    QTest::newRow("the temp folder on the same disk: the room needed is said") << "small";
    QTest::newRow("the temp folder on another disk: room for one workbook is enough") << "";
}

// A save into a 3 MB disk of a workbook of about 2.2 MB, whose rows' working
// file lies beside it until the save. With the temp folder on another disk,
// the rows move there and the save succeeds with the very bytes of a save
// anywhere else; with nowhere to go, the failure says how much the workbook
// needs: at least its size, and not much more.
void TestSaveSafety::roomForOneWorkbook() {
    QFETCH(QString, temp);
    if (::geteuid() != 0)
        QSKIP("mounting a small file system takes root");
    // Text that packs badly (random letters): the workbook is about as
    // large as the text.
    QRandomGenerator random(1);
    QByteArray text;
    while (text.size() < 2400000) {
        QByteArray bytes(45, '\0');
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), 11);
        text += "x," + bytes.toBase64() + '\n';
    }
    QVERIFY(writeBytes(folder_->work() + "/in.txt", text));
    const QString epoch = "SOURCE_DATE_EPOCH=1700000000 ";
    QVERIFY(folder_->shell(epoch + "\"$CONVERT\" -o whole.xlsx in.txt && mkdir small", 60000).ok());
    const QString work = folder_->work();
    const qint64 whole = QFileInfo(work + "/whole.xlsx").size();
    QVERIFY(whole > 2000000);
    const ProcessRun mount = folder_->shell("mount -t tmpfs -o size=3m tmpfs small", 60000);
    if (!mount.ok())
        QSKIP(qPrintable("cannot mount a tmpfs here: " + mount.output()));
    const ProcessRun run = folder_->shell(
        epoch + (temp.isEmpty() ? QString() : "TMPDIR=" + temp + ' ') +
            "\"$CONVERT\" -o small/r.xlsx in.txt; s=$?; cmp -s whole.xlsx small/r.xlsx && "
            "echo same; rm -f small/r.xlsx; ls -A small; umount small; exit $s",
        60000);
    if (temp.isEmpty()) {
        QVERIFY2(run.ok() && run.out == "same\n", qPrintable(run.output()));
        return;
    }
    const QRegularExpression said(
        "harvelo-convert: in.txt: cannot write \"small/r.xlsx\": No space left on device; the "
        "workbook needs about (\\d+\\.\\d) MB free in its folder; .*\n");
    const QRegularExpressionMatch match = said.match(run.err);
    QVERIFY2(run.exitCode == 1 && run.out.isEmpty() && match.hasMatch(), qPrintable(run.output()));
    const double needed = match.captured(1).toDouble() * 1e6;
    QVERIFY2(
        needed >= whole && needed < whole + 200000,
        qPrintable(QStringLiteral("%1 MB said for %2 bytes").arg(match.captured(1)).arg(whole)));
}

void TestSaveSafety::strictestGroupBits_data() {
    QTest::addColumn<QByteArray>("acl");
    QTest::addColumn<int>("bits");
    QTest::newRow("the mask takes write from the group") << sampleAcl(6, 4) << 4;
    QTest::newRow("the group entry is below the mask") << sampleAcl(4, 6) << 4;
    QTest::newRow("no mask: the group entry") << sampleAcl(5, -1) << 5;
    QTest::newRow("not an ACL") << QByteArray("notes") << -1;
    QTest::newRow("another version") << QByteArray("\x01\0\0\0", 4) + sampleAcl(4, 6).mid(4) << -1;
}

// Where an ACL cannot be copied, the group bits must not grant what the mask
// did to the users the ACL named.
void TestSaveSafety::strictestGroupBits() {
    QFETCH(QByteArray, acl);
    QFETCH(int, bits);
    QCOMPARE(harvelo::xlsx::strictestGroupBits(acl), bits);
}

QTEST_GUILESS_MAIN(TestSaveSafety)
#include "tst_savesafety.moc"
