/*
 * Wraps create() in a factory that holds its own copy of `progId`.
 */
#include "systemserver.h"

namespace automation {

ServerFactory SystemServers::factory(const QString& progId) {
    return [progId](const ServerOptions&, QString* error) { return create(progId, error); };
}

}  // namespace automation
