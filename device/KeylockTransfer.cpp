// The keylock table between image and device: positions 0..7 of four sets in
// slots 112..119 of the layers.
#include <array>
#include <cstring>

#include "CPOSDevice.h"
#include "DevConfig.h"
#include "DeviceMessages.h"

namespace korvel {

namespace p = protocol;

namespace {

constexpr int DIRECTORY_RANGE = 7;

}  // namespace

// Reads like the keyboard, directory first and then records, but a single failed request ends it,
// as no request is repeated.
bool CPOSDevice::ReadKeylock() {
    cancelRequested = false;
    if (!CanTransfer()) return false;
    const std::u16string text = FormatWithText(Text(IDS_READING_PART), Text(IDS_KEYLOCK));
    ReportText(text);
    ReportRange(DIRECTORY_RANGE);
    DevConfigData& data = config->Data();
    // Records that the device reports as empty are skipped below, so they have to be zero
    // beforehand. The image counts as modified from here on, even if the read then fails.
    std::memset(data.keylocks, 0, sizeof(data.keylocks));
    config->modified = true;

    std::array<std::array<std::uint8_t, p::LAYERS>, p::KEYLOCK_POSITIONS> lengths{};
    AnswerBuffer answer{};
    for (int position = 0; position < p::KEYLOCK_POSITIONS; ++position) {
        if (cancelRequested) return false;
        // Position 3 is slot KEYLOCK_FIRST_SLOT + 3. The answer has one length for each layer, and
        // the set number serves as the layer.
        if (QueryRecordLengths(p::KEYLOCK_FIRST_SLOT + position, &answer) != DR_SUCCESS) return Fail();
        std::copy_n(answer.begin(), p::LAYERS, lengths[position].begin());
        ReportPosition(position + 1);
    }

    int used = 0;
    for (const auto& sets : lengths) {
        for (const std::uint8_t length : sets) used += length != 0 ? 1 : 0;
    }
    ReportText(text);
    ReportPosition(0);
    ReportRange(used);

    int progress = 0;
    for (int set = 0; set < kKeylockSetCount; ++set) {
        for (int position = 0; position < p::KEYLOCK_POSITIONS; ++position) {
            // The settings record is always fetched whole. Of it the image
            // keeps the bytes a keylock write sends, when the device holds
            // any: dropping them would lose the user's settings (the notify
            // on reset) through a write and a read.
            const bool settingsRecord = position == kKeylockSettingsPosition;
            const int usedLength = lengths[position][set];
            if (!settingsRecord && usedLength == 0) continue;
            // An ordinary record with a directory length of 6 is read as 8 bytes, the same
            // two-byte difference as in the key table.
            const int length = settingsRecord ? p::SLOT_SIZE : usedLength + 2;
            if (ReadBlock(p::SlotAddress(set, p::KEYLOCK_FIRST_SLOT + position), length, answer) != DR_SUCCESS) {
                return Fail();
            }
            if (!settingsRecord) {
                // Only the bytes that were requested are stored.
                StoreReadRecord(data.keylocks[set][position].record, answer, length);
            } else if (usedLength != 0) {
                // The length comes from the image's own record, cleared above, and its position,
                // not from the directory. With a directory length of 0 the fetched bytes are
                // dropped and the record stays zero.
                StoreReadRecord(data.keylocks[set][position].record, answer,
                                KeylockRecordUsedLength(data.keylocks[set][position].record, position));
            }
            ReportPosition(++progress);
            if (cancelRequested) return false;
        }
    }
    return Complete();
}

// Follows the keyboard write: the erase step through BeginTableWrite, a count for the progress
// range, then one write per used record. There are no repeated attempts, so the first failed write
// ends it.
bool CPOSDevice::WriteKeylock() {
    cancelRequested = false;
    if (!CanTransfer() || !BeginTableWrite(&CPOSDevice::EraseKeylockTable)) return false;
    // Asks GetKeylockRecord for the same lengths as the loop below, so the range and the steps
    // agree.
    const int count = CountUsedRecords(kKeylockSetCount, p::KEYLOCK_POSITIONS, [this](int set, int position) {
        int usedLength = 0;
        config->GetKeylockRecord(position, &usedLength, set);
        return usedLength;
    });
    if (count < 0) return false;
    ReportPartText(IDS_WRITING_PART, Text(IDS_KEYLOCK));
    ReportPosition(0);
    ReportRange(count);

    int progress = 0;
    for (int set = 0; set < kKeylockSetCount; ++set) {
        for (int position = 0; position < p::KEYLOCK_POSITIONS; ++position) {
            int usedLength = 0;
            KeyRecord* record = config->GetKeylockRecord(position, &usedLength, set);
            if (usedLength == 0) continue;
            // Set after the length was taken and before the bytes are, so the mark goes out with
            // the record while the number of bytes sent stays as computed.
            record->options |= p::KEYLOCK_RECORD_MARK;
            // Whatever BytesOf returns lives until the end of this condition, which covers the
            // whole WriteBlockAt call; the pointer must not be kept beyond it.
            if (WriteBlockAt(BytesOf(*record).data(), usedLength,
                             p::SlotAddress(set, p::KEYLOCK_FIRST_SLOT + position)) != DR_SUCCESS) {
                return Fail();
            }
            ReportPosition(++progress);
            // The record just sent is complete, but the positions and sets after it have not been
            // written.
            if (cancelRequested) return false;
        }
    }
    return Complete();
}

}  // namespace korvel
