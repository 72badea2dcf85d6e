#pragma once

#include "core/error.h"

#include <QString>

namespace harvelo {

// The error's line as the command prints it: what happened (with the
// source's line) and what the command can do about it: another folder,
// --split, -v.
QString commandErrorText(const harvelo::Error& error, bool verbose);

}  // namespace harvelo
