#pragma once

#include "commandline.h"

#include "core/formathint.h"

#include <QString>

// What --help prints, with the words of `system`.
QString helpText(CommandSystem system = kThisSystem);

// The hint's one line, naming the option that would read the file better;
// empty when `givenBy` already holds that option.
QString hintText(const harvelo::FormatHint& hint, const CommandLine& givenBy);
