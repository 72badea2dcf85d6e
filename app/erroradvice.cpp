#include "erroradvice.h"

#include "core/erroradvice.h"

QString windowErrorText(const harvelo::Error& error) {
    const QString text = error.withLine();
    const QString then = harvelo::errorAdvice(error.kind, harvelo::FrontEnd::Window);
    return then.isEmpty() ? text : text + QStringLiteral("; ") + then;
}
