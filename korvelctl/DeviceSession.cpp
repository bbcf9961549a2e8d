/*
 * Wires a device channel to a tracing wrapper around the connection's library, runs transfers on
 * it and derives the packet count from the trace text.
 */
#include "DeviceSession.h"

#include <algorithm>

namespace korvel::ctl {

// trace_ is declared before channel_, so it exists when channel_ is built on it and is destroyed
// after it.
DeviceSession::DeviceSession(DeviceConnection& connection, CDevConfig& image)
    : trace_(connection.Library()), channel_(trace_, DeviceCommandClock()) {
    channel_.Attach(&image);
    channel_.progressWindow = &progress_;
}

TransferReport DeviceSession::Run(const TransferRequest& request) {
    TransferObserver observer;
    return RunDeviceTransfer(channel_, DeviceCommandClock(), request, observer);
}

int DeviceSession::Packets() const {
    const std::string& text = trace_.Text();
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace korvel::ctl
