#include "core/erroradvice.h"

#include "common/messages.h"

namespace harvelo {

namespace {

// The advice by kind: what both front ends say, or what each says (a null
// text: nothing). Those of one front end are in its translation context.
struct Advice {
    ErrorKind kind;
    const char* both;
    const char* window;
    const char* command;
};

const Advice kAdvice[] = {
    {ErrorKind::OutputFolderUnusable, nullptr,
     QT_TRANSLATE_NOOP("Window",
                       "move the text file to a folder that you may write to and convert it there"),
     QT_TRANSLATE_NOOP("Command", "choose a folder that exists and that you may write to")},
    {ErrorKind::OutputOpenElsewhere,
     QT_TRANSLATE_NOOP("Messages", "close it there and convert again"), nullptr, nullptr},
    {ErrorKind::DiskFull, nullptr, QT_TRANSLATE_NOOP("Window", "make room and convert again"),
     QT_TRANSLATE_NOOP("Command", "make room, or write it elsewhere")},
    {ErrorKind::OutOfMemory,
     QT_TRANSLATE_NOOP("Messages", "try a smaller file, or close other programs and convert again"),
     nullptr, nullptr},
    {ErrorKind::SystemOutOfMemory,
     QT_TRANSLATE_NOOP("Messages", "close other programs and convert again"), nullptr, nullptr},
    {ErrorKind::TooLargeToHold, QT_TRANSLATE_NOOP("Messages", "convert it in smaller parts"),
     nullptr, nullptr},
    // The window splits such a file itself.
    {ErrorKind::TooManyLines, nullptr, nullptr,
     QT_TRANSLATE_NOOP("Command", "--split puts the lines past it on further sheets")},
};

}  // namespace

QString errorAdvice(ErrorKind kind, FrontEnd frontEnd) {
    for (const Advice& advice : kAdvice) {
        if (advice.kind != kind)
            continue;
        if (advice.both)
            return Messages::tr(advice.both);
        const bool window = frontEnd == FrontEnd::Window;
        const char* text = window ? advice.window : advice.command;
        return text ? QCoreApplication::translate(window ? "Window" : "Command", text) : QString();
    }
    return QString();
}

}  // namespace harvelo
