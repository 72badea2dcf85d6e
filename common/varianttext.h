#pragma once

#include <QString>
#include <QVariant>

namespace harvelo {

// Values that hold a text, read and rewritten in place. A conversion sends
// two values a cell, the cell's name and its field, for millions of cells,
// and the server reads both.
//
// Rewriting: one value per column, kept from row to row, keeps its text's
// buffer, so a cell costs no allocation and no value built and destroyed. (A
// value made around a reused string for each request instead measured 53
// instructions a cell more, 3 % of the converting thread, with callgrind on
// the benchmark's file, and takes the string's reference count twice a cell.)
//
// Reading: QVariant's userType(), constData() and data() are calls into Qt's
// library, about 70 instructions a cell in all. The same answers are read
// inline from the value's parts, which Qt 5 shows through data_ptr(): its
// type, and where the object is, inside the value or (for a value that
// shares its data) behind a pointer. That is what constData() reads. A text
// inside the value is shared with no other value, so writing to it needs no
// detaching; a shared one is left to data(), which detaches it first.
static_assert(QT_VERSION < QT_VERSION_CHECK(6, 0, 0), "QVariant's parts are Qt 5's");

// The text `value` holds, to read; null when it holds anything else.
inline const QString* constTextOrNull(const QVariant& value) {
    const QVariant::Private& d = value.data_ptr();
    if (d.type != QMetaType::QString)
        return nullptr;
    return static_cast<const QString*>(d.is_shared ? d.data.shared->ptr : &d.data.ptr);
}

// The text `value` holds, to be rewritten in place; a value that holds
// anything else is made an empty text first, so there is always one.
inline QString& rewritableText(QVariant& value) {
    if (value.data_ptr().type != QMetaType::QString)
        value = QString();
    QVariant::Private& d = value.data_ptr();
    if (d.is_shared)
        return *static_cast<QString*>(value.data());
    return *reinterpret_cast<QString*>(&d.data.ptr);
}

// A view of `text` that is never null, a null string's being empty.
// QStringView's own constructor asks first whether the string is null, for
// every text a cell sends; a null string's data is an empty text all the
// same.
inline QStringView nonNullView(const QString& text) {
    return QStringView(text.constData(), text.size());
}

}  // namespace harvelo
