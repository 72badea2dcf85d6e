#pragma once

namespace harvelo {

class MainWindowForm;

// Names and descriptions of the form's widgets for screen readers, in the
// user's language. The visible texts stay as the form has them: a button
// keeps its face as its name (what a person sees is what they hear and say),
// and signs ("X", "-") get names in words.
void nameForAssistiveTechnology(const MainWindowForm& form);

}  // namespace harvelo
