#pragma once

// The records of a read table as lists of fields, for comparing with what a
// test expects. Header-only: the fuzz harnesses use it too, without Qt Test.
#include "core/texttable.h"
#include "core/utf8decoding.h"

#include <QList>
#include <QStringList>

#include <vector>

// Record `index` as it stands, its separators included.
inline QString tableLine(const harvelo::LineTable& table, int index) {
    QString line;
    harvelo::decodeUtf8Into(line, table.lineData(index), table.lineSize(index));
    return line;
}

inline QList<QStringList> tableRecords(const harvelo::LineTable& table) {
    QList<QStringList> records;
    std::vector<QString> fields;
    for (int i = 0; i < table.count(); ++i) {
        const int count = table.fields(i, fields);
        records << QStringList(fields.begin(), fields.begin() + count);
    }
    return records;
}
