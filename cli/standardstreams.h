#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QString>

// All of standard input, as the text of INPUT "-".
harvelo::Result<QByteArray> readStandardInput();

// Copies a finished workbook to standard output, for "-o -". Every write is
// checked: a reader that went away or a full disk behind a redirection is an
// error, not a short workbook.
harvelo::Error copyToStandardOutput(const QString& path);

// Whether standard output is a terminal, where a workbook is no use.
bool standardOutputIsTerminal();
