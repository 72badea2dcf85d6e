#include "workbookreader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

WorkbookContents readWorkbook(const QString& path) {
    WorkbookContents contents;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(HARVELO_READ_XLSX), path});
    if (!python.waitForFinished(120000) || python.exitCode() != 0) {
        contents.error = QString::fromUtf8(python.readAllStandardError());
        if (contents.error.isEmpty())
            contents.error = python.errorString();
        return contents;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(python.readAllStandardOutput(), &parseError);
    if (doc.isNull()) {
        contents.error = parseError.errorString();
        return contents;
    }
    const QJsonArray sheets = doc.object().value(QStringLiteral("sheets")).toArray();
    for (const QJsonValue& sheet : sheets)
        contents.sheetTitles << sheet.toObject().value(QStringLiteral("title")).toString();
    if (!sheets.isEmpty()) {
        const QJsonObject cells =
            sheets.first().toObject().value(QStringLiteral("cells")).toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const QJsonObject cell = it.value().toObject();
            contents.cells.insert(it.key(), {cell.value(QStringLiteral("type")).toString(),
                                             cell.value(QStringLiteral("value")).toVariant(),
                                             cell.value(QStringLiteral("format")).toString()});
        }
    }
    contents.ok = true;
    return contents;
}

QString fixturePath(const QString& name) {
    return QStringLiteral(HARVELO_TEST_DATA "/") + name;
}

QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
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
            records << (record << field);
            record.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

QByteArray iconvFromUtf8(const QByteArray& text, const QString& encoding) {
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", encoding});
    iconv.write(text);
    iconv.closeWriteChannel();
    if (!iconv.waitForFinished() || iconv.exitCode() != 0)
        qFatal("iconv cannot write %s", qPrintable(encoding));
    return iconv.readAllStandardOutput();
}
