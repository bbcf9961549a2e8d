/*
 * Accepted connections sit in a list of owning pointers, so taking an entry out runs that
 * connection's destructor. Callers work with plain pointers, which stay usable until Remove,
 * Sweep, Clear or the pool's destructor drops the entry.
 */
#include "ConnectionPool.h"

#include <algorithm>

#include "DcnCommand.h"

namespace korvel {

CConnectionPool::~CConnectionPool() { Clear(); }

DcnConnection* CConnectionPool::Add(std::unique_ptr<DcnConnection> connection) {
    if (!connection) return nullptr;
    connections_.push_back(std::move(connection));
    return connections_.back().get();
}

CConnectionPool::Entries::const_iterator CConnectionPool::Find(const DcnConnection* connection) const {
    return std::ranges::find_if(connections_, [connection](const auto& held) { return held.get() == connection; });
}

bool CConnectionPool::Remove(const DcnConnection* connection) {
    const auto entry = Find(connection);
    // Find compares addresses only, so a pointer to a connection the pool does not hold is never
    // dereferenced.
    if (connection == nullptr || entry == connections_.end()) return false;
    connections_.erase(entry);
    return true;
}

void CConnectionPool::Broadcast(int parameter) {
    // Send results are ignored: the loop erases nothing while it iterates, and broken connections
    // stay listed until Sweep.
    for (const auto& connection : connections_) SendDcnCommand(*connection, DCN_NOTIFY, parameter);
}

void CConnectionPool::Sweep() {
    connections_.remove_if([](const auto& connection) { return !connection->IsOpen(); });
}

void CConnectionPool::Clear() { connections_.clear(); }

}  // namespace korvel
