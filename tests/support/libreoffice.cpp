/*
 * Drives a headless soffice to convert workbooks and parses the CSV that comes out.
 * convertWithLibreOffice reports through its return value, empty for success; the files land in
 * `outDir`, from where readCsv hands their text to parseCsv.
 */
#include "tests/support/libreoffice.h"

#include "tests/support/convertprocess.h"
#include "tests/support/testfiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>

QString libreOfficeExecutable() {
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QString convertWithLibreOffice(const QStringList& workbooks, const QString& outDir,
                               const QString& filter, const QString& inFilter) {
    const QString soffice = libreOfficeExecutable();
    if (soffice.isEmpty())
        return QStringLiteral("LibreOffice (soffice) is not installed");
    // A profile of its own, so that no other LibreOffice running on the
    // machine takes the job.
    QTemporaryDir home;
    // Temporary files and settings go to the same folder as the profile and vanish with it when
    // `home` is destroyed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    const ProcessRun office = runProcess(
        soffice,
        QStringList{QStringLiteral("-env:UserInstallation=file://") + home.path() +
                        QStringLiteral("/profile"),
                    QStringLiteral("--headless"), QStringLiteral("--norestore"),
                    QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), outDir} +
            (inFilter.isEmpty() ? QStringList() : QStringList{"--infilter=" + inFilter}) +
            workbooks,
        environment);
    return office.ok() ? QString() : QStringLiteral("soffice: ") + office.output();
}

// Walks the text once, with `quoted` telling whether commas and line feeds are data or separators.
// The line "a,""b""",1 gives one record with two fields: a,"b" and 1.
QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes stands for one, and ++i skips its second half. This
            // has to be tested before the closing quote, which would otherwise match first.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record << field;
            field.clear();
        } else if (c == u'\n') {
            // Only a line feed ends a record: a carriage return would stay in the field, and a
            // blank line gives a record with one empty field.
            records << (record << field);
            record.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    // Keeps a last record that has no line feed. After a final line feed both are empty, so no
    // extra record appears.
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

QList<QStringList> readCsv(const QString& path) {
    const QByteArray bytes = readBytes(path);
    // Qt 5 stops fromUtf8(QByteArray) at a NUL; the whole text is needed.
    return parseCsv(QString::fromUtf8(bytes.constData(), bytes.size()));
}
