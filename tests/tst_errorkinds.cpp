// Each kind of failure, produced for real, as the two front doors show it:
// the window's status line and its tooltip, and the command's message and
// exit status. What a person reads names the output for a write failure (no
// source line), the line for a fault of the text, and never a request of the
// automation seam; the request is only in the command's -v detail.
#include "app/mainwindow.h"
#include "app/statustexts.h"
#include "core/processsignals.h"
#include "spreadsheet/spreadsheetserver.h"
#include "tests/support/convertprocess.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace harvelo;

using harvelo::ErrorKind;

Q_DECLARE_METATYPE(harvelo::ErrorKind)

namespace {

constexpr uid_t kNobody = 65534;

QByteArray numberedRows(int count) {
    QByteArray text;
    for (int i = 1; i <= count; ++i)
        text += QByteArray::number(i) + ",text of row " + QByteArray::number(i) + "\n";
    return text;
}

// What makes the failure: the folder F holds the source in.txt; both front
// doors write F/in.xlsx beside it, unless the case names another output.
enum class Fault {
    BadByte,
    TooManyColumns,
    MissingFolder,
    ReadOnlyFolder,
    ReadOnlyFileSystem,
    FileSizeLimit,
    FullDisk
};

}  // namespace

Q_DECLARE_METATYPE(Fault)

class TestErrorKinds : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void eachKindAsShown_data();
    void eachKindAsShown();

private:
    // The window's status line and tooltip after converting `source`.
    QPair<QString, QString> throughTheWindow(const QString& source);

    std::unique_ptr<QTemporaryDir> root_;
    QString folder_;
    bool mounted_ = false;
};

void TestErrorKinds::initTestCase() {
    // As the window's main() does: a file-size limit is a failed write.
    harvelo::turnWriteSignalsIntoErrors();
    harvelo::spreadsheet::registerServer();
}

void TestErrorKinds::cleanup() {
    if (mounted_)
        ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    mounted_ = false;
    root_.reset();
}

void TestErrorKinds::eachKindAsShown_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<ErrorKind>("kind");
    // The message after "harvelo-convert: F/in.txt: " and after the
    // tooltip's "F/in.txt: "; OUT stands for the output's path. Their advice
    // names what each front end offers: the command a folder of one's choice,
    // the window (which writes beside the source) moving the source.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("windowMessage");  // empty: the window cannot meet it
    // What -v says failed, for a failure of the engine.
    QTest::addColumn<QString>("step");
    const QString folderAdvice =
        QStringLiteral("; choose a folder that exists and that you may write to");
    const QString windowFolderAdvice = QStringLiteral(
        "; move the text file to a folder that you may write to and convert it there");
    const QString full = QStringLiteral("; make room, or write it elsewhere");
    const QString windowFull = QStringLiteral("; make room and convert again");
    const QString badByte =
        QStringLiteral("line 2: the text is not valid UTF-8 (byte 0xff at byte 3 of the line)");
    const QString columns = QStringLiteral(
        "line 3: the line has more than 16384 fields; a worksheet has 16384 columns (A to XFD)");
    QTest::newRow("a bad byte") << Fault::BadByte << ErrorKind::NotUtf8 << badByte << badByte << "";
    QTest::newRow("too many columns")
        << Fault::TooManyColumns << ErrorKind::TooBigForSheet << columns << columns << "";
    QTest::newRow("missing folder") << Fault::MissingFolder << ErrorKind::OutputFolderUnusable
                                    << "cannot write \"OUT\": the folder \"F/missing\" does not "
                                       "exist" +
                                           folderAdvice
                                    << QString() << "saving the workbook";
    QTest::newRow("read-only folder")
        << Fault::ReadOnlyFolder << ErrorKind::OutputFolderUnusable
        << "cannot write \"OUT\": Permission denied" + folderAdvice
        << "cannot write \"OUT\": Permission denied" + windowFolderAdvice
        << "creating the workbook";
    // A folder on a disk mounted read-only (a locked card, a full-disk
    // remount) is no place for a workbook, as a folder one may not write is.
    QTest::newRow("read-only file system")
        << Fault::ReadOnlyFileSystem << ErrorKind::OutputFolderUnusable
        << "cannot write \"OUT\": Read-only file system" + folderAdvice
        << "cannot write \"OUT\": Read-only file system" + windowFolderAdvice
        << "creating the workbook";
    QTest::newRow("file-size limit")
        << Fault::FileSizeLimit << ErrorKind::DiskFull
        << "cannot write \"OUT\": File too large" + full
        << "cannot write \"OUT\": File too large" + windowFull << "saving the workbook";
    QTest::newRow("full disk") << Fault::FullDisk << ErrorKind::DiskFull
                               << "cannot write \"OUT\": No space left on device" + full
                               << "cannot write \"OUT\": No space left on device" + windowFull
                               << "saving the workbook";
}

