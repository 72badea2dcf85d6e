#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

// All of standard input, as the text of INPUT "-".
harvelo::Result<QByteArray> readStandardInput();

// Copies a finished workbook to standard output, for "-o -". Every write is
// checked: a reader that went away or a full disk behind a redirection is an
// error, not a short workbook.
harvelo::Error copyToStandardOutput(const QString& path);

// Whether a standard stream is a terminal: where a workbook is no use on
// standard output, and where a progress bar belongs on standard error.
bool isTerminal(std::FILE* stream);
