#include "cli/helpwords.h"

namespace harvelo {

// Both systems' words build everywhere, so that each is checked everywhere.
// cmd.exe pipes a file with "type"; nothing stops a run there with a status
// of its own.
HelpWords helpWords(CommandSystem system) {
    if (system == CommandSystem::Windows)
        return {
            Command::tr("INPUT - reads standard input (type data.txt | harvelo-convert - -o\n"
                        "data.xlsx); it needs -o, as does an INPUT that is not a regular file\n"
                        "(a named pipe). Nothing is converted when an output would replace an\n"
                        "input, another input's workbook, or anything but a regular file.\n"),
            Command::tr("Exit status: 0 when every input was converted, 1 when any failed (the\n"
                        "others are still converted, unless they share its workbook), 2 for\n"
                        "wrong usage.\n")};
    return {Command::tr("INPUT - reads standard input (cat data.txt | harvelo-convert - -o\n"
                        "data.xlsx); it needs -o, as does an INPUT that is not a regular file\n"
                        "(a named pipe, /dev/stdin). Nothing is converted when an output would\n"
                        "replace an input, another input's workbook, or anything but a regular\n"
                        "file.\n"),
            Command::tr("Exit status: 0 when every input was converted, 1 when any failed (the\n"
                        "others are still converted, unless they share its workbook) or was\n"
                        "stopped (SIGTERM), 2 for wrong usage.\n")};
}

}  // namespace harvelo
