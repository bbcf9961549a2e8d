#include "DeviceSession.h"

#include <algorithm>
#include <vector>

#include "KeyArrangement.h"

namespace korvel::ctl {

namespace {

// The key slots of the file's model: those of its grid and those a new
// image gives a sound to.
std::vector<bool> ModelKeySlots(const DevConfigData& file) {
    std::vector<bool> slots(kDeviceKeySlots, false);
    for (int slot = 0; slot < std::min<int>(file.keyCount, kDeviceKeySlots); ++slot) slots[slot] = true;
    for (const KeyGridPlace& place : KeyGridPlaces(file)) {
        if (place.slot < kDeviceKeySlots) slots[place.slot] = true;
    }
    return slots;
}

}  // namespace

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

bool HoldsAnotherModel(const DevConfigData& device, const DevConfigData& file, int readParts) {
    if ((readParts & (1 << PART_KEYBOARD)) == 0) return false;
    const std::vector<bool> slots = ModelKeySlots(file);
    for (const auto& layer : device.keys) {
        for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
            if (!slots[slot] && KeyRecordUsedLength(layer[slot].record) != 0) return true;
        }
    }
    return false;
}

}  // namespace korvel::ctl
