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
// This is safe because a value's text is its own: QVariant::data(), Qt's
// documented way to write to the object a value holds, first detaches the
// value from any copy that shares it, and a text kept within the value is
// shared with none. The QString itself is shared with its copies as ever,
// and detaches on a write.

// The text `value` holds, to be rewritten in place; a value that holds
// anything else is made an empty text first.
inline QString& textIn(QVariant& value) {
    // A value keeps a QString within itself, never shared with another value
    // (a type the size of a pointer that may be moved in memory is stored
    // so), and data() would only find that out, in two calls into Qt: the
    // text is reached directly, as QVariant::setValue() reaches it.
    QVariant::Private& d = value.data_ptr();
    if (d.type == QMetaType::QString && !d.is_shared)
        return *reinterpret_cast<QString*>(&d.data.ptr);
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
