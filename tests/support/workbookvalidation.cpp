#include "workbookvalidation.h"

#include <QProcess>

namespace {

QString runValidator(const QStringList& args, const QByteArray& input = QByteArray()) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(HARVELO_VALIDATE_XLSX)} + args);
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(600000)) {
        python.kill();
        python.waitForFinished();
        return QStringLiteral("validatexlsx.py did not finish: ") + python.errorString();
    }
    if (python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0)
        return QString();
    const QString error = QString::fromUtf8(python.readAllStandardError()).trimmed();
    return error.isEmpty() ? QStringLiteral("validatexlsx.py failed: ") + python.errorString()
                           : error;
}

}  // namespace

QString validateWorkbookParts(const QString& path) {
    return runValidator({path});
}

QString validateWorkbookPart(const QString& partName, const QByteArray& xml) {
    return runValidator({QStringLiteral("--part"), partName, QStringLiteral("-")}, xml);
}
