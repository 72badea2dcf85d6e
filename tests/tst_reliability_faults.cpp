// Faults while a workbook is written: an output folder that cannot be written,
// an output path that is a folder, a full disk (for good or for a moment), and
// harvelo-convert killed with SIGKILL while it writes rows or saves. No partial
// workbook ever appears at the output path, an earlier workbook there stays
// byte for byte as it was, and nothing is ever written to the temp folder: the
// working file has no name and sits beside the output.
//
// Tests run as root in CI, where permission bits stop nothing: the unwritable
// folder is tried as user 65534 (setpriv, seteuid), the full disk is a 1 MB
// tmpfs (or, where mounting is not allowed, a file-size limit).
#include "core/conversion.h"
#include "core/processsignals.h"
#include "spreadsheet/spreadsheetserver.h"
#include "tests/support/reliability.h"
#include "tests/support/windowlikechild.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QtTest>

#include <functional>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace harvelo::reliability;

namespace {

constexpr uid_t kNobody = 65534;

QByteArray numberedRows(int count) {
    QByteArray text;
    for (int i = 1; i <= count; ++i) {
        text += QByteArray::number(i) + ",tên " + QByteArray::number(i) + ',' +
                QByteArray::number(i) + ".25,abc,def,ghi jkl,mno," + QByteArray::number(i * 7) +
                '\n';
    }
    return text;
}

// Everything under a folder, as "name (size)" lines, for the test log.
QStringList describeTree(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString name = QDir(folder).relativeFilePath(it.filePath());
        found << (it.fileInfo().isDir()
                      ? name + "/"
                      : QStringLiteral("%1 (%2 bytes)").arg(name).arg(it.fileInfo().size()));
    }
    found.sort();
    return found;
}

qint64 writeCalls(qint64 pid) {
    const QByteArray io = readBytes(QStringLiteral("/proc/%1/io").arg(pid));
    const int at = io.indexOf("syscw: ");
    return at < 0 ? -1 : io.mid(at + 7, io.indexOf('\n', at) - at - 7).toLongLong();
}

// A 1 MB tmpfs, unmounted when it goes.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder) : folder_(folder) {
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                           "size=1m,mode=0777") == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Takes every byte still free.
    bool fill() const {
        QFile filler(folder_ + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        filler.write(block.left(1));
        return true;
    }

private:
    QString folder_;
    bool mounted_ = false;
};

bool canMount() {
    QTemporaryDir dir;
    return SmallDisk(dir.path()).mounted();
}

// The soft file-size limit of this process, restored when it goes.
class FileSizeLimit {
public:
    FileSizeLimit() { getrlimit(RLIMIT_FSIZE, &saved_); }
    ~FileSizeLimit() { lift(); }
    bool set(rlim_t bytes) {
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    void lift() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// Each test runs through both front doors: harvelo-convert, and the procedure
// the window runs.
void addFrontDoors() {
    QTest::addColumn<bool>("command");
    QTest::newRow("command") << true;
    QTest::newRow("procedure") << false;
}

// Calls back after a given number of rows.
class RowHook : public harvelo::ConversionObserver {
public:
    void progress(int linesWritten, int) override {
        if (auto it = actions.find(linesWritten); it != actions.end())
            it->second();
    }
    std::map<int, std::function<void()>> actions;
};

}  // namespace

class TestReliabilityFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void outputFolderNotWritable_data();
    void outputFolderNotWritable();
    void outputIsAFolder_data();
    void outputIsAFolder();
    void diskFull_data();
    void diskFull();
    void diskFullForAMoment_data();
    void diskFullForAMoment();
    void killed_data();
    void killed();
    void everyWorkbookOpensInLibreOffice();

private:
    QProcessEnvironment environment() const;
    // The output folder holds the earlier workbook and nothing else.
    void checkEarlierKept(const QStringList& alsoThere = {});
    // The workbook is complete, or the conversion said why it is not and the
    // earlier one is intact.
    void checkCompleteOrRefused(bool ok, const QString& error);
    QString convertThroughProcedure();

    QByteArray earlier_;
    QByteArray bigSource_;
    bool canMount_ = false;
    std::unique_ptr<QTemporaryDir> root_;
    QString inDir_, outDir_, tempDir_, source_, output_;
    WorkbookAudit audit_;
};

void TestReliabilityFaults::initTestCase() {
    harvelo::spreadsheet::registerServer();
    earlier_ = convertedWorkbook("earlier,1\n");
    QVERIFY(earlier_.startsWith("PK"));
    bigSource_ = numberedRows(200000);
    canMount_ = geteuid() == 0 && canMount();
}

