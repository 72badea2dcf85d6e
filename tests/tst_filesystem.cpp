// Paths and files where Windows differs from POSIX: names in Vietnamese,
// paths past 260 characters, names Windows keeps for itself, a workbook
// another program holds open, and a conversion killed halfway. The Windows cases run in the Windows
// build (under Wine here) and are skipped elsewhere.
#include "core/conversion.h"
#include "spreadsheet/spreadsheetserver.h"
#include "tests/support/convertprocess.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace harvelo;

namespace {

// Three rows with non-ASCII text, so that reading has to decode UTF-8. The refusal test compares
// list.txt with these bytes again afterwards, to prove that the source was left alone.
const QByteArray kSource = "1,một\n2,hai\n3,ba\n";
// A workbook, as far as a save can tell: an empty zip package (its end record).
const QByteArray kEarlier = emptyZipPackage();

// A folder below `root` whose path is longer than `length` characters.
QString deepFolder(const QString& root, int length) {
    // Appends one folder name at a time until the path exceeds `length`, which counts QString's
    // UTF-16 units. Each name is about 22 units long, so no single name nears a file system's own
    // limit for one; only the sum is long. The loop tests `<=`, so a path of exactly 300 still
    // gets one more folder. Nothing is created here; the caller does that with mkpath().
    QString path = root;
    while (path.size() <= length)
        path += QStringLiteral("/thư mục rất dài số %1").arg(path.size());
    return path;
}

}  // namespace

// Each test works in a folder of its own and lists it at the end, so a leftover working file fails
// the test just as a wrong result does. Where a case runs both ways, convertFile() shows the error
// kind and output path, and the command shows the exit status and the printed message.
class TestFileSystem : public QObject {
    Q_OBJECT

private slots:
    void init();

    void convertsWherePathsAreUnusual_data();
    void convertsWherePathsAreUnusual();
    void refusesWindowsNames_data();
    void refusesWindowsNames();
    void workbookOpenElsewhereIsKept();
    void killedConversionLeavesNothing();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Qt Test runs this before each data row, not once per class, so registerServer() is called
// repeatedly in one process and has to bear that. Assigning dir_ destroys the previous
// QTemporaryDir, which removes the last row's folder.
void TestFileSystem::init() {
    harvelo::spreadsheet::registerServer();
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

void TestFileSystem::convertsWherePathsAreUnusual_data() {
    QTest::addColumn<QString>("folder");  // below the temporary folder
    QTest::addColumn<bool>("command");    // through harvelo-convert, or in this process
    QTest::newRow("Vietnamese names") << QStringLiteral("thư mục") << false;
    QTest::newRow("Vietnamese names, command") << QStringLiteral("thư mục") << true;
    QTest::newRow("over 260 characters") << QStringLiteral("long") << false;
    QTest::newRow("over 260 characters, command") << QStringLiteral("long") << true;
}

void TestFileSystem::convertsWherePathsAreUnusual() {
    QFETCH(QString, folder);
    QFETCH(bool, command);
    QString path = dir_->filePath(folder);
    // "long" is a marker for this branch as well as the first folder name. The folder alone passes
    // 300 characters, so the limit of 260 is exceeded even before the file name is added.
    if (folder == QLatin1String("long"))
        path = deepFolder(path, 300);
    QVERIFY(QDir().mkpath(path));
    const QString source = writeFixture(path + QStringLiteral("/tệp nguồn.txt"), kSource);
    const QString output = path + QStringLiteral("/tệp nguồn.xlsx");
    if (command) {
        // From a short folder: Windows cannot start a program in a folder of
        // more than 260 characters, though the program can use one.
        const ConvertRun run = runConvert({source}, dir_->path());
        QVERIFY2(run.ok(), qPrintable(run.output()));
    } else {
        // An empty output path asks for the workbook beside the source, under the same base name;
        // the comparison of outputPath below holds convertFile() to that.
        const ConversionResult result = convertFile(source, QString());
        QVERIFY2(result.ok(), qPrintable(result.error.message));
        QCOMPARE(result.outputPath, output);
    }
    // These four bytes open the first entry of a zip package, which an .xlsx file is. An empty
    // package such as kEarlier starts with its end record instead, so the check also tells a new
    // workbook from the earlier one.
    QVERIFY(readBytes(output).startsWith("PK\x03\x04"));
    // Nothing but the source and the workbook: the working files are gone.
    QCOMPARE(entries(path),
             (QStringList{QStringLiteral("tệp nguồn.txt"), QStringLiteral("tệp nguồn.xlsx")}));
}

void TestFileSystem::refusesWindowsNames_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");  // empty: beside the source
    // Held as int, which needs no metatype declared for ErrorKind; the test casts the result's
    // kind in the same way.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");  // part of the message
    // The kind tells which side was refused: the source name gives SourceUnreadable, the output
    // name CannotWrite.
    const int read = int(ErrorKind::SourceUnreadable);
    const int save = int(ErrorKind::CannotWrite);
    const QString device = QStringLiteral(" is the name of a device");
    QTest::newRow("source CON") << "CON"
                                << "out.xlsx" << read << "CON" + device;
    QTest::newRow("source aux.txt") << "aux.txt"
                                    << "" << read << "AUX" + device;
    QTest::newRow("source com1.csv") << "com1.csv"
                                     << "out.xlsx" << read << "COM1" + device;
    QTest::newRow("output nul") << "list.txt"
                                << "nul" << save << "NUL" + device;
    QTest::newRow("output Lpt3.xlsx") << "list.txt"
                                      << "Lpt3.xlsx" << save << "LPT3" + device;
    // The name is judged without its extension and without the space before it, and reported in
    // capitals: "con .xlsx" is refused as CON.
    QTest::newRow("output con .xlsx") << "list.txt"
                                      << "con .xlsx" << save << "CON" + device;
    // A stream inside list.txt, not a file of its own.
    QTest::newRow("source list.txt:x") << "list.txt:x"
                                       << "out.xlsx" << read << "\":\" cannot be in a file name";
    QTest::newRow("output list.txt:x") << "list.txt"
                                       << "list.txt:x" << save << "\":\" cannot be in a file name";
    QTest::newRow("output what?.xlsx") << "list.txt"
                                       << "what?.xlsx" << save << "\"?\" cannot be in a file name";
    // Windows would store this name as out.xlsx, a different file from the one asked for, so it is
    // refused and not quietly renamed.
    QTest::newRow("output out.xlsx.") << "list.txt"
                                      << "out.xlsx." << save << "drops a dot or space at the end";
}

void TestFileSystem::refusesWindowsNames() {
    if (!kWindows)
        QSKIP("these are plain file names outside Windows");
    QFETCH(QString, source);
    QFETCH(QString, output);
    QFETCH(int, kind);
    QFETCH(QString, reason);
    // Written for every row, even those that read another source, so the folder's expected content
    // is the same throughout: list.txt and nothing else.
    writeFixture(dir_->filePath(QStringLiteral("list.txt")), kSource);
    // The empty output has to stay empty here: filePath("") returns the folder itself, which would
    // be taken as an output path.
    const ConversionResult result =
        convertFile(dir_->filePath(source), output.isEmpty() ? QString() : dir_->filePath(output));
    QCOMPARE(int(result.error.kind), kind);
    QVERIFY2(result.error.message.contains(reason), qPrintable(result.error.message));
    QCOMPARE(entries(dir_->path()), QStringList{QStringLiteral("list.txt")});
    QCOMPARE(readBytes(dir_->filePath(QStringLiteral("list.txt"))), kSource);
}

void TestFileSystem::workbookOpenElsewhereIsKept() {
    if (!kWindows)
        QSKIP("a rename over an open file succeeds outside Windows");
    const QString source = writeFixture(dir_->filePath(QStringLiteral("sổ.txt")), kSource);
    const QString output = writeFixture(dir_->filePath(QStringLiteral("sổ.xlsx")), kEarlier);
    QProcess holder;
    holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/holdfile.exe"),
                 {QDir::toNativeSeparators(output)});
    // The conversion may start only after the helper has reported "held". Without this wait it
    // could replace the workbook before the helper has it open, and the expected failure would not
    // occur.
    QVERIFY2(holder.waitForReadyRead(60000), qPrintable(holder.readAllStandardError()));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    // Both passes use the same two files. The checks at the end of the first, old bytes intact and
    // no extra file, also guarantee that the second starts from the same state.
    for (const bool command : {false, true}) {
        QString message;
        if (command) {
            const ConvertRun run = runConvert({source}, dir_->path());
            QCOMPARE(run.exitCode, 1);
            message = run.err;
        } else {
            const ConversionResult result = convertFile(source, QString());
            QCOMPARE(result.error.kind, ErrorKind::OutputOpenElsewhere);
            message = result.error.message;
        }
        QVERIFY2(message.contains(QDir::toNativeSeparators(output)) &&
                     message.contains(QStringLiteral("open in another program")),
                 qPrintable(message));
        QCOMPARE(readBytes(output), kEarlier);
        QCOMPARE(entries(dir_->path()),
                 (QStringList{QStringLiteral("sổ.txt"), QStringLiteral("sổ.xlsx")}));
    }

