#pragma once

#include "cli/console.h"

#include <QFile>
#include <QString>

#include <cstdio>

namespace harvelo {

// Opens standard input as a device, in binary mode, for INPUT "-".
bool openStandardInput(QFile& in);

// Writes text as UTF-8.
void print(std::FILE* out, const QString& text);

// `text` as a terminal may be given it: control characters shown escaped
// (\n, \t, \x1b), and so are the bytes of a name that are no UTF-8 (\xe9).
QString escapedForTerminal(const QString& text);

// Writes one line of a message with its control characters shown escaped
// (\n, \t, \x1b): a file name can then neither break the line in two nor
// send the terminal a command.
void printLine(std::FILE* out, const QString& line);

}  // namespace harvelo
