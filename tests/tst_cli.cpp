#include "workbookreader.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runConvert(const QStringList& args, const QString& workDir) {
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(QStringLiteral(HARVELO_CONVERT_EXE), args);
    Run run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

class TestCli : public QObject {
    Q_OBJECT

private slots:
    void init();
    void usage_data();
    void usage();
    void convertsEachInput();
    void reportsFailuresAndGoesOn();
    void namedOutput();
    void verboseAndQuiet();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestCli::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    writeFile(dir_->filePath("good.txt"), "mã,số\nA01,117918.70\n");
    writeFile(dir_->filePath("bad.txt"), "ok\nx\xC3\n");
}

void TestCli::usage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutHas");
    QTest::addColumn<QString>("stderrHas");
    QTest::newRow("no input") << QStringList{} << 2 << ""
                              << "no input file";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: harvelo-convert"
                          << "";
    QTest::newRow("short help") << QStringList{"-h", "x.txt"} << 0 << "--output"
                                << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "harvelo-convert 1.5"
                             << "";
    QTest::newRow("unknown option") << QStringList{"--frobnicate", "good.txt"} << 2 << ""
                                    << "unknown option --frobnicate";
    QTest::newRow("output without path") << QStringList{"good.txt", "-o"} << 2 << ""
                                         << "needs a path";
    QTest::newRow("output with two inputs")
        << QStringList{"-o", "x.xlsx", "good.txt", "bad.txt"} << 2 << ""
        << "one file";
}

void TestCli::usage() {
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);
    const Run run = runConvert(args, dir_->path());
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.contains(stdoutHas), qPrintable(run.out));
    QVERIFY2(run.err.contains(stderrHas), qPrintable(run.err));
    if (exitCode == 2)
        QVERIFY(!QFileInfo::exists(dir_->filePath("good.xlsx")));
}

void TestCli::convertsEachInput() {
    writeFile(dir_->filePath("second.TXT"), "x,y\n");
    const Run run = runConvert({"good.txt", "second.TXT"}, dir_->path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, QString());  // no progress bar when standard error is no terminal
    const WorkbookContents good = readWorkbook(dir_->filePath("good.xlsx"));
    QVERIFY2(good.ok, qPrintable(good.error));
    QCOMPARE(good.cells["A2"].value.toString(), QStringLiteral("mã"));
    QCOMPARE(good.cells["B3"].value.toDouble(), 117918.7);
    QCOMPARE(readWorkbook(dir_->filePath("second.xlsx")).cells["B2"].value.toString(),
             QStringLiteral("y"));
}

void TestCli::reportsFailuresAndGoesOn() {
    const Run run = runConvert({"bad.txt", "missing.txt", "good.txt"}, dir_->path());
    QCOMPARE(run.exitCode, 1);
    const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(
        lines[0].startsWith("harvelo-convert: bad.txt: line 2: ") && lines[0].contains("UTF-8"),
        qPrintable(lines[0]));
    QVERIFY2(lines[1].startsWith("harvelo-convert: missing.txt: "), qPrintable(lines[1]));
    QVERIFY(!QFileInfo::exists(dir_->filePath("bad.xlsx")));
    QVERIFY(QFileInfo::exists(dir_->filePath("good.xlsx")));
}

void TestCli::namedOutput() {
    const Run run = runConvert({"--output", "named.xlsx", "good.txt"}, dir_->path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY(QFileInfo::exists(dir_->filePath("named.xlsx")));
    QVERIFY(!QFileInfo::exists(dir_->filePath("good.xlsx")));
    const Run self = runConvert({"-o", "good.txt", "good.txt"}, dir_->path());
    QCOMPARE(self.exitCode, 1);
    QVERIFY(self.err.contains("overwrite the source"));
}

void TestCli::verboseAndQuiet() {
    const Run run = runConvert({"-v", "-q", "good.txt"}, dir_->path());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.trimmed(), QStringLiteral("good.txt -> good.xlsx (2 rows, 4 cells)"));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