    // End of input is the helper's signal to let go and exit. The same conversion then succeeds,
    // which shows that the open handle alone caused the failures above.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(60000));
    const ConversionResult again = convertFile(source, QString());
    QVERIFY2(again.ok(), qPrintable(again.error.message));
    QVERIFY(readBytes(output).startsWith("PK\x03\x04"));
}

void TestFileSystem::killedConversionLeavesNothing() {
    if (!kWindows)
        QSKIP("tst_reliability_faults kills conversions on POSIX");
    // The text is this large so that the conversion lasts long enough to be caught at work. Row 3,
    // for example, is "3,một dòng chữ,21".
    QByteArray text;
    for (int i = 0; i < 400000; ++i)
        text += QByteArray::number(i) + ",một dòng chữ," + QByteArray::number(i * 7) + "\n";
    const QString source = writeFixture(dir_->filePath(QStringLiteral("lớn.txt")), text);
    QProcess convert;
    convert.start(QStringLiteral(HARVELO_CONVERT_EXE), {source});
    QVERIFY(convert.waitForStarted());
    // Killed once its working file is there, while it writes rows.
    bool working = false;
    // Leaves the loop when a working file appears or when the process ends first, which the check
    // below reports. qWait() also runs the event loop, through which QProcess learns that the
    // program has ended.
    while (!working && convert.state() == QProcess::Running) {
        for (const QString& name : entries(dir_->path()))
            working = working || name.startsWith(QLatin1String(".harvelo-"));
        if (!working)
            QTest::qWait(5);
    }
    QVERIFY2(working, "the conversion ended before its working file was seen");
    // On Windows kill() terminates the process at once, so none of its own cleanup code runs. The
    // folder must still hold the source alone: no working file and no half-written lớn.xlsx.
    convert.kill();
    QVERIFY(convert.waitForFinished(60000));
    QCOMPARE(entries(dir_->path()), QStringList{QStringLiteral("lớn.txt")});
}

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
