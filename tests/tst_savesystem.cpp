// The save on file systems that refuse what ours allow, made so by a library
// preloaded into harvelo-convert (support/faultshim.cpp): no nameless files
// (FAT, exFAT, SMB and NFS have none) and a disk that loses a write. Then the
// replaced workbook's owner, group and mode, as root and as a member of its
// group. Each case lists the folder afterwards: nothing of the save is left
// beside the workbook nor in TMPDIR.
#include "tests/support/commandfolder.h"
#include "tests/support/testfiles.h"
#include "tests/support/workbookreader.h"

#include <QDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

const QString kInput = QStringLiteral("printf 'a,1\\nb,2\\n' > in.txt; ");
// An earlier workbook: an empty zip package, which a save may replace.
const QByteArray kEarlierBytes = emptyZipPackage();
const QString kEarlier =
    QStringLiteral("printf 'PK\\005\\006%1' > in.xlsx; ").arg(QStringLiteral("\\000").repeated(18));

// Every name in `folder`, hidden ones too, sorted.
QString listing(const QString& folder) {
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                   QDir::Name)
        .join(QLatin1Char(' '));
}

}  // namespace

class TestSaveSystem : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savesWhereTheFileSystemRefuses_data();
    void savesWhereTheFileSystemRefuses();
    void replacedWorkbookKeepsOwnerAndMode_data();
    void replacedWorkbookKeepsOwnerAndMode();

private:
    std::unique_ptr<CommandFolder> folder_;
};

void TestSaveSystem::init() {
    folder_ = std::make_unique<CommandFolder>();
    QVERIFY(folder_->isValid());
}

void TestSaveSystem::cleanup() {
    const QStringList left = folder_ ? folder_->leftInTemp() : QStringList();
    folder_.reset();
    QVERIFY2(left.isEmpty(), qPrintable("left in TMPDIR: " + left.join(", ")));
}

void TestSaveSystem::savesWhereTheFileSystemRefuses_data() {
    QTest::addColumn<QString>("faults");  // the shim's variables
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("listing");   // of the folder afterwards
    QTest::addColumn<QString>("workbook");  // read back, or "earlier" when it must stay so
    const QString noNameless = QStringLiteral("HARVELO_FAIL_TMPFILE=EOPNOTSUPP");
    const QString lostWrite = QStringLiteral("HARVELO_FAIL_FSYNC=EIO");
    QTest::newRow("no nameless files") << noNameless << kInput + "\"$CONVERT\" in.txt" << 0 << ""
                                       << "in.txt in.xlsx"
                                       << "in.xlsx";
    QTest::newRow("no nameless files, an earlier workbook")
        << noNameless << kInput + kEarlier + "\"$CONVERT\" in.txt" << 0 << ""
        << "in.txt in.xlsx"
        << "in.xlsx";
    QTest::newRow("no nameless files, -o - into a file")
        << noNameless << kInput + "\"$CONVERT\" -o - in.txt > out.xlsx" << 0 << ""
        << "in.txt out.xlsx"
        << "out.xlsx";
    QTest::newRow("a lost write")
        << lostWrite << kInput + kEarlier + "\"$CONVERT\" in.txt" << 1
        << "harvelo-convert: in.txt: cannot write \"in.xlsx\": Input/output error\n"
        << "in.txt in.xlsx"
        << "earlier";
    QTest::newRow("a lost write, no nameless files")
        << noNameless + " " + lostWrite << kInput + kEarlier + "\"$CONVERT\" in.txt" << 1
        << "harvelo-convert: in.txt: cannot write \"in.xlsx\": Input/output error\n"
        << "in.txt in.xlsx"
        << "earlier";
    QTest::newRow("a lost write, no nameless files, a new workbook")
        << noNameless + " " + lostWrite << kInput + "\"$CONVERT\" in.txt" << 1
        << "harvelo-convert: in.txt: cannot write \"in.xlsx\": Input/output error\n"
        << "in.txt"
        << "";
    QTest::newRow("a lost write, -o - into a file")
        << lostWrite << kInput + "\"$CONVERT\" -o - in.txt > out.xlsx" << 1
        << "harvelo-convert: in.txt: cannot write standard output: Input/output error\n"
        << "in.txt out.xlsx"
        << "";
    // A pipe cannot be synced (EINVAL): nothing was lost.
    QTest::newRow("a lost write, -o - into a pipe")
        << lostWrite << kInput + "\"$CONVERT\" -o - in.txt | cat > out.xlsx" << 0 << ""
        << "in.txt out.xlsx"
        << "out.xlsx";
}

