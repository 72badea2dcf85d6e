#pragma once

#include <QFile>
#include <QString>

#include <cstdio>

// Opens standard input as a device, in binary mode, for INPUT "-".
bool openStandardInput(QFile& in);

// Puts a standard stream into binary mode where the system has another
// (Windows opens them in text mode, where a line feed would become CR LF).
void useBinaryMode(std::FILE* stream);

// Whether a standard stream is a terminal: where a workbook is no use on
// standard output, and where a progress bar belongs on standard error.
bool isTerminal(std::FILE* stream);

// Writes text as UTF-8.
void print(std::FILE* out, const QString& text);

// Writes one line of a message with its control characters shown escaped
// (\n, \t, \x1b): a file name can then neither break the line in two nor
// send the terminal a command.
void printLine(std::FILE* out, const QString& line);
