/*
 * Converts values between Qt's QVariant and COM's VARIANT in both directions, with the BSTR texts
 * they carry. Outgoing values pass through toVariant(), which is called again for each element of
 * a block; incoming ones pass through fromVariant(), which resolves a reference first, then reads
 * the direct value, and is called again for array elements. Failure is a false result with the
 * reason in `why`. What toVariant() puts into a VARIANT belongs to the caller, who clears it.
 */
#include "automation/variant_win.h"

#include "automation/valuearray.h"
#include "common/typedvalue.h"

#include <limits>

namespace harvelo::automation {

// The explicit length keeps a null character inside the text from cutting it short. The caller
// owns the result, which is null when memory runs out.
BSTR newBstr(const QString& text) {
    return SysAllocStringLen(oleText(text), UINT(text.size()));
}

QString fromBstr(BSTR text) {
    return text ? QString::fromWCharArray(text, int(SysStringLen(text))) : QString();
}

// Takes over the BSTR. Nulling the caller's pointer keeps a later VariantClear() or second call
// from freeing it twice.
QString takeBstr(BSTR& text) {
    QString result = fromBstr(text);
    SysFreeString(text);
    text = nullptr;
    return result;
}

namespace {

// A block's values as Excel takes them for a range's Value: a SAFEARRAY of
// VARIANTs with two dimensions, rows first, both counted from 1 (a
// one-dimensional array would fill every cell with its first value). Each
// element is addressed through SafeArrayPtrOfIndex, which knows the layout.
bool arrayToVariant(const ValueArray& array, VARIANT& out, QString* why) {
    SAFEARRAYBOUND bounds[2] = {{ULONG(array.rows), 1}, {ULONG(array.columns), 1}};
    // A block without rows or columns takes the same way out as a failed allocation.
    SAFEARRAY* safe =
        array.rows > 0 && array.columns > 0 ? SafeArrayCreate(VT_VARIANT, 2, bounds) : nullptr;
    if (!safe) {
        *why = QStringLiteral("no array of %1 rows and %2 columns can be made")
                   .arg(array.rows)
                   .arg(array.columns);
        return false;
    }
    const bool locked = SafeArrayLock(safe) >= 0;
    bool ok = locked;
    for (int r = 0; ok && r < array.rows; ++r) {
        for (int c = 0; ok && c < array.columns; ++c) {
            // Loop indexes count from 0 and the array from 1: r = 0, c = 2 fills element (1, 3).
            LONG at[2] = {LONG(r + 1), LONG(c + 1)};
            void* element = nullptr;
            ok = SafeArrayPtrOfIndex(safe, at, &element) >= 0 &&
                 toVariant(array.at(r, c), *static_cast<VARIANT*>(element), EmptyValue::NoValue,
                           why);
        }
    }
    // The unlock must come before SafeArrayDestroy(), which refuses a locked array.
    if (locked)
        SafeArrayUnlock(safe);
    if (!ok) {
        // toVariant() words its own failures; a failed lock or element lookup leaves no reason, so
        // one is supplied.
        if (why->isEmpty())
            *why = QStringLiteral("the array could not be filled");
        // Frees the values already in it too.
        SafeArrayDestroy(safe);
        return false;
    }
    // From here `out` owns the array, and VariantClear() on it frees the elements as well.
    out.vt = VT_ARRAY | VT_VARIANT;
    out.parray = safe;
    return true;
}

}  // namespace

// Overwrites `out` without freeing what it held, so pass one that is initialised and empty. On
// failure `vt` stays as it was, so clearing such a VARIANT afterwards is harmless.
bool toVariant(const QVariant& value, VARIANT& out, EmptyValue empty, QString* why) {
    switch (value.userType()) {
        case QMetaType::UnknownType:
            if (empty == EmptyValue::MissingArgument) {
                // COM marks an omitted optional argument by this error code, whereas VT_EMPTY is
                // an argument that is present but empty.
                out.vt = VT_ERROR;
                out.scode = DISP_E_PARAMNOTFOUND;
            } else {
                out.vt = VT_EMPTY;
            }
            return true;
        case QMetaType::Bool:
            out.vt = VT_BOOL;
            // COM's true is -1, all bits set, not 1.
            out.boolVal = value.toBool() ? VARIANT_BOOL(-1) : VARIANT_BOOL(0);
            return true;
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            out.vt = VT_I4;
            out.lVal = LONG(value.toInt());
            return true;
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            // The value, not its type, picks the form: 2147483647 goes as VT_I4, 2147483648 as
            // VT_R8. Beyond 2^53 a double may round the number.
            const double number = value.toDouble();
            if (number >= std::numeric_limits<LONG>::min() &&
                number <= std::numeric_limits<LONG>::max()) {
                out.vt = VT_I4;
                out.lVal = LONG(value.toLongLong());
            } else {
                out.vt = VT_R8;
                out.dblVal = number;
            }
            return true;
        }
        case QMetaType::Float:
        case QMetaType::Double:
            out.vt = VT_R8;
            out.dblVal = value.toDouble();
            return true;
        case QMetaType::QString: {
            const QString text = value.toString();
            out.bstrVal = newBstr(text);
            if (!out.bstrVal) {
                *why = QStringLiteral("no memory for a text of %1 characters").arg(text.size());
                return false;
            }
            out.vt = VT_BSTR;
            return true;
        }
        // Declared types get their ids at run time, so they cannot be case labels.
        default:
            // A number the conversion read, a date as the date it is.
            if (value.userType() == qMetaTypeId<harvelo::ReadNumber>()) {
                const harvelo::ReadNumber read = value.value<harvelo::ReadNumber>();
                if (read.date) {
                    out.vt = VT_DATE;
                    // Copied without conversion, so the number must already count days the way
                    // COM's DATE does.
                    out.date = read.number;
                } else {
                    out.vt = VT_R8;
                    out.dblVal = read.number;
                }
                return true;
            }
            if (const ValueArray* array = arrayInside(value))
                return arrayToVariant(*array, out, why);
            *why = QStringLiteral("a value of type %1 cannot be sent")
                       .arg(QString::fromLatin1(value.typeName()));
            return false;
    }
}

