#pragma once

#include <QCoreApplication>

namespace harvelo {

// The translation context of what a conversion reports to a person: the
// reasons of core/, xlsx/, spreadsheet/ and common/ (Messages::tr("...")).
// The front ends word their own texts in theirs ("Command", "Window"); all of
// them are translated in translations/harvelo_vi.ts.
class Messages {
    Q_DECLARE_TR_FUNCTIONS(Messages)
};

}  // namespace harvelo
