/*
 * Only the exact value "true" counts as CI; unset or "1" does not.
 */
#include "tests/support/testenvironment.h"

bool runsInCi() {
    return qgetenv("CI") == "true";
}
