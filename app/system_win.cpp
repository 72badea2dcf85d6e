// The Windows halves of app/'s units that take a few lines there.

#include "applicationfont.h"

// Windows' own default font is the one the form was laid out with.
void useFormFont() {}
