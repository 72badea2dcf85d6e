/*
 * Keeps one process-wide table of server factories and their cell transfer modes, keyed by
 * lower-cased identifier, and each registry operation holds the same mutex while it uses that
 * table. Starting a server is a lookup followed by a call to the factory found, so an unknown
 * identifier and a failed start give different reasons.
 */
#include "automation/serverregistry.h"

#include <QHash>
#include <QMutex>

namespace harvelo::automation {

namespace {

QMutex& registryMutex() {
    static QMutex mutex;
    return mutex;
}

struct Entry {
    ServerFactory factory;
    CellTransfer transfer = CellTransfer::PerCell;
};

QHash<QString, Entry>& factories() {
    static QHash<QString, Entry> table;
    return table;
}

}  // namespace

void ServerRegistry::add(const QString& progId, ServerFactory factory, CellTransfer transfer) {
    QMutexLocker lock(&registryMutex());
    factories().insert(progId.toLower(), {std::move(factory), transfer});
}

CellTransfer ServerRegistry::cellTransfer(const QString& progId) {
    QMutexLocker lock(&registryMutex());
    // An unknown key yields a default Entry, hence PerCell.
    return factories().value(progId.toLower()).transfer;
}

void ServerRegistry::remove(const QString& progId) {
    QMutexLocker lock(&registryMutex());
    factories().remove(progId.toLower());
}

DispatchPtr ServerRegistry::create(const QString& progId, const ServerOptions& options,
                                   QString* error) {
    ServerFactory factory;
    {
        // The factory is copied out and runs unlocked: the mutex is not recursive, so a factory
        // that used the registry would deadlock.
        QMutexLocker lock(&registryMutex());
        factory = factories().value(progId.toLower()).factory;
    }
    QString why;
    DispatchPtr object = factory ? factory(options, &why) : nullptr;
    if (!factory)
        why = QStringLiteral("no server is registered under \"%1\"").arg(progId);
    else if (!object && why.isEmpty())
        why = QStringLiteral("the server \"%1\" could not be started").arg(progId);
    if (error)
        *error = object ? QString() : why;
    return object;
}

}  // namespace harvelo::automation
