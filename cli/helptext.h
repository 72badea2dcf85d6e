#pragma once

#include "cli/commandline.h"
#include "core/formathint.h"
#include "core/valuereading.h"

#include <QString>

namespace harvelo {

// What --help prints, with the words of `system`.
QString helpText(CommandSystem system = kThisSystem);

// The hint's one line, naming the option that would read the file better;
// empty when `givenBy` already holds that option.
QString hintText(const harvelo::FormatHint& hint, const CommandLine& givenBy);

// What -v says of how a source's columns were read: "numbers with a decimal
// comma in C, E; dates day first in G"; empty when no column's fields said.
QString readingText(const harvelo::TableReading& reading);
// The hint for a column whose fields said both conventions.
QString conflictText(const harvelo::ReadingConflict& conflict);

}  // namespace harvelo