void TestSaveSystem::savesWhereTheFileSystemRefuses() {
    QFETCH(QString, faults);
    QFETCH(QString, script);
    QFETCH(int, exitCode);
    QFETCH(QString, err);
    QFETCH(QString, listing);
    QFETCH(QString, workbook);
    // A sanitized build lets the library come before its runtime.
    const ProcessRun run = folder_->shell(
        QStringLiteral(
            "export %1 LD_PRELOAD=%2 "
            "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\"; %3")
            .arg(faults, HARVELO_FAULT_SHIM, script),
        60000);
    QVERIFY2(run.finished, qPrintable(run.output()));
    QCOMPARE(run.err, err);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(::listing(folder_->work()), listing);
    if (workbook == QLatin1String("earlier")) {
        QCOMPARE(readBytes(folder_->work() + "/in.xlsx"), kEarlierBytes);
    } else if (!workbook.isEmpty()) {
        const WorkbookContents read = readWorkbook(folder_->work() + "/" + workbook);
        QVERIFY2(read.ok, qPrintable(read.error));
        QCOMPARE(read.cells.value("A2").value.toString(), QStringLiteral("a"));
        QCOMPARE(read.cells.value("B3").value.toInt(), 2);
    }
}

void TestSaveSystem::replacedWorkbookKeepsOwnerAndMode_data() {
    QTest::addColumn<QString>("earlier");  // owner:group mode of the earlier workbook
    QTest::addColumn<QString>("user");     // who converts: root, or 65534 also in group 100
    QTest::addColumn<QString>("kept");     // owner:group mode of the new one
    QTest::newRow("the group differs") << "0:100 640"
                                       << "root"
                                       << "0:100 640";
    QTest::newRow("the owner differs") << "1000:0 604"
                                       << "root"
                                       << "1000:0 604";
    QTest::newRow("both differ") << "1000:100 644"
                                 << "root"
                                 << "1000:100 644";
    QTest::newRow("set-group-ID") << "0:100 2750"
                                  << "root"
                                  << "0:100 2750";
    QTest::newRow("read-only, own") << "0:0 400"
                                    << "root"
                                    << "0:0 400";
    // Another's file becomes the user's, but keeps a group the user is in.
    QTest::newRow("a member of the group") << "0:100 664"
                                           << "member"
                                           << "65534:100 664";
}

void TestSaveSystem::replacedWorkbookKeepsOwnerAndMode() {
    QFETCH(QString, earlier);
    QFETCH(QString, user);
    QFETCH(QString, kept);
    if (geteuid() != 0)
        QSKIP("giving a workbook another owner needs root");
    const QStringList was = earlier.split(QLatin1Char(' '));
    QVERIFY(folder_
                ->shell(kInput + kEarlier + "chown " + was[0] + " in.xlsx; chmod " + was[1] +
                        " in.xlsx")
                .ok());
    QString convert = QStringLiteral("\"$CONVERT\" in.txt");
    if (user == QLatin1String("member")) {
        QVERIFY(folder_->openToNobody());
        convert = "setpriv --reuid=65534 --regid=65534 --groups=100 " + convert;
    }
    const ProcessRun run = folder_->shell(convert + " && stat -c '%u:%g %a' in.xlsx", 60000);
    QVERIFY2(run.ok(), qPrintable(run.output()));
    QCOMPARE(run.out.trimmed(), kept);
    QCOMPARE(::listing(folder_->work()), QStringLiteral("in.txt in.xlsx"));
}

QTEST_MAIN(TestSaveSystem)
#include "tst_savesystem.moc"
