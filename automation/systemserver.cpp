/*
 * Wraps the start of a system server as a factory, ignoring the options.
 */
#include "automation/systemserver.h"

namespace harvelo::automation {

ServerFactory SystemServers::factory(const QString& progId) {
    return [progId](const ServerOptions&, QString* error) { return create(progId, error); };
}

}  // namespace harvelo::automation
