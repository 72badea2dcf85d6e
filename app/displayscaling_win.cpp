#include "displayscaling.h"

bool displayNamesLogicalDpi() {
    // Windows always has one: the display's scaling (LogPixels).
    return true;
}
