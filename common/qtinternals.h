#pragma once

#include <QString>
#include <QtGlobal>

#include <cstring>

namespace harvelo {

// The few places where the hot paths reach past Qt's public interface or
// assume the machine's byte order, each guarded so that a build where the
// assumption fails stops here instead of writing wrong workbooks. (QVariant's
// parts, read the same way, are in common/varianttext.h.)

// The UTF-16 units of `text` to write, detached as QString::data() does. A
// QChar is one 16-bit unit in Qt 5; as char16_t the compiler copies the units
// of a cell's name or a field as plain numbers, several at a time.
static_assert(QT_VERSION < QT_VERSION_CHECK(6, 0, 0) && sizeof(QChar) == sizeof(char16_t),
              "a QString's units are Qt 5's QChar, one char16_t each");
inline char16_t* writableUnits(QString& text) {
    return reinterpret_cast<char16_t*>(text.data());
}

// Gives `text` the length `size` (UTF-16 units) in a buffer with room for
// `room` units (at least `size`), and returns its units to write. A string
// that owns a buffer with the room (and a unit for the terminating NUL) is
// changed in place, the very steps QString::resize() takes then, without its
// call: a string reused for a field nearly always has the room. (A buffer
// from QString::fromRawData() is not owned and has no room, its `alloc` being
// 0: it is copied, by reserve() and data().)
static_assert(QT_VERSION < QT_VERSION_CHECK(6, 0, 0),
              "a QString's size and terminator are written as Qt 5's QArrayData holds them");
inline char16_t* setLength(QString& text, int size, int room) {
    QString::DataPtr& d = text.data_ptr();
    if (Q_UNLIKELY(d->ref.isShared() || uint(room) + 1u > d->alloc)) {
        text.reserve(room);
        text.resize(size);
        return writableUnits(text);
    }
    d->size = size;
    d->data()[size] = 0;
    return reinterpret_cast<char16_t*>(d->data());
}

// The four UTF-16 units at `units` as one 64-bit word, the first unit the
// lowest: one load, so that four digits are checked and multiplied out at
// once (a cell name's row).
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN,
              "the first of four units is the word's lowest on a little-endian machine only");
inline quint64 fourUnitsAsWord(const char16_t* units) {
    quint64 word;
    std::memcpy(&word, units, sizeof word);
    return word;
}

}  // namespace harvelo
