/*
 * Tells CI from elsewhere by an exact match: CI=1 or CI=TRUE does not count.
 */
#include "testenvironment.h"

bool runsInCi() {
    return qgetenv("CI") == "true";
}
