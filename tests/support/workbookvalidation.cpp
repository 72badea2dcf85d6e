/*
 * Runs the script HARVELO_VALIDATE_XLSX names on a whole workbook, or on one part whose XML is
 * handed over as input, and turns success into a null string.
 */
#include "tests/support/workbookvalidation.h"

#include "tests/support/convertprocess.h"

namespace {

QString runValidator(const QStringList& args, const QByteArray& input = QByteArray()) {
    const ProcessRun run =
        runPython(QStringList{QStringLiteral(HARVELO_VALIDATE_XLSX)} + args, QString(), input);
    if (run.ok())
        return QString();
    // An empty text would read as valid, so a run that failed without a message gets one here.
    const QString error = run.err.trimmed();
    return error.isEmpty() ? QStringLiteral("validatexlsx.py failed: ") + run.output() : error;
}

}  // namespace

QString validateWorkbookParts(const QString& path) {
    return runValidator({path});
}

QString validateWorkbookPart(const QString& partName, const QByteArray& xml) {
    return runValidator({QStringLiteral("--part"), partName, QStringLiteral("-")}, xml);
}
