#include "app/displayscaling.h"

namespace harvelo {

bool displayNamesLogicalDpi() {
    // Windows always has one: the display's scaling (LogPixels).
    return true;
}

}  // namespace harvelo
