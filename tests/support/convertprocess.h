#pragma once

// Running programs from the tests: harvelo-convert as a user runs it, and the
// independent tools that check its work (Debian's Python, LibreOffice, iconv).

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProcessRun {
    bool finished = false;  // false when it did not start, crashed, was killed or hung
    int exitCode = -1;
    QByteArray rawOut;  // standard output as it came, for readers of its bytes
    QString out;        // the same, decoded from UTF-8
    QString err;
    QString failure;  // why it did not finish, when it did not

    bool ok() const { return finished && exitCode == 0; }
    // Everything it said, for a failure message.
    QString output() const { return failure + err + out; }
};

// Empty when `run` finished with `exitCode` and its standard error holds
// exactly `stderrLines`, each ended by a line feed (none: nothing at all);
// otherwise what differs, with all it printed. A sanitizer's report, which
// ends a program with a status of its own, never passes.
QString outcomeDiffers(const ProcessRun& run, int exitCode, const QStringList& stderrLines);
// The same for a refusal whose reason is not known to the letter (such as the
// system's words for a full disk): exit status 1 and one line on standard
// error, "harvelo-convert: INPUT: REASON", REASON matching the whole of
// `reasonPattern`.
QString refusalDiffers(const ProcessRun& run, const QString& input, const QString& reasonPattern);

// Waits up to `timeoutMs` for a started process (then kills it) and collects
// what it printed.
ProcessRun finishProcess(QProcess& process, int timeoutMs = 600000);

// `input`, when not null, is written to its standard input, which is then closed.
ProcessRun runProcess(
    const QString& program, const QStringList& args,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    const QString& workDir = QString(), const QByteArray& input = QByteArray());

// Debian's /usr/bin/python3, which has openpyxl (the plain python3 on PATH may
// not).
ProcessRun runPython(const QStringList& args, const QString& workDir = QString(),
                     const QByteArray& input = QByteArray());

using ConvertRun = ProcessRun;

// Runs harvelo-convert; with a `wrapper` (such as {"setpriv", "--reuid=65534"})
// through that command.
ConvertRun runConvert(
    const QStringList& args, const QString& workDir,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
    const QStringList& wrapper = QStringList());

// The workbook harvelo-convert writes for `text`, as bytes; empty when it fails.
QByteArray convertedWorkbook(const QByteArray& text);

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