void TestReliabilityFaults::init() {
    root_ = std::make_unique<QTemporaryDir>();
    QFile::setPermissions(root_->path(), QFileDevice::Permissions(0x7755));
    inDir_ = root_->filePath("in");
    outDir_ = root_->filePath("out");
    tempDir_ = root_->filePath("tmp");
    for (const QString& folder : {inDir_, outDir_, tempDir_})
        QVERIFY(QDir().mkpath(folder));
    QFile::setPermissions(tempDir_, QFileDevice::Permissions(0x7777));
    source_ = inDir_ + "/data.txt";
    output_ = outDir_ + "/result.xlsx";
    QVERIFY(writeBytes(source_, numberedRows(2000)));
    QVERIFY(writeBytes(output_, earlier_));
}

void TestReliabilityFaults::cleanup() {
    if (root_) {
        // A test may have left folders read-only; the temporary dir must go.
        QFile::setPermissions(outDir_, QFileDevice::Permissions(0x7755));
        root_.reset();
    }
}

QProcessEnvironment TestReliabilityFaults::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", tempDir_);
    return environment;
}

void TestReliabilityFaults::checkEarlierKept(const QStringList& alsoThere) {
    QVERIFY2(readBytes(output_) == earlier_, "the earlier workbook changed");
    QStringList expected = alsoThere;
    expected << "result.xlsx";
    expected.sort();
    QCOMPARE(entries(outDir_), expected);
}

void TestReliabilityFaults::checkCompleteOrRefused(bool ok, const QString& error) {
    if (!ok) {
        qInfo("refused: %s", qPrintable(error));
        // One line that names the cause, nothing else (a sanitizer's report
        // would come as more lines).
        QVERIFY2(!error.trimmed().contains('\n') && error.contains("File too large"),
                 qPrintable(error));
        checkEarlierKept();
        return;
    }
    const QString problems = audit_.check(output_, readBytes(source_));
    QVERIFY2(problems.isEmpty(), qPrintable("reported success, but " + problems));
}

QString TestReliabilityFaults::convertThroughProcedure() {
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tempDir_));
    const harvelo::ConversionResult result = harvelo::convertFile(source_, output_);
    qputenv("TMPDIR", savedTemp);
    return result.ok() ? QString() : result.error.withLine();
}

void TestReliabilityFaults::outputFolderNotWritable_data() {
    addFrontDoors();
}

