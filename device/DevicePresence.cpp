/*
 * Judges presence by the library's answer to Init alone, and unloads only a session that this
 * probe itself opened.
 */
#include "DevicePresence.h"

#include "CPOSDevice.h"

namespace korvel {

DevicePresence ProbeDevicePresence(CPOSDevice& channel) {
    int type = 0;
    int code = 0;
    if (channel.LibraryOpenArguments(type, code) != DR_SUCCESS) return DevicePresence::Unknown;
    const DeviceResult result = channel.Library().Init(type, code);
    if (result == DR_ALREADY_DONE) return DevicePresence::Present;
    // Other refusals count as Absent too, DR_BUSY and DR_TIMEOUT included.
    if (result != DR_SUCCESS) return DevicePresence::Absent;
    channel.Library().Unload(type, code);
    return DevicePresence::Present;
}

}  // namespace korvel
