// The key table between image and device: slots 0..127 of four layers read,
// slots 0..111 written, each record with its used length only.
#include <algorithm>
#include <array>
#include <cstring>

#include "CPOSDevice.h"
#include "DevConfig.h"
#include "DeviceMessages.h"
#include "TransferAttempts.h"

namespace korvel {

namespace p = protocol;

namespace {

constexpr int KEY_TABLE_ATTEMPTS = 10;
constexpr std::u16string_view KEYBOARD_TABLE = u"Keyboard Table";

}  // namespace

bool CPOSDevice::ReadKeyboard() {
    cancelRequested = false;
    if (!CanTransfer()) return false;
    ReportPartText(IDS_READING_PART, KEYBOARD_TABLE);
    ReportRange(p::SLOTS_PER_LAYER - 1);
    DevConfigData& data = config->Data();
    const bool wholeTable = keyUnits == ALL_KEY_UNITS;
    const auto isRead = [&](int layer, int slot) { return wholeTable || HasKeySlot(keyUnits, layer, slot); };
    for (int layer = 0; layer < p::LAYERS; ++layer) {
        for (int slot = 0; slot < p::SLOTS_PER_LAYER; ++slot) {
            if (isRead(layer, slot)) data.keys[layer][slot] = KeyEntry{};
        }
    }
    config->modified = true;

    // The directory first: the used length of every slot in all four layers.
    std::array<std::array<std::uint8_t, p::LAYERS>, p::SLOTS_PER_LAYER> lengths{};
    AnswerBuffer answer{};
    for (int slot = 0; slot < p::SLOTS_PER_LAYER; ++slot) {
        if (!isRead(0, slot) && !isRead(1, slot) && !isRead(2, slot) && !isRead(3, slot)) continue;
        bool cancelled = false;
        const DeviceResult result = WithAttempts(KEY_TABLE_ATTEMPTS, [&] {
            cancelled = cancelled || cancelRequested;
            return cancelled ? DR_FAILED : QueryRecordLengths(slot, &answer);
        });
        if (cancelled) return false;
        if (result != DR_SUCCESS) return Fail();
        std::copy_n(answer.begin(), p::LAYERS, lengths[slot].begin());
        ReportPosition(slot + 1);
    }

    int used = 0;
    for (const auto& slot : lengths)
        used += static_cast<int>(std::count_if(slot.begin(), slot.end(), [](auto m) { return m != 0; }));
    ReportPartText(IDS_READING_PART, Text(IDS_KEYBOARD));
    ReportPosition(0);
    ReportRange(used);

    int position = 0;
    for (int layer = 0; layer < p::LAYERS; ++layer) {
        for (int slot = 0; slot < p::SLOTS_PER_LAYER; ++slot) {
            const int usedLength = lengths[slot][layer];
            if (usedLength == 0 || !isRead(layer, slot)) continue;
            // The directory counts two bytes less than the record holds.
            const int length = usedLength + 2;
            const DeviceResult result = WithAttempts(
                KEY_TABLE_ATTEMPTS, [&] { return ReadBlock(p::SlotAddress(layer, slot), length, answer); });
            if (result != DR_SUCCESS) return Fail();
            StoreReadRecord(data.keys[layer][slot].record, answer, length);
            ReportPosition(++position);
            if (cancelRequested) return false;
        }
    }
    return Complete();
}

bool CPOSDevice::WriteKeyboard() {
    cancelRequested = false;
    if (!CanTransfer() || !BeginTableWrite(&CPOSDevice::EraseKeyTable)) return false;
    const auto usedLengthToWrite = [this](int layer, int slot) {
        int usedLength = 0;
        config->GetKeyRecord(layer, slot, &usedLength);
        return HasKeySlot(keyUnits, layer, slot) ? usedLength : 0;
    };
    const int count = CountUsedRecords(p::LAYERS, p::KEY_SLOTS, usedLengthToWrite);
    if (count < 0) return false;
    ReportPartText(IDS_WRITING_PART, Text(IDS_KEYBOARD));
    ReportPosition(0);
    ReportRange(count);

    int position = 0;
    for (int layer = 0; layer < p::LAYERS && count > 0; ++layer) {
        for (int slot = 0; slot < p::KEY_SLOTS; ++slot) {
            const int usedLength = usedLengthToWrite(layer, slot);
            if (usedLength == 0) continue;
            const KeyRecord* record = config->GetKeyRecord(layer, slot, nullptr);
            const auto bytes = BytesOf(*record);
            const DeviceResult result = WithAttempts(KEY_TABLE_ATTEMPTS, [&] {
                return WriteBlockAt(bytes.data(), usedLength, p::SlotAddress(layer, slot));
            });
            if (result != DR_SUCCESS) return Fail();
            ReportPosition(++position);
            if (cancelRequested) return false;
        }
    }
    return Complete();
}

}  // namespace korvel
