#pragma once

#include "common/typedvalue.h"
#include "core/valuesettings.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string>
#include <utility>
#include <vector>

namespace harvelo {

class LineTable;

// What the fields of a column say about how its numbers or its dates are
// written: nothing, one convention, or both (then the fields that read two
// ways stay text). For numbers the first is the decimal point, the second the
// decimal comma; for dates the first is day first, the second month first.
enum class Told : quint8 { Nothing, First, Second, Both };

struct ColumnReading {
    Told numbers = Told::Nothing;
    Told dates = Told::Nothing;
};

// A column whose fields said both, with the first field of each.
struct ReadingConflict {
    int column = 0;  // 0-based
    bool dates = false;
    QString first;  // of the point, or of day first
    qint64 firstLine = 0;
    QString second;
    qint64 secondLine = 0;
};

// How the columns of one table are read under the user's settings.
struct TableReading {
    ValueSettings settings;
    std::vector<ColumnReading> columns;  // as far as any field said something
    std::vector<ReadingConflict> conflicts;
    // Whether a column's fields go through FieldReader: those that hold
    // only texts and plain decimals read by the point need not.
    std::vector<bool> readColumns;

    bool readsColumn(int index) const {
        return size_t(index) < readColumns.size() && readColumns[size_t(index)];
    }

    ColumnReading column(int index) const {
        return size_t(index) < columns.size() ? columns[size_t(index)] : ColumnReading();
    }
};

// Looks at every field of `table` that could be a number or a date (a first
// character test turns the others away) and decides each column's
// conventions. Under the C rules nothing is looked at.
TableReading readingOf(const LineTable& table, const ValueSettings& settings);

// What a field becomes in its column.
struct FieldReading {
    enum Kind : quint8 {
        AsText,    // sent as the text it is (a plain decimal there is the server's to read)
        Number,    // `number` holds it, format and all
        KeptText,  // it reads two ways in a column that says both: text, never read again
    };
    Kind kind = AsText;
    ReadNumber number;
};

// Reads fields column by column, as a table's reading decides. It keeps the
// formats it has made, so a column's fields cost a format once.
class FieldReader {
public:
    explicit FieldReader(const TableReading& reading);
    FieldReading read(QStringView field, int column);

private:
    int formatOf(quint32 shape);

    const TableReading& reading_;
    std::vector<std::u16string> currencies_;
    std::vector<std::pair<quint32, int>> formats_;  // shape, format key
};

}  // namespace harvelo
