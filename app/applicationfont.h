#pragma once

namespace harvelo {

// Makes the application's default font the one the form was laid out for,
// where the platform's own default is wider (the clock would not fit).
void useFormFont();

}  // namespace harvelo
