#include "DcnDispatch.h"

namespace korvel {

DcnOutcome DispatchDcnCommand(const DcnCommand& command, DcnConnection& client, CConnectionPool& pool) {
    switch (command.id) {
    case DCN_REQUEST: SendDcnCommand(client, DCN_REQUEST_ANSWER, 0); return DcnOutcome::Answered;
    case DCN_LEAVE:
        SendDcnCommand(client, DCN_LEAVE_ANSWER, 0);
        pool.Remove(&client);
        return DcnOutcome::Left;
    case DCN_STOP_SERVER: pool.Broadcast(DCN_SERVER_STOPPING); return DcnOutcome::StopServer;
    case DCN_REQUEST_ANSWER:
    case DCN_LEAVE_ANSWER:
    case DCN_NOTIFY:
    case DCN_RESERVED: return DcnOutcome::Unsupported;
    default: return DcnOutcome::Unknown;
    }
}

}  // namespace korvel
