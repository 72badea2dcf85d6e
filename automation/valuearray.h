#pragma once

#include <QMetaType>
#include <QVariant>
#include <QVector>

namespace harvelo::automation {

// A rectangle of values, as a spreadsheet program takes many cells in one
// write of a range's Value: `rows` rows of `columns` values, row after row.
// An empty value leaves its cell as it is. Across COM it travels as a
// two-dimensional SAFEARRAY of VARIANTs (variant_win.h). The values are
// shared, so a copy (into a QVariant, say) costs no copy of them.
struct ValueArray {
    int rows = 0;
    int columns = 0;
    QVector<QVariant> values;

    const QVariant& at(int row, int column) const { return values[row * columns + column]; }
};

}  // namespace harvelo::automation

Q_DECLARE_METATYPE(harvelo::automation::ValueArray)

namespace harvelo::automation {

// The array `value` holds, or null when it holds anything else.
inline const ValueArray* arrayInside(const QVariant& value) {
    return value.userType() == qMetaTypeId<ValueArray>()
               ? static_cast<const ValueArray*>(value.constData())
               : nullptr;
}

}  // namespace harvelo::automation
