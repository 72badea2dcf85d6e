// A save under a file-size limit at every KiB over a workbook's last 48 KiB,
// through both front doors (harvelo-convert, and the procedure the window
// runs, in a child process that handles signals as the window does), and on
// a nearly full disk where mounting is allowed. Either the whole workbook is
// at the output, byte for byte as without a limit, or the conversion fails
// with the system's reason and the earlier workbook is byte-identical with
// nothing beside it. Whatever the program does, every wait here is bounded.
#include "core/conversion.h"
#include "spreadsheet/spreadsheetserver.h"
#include "tests/support/convertprocess.h"
#include "tests/support/testfiles.h"
#include "tests/support/windowlikechild.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kChildTimeoutMs = 60000;

QByteArray numberedRows(int count) {
    QByteArray text;
    for (int i = 1; i <= count; ++i) {
        text += QByteArray::number(i) + ",tên " + QByteArray::number(i * 7919) + ',' +
                QByteArray::number(i) + ".25," + QByteArray::number(qint64(i) * 104729, 36) + '\n';
    }
    return text;
}

// A tmpfs of `bytes`, unmounted when it goes.
class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes) : folder_(QFile::encodeName(folder)) {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
};

}  // namespace

class TestSaveLimits : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fileSizeLimit_data();
    void fileSizeLimit();
    void nearlyFullDisk_data();
    void nearlyFullDisk();

private:
    // Converts with `limit` (0: none) through the command or the procedure;
    // empty on success, otherwise what it said.
    QString convert(bool command, qint64 limit, bool* finished);
    // Fails the test unless the outcome is whole or truthful.
    void checkOutcome(const QString& error, bool finished, const QByteArray& whole,
                      const QString& reason, const QString& where);

    QByteArray earlier_;
    std::unique_ptr<QTemporaryDir> root_;
    QString inDir_, outDir_, source_, output_;
};

void TestSaveLimits::initTestCase() {
    harvelo::spreadsheet::registerServer();
    qputenv("SOURCE_DATE_EPOCH", "1700000000");
    earlier_ = convertedWorkbook("earlier,1\n");
    QVERIFY(earlier_.startsWith("PK"));
}

void TestSaveLimits::init() {
    root_ = std::make_unique<QTemporaryDir>();
    inDir_ = root_->filePath("in");
    outDir_ = root_->filePath("out");
    QVERIFY(QDir().mkpath(inDir_));
    QVERIFY(QDir().mkpath(outDir_));
    source_ = inDir_ + "/data.txt";
    output_ = outDir_ + "/result.xlsx";
}

QString TestSaveLimits::convert(bool command, qint64 limit, bool* finished) {
    *finished = true;
    if (command) {
        QStringList wrapper;
        if (limit > 0)
            wrapper = QStringList{"prlimit", QStringLiteral("--fsize=%1").arg(limit)};
        QProcess process;
        process.setWorkingDirectory(inDir_);
        const QStringList args =
            wrapper + QStringList{QStringLiteral(HARVELO_CONVERT_EXE), "-o", output_, source_};
        process.start(args.first(), args.mid(1));
        const ProcessRun run = finishProcess(process, kChildTimeoutMs);
        *finished = run.finished && (run.exitCode == 0 || run.exitCode == 1);
        if (!*finished)
            return run.output();
        if (run.exitCode == 0)
            return run.err.isEmpty() ? QString() : "exit 0, but it said: " + run.err;
        // One line that names the input, and nothing else.
        const QString prefix = "harvelo-convert: " + source_ + ": ";
        if (!run.err.startsWith(prefix) || run.err.count('\n') != 1) {
            *finished = false;
            return "not one line naming the input: " + run.err;
        }
        return run.err;
    }
    const QString said = inWindowLikeChild(
        [this, limit] {
            const rlimit fileSize{rlim_t(limit), rlim_t(limit)};
            if (limit > 0 && setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
                return QStringLiteral("cannot set the file-size limit");
            const harvelo::ConversionResult result = harvelo::convertFile(source_, output_);
            return result.ok() ? QString() : "error: " + result.error.withLine();
        },
        kChildTimeoutMs);
    *finished = said.isEmpty() || said.startsWith("error: ");
    return said;
}

void TestSaveLimits::checkOutcome(const QString& error, bool finished, const QByteArray& whole,
                                  const QString& reason, const QString& where) {
    QVERIFY2(finished, qPrintable(where + ": " + error));
    if (error.isEmpty()) {
        QVERIFY2(readBytes(output_) == whole,
                 qPrintable(where + ": reported written, but the workbook differs"));
        QCOMPARE(entries(outDir_), QStringList{"result.xlsx"});
        return;
    }
    QVERIFY2(error.contains(reason) && error.contains(output_) && !error.contains("Unknown error"),
             qPrintable(where + ": " + error));
    QVERIFY2(readBytes(output_) == earlier_,
             qPrintable(where + ": the earlier workbook changed; " + error));
    QCOMPARE(entries(outDir_), QStringList{"result.xlsx"});
}

void TestSaveLimits::fileSizeLimit_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("command");
    // 2,000 lines fit in one deflated piece of the sheet (1 MiB of XML);
    // 15,000 take three.
    QTest::newRow("one piece, command") << 2000 << true;
    QTest::newRow("one piece, procedure") << 2000 << false;
    QTest::newRow("several pieces, command") << 15000 << true;
    QTest::newRow("several pieces, procedure") << 15000 << false;
}