QPair<QString, QString> TestErrorKinds::throughTheWindow(const QString& source) {
    MainWindow window;
    window.setFileChooser(
        [&](QWidget*, const QString&, const QString&, const QString&) { return source; });
    auto* status = window.findChild<QLabel*>(QStringLiteral("info_2"));
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("open_file")), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Convert")), Qt::LeftButton);
    // The tooltip is set when the conversion has ended, with the failure.
    const bool ended = QTest::qWaitFor([&] { return !status->toolTip().isEmpty(); }, 120000);
    return ended ? qMakePair(status->text(), status->toolTip()) : qMakePair(QString(), QString());
}

void TestErrorKinds::eachKindAsShown() {
    QFETCH(Fault, fault);
    QFETCH(ErrorKind, kind);
    QFETCH(QString, message);
    QFETCH(QString, windowMessage);
    QFETCH(QString, step);
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    // User 65534 must reach the source through every folder above it.
    QFile::setPermissions(root_->path(), QFileDevice::Permissions(0x7755));
    folder_ = root_->filePath("F");
    QVERIFY(QDir().mkpath(folder_));
    const QString source = folder_ + "/in.txt";
    QString output = folder_ + "/in.xlsx";

    QByteArray text = numberedRows(2);
    QStringList wrapper;
    switch (fault) {
        case Fault::BadByte:
            text = "a,b\nc,\xff\n";
            break;
        case Fault::TooManyColumns:
            text = "a\nb\n" + QByteArray(16384, ',') + "\n";
            break;
        case Fault::MissingFolder:
            // The window always writes beside its source.
            output = folder_ + "/missing/in.xlsx";
            break;
        case Fault::ReadOnlyFolder:
            if (geteuid() == 0)
                wrapper =
                    QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
            break;
        case Fault::FileSizeLimit:
            text = numberedRows(20000);
            wrapper = QStringList{"prlimit", "--fsize=65536"};
            break;
        case Fault::ReadOnlyFileSystem:
        case Fault::FullDisk:
            if (geteuid() != 0)
                QSKIP("mounting a small disk needs root");
            mounted_ = ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs", 0,
                               "size=1m,mode=0777") == 0;
            if (!mounted_)
                QSKIP("mounting a tmpfs is not allowed here");
            if (fault == Fault::FullDisk)
                text = numberedRows(20000);
            break;
    }
    QVERIFY(writeBytes(source, text));
    if (fault == Fault::ReadOnlyFileSystem) {
        // Read-only once the source is on it.
        QVERIFY(::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs",
                        MS_REMOUNT | MS_RDONLY, "size=1m,mode=0777") == 0);
    }
    if (fault == Fault::FullDisk) {
        // Fill what is left, so that the workbook finds no room.
        QFile filler(folder_ + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }
    if (fault == Fault::ReadOnlyFolder)
        QVERIFY(QFile::setPermissions(folder_, QFileDevice::Permissions(0x5555)));
    const auto placed = [&](QString shown) {
        return shown.replace("F/", folder_ + "/").replace("OUT", output);
    };
    const QString expected = placed(message);

    // The command, and with -v the step that failed.
    QStringList args{source};
    if (output != folder_ + "/in.xlsx")
        args = QStringList{"-o", output, source};
    const ConvertRun run =
        runConvert(args, root_->path(), QProcessEnvironment::systemEnvironment(), wrapper);
    QVERIFY2(run.finished, qPrintable(run.output()));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err, "harvelo-convert: " + source + ": " + expected + "\n");
    const ConvertRun verbose = runConvert(QStringList{"-v"} + args, root_->path(),
                                          QProcessEnvironment::systemEnvironment(), wrapper);
    const QStringList lines = verbose.err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), "harvelo-convert: " + source + ": " + expected);
    // The step in words; no request, no signature.
    QCOMPARE(lines.size(), step.isEmpty() ? 1 : 2);
    if (!step.isEmpty())
        QCOMPARE(lines[1], "harvelo-convert: " + source + ": it failed while " + step);
    QVERIFY(!QFileInfo::exists(output));

    if (windowMessage.isEmpty())
        return;
    struct Limits {
        rlimit saved{};
        bool set = false;
        ~Limits() {
            if (set)
                setrlimit(RLIMIT_FSIZE, &saved);
        }
    } limits;
    struct Nobody {
        bool active = false;
        ~Nobody() {
            if (active)
                (void)seteuid(0);
        }
    } nobody;
    if (fault == Fault::FileSizeLimit) {
        getrlimit(RLIMIT_FSIZE, &limits.saved);
        rlimit small = limits.saved;
        small.rlim_cur = 65536;
        limits.set = setrlimit(RLIMIT_FSIZE, &small) == 0;
        QVERIFY(limits.set);
    }
    if (fault == Fault::ReadOnlyFolder && geteuid() == 0) {
        nobody.active = seteuid(kNobody) == 0;
        QVERIFY(nobody.active);
    }
    const QPair<QString, QString> shown = throughTheWindow(source);
    QCOMPARE(shown.first, harvelo::status::failed(kind));
    QCOMPARE(shown.second, QDir::toNativeSeparators(source) + ": " + placed(windowMessage));
    QVERIFY(!QFileInfo::exists(output));
}

QTEST_MAIN(TestErrorKinds)
#include "tst_errorkinds.moc"
