#include "reliability.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <signal.h>
#include <unistd.h>

namespace reliability {

namespace {

struct Tool {
    bool ok = false;
    QString output;
};

Tool runTool(const QString& program, const QStringList& args, int timeoutMs,
             const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    Tool tool;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        tool.output = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        return tool;
    }
    tool.output = QString::fromUtf8(process.readAllStandardError()) +
                  QString::fromUtf8(process.readAllStandardOutput());
    tool.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return tool;
}

}  // namespace

ConvertRun runConvert(const QStringList& args, const QString& workDir,
                      const QProcessEnvironment& environment, const QStringList& wrapper) {
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.setProcessEnvironment(environment);
    const QStringList command = wrapper + QStringList{QStringLiteral(HARVELO_CONVERT_EXE)} + args;
    process.start(command.first(), command.mid(1));
    ConvertRun run;
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished();
    }
    run.finished = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = run.finished ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

namespace {

// The state letter of /proc/PID/stat: R, S, D, T (stopped), Z (ended) …; 0 when gone.
char processState(qint64 pid) {
    const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const int close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat[close + 2] : '\0';
}

}  // namespace

HeldConvert::~HeldConvert() {
    if (process_.state() != QProcess::NotRunning) {
        kill();
        process_.waitForFinished();
    }
}

bool HeldConvert::start(const QStringList& args, const QString& workDir,
                        const QProcessEnvironment& environment, const QString& shellPrefix) {
    process_.setWorkingDirectory(workDir);
    process_.setProcessEnvironment(environment);
    process_.start(QStringLiteral("/bin/sh"),
                   QStringList{QStringLiteral("-c"),
                               shellPrefix + QStringLiteral(" kill -STOP $$; exec \"$0\" \"$@\""),
                               QStringLiteral(HARVELO_CONVERT_EXE)} +
                       args);
    if (!process_.waitForStarted())
        return false;
    pid_ = process_.processId();
    return waitStopped();
}

bool HeldConvert::waitStopped() {
    for (int i = 0; i < 100000; ++i) {
        const char state = processState(pid_);
        if (state == 'T' || state == 't')
            return true;
        if (state == 'Z' || state == '\0')
            return false;
        usleep(50);
    }
    return false;
}

bool HeldConvert::step(int microseconds) {
    if (hasEnded())
        return false;
    ::kill(pid_t(pid_), SIGCONT);
    usleep(useconds_t(microseconds));
    ::kill(pid_t(pid_), SIGSTOP);
    return waitStopped();
}

bool HeldConvert::hasEnded() const {
    const char state = processState(pid_);
    return process_.state() == QProcess::NotRunning || state == 'Z' || state == '\0';
}

void HeldConvert::kill() {
    ::kill(pid_t(pid_), SIGKILL);
}

ConvertRun HeldConvert::finish() {
    ::kill(pid_t(pid_), SIGCONT);
    ConvertRun run;
    if (!process_.waitForFinished(600000)) {
        kill();
        process_.waitForFinished();
    }
    run.finished = process_.exitStatus() == QProcess::NormalExit;
    run.exitCode = run.finished ? process_.exitCode() : -1;
    run.out = QString::fromUtf8(process_.readAllStandardOutput());
    run.err = QString::fromUtf8(process_.readAllStandardError());
    return run;
}

QList<OpenFile> openFiles(qint64 pid) {
    QList<OpenFile> files;
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fdDir).entryList(QDir::Files | QDir::System)) {
        const QString link = QFile::symLinkTarget(fdDir + QLatin1Char('/') + fd);
        if (!link.startsWith(QLatin1Char('/')))
            continue;                                           // pipes, sockets, anonymous inodes
        const QFileInfo target(fdDir + QLatin1Char('/') + fd);  // follows the link
        if (target.isFile())
            files << OpenFile{link, target.size()};
    }
    return files;
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

bool readShownCells(const QString& workbook, QMap<QString, ShownCell>* cells, QString* error) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(HARVELO_CHECK_WORKBOOK), QStringLiteral("--dump"), workbook});
    if (!python.waitForFinished(600000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(python.readAllStandardOutput(), &parseError);
    if (!doc.isObject()) {
        *error = parseError.errorString();
        return false;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonArray cell = it.value().toArray();
        cells->insert(it.key(), {cell.at(0).toString(), cell.at(1).toString()});
    }
    return true;
}

QString compareWithOpenpyxl(const QString& workbook, const QString& expectedPath) {
    const Tool check =
        runTool(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(HARVELO_CHECK_WORKBOOK), expectedPath, workbook}, 600000);
    return check.ok ? QString() : QStringLiteral("openpyxl: ") + check.output;
}

QString libreOfficeExecutable() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QString convertWithLibreOffice(const QStringList& workbooks, const QString& outDir,
                               const QString& filter) {
    const QString soffice = libreOfficeExecutable();
    if (soffice.isEmpty())
        return QStringLiteral("LibreOffice (soffice) is not installed");
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    const Tool office = runTool(
        soffice,
        QStringList{QStringLiteral("-env:UserInstallation=file://") + home.path() +
                        QStringLiteral("/profile"),
                    QStringLiteral("--headless"), QStringLiteral("--norestore"),
                    QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), outDir} +
            workbooks,
        900000, environment);
    return office.ok ? QString() : QStringLiteral("soffice: ") + office.output;
}

WorkbookAudit::WorkbookAudit() : dir_(std::make_unique<QTemporaryDir>()) {}

QString WorkbookAudit::check(const QString& workbook, const QByteArray& expected) {
    const QString base = dir_->filePath(QString::number(count_ + 1));
    if (!writeBytes(base + QStringLiteral(".expected"), expected))
        return QStringLiteral("cannot write %1.expected").arg(base);
    const QString problems = compareWithOpenpyxl(workbook, base + QStringLiteral(".expected"));
    // A workbook that failed here has failed its test; LibreOffice gets the others.
    if (problems.isEmpty() && QFile::copy(workbook, base + QStringLiteral(".xlsx")))
        ++count_;
    return problems;
}

QString WorkbookAudit::verifyWithLibreOffice() {
    QStringList workbooks;
    for (int i = 1; i <= count_; ++i)
        workbooks << dir_->filePath(QStringLiteral("%1.xlsx").arg(i));
    const QString outDir = dir_->filePath(QStringLiteral("csv"));
    if (const QString error = convertWithLibreOffice(workbooks, outDir); !error.isEmpty())
        return error;
    QString problems;
    for (int i = 1; i <= count_; ++i) {
        const QString base = dir_->filePath(QString::number(i));
        const Tool check =
            runTool(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(HARVELO_CHECK_WORKBOOK), base + QStringLiteral(".expected"),
                     base + QStringLiteral(".xlsx"), QStringLiteral("--csv"),
                     QStringLiteral("%1/%2.csv").arg(outDir).arg(i)},
                    600000);
        if (!check.ok)
            problems += QStringLiteral("workbook %1 in LibreOffice: %2").arg(i).arg(check.output);
    }
    return problems;
}

}  // namespace reliability
