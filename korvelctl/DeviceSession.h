#pragma once
// One session of the device for apply and the inventory: a read of parts,
// or a write with its verify, with the packets counted; and what a read
// tells of the model the device holds.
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

// True when the device (an image read from it with the parts in
// `readParts`) keeps keys in slots the file's model has no key for: it holds
// another model's image. The protocol has no command that names the model,
// so this is all a device can tell; an erased keyboard fits any model.
bool HoldsAnotherModel(const DevConfigData& device, const DevConfigData& file, int readParts);

}  // namespace korvel::ctl
