#pragma once
// One session of the device for apply and the inventory: a read of parts,
// or a write with its verify, with the packets counted.
#include <string>

#include "CPOSDevice.h"
#include "DevConfig.h"
#include "DeviceCommands.h"
#include "DeviceProgress.h"
#include "DeviceTransfer.h"
#include "PacketTrace.h"

namespace korvel::ctl {

class DeviceSession {
public:
    DeviceSession(DeviceConnection& connection, CDevConfig& image);

    TransferReport Run(const TransferRequest& request);
    int Packets() const;

private:
    PacketTraceLibrary trace_;
    SilentProgressSink progress_;
    CPOSDevice channel_;
};

}  // namespace korvel::ctl
