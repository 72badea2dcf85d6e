#include "helpwords.h"

#include "commandline.h"

// cmd.exe pipes a file with "type"; nothing stops a run there with a status
// of its own.
HelpWords helpWords() {
    return {Command::tr("a named pipe"),
            QStringLiteral("type data.txt | harvelo-convert - -o data.xlsx"), QString()};
}