void TestReliabilityFaults::outputFolderNotWritable() {
    QFETCH(bool, command);
    QFile::setPermissions(outDir_, QFileDevice::Permissions(0x5555));
    const bool root = geteuid() == 0;
    QString error;
    if (command) {
        QStringList wrapper;
        if (root) {
            const QString setpriv = QStandardPaths::findExecutable("setpriv");
            if (setpriv.isEmpty())
                QSKIP("setpriv is not installed; as root, permission bits stop nothing");
            wrapper = QStringList{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
        }
        const ConvertRun run = runConvert({"-o", output_, source_}, inDir_, environment(), wrapper);
        if (run.err.contains("Operation not permitted"))
            QSKIP("cannot switch to user 65534 here");
        if (run.err.contains("cannot open the file"))
            QSKIP("user 65534 cannot reach the test folder");
        const QString differs = refusalDiffers(run, source_, ".*Permission denied.*");
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        error = run.err;
    } else {
        // Only the effective user changes, so root comes back afterwards.
        struct Nobody {
            bool active = geteuid() == 0 && seteuid(kNobody) == 0;
            ~Nobody() {
                if (active)
                    (void)seteuid(0);
            }
        } nobody;
        if (root && !nobody.active)
            QSKIP("cannot switch to user 65534 here");
        error = convertThroughProcedure();
    }
    // The working file beside the output is refused first, naming its folder.
    QVERIFY2(error.contains(outDir_) &&
                 (error.contains("Permission denied") || error.contains("not writable")),
             qPrintable(error));
    checkEarlierKept();
}

void TestReliabilityFaults::outputIsAFolder_data() {
    addFrontDoors();
}

void TestReliabilityFaults::outputIsAFolder() {
    QFETCH(bool, command);
    QVERIFY(QFile::remove(output_));
    QVERIFY(QDir().mkpath(output_));
    QVERIFY(writeBytes(output_ + "/kept.txt", "kept"));
    QString error;
    if (command) {
        const ConvertRun run = runConvert({"-o", output_, source_}, inDir_, environment());
        const QString differs = refusalDiffers(run, source_, ".*that is a folder, not a file.*");
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        error = run.err;
    } else {
        error = convertThroughProcedure();
    }
    QVERIFY2(error.contains("folder"), qPrintable(error));
    QCOMPARE(entries(output_), QStringList{"kept.txt"});
    QCOMPARE(readBytes(output_ + "/kept.txt"), QByteArray("kept"));
    QCOMPARE(entries(outDir_), QStringList{"result.xlsx"});
}

void TestReliabilityFaults::diskFull_data() {
    QTest::addColumn<bool>("command");
    QTest::addColumn<QString>("full");  // "output", "temp" or "limit"
    QTest::addColumn<bool>("fits");     // whether the conversion must succeed
    QTest::newRow("output folder full, command") << true << "output" << false;
    QTest::newRow("output folder full, procedure") << false << "output" << false;
    // Nothing goes to the temp folder, so a full one changes nothing.
    QTest::newRow("temp folder full, command") << true << "temp" << true;
    QTest::newRow("temp folder full, procedure") << false << "temp" << true;
    // Works without mounting: no file may grow past 64 KB.
    QTest::newRow("file-size limit, command") << true << "limit" << false;
    QTest::newRow("file-size limit, procedure") << false << "limit" << false;
}

void TestReliabilityFaults::diskFull() {
    QFETCH(bool, command);
    QFETCH(QString, full);
    QFETCH(bool, fits);
    QVERIFY(writeBytes(source_, numberedRows(20000)));
    std::unique_ptr<SmallDisk> disk;
    if (full != "limit") {
        if (!canMount_)
            QSKIP("mounting a tmpfs is not allowed here; the file-size limit rows stand in");
        disk = std::make_unique<SmallDisk>(full == "output" ? outDir_ : tempDir_);
        QVERIFY(disk->mounted());
        if (full == "output")
            QVERIFY(writeBytes(output_, earlier_));
        QVERIFY(disk->fill());
    }

    bool ok = false;
    QString error;
    if (command) {
        HeldConvert held;
        const QString limit = full == "limit" ? "ulimit -f 128;" : "";  // 512-byte blocks
        QVERIFY(held.start({"-o", output_, source_}, inDir_, environment(), limit));
        const ConvertRun run = held.finish();
        QVERIFY(run.finished);
        ok = run.exitCode == 0;
        const QString differs =
            ok ? outcomeDiffers(run, 0, {})
               : refusalDiffers(run, source_, ".*(File too large|No space left on device).*");
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        error = run.err;
    } else {
        error = inWindowLikeChild([&] {
            FileSizeLimit limit;
            if (full == "limit" && !limit.set(64 * 1024))
                return QStringLiteral("cannot set the file-size limit");
            return convertThroughProcedure();
        });
        ok = error.isEmpty();
    }
    if (fits) {
        QVERIFY2(ok, qPrintable(error));
        const QString problems = audit_.check(output_, readBytes(source_));
        QVERIFY2(problems.isEmpty(), qPrintable(problems));
    } else {
        // The workbook of 20,000 rows needs more room than there is.
        if (ok) {
            const QString problems = audit_.check(output_, readBytes(source_));
            QFAIL(qPrintable("reported success; the workbook: " + problems));
        }
        qInfo("%s", qPrintable(error.trimmed()));
        QVERIFY2(error.contains(QFileInfo(output_).absolutePath()), qPrintable(error));
        checkEarlierKept(full == "output" ? QStringList{"filler"} : QStringList());
    }
    const QStringList leftInTemp = describeTree(tempDir_);
    for (const QString& name : leftInTemp)
        QVERIFY2(name.startsWith("filler "), qPrintable(leftInTemp.join(", ")));
}

void TestReliabilityFaults::diskFullForAMoment_data() {
    addFrontDoors();
}

// The working file stops growing for a while as rows are written (a file-size
// limit: writes fail as on a full disk), then room comes back before the save.
// Rows lost on the way must not go unnoticed.
void TestReliabilityFaults::diskFullForAMoment() {
    QFETCH(bool, command);
    QVERIFY(writeBytes(source_, bigSource_));
    const auto workingFileSize = [this](qint64 pid) -> qint64 {
        for (const OpenFile& file : openFiles(pid)) {
            if (file.path.startsWith(outDir_ + "/") && file.path.endsWith(" (deleted)"))
                return file.size;
        }
        return -1;
    };

    if (command) {
        HeldConvert held;
        QVERIFY(held.start({"-o", output_, source_}, inDir_, environment()));
        qint64 size = -1;
        while ((size = workingFileSize(held.pid())) < (1 << 20))
            QVERIFY2(held.step(5000), "ended before its working file reached 1 MB");
        rlimit limit{rlim_t(size), RLIM_INFINITY};
        rlimit saved{};
        QVERIFY(prlimit(pid_t(held.pid()), RLIMIT_FSIZE, &limit, &saved) == 0);
        // At least 50 writes fail (or, where /proc/PID/io cannot be read, half a second).
        const qint64 calls = writeCalls(held.pid());
        for (int i = 0; i < 100 && writeCalls(held.pid()) < calls + 50; ++i) {
            if (!held.step(5000))
                break;
        }
        if (!held.hasEnded())
            QVERIFY(prlimit(pid_t(held.pid()), RLIMIT_FSIZE, &saved, nullptr) == 0);
        const ConvertRun run = held.finish();
        QVERIFY(run.finished);
        QVERIFY2(run.exitCode == 0 || run.exitCode == 1, qPrintable(run.err));
        checkCompleteOrRefused(run.exitCode == 0, run.err);
        return;
    }

    const QString error = inWindowLikeChild([&] {
        FileSizeLimit limit;
        RowHook hook;
        qint64 size = -1;
        hook.actions[50000] = [&] {
            size = workingFileSize(getpid());
            if (size > 0)
                limit.set(rlim_t(size));
        };
        hook.actions[100000] = [&] { limit.lift(); };
        const QByteArray savedTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(tempDir_));
        const harvelo::ConversionResult result = harvelo::convertFile(source_, output_, &hook);
        qputenv("TMPDIR", savedTemp);
        if (size <= 0)
            return QStringLiteral("the working file was not found beside the output");
        return result.ok() ? QString() : result.error.withLine();
    });
    QVERIFY2(!error.startsWith("the working file was not found"), qPrintable(error));
    checkCompleteOrRefused(error.isEmpty(), error);
}

