#pragma once

#include "core/error.h"

#include <QString>

namespace harvelo {

// The error as the window shows it: what happened (with the source's line)
// and what can be done from the window, which writes beside the source.
QString windowErrorText(const harvelo::Error& error);

}  // namespace harvelo
