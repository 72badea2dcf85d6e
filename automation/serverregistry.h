#pragma once

#include "dispatch.h"

#include <functional>

namespace automation {

// Creates a server's top-level object, or returns null and says why.
using ServerFactory = std::function<DispatchPtr(QString* error)>;

// The servers this process can start, by programmatic identifier (letter case
// ignored). A test registers a recording server in place of the real one.
namespace ServerRegistry {
void add(const QString& progId, ServerFactory factory);
void remove(const QString& progId);
DispatchPtr create(const QString& progId, QString* error);
}  // namespace ServerRegistry

}  // namespace automation
