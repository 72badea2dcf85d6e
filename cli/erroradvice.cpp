#include "cli/erroradvice.h"

#include "cli/commandline.h"
#include "core/erroradvice.h"

namespace harvelo {

QString commandErrorText(const harvelo::Error& error, bool verbose) {
    const QString text = error.withLine();
    // The details of an internal failure are where -v puts them: after this
    // line when -v was given.
    const bool internal = error.kind == harvelo::ErrorKind::Internal ||
                          error.kind == harvelo::ErrorKind::NoSuchMember;
    if (internal && !verbose && !error.detail.isEmpty())
        return text + Command::tr(" (-v shows the details)");
    const QString then = harvelo::errorAdvice(error.kind, harvelo::FrontEnd::Command);
    return then.isEmpty() ? text : text + QStringLiteral("; ") + then;
}

}  // namespace harvelo
