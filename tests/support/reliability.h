#pragma once

// Shared by the reliability tests: running harvelo-convert, and checking a
// written workbook with readers that are not ours (openpyxl, xmllint,
// LibreOffice).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "workbookreader.h"

#include <memory>

namespace reliability {

struct ConvertRun {
    bool finished = false;  // false when it crashed, was killed or hung
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs harvelo-convert; with a `wrapper` (such as {"setpriv", "--reuid=65534"})
// through that command.
ConvertRun runConvert(
    const QStringList& args, const QString& workDir,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    const QStringList& wrapper = QStringList());

// harvelo-convert started but held before it runs: a shell stops itself and
// then becomes harvelo-convert, so a test can change the world first, or let
// it run in short steps and look at it in between.
class HeldConvert {
public:
    ~HeldConvert();
    // `shellPrefix` runs in the shell first (such as "trap '' XFSZ;").
    bool start(const QStringList& args, const QString& workDir,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
               const QString& shellPrefix = QString());
    qint64 pid() const { return pid_; }
    // Lets it run for `microseconds`, then stops it again. False once it ended.
    bool step(int microseconds);
    bool hasEnded() const;
    void kill();
    // Lets it run to its end.
    ConvertRun finish();

private:
    bool waitStopped();
    QProcess process_;
    qint64 pid_ = 0;
};

struct OpenFile {
    QString path;  // as /proc shows it: "(deleted)" marks an unlinked file
    qint64 size = 0;
};
// The regular files a process has open.
QList<OpenFile> openFiles(qint64 pid);

QByteArray readBytes(const QString& path);
bool writeBytes(const QString& path, const QByteArray& bytes);
// Every entry of a folder, hidden ones included, by name.
QStringList entries(const QString& folder);

struct ShownCell {
    QString type;  // openpyxl's: "s" text, "n" number …
    QString text;  // as Excel shows it: escapes decoded, numbers in their format
};
// Every non-empty cell of the first sheet by reference ("A2"), read by
// openpyxl; false with the reason in `error` when it cannot be read or a part
// of it is not valid against the schemas (workbookvalidation.h).
bool readShownCells(const QString& workbook, QMap<QString, ShownCell>* cells, QString* error);

// Checks every part of the workbook against the schemas, then compares its
// first sheet with `expected` (UTF-8, line k holds row k + 1 as
// comma-separated fields) through openpyxl. Empty when both pass, otherwise
// the failing parts or the differences.
QString compareWithOpenpyxl(const QString& workbook, const QString& expectedPath);
// The files LibreOffice writes for `workbooks` (one soffice run), in `outDir`,
// named after each workbook: CSV unless `filter` names another (such as "pdf").
// Empty when it succeeds, otherwise the reason.
QString libreOfficeExecutable();
QString convertWithLibreOffice(
    const QStringList& workbooks, const QString& outDir,
    const QString& filter = QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"));

// Collects the workbooks a test program writes, with the text each should
// hold, and checks them all at the end with LibreOffice in one run (starting
// it costs seconds).
class WorkbookAudit {
public:
    WorkbookAudit();
    // Checks the workbook now with xmllint and openpyxl; when both pass (the
    // result is empty), keeps a copy of it for verifyWithLibreOffice().
    QString check(const QString& workbook, const QByteArray& expected);
    // Empty when LibreOffice reads every collected workbook back as expected.
    QString verifyWithLibreOffice();
    int count() const { return count_; }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    int count_ = 0;
};

}  // namespace reliability