void TestReliabilityFaults::killed_data() {
    QTest::addColumn<QString>("moment");
    QTest::addColumn<bool>("earlier");
    QTest::newRow("writing rows") << "rows" << true;
    QTest::newRow("saving the workbook") << "saving" << true;
    QTest::newRow("saving, no earlier workbook") << "saving" << false;
}

void TestReliabilityFaults::killed() {
    QFETCH(QString, moment);
    QFETCH(bool, earlier);
    QVERIFY(writeBytes(source_, bigSource_));
    if (!earlier)
        QVERIFY(QFile::remove(output_));

    HeldConvert held;
    QVERIFY(held.start({"-o", output_, source_}, inDir_, environment()));
    QString seen;
    for (int slice = 3000; seen != moment;) {
        QVERIFY2(held.step(slice), qPrintable("ended before " + moment));
        // Both the working file and the workbook being saved (the pending file) are
        // nameless files beside the output; the working file comes first.
        QList<qint64> nameless;
        for (const OpenFile& file : openFiles(held.pid())) {
            QVERIFY2(!file.path.startsWith(tempDir_ + "/"), qPrintable(file.path));
            if (file.path.startsWith(outDir_ + "/") && file.path.endsWith(" (deleted)"))
                nameless << file.size;
        }
        const qint64 working = nameless.isEmpty() ? 0 : nameless.first();
        if (nameless.size() >= 2)
            seen = "saving";
        else if (working > (256 << 10))
            seen = "rows";
        if (working > 0)
            slice = 100;  // the rows take a second or two, the save less
        if (seen == "saving" && moment != "saving")
            QFAIL(qPrintable("the save began before " + moment + " was seen"));
    }
    held.kill();
    const ConvertRun run = held.finish();
    QVERIFY(!run.finished);

    const QStringList inOutput = describeTree(outDir_);
    const QStringList inTemp = describeTree(tempDir_);
    qInfo("killed while %s: output folder: [%s]; temp folder: [%s]", qPrintable(moment),
          qPrintable(inOutput.join(", ")), qPrintable(inTemp.join(", ")));
    if (earlier) {
        QVERIFY2(readBytes(output_) == earlier_, "the earlier workbook changed");
    } else {
        QVERIFY2(!QFileInfo::exists(output_), "a partial workbook is at the output path");
    }
    QVERIFY2(inTemp.isEmpty(), qPrintable(inTemp.join(", ")));
    // Nothing is left beside the earlier workbook: the working files had no name.
    QCOMPARE(entries(outDir_), earlier ? QStringList{"result.xlsx"} : QStringList());
}

void TestReliabilityFaults::everyWorkbookOpensInLibreOffice() {
    if (audit_.count() == 0)
        QSKIP("no conversion here reported success");
    checkAuditWithLibreOffice(audit_);
}

QTEST_GUILESS_MAIN(TestReliabilityFaults)
#include "tst_reliability_faults.moc"
