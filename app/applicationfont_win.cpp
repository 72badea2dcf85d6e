#include "applicationfont.h"

// Windows' own default font is the one the form was laid out with.
void useFormFont() {}
