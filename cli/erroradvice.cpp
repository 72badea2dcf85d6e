#include "erroradvice.h"

#include "commandline.h"

namespace {

// What to do next, from the command line; empty when the message says it.
QString advice(harvelo::ErrorKind kind) {
    using harvelo::ErrorKind;
    switch (kind) {
        case ErrorKind::OutputFolderUnusable:
            return Command::tr("choose a folder that exists and that you may write to");
        case ErrorKind::OutputOpenElsewhere:
            return Command::tr("close it there and convert again");
        case ErrorKind::DiskFull:
            return Command::tr("make room, or write it elsewhere");
        case ErrorKind::OutOfMemory:
            return Command::tr("try a smaller file, or close other programs and convert again");
        case ErrorKind::SystemOutOfMemory:
            return Command::tr("close other programs and convert again");
        case ErrorKind::TooLargeToHold:
            return Command::tr("convert it in smaller parts");
        case ErrorKind::TooManyLines:
            return Command::tr("--split puts the lines past it on further sheets");
        default:
            return QString();
    }
}

}  // namespace

QString commandErrorText(const harvelo::Error& error, bool verbose) {
    const QString text = error.withLine();
    // The details of an internal failure are where -v puts them: after this
    // line when -v was given.
    const bool internal = error.kind == harvelo::ErrorKind::Internal ||
                          error.kind == harvelo::ErrorKind::NoSuchMember;
    if (internal && !verbose && !error.detail.isEmpty())
        return text + Command::tr(" (-v shows the details)");
    const QString then = advice(error.kind);
    return then.isEmpty() ? text : text + QStringLiteral("; ") + then;
}
