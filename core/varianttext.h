#pragma once

#include <QString>
#include <QVariant>

namespace harvelo {

// Values that hold a text and are rewritten in place. A conversion sends two
// values a cell, the cell's name and its field, for millions of cells; one
// value per column, kept from row to row, keeps its text's buffer, so a cell
// costs no allocation and no value built and destroyed. (A value made around
// a reused string for each request instead measured 53 instructions a cell
// more, 3 % of the converting thread, with callgrind on the benchmark's file,
// and takes the string's reference count twice a cell.)
//
// This is safe because QVariant::data() is Qt's documented way to write to
// the object a value holds: it first detaches the value from any copy that
// shares it, so no other value sees the change.

// The text `value` holds, to be rewritten in place; a value that holds
// anything else is made an empty text first.
inline QString& textIn(QVariant& value) {
    if (value.userType() != QMetaType::QString)
        value = QString();
    return *static_cast<QString*>(value.data());
}

// The text a value holds, which must be one (see textIn()).
inline const QString& textOf(const QVariant& value) {
    Q_ASSERT(value.userType() == QMetaType::QString);
    return *static_cast<const QString*>(value.constData());
}

}  // namespace harvelo
