#pragma once
// Whether the keyboard of a channel's image is connected, asked of the device
// library without a transfer: it opens and at once closes its session.
namespace korvel {

class CPOSDevice;

enum class DevicePresence { Unknown, Present, Absent };

// Unknown when the channel has no image or device type. A session that is
// already open means a device is there; it is left open.
DevicePresence ProbeDevicePresence(CPOSDevice& channel);

}  // namespace korvel
