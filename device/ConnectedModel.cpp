/*
 * Judges from two separate signs whether a device belongs to another model than an image. The
 * firmware text is split into words, and the first that reads as a key count is compared with the
 * image's; a read-back image is searched for used keys outside the slots of the file's model. A
 * missing sign gives false, so a device that tells nothing raises no alarm.
 */
#include "ConnectedModel.h"

#include <algorithm>
#include <vector>

#include "DeviceTransfer.h"
#include "KeyArrangement.h"

namespace korvel {

namespace {

constexpr std::u16string_view kWordSeparators = u" =\t";

std::optional<int> KeyCountWord(std::u16string_view word) {
    if (word.size() < 2 || (word.back() != u'K' && word.back() != u'k')) return std::nullopt;
    int count = 0;
    for (const char16_t c : word.substr(0, word.size() - 1)) {
        if (c < u'0' || c > u'9') return std::nullopt;
        count = count * 10 + (c - u'0');
        // Tested after each digit, so a long run of digits is refused before count can overflow.
        if (count > kDeviceKeySlots) return std::nullopt;
    }
    if (count < 1) return std::nullopt;
    return count;
}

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

std::optional<int> FirmwareKeyCount(std::u16string_view firmwareVersion) {
    std::size_t start = firmwareVersion.find_first_not_of(kWordSeparators);
    while (start != std::u16string_view::npos) {
        const std::size_t end = firmwareVersion.find_first_of(kWordSeparators, start);
        const std::u16string_view word =
            firmwareVersion.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
        // The first fitting word wins: in "Ver=1.0 112K" the words "Ver" and "1.0" do not end in
        // K, and "112K" gives 112.
        if (const std::optional<int> count = KeyCountWord(word)) return count;
        if (end == std::u16string_view::npos) break;
        start = firmwareVersion.find_first_not_of(kWordSeparators, end);
    }
    return std::nullopt;
}

bool ReportsAnotherModel(const DevConfigData& image, std::u16string_view firmwareVersion) {
    const std::optional<int> reported = FirmwareKeyCount(firmwareVersion);
    return reported && *reported != image.keyCount;
}

bool HoldsAnotherModel(const DevConfigData& device, const DevConfigData& file, int readParts) {
    // Without the keyboard part, device.keys does not come from the device and proves nothing.
    if ((readParts & (1 << PART_KEYBOARD)) == 0) return false;
    const std::vector<bool> slots = ModelKeySlots(file);
    for (const auto& layer : device.keys) {
        for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
            if (!slots[slot] && KeyRecordUsedLength(layer[slot].record) != 0) return true;
        }
    }
    return false;
}

}  // namespace korvel
