/*
 * Joins the error's text and the window's advice with "; ", or gives the text alone without
 * advice.
 */
#include "app/erroradvice.h"

#include "core/erroradvice.h"

namespace harvelo {

QString windowErrorText(const harvelo::Error& error) {
    const QString text = error.withLine();
    const QString then = harvelo::errorAdvice(error.kind, harvelo::FrontEnd::Window);
    return then.isEmpty() ? text : text + QStringLiteral("; ") + then;
}

}  // namespace harvelo