// Recognises the marker toVariant() writes for an omitted argument, directly or by reference.
// Another error code, or a null reference, does not count as missing.
bool isMissingArgument(const VARIANT& argument) {
    if (argument.vt == VT_ERROR)
        return argument.scode == DISP_E_PARAMNOTFOUND;
    if (argument.vt == (VT_ERROR | VT_BYREF))
        return argument.pscode && *argument.pscode == DISP_E_PARAMNOTFOUND;
    return false;
}

namespace {

// A whole number as the smallest of int, qlonglong and qulonglong it fits.
QVariant wholeNumber(qlonglong number) {
    // The parameter is signed, so values that need qulonglong are handled by directValue() before
    // they get here.
    if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
        return int(number);
    return number;
}

// A two-dimensional SAFEARRAY of VARIANTs as the block of values it holds,
// rows first, whatever its lower bounds.
bool arrayValue(SAFEARRAY* safe, QVariant* value, QString* why) {
    const UINT dimensions = safe ? SafeArrayGetDim(safe) : 0;
    if (dimensions != 2) {
        *why = QStringLiteral(
                   "an array of %1 dimension(s) is no block of cells: it needs rows "
                   "and columns")
                   .arg(dimensions);
        return false;
    }
    // The defaults describe an empty range, -1 - 0 + 1 = 0 rows, which the check below refuses if
    // the bounds stay unset.
    LONG firstRow = 0, lastRow = -1, firstColumn = 0, lastColumn = -1;
    SafeArrayGetLBound(safe, 1, &firstRow);
    SafeArrayGetUBound(safe, 1, &lastRow);
    SafeArrayGetLBound(safe, 2, &firstColumn);
    SafeArrayGetUBound(safe, 2, &lastColumn);
    // Both bounds are inclusive: 1 to 3 and 0 to 2 each give 3 rows. Widening before the
    // subtraction keeps extreme bounds from overflowing a LONG.
    const qint64 rows = qint64(lastRow) - firstRow + 1;
    const qint64 columns = qint64(lastColumn) - firstColumn + 1;
    if (rows <= 0 || columns <= 0 || rows * columns > std::numeric_limits<int>::max()) {
        *why = QStringLiteral("an array of %1 rows and %2 columns is no block of cells")
                   .arg(rows)
                   .arg(columns);
        return false;
    }
    ValueArray array;
    array.rows = int(rows);
    array.columns = int(columns);
    array.values.resize(array.rows * array.columns);
    if (SafeArrayLock(safe) < 0) {
        *why = QStringLiteral("the array cannot be read");
        return false;
    }
    bool ok = true;
    for (int r = 0; ok && r < array.rows; ++r) {
        for (int c = 0; ok && c < array.columns; ++c) {
            // Adds the array's own lower bounds back, while the block is filled from index 0.
            LONG at[2] = {firstRow + r, firstColumn + c};
            void* element = nullptr;
            ok = SafeArrayPtrOfIndex(safe, at, &element) >= 0 &&
                 fromVariant(*static_cast<const VARIANT*>(element),
                             &array.values[r * array.columns + c], why);
        }
    }
    SafeArrayUnlock(safe);
    // Written only once each element was read, so a failure leaves the caller's value untouched.
    if (ok)
        *value = QVariant::fromValue(array);
    return ok;
}

// The value of a VARIANT that holds no reference.
bool directValue(const VARIANT& variant, QVariant* value, QString* why) {
    switch (variant.vt) {
        case VT_EMPTY:
        case VT_NULL:
        // The error code is dropped: a cell holding an error reads like an empty one and does not
        // fail the block around it.
        case VT_ERROR:
            *value = QVariant();
            return true;
        case VT_BSTR:
            *value = fromBstr(variant.bstrVal);
            return true;
        case VT_BOOL:
            *value = variant.boolVal != 0;
            return true;
        case VT_R8:
            *value = variant.dblVal;
            return true;
        case VT_R4:
            *value = double(variant.fltVal);
            return true;
        case VT_I1:
            *value = int(variant.cVal);
            return true;
        case VT_UI1:
            *value = int(variant.bVal);
            return true;
        case VT_I2:
            *value = int(variant.iVal);
            return true;
        case VT_UI2:
            *value = int(variant.uiVal);
            return true;
        case VT_I4:
            *value = int(variant.lVal);
            return true;
        case VT_INT:
            *value = int(variant.intVal);
            return true;
        case VT_UI4:
            *value = wholeNumber(qlonglong(variant.ulVal));
            return true;
        case VT_UINT:
            *value = wholeNumber(qlonglong(variant.uintVal));
            return true;
        case VT_I8:
            *value = wholeNumber(variant.llVal);
            return true;
        case VT_UI8:
            // Above 9223372036854775807 a cast to qlonglong would turn negative, so such a number
            // stays unsigned.
            if (variant.ullVal > quint64(std::numeric_limits<qlonglong>::max()))
                *value = qulonglong(variant.ullVal);
            else
                *value = wholeNumber(qlonglong(variant.ullVal));
            return true;
        // Refused before the conversions below, since VariantChangeType() would ask an object for
        // its default property.
        case VT_DISPATCH:
        case VT_UNKNOWN:
            *why = QStringLiteral("an object is not a value");
            return false;
        default:
            break;
    }
    // Only arrays of VARIANTs are unpacked, because arrayValue() reads each element as a VARIANT;
    // those of other element types are refused next.
    if (variant.vt == (VT_ARRAY | VT_VARIANT))
        return arrayValue(variant.parray, value, why);
    if (variant.vt & (VT_ARRAY | VT_VECTOR)) {
        *why = QStringLiteral("an array (VARTYPE 0x%1) is not a single value")
                   .arg(variant.vt, 4, 16, QLatin1Char('0'));
        return false;
    }
    // Currency, dates and decimals as the number they are; anything else the
    // system can word, as its text.
    VARIANT converted;
    VariantInit(&converted);
    // A shallow copy, because VariantChangeType() takes a non-const source. It shares the
    // original's pointers, so it must not be cleared.
    VARIANT source = variant;
    bool ok = true;
    // The number is tried first: a currency of 12.5 becomes 12.5 and a date its day count, where
    // trying text first would give strings.
    if (VariantChangeType(&converted, &source, 0, VT_R8) >= 0) {
        *value = converted.dblVal;
    } else if (VariantChangeType(&converted, &source, 0, VT_BSTR) >= 0) {
        *value = takeBstr(converted.bstrVal);
    } else {
        *why = QStringLiteral("a value of VARTYPE %1 cannot be read").arg(variant.vt);
        ok = false;
    }
    // After takeBstr() the type is still VT_BSTR but the pointer is null, so the text is not freed
    // again.
    VariantClear(&converted);
    return ok;
}

}  // namespace

// Reads `variant` without taking it over; the caller still clears it.
bool fromVariant(const VARIANT& variant, QVariant* value, QString* why) {
    if (!(variant.vt & VT_BYREF))
        return directValue(variant, value, why);
    VARIANT direct;
    VariantInit(&direct);
    VARIANT source = variant;
    // Follows the reference and makes a copy of its own: VT_BYREF | VT_I4 pointing at 7 becomes a
    // VT_I4 of 7. That copy is cleared below, while `source` only borrows the original's pointers
    // and is not.
    const HRESULT hr = VariantCopyInd(&direct, &source);
    if (hr < 0) {
        *why = QStringLiteral("a value by reference (VARTYPE 0x%1) cannot be read")
                   .arg(variant.vt, 4, 16, QLatin1Char('0'));
        return false;
    }
    const bool ok = directValue(direct, value, why);
    VariantClear(&direct);
    return ok;
}

}  // namespace harvelo::automation
