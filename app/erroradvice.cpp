#include "erroradvice.h"

#include "windowtexts.h"

namespace {

// What to do next, from the window; empty when the message says it.
QString advice(harvelo::ErrorKind kind) {
    using harvelo::ErrorKind;
    switch (kind) {
        case ErrorKind::OutputFolderUnusable:
            return Window::tr(
                "move the text file to a folder that you may write to and convert it there");
        case ErrorKind::OutputOpenElsewhere:
            return Window::tr("close it there and convert again");
        case ErrorKind::DiskFull:
            return Window::tr("make room and convert again");
        case ErrorKind::OutOfMemory:
            return Window::tr("try a smaller file, or close other programs and convert again");
        case ErrorKind::SystemOutOfMemory:
            return Window::tr("close other programs and convert again");
        case ErrorKind::TooLargeToHold:
            return Window::tr("convert it in smaller parts");
        default:
            return QString();
    }
}

}  // namespace

QString windowErrorText(const harvelo::Error& error) {
    const QString text = error.withLine();
    const QString then = advice(error.kind);
    return then.isEmpty() ? text : text + QStringLiteral("; ") + then;
}
