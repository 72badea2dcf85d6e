#pragma once

#include <QString>
#include <QStringList>

namespace harvelo {

// "harvelo --convert FILE", what Explorer's verb on .txt files runs: the file
// to convert without the window; empty for anything else, which opens the
// window as before (Qt has already taken its own options, such as -platform).
QString fileToConvertWithoutWindow(const QStringList& arguments);

}  // namespace harvelo
