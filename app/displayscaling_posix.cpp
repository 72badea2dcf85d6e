#include "app/displayscaling.h"

namespace harvelo {

bool displayNamesLogicalDpi() {
    // Only X11 leaves it out (displayscaling_linux.cpp).
    return true;
}

}  // namespace harvelo
