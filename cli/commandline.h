#pragma once

#include <QString>
#include <QStringList>

// What the user asked harvelo-convert to do.
struct CommandLine {
    enum class Action { Convert, Help, Version, UsageError };
    Action action = Action::Convert;
    QStringList inputs;
    QString output;  // only with one input
    bool verbose = false;
    bool quiet = false;
    QString error;  // for UsageError
};

CommandLine parseCommandLine(const QStringList& arguments);
QString helpText();
