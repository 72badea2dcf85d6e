/*
 * Returns the arguments unchanged and never sets an error text.
 */
#include "wildcards.h"

QStringList expandWildcards(const QStringList& arguments, QString*) {
    return arguments;
}
