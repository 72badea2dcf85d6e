#include "displayscaling.h"

bool displayNamesLogicalDpi() {
    // Only X11 leaves it out (displayscaling_linux.cpp).
    return true;
}
