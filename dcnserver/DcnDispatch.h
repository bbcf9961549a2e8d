#pragma once
// What the server does with a command a client sent. The window only logs
// the outcome and ends itself on DcnOutcome::StopServer.
#include "ConnectionPool.h"
#include "DcnCommand.h"

namespace korvel {

enum class DcnOutcome {
    Answered,     // request: the client got its answer
    Left,         // leave: answered, then removed (and deleted) from the pool
    StopServer,   // every client got "server stopping"; the server must end now
    Unsupported,  // a command only the server sends, or one not served
    Unknown,      // an id outside the command set
};

// `client` must be held by `pool`; after DcnOutcome::Left it is deleted.
DcnOutcome DispatchDcnCommand(const DcnCommand& command, DcnConnection& client, CConnectionPool& pool);

}  // namespace korvel
