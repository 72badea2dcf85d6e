#pragma once

// A refusal's kind of failure across COM. Our face puts it into the
// EXCEPINFO of a refused call as an HRESULT of FACILITY_ITF (the codes an
// interface defines for itself), from a range of ours well above the 0x0200
// where such codes start, and our client takes it back from there; another
// server's HRESULT falls outside and stays a refusal of its own. Windows only.

#include "common/errorkind.h"

#include <windows.h>

namespace harvelo::automation {

constexpr unsigned kErrorKindBase = 0x4800;

inline HRESULT hresultOfFailure(harvelo::ErrorKind code) {
    if (code == harvelo::ErrorKind::None)
        code = harvelo::ErrorKind::Internal;
    return HRESULT(0x80000000u | (unsigned(FACILITY_ITF) << 16) |
                   (kErrorKindBase + unsigned(code)));
}

// The kind `hr` carries, or ErrorKind::None when it is not one of ours.
inline harvelo::ErrorKind failureOfHresult(HRESULT hr) {
    const unsigned bits = unsigned(hr);
    if (!(bits & 0x80000000u) || ((bits >> 16) & 0x1fff) != unsigned(FACILITY_ITF))
        return harvelo::ErrorKind::None;
    const unsigned code = bits & 0xffff;
    if (code <= kErrorKindBase ||
        code > kErrorKindBase + unsigned(harvelo::ErrorKind::InvalidArgument))  // the last kind
        return harvelo::ErrorKind::None;
    return harvelo::ErrorKind(code - kErrorKindBase);
}

}  // namespace harvelo::automation
