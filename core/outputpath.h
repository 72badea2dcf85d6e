#pragma once

#include <QString>

namespace harvelo {

// The output path for a source: a final ".txt" (any letter case) becomes
// ".xlsx"; any other path gets ".xlsx" appended, so the result never names
// the source itself. An empty path stays empty.
QString outputPathFor(const QString& sourcePath);

}  // namespace harvelo
