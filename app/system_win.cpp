// The Windows halves of app/'s units that take a few lines there.

#include "app/applicationfont.h"

namespace harvelo {

// Windows' own default font is the one the form was laid out with.
void useFormFont() {}

}  // namespace harvelo
