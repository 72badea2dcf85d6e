/*
 * Gives helpText() its POSIX wording, with the SIGTERM note already broken across two lines.
 */
#include "helpwords.h"

#include "commandline.h"

HelpWords helpWords() {
    return {Command::tr("a named pipe, /dev/stdin"),
            QStringLiteral("cat data.txt | harvelo-convert - -o data.xlsx"),
            Command::tr(" or was stopped\n(SIGTERM)")};
}
