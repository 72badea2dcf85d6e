#pragma once

#include "common/errorkind.h"

#include <QString>

namespace harvelo {

// Who shows a failure: its advice names what that program offers.
enum class FrontEnd {
    Window,   // writes beside the text file; no options
    Command,  // may write elsewhere, and has --split and -v
};

// What to do next after a failure of `kind`, in the words of `frontEnd`
// (translated); empty when the message says it.
QString errorAdvice(ErrorKind kind, FrontEnd frontEnd);

}  // namespace harvelo
