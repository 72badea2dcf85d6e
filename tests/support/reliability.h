#pragma once

// Shared by the reliability tests: what a running harvelo-convert holds open,
// and every written workbook checked with readers that are not ours (openpyxl,
// xmllint, LibreOffice).

#include "tests/support/convertprocess.h"
#include "tests/support/libreoffice.h"
#include "tests/support/testfiles.h"
#include "tests/support/workbookreader.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace harvelo::reliability {

struct OpenFile {
    QString path;  // as /proc shows it: "(deleted)" marks an unlinked file
    qint64 size = 0;
};
// The regular files a process has open.
QList<OpenFile> openFiles(qint64 pid);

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

// The last test of a reliability program: LibreOffice reads back every
// workbook `audit` collected (skipped where LibreOffice is not installed).
void checkAuditWithLibreOffice(WorkbookAudit& audit);

}  // namespace harvelo::reliability
