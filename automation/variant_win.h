#pragma once

// Values across COM, one way for the client of installed servers and for the
// face that lets COM clients reach our own objects (comface_win.h): our
// QVariants as VARIANTs and VARIANTs as QVariants. Windows only.

#include <QString>
#include <QVariant>

#include <windows.h>

#include <oleauto.h>

namespace harvelo::automation {

// `text` as OLE takes it, valid as long as `text` is and unchanged.
inline const OLECHAR* oleText(const QString& text) {
    return reinterpret_cast<const OLECHAR*>(text.utf16());
}

// A new BSTR holding `text`, or null when there is no memory for it.
BSTR newBstr(const QString& text);
// The text of a BSTR; a null one is empty.
QString fromBstr(BSTR text);
// The same, freeing the string and leaving `text` null.
QString takeBstr(BSTR& text);

// What an empty QVariant stands for: an argument that is left out, or an
// answer that has no value.
enum class EmptyValue { MissingArgument, NoValue };

// Fills `out` (initialised and empty) from `value`: texts as BSTR, numbers
// as VT_R8 unless they are whole and fit VT_I4, booleans as VT_BOOL, an empty
// value as `empty` says (VT_ERROR with DISP_E_PARAMNOTFOUND, or VT_EMPTY),
// a ValueArray (valuearray.h) as a two-dimensional SAFEARRAY of VARIANTs
// counted from 1, its empty values VT_EMPTY.
// False, with why in `why`, for a value COM has no type for.
bool toVariant(const QVariant& value, VARIANT& out, EmptyValue empty, QString* why);

// Whether `argument` is the optional argument left out (VT_ERROR holding
// DISP_E_PARAMNOTFOUND, also by reference).
bool isMissingArgument(const VARIANT& argument);

// The value `variant` holds, behind VT_BYREF too: a BSTR as QString, whole
// numbers as int where they fit (else qlonglong, or qulonglong above it),
// other numbers (VT_R8, VT_R4, currency, dates, decimals) as double, never
// rounded, VT_BOOL as bool; VT_EMPTY, VT_NULL and VT_ERROR as an empty
// QVariant; a two-dimensional SAFEARRAY of VARIANTs as a ValueArray. False,
// with why in `why`, for objects, other arrays and the types that have no
// such value.
bool fromVariant(const VARIANT& variant, QVariant* value, QString* why);

}  // namespace harvelo::automation
