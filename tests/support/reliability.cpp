/*
 * Lists the regular files a process holds open by reading /proc, and audits written workbooks in
 * two stages. check() compares a workbook at once and files it in a temporary folder under a
 * running number, as N.xlsx beside N.expected. verifyWithLibreOffice() later walks the numbers
 * from 1 to count_, so a workbook checked after that call is not covered by it.
 */
#include "tests/support/reliability.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace harvelo::reliability {

QList<OpenFile> openFiles(qint64 pid) {
    QList<OpenFile> files;
    const QString fdDir = QStringLiteral("/proc/%1/fd").arg(pid);
    for (const QString& fd : QDir(fdDir).entryList(QDir::Files | QDir::System)) {
        const QString link = QFile::symLinkTarget(fdDir + QLatin1Char('/') + fd);
        if (!link.startsWith(QLatin1Char('/')))
            continue;                                           // pipes, sockets, anonymous inodes
        // Asks through the descriptor's entry, not through the text in `link`: an unlinked file's
        // text ends in "(deleted)" and names nothing on disk, but its entry still gives the size.
        const QFileInfo target(fdDir + QLatin1Char('/') + fd);  // follows the link
        if (target.isFile())
            files << OpenFile{link, target.size()};
    }
    return files;
}

WorkbookAudit::WorkbookAudit() : dir_(std::make_unique<QTemporaryDir>()) {}

QString WorkbookAudit::check(const QString& workbook, const QByteArray& expected) {
    // The number is taken only once the workbook passes and is copied. With count_ at 2 a failing
    // workbook writes 3.expected and leaves count_ alone, so the next check overwrites that file
    // and the numbers stay without gaps.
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
    // Goes through every workbook instead of stopping at the first difference, so one slow run
    // reports them all.
    for (int i = 1; i <= count_; ++i) {
        const QString base = dir_->filePath(QString::number(i));
        const QString differences = compareCsvWithExpected(
            base + QStringLiteral(".xlsx"), base + QStringLiteral(".expected"),
            QStringLiteral("%1/%2.csv").arg(outDir).arg(i));
        if (!differences.isEmpty())
            problems += QStringLiteral("workbook %1 in LibreOffice: %2").arg(i).arg(differences);
    }
    return problems;
}

void checkAuditWithLibreOffice(WorkbookAudit& audit) {
    if (libreOfficeExecutable().isEmpty())
        SKIP_OUTSIDE_CI("LibreOffice (soffice) is not installed");
    const QString problems = audit.verifyWithLibreOffice();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
    qInfo("LibreOffice read %d workbooks back unchanged", audit.count());
}

}  // namespace harvelo::reliability
