#pragma once

#include "common/standardoutput.h"
#include "core/texttable.h"
#include "core/valuesettings.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace harvelo {

// The translation context of harvelo-convert's own texts: its help, usage
// errors, refusals, hints and -v lines (Command::tr("...")).
class Command {
    Q_DECLARE_TR_FUNCTIONS(Command)
};

// What the user asked harvelo-convert to do.
struct CommandLine {
    enum class Action { Convert, Help, Version, UsageError };
    Action action = Action::Convert;
    QStringList inputs;  // "-" is standard input
    QString output;      // with several inputs, one workbook of them all; "-" is standard output
    bool verbose = false;
    bool quiet = false;
    harvelo::TextFormat format;
    bool delimiterGiven = false;
    // The programmatic identifier of the installed automation server that
    // writes the workbook (--server); empty: our own, in-process.
    QString server;
    // The installed server gets its cells one request each (--cell-by-cell),
    // not in blocks.
    bool cellByCell = false;
    QString error;  // for UsageError
};

using harvelo::standardStreamArgument;

// The system whose conventions the command line follows: on Windows /? asks
// for the help too.
enum class CommandSystem { Posix, Windows };
#ifdef Q_OS_WIN
constexpr CommandSystem kThisSystem = CommandSystem::Windows;
#else
constexpr CommandSystem kThisSystem = CommandSystem::Posix;
#endif

CommandLine parseCommandLine(const QStringList& arguments, CommandSystem system = kThisSystem);

}  // namespace harvelo
