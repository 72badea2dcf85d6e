#pragma once

#include <QString>

// The words of the help that differ from one system to the next: what is not
// a regular file there, how a file is piped into a program, what stops a run.
// One file per platform: helpwords_posix.cpp, helpwords_win.cpp.
struct HelpWords {
    QString notRegularFile;  // "a named pipe, /dev/stdin"
    QString pipeExample;     // "cat data.txt | harvelo-convert - -o data.xlsx"
    QString stopped;         // " or was stopped (SIGTERM)", or nothing
};

HelpWords helpWords();