// Both the working file (beside the output) and the workbook meet the limit:
// the last KiBs fail the save's last writes, its commit, and (a few KiB
// earlier) the last piece of the sheet while it is finished.
void TestSaveLimits::fileSizeLimit() {
    QFETCH(int, lines);
    QFETCH(bool, command);
    QVERIFY(writeBytes(source_, numberedRows(lines)));
    bool finished = false;
    QString error = convert(command, 0, &finished);
    QVERIFY2(finished && error.isEmpty(), qPrintable(error));
    const QByteArray whole = readBytes(output_);
    QVERIFY(whole.startsWith("PK"));
    // Every KiB of the last 48, and every 64 bytes of the last KiB: the zip's
    // directory, all that a buffered writer would keep for its last flush.
    std::vector<qint64> limits;
    for (qint64 shortBy = 0; shortBy <= 48 * 1024; shortBy += shortBy < 1024 ? 64 : 1024)
        limits.push_back(whole.size() - shortBy);
    int failed = 0;
    for (const qint64 limit : limits) {
        QVERIFY(writeBytes(output_, earlier_));
        error = convert(command, limit, &finished);
        const QString where = QStringLiteral("a limit %1 bytes short of %2")
                                  .arg(whole.size() - limit)
                                  .arg(whole.size());
        checkOutcome(error, finished, whole, "File too large", where);
        if (QTest::currentTestFailed())
            return;
        if (limit == whole.size())
            QVERIFY2(error.isEmpty(), qPrintable("exactly the room it needs: " + error));
        failed += error.isEmpty() ? 0 : 1;
    }
    QCOMPARE(failed, int(limits.size()) - 1);
}

void TestSaveLimits::nearlyFullDisk_data() {
    QTest::addColumn<bool>("command");
    QTest::newRow("command") << true;
    QTest::newRow("procedure") << false;
}

// The output's folder on a small tmpfs, the earlier workbook on it: room for
// it, the working file and the new workbook, then less and less.
void TestSaveLimits::nearlyFullDisk() {
    QFETCH(bool, command);
    if (geteuid() != 0)
        QSKIP("mounting a tmpfs needs root (CI runs as root)");
    QVERIFY(writeBytes(source_, numberedRows(5000)));
    bool finished = false;
    QVERIFY(convert(command, 0, &finished).isEmpty());
    const QByteArray whole = readBytes(output_);
    QVERIFY(QFile::remove(output_));
    // The working file is a little smaller than the workbook; the earlier
    // workbook takes a page.
    const qint64 enough = 2 * whole.size() + 64 * 1024;
    int failed = 0;
    int written = 0;
    for (qint64 room = enough; room >= whole.size() - 16 * 1024; room -= 16 * 1024) {
        SmallDisk disk(outDir_, room);
        if (!disk.mounted())
            QSKIP("mounting a tmpfs is not allowed here");
        QVERIFY(writeBytes(output_, earlier_));
        const QString error = convert(command, 0, &finished);
        checkOutcome(error, finished, whole, "No space left on device",
                     QStringLiteral("a disk of %1 bytes").arg(room));
        if (QTest::currentTestFailed())
            return;
        (error.isEmpty() ? written : failed) += 1;
    }
    QVERIFY2(written > 0 && failed > 0,
             qPrintable(QStringLiteral("%1 written, %2 failed").arg(written).arg(failed)));
}

QTEST_GUILESS_MAIN(TestSaveLimits)
#include "tst_savelimits.moc"
