#pragma once
// Every client connection of the server, in the order of acceptance. The pool
// owns the connections: removing one deletes it, which closes it.
#include <cstddef>
#include <list>
#include <memory>

#include "DcnConnection.h"

namespace korvel {

class CConnectionPool {
public:
    CConnectionPool() = default;
    CConnectionPool(const CConnectionPool&) = delete;
    CConnectionPool& operator=(const CConnectionPool&) = delete;
    virtual ~CConnectionPool();

    // Appends an accepted connection and returns it; null adds nothing.
    DcnConnection* Add(std::unique_ptr<DcnConnection> connection);

    // Deletes the connection and unlinks it; false when the pool does not hold
    // it. After a true result the caller must not touch the connection again.
    bool Remove(const DcnConnection* connection);

    // Sends notification 5 with `parameter` to every connection in order;
    // a failing send does not stop the others.
    void Broadcast(int parameter);

    // Removes the connections that a failed send or receive found broken.
    void Sweep();

    void Clear();

    std::size_t Count() const { return connections_.size(); }

private:
    using Entries = std::list<std::unique_ptr<DcnConnection>>;
    Entries::const_iterator Find(const DcnConnection* connection) const;

    Entries connections_;
};

}  // namespace korvel
