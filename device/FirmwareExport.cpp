/*
 * Patches a firmware file in memory and writes the result in one go. The source is loaded whole,
 * the channel builds the chosen parts, and each part is copied to its device-memory address, used
 * directly as a file offset. The two header bytes are stamped last. The target is not touched
 * until every earlier step has succeeded.
 */
#include "FirmwareExport.h"

#include <algorithm>
#include <span>

#include "CDataBuffer.h"
#include "CPOSDevice.h"
#include "ConfigMessages.h"
#include "DevConfig.h"
#include "DeviceMessages.h"
#include "FileIO.h"
#include "FirmwareFamily.h"

namespace korvel {

namespace p = protocol;

namespace {

// One past the last stamped byte: 0x1001 + 1 = 0x1002, the smallest source that holds both header
// bytes.
constexpr std::size_t HEADER_END = FIRMWARE_DEVICE_ID_OFFSET + 1;

FirmwareExportResult Failure(int messageId = 0, std::filesystem::path path = {}, std::error_code error = {}) {
    return {false, messageId, std::move(path), error};
}

// Copies a part to its offset; false when the target is too small for it.
bool Place(CDataBuffer& target, std::size_t offset, const CDataBuffer& part) {
    const auto length = static_cast<std::size_t>(part.UsedLength());
    // A part may end exactly at the target's end. The copy overwrites bytes in place, so the file
    // keeps its length.
    if (offset + length > static_cast<std::size_t>(target.UsedLength())) return false;
    std::copy_n(part.Data(), length, target.Data() + offset);
    return true;
}

// The device-memory images of the chosen parts.
struct BuiltParts {
    CDataBuffer keyLayers[p::LAYERS];
    CDataBuffer msr;
    CDataBuffer keylockSets[kKeylockSetCount];
};

bool BuildParts(CPOSDevice& channel, const FirmwareParts& parts, BuiltParts& built) {
    // The part's flag is in the loop condition, so an unchosen part is not built.
    // ExportFirmwareImage tests the same flags before it places anything.
    for (int layer = 0; parts.keyboard && layer < p::LAYERS; ++layer) {
        if (!channel.BuildKeyLayerImage(built.keyLayers[layer], layer)) return false;
    }
    if (parts.msr && !channel.BuildMsrImage(built.msr)) return false;
    for (int set = 0; parts.keylock && set < kKeylockSetCount; ++set) {
        if (!channel.BuildKeylockImage(built.keylockSets[set], set)) return false;
    }
    return true;
}

}  // namespace

std::uint8_t FirmwareFunctionsOf(std::uint8_t imageFunctions) {
    // Bits other than these four are dropped; keyboard with tone gives 0x01 \| 0x08 = 0x09.
    std::uint8_t functions = 0;
    if (imageFunctions & FN_KEYBOARD) functions |= FW_KEYBOARD;
    if (imageFunctions & FN_MSR) functions |= FW_MSR;
    if (imageFunctions & FN_KEYLOCK) functions |= FW_KEYLOCK;
    if (imageFunctions & FN_TONE) functions |= FW_TONE;
    return functions;
}

FirmwareExportResult ExportFirmwareImage(CPOSDevice& channel, const FirmwareExportRequest& request) {
    if (channel.config == nullptr) return Failure(IDS_INVALID_DATA);
    const ReadResult source = ReadWholeFile(request.source, FIRMWARE_MAX_SOURCE_SIZE);
    switch (source.status) {
    case ReadStatus::Ok: break;
    case ReadStatus::CannotOpen: return Failure(IDS_CANNOT_OPEN_FILE, request.source, source.error);
    case ReadStatus::TooLarge: return Failure(IDS_SOURCE_TOO_BIG, request.source);
    case ReadStatus::ShortRead: return Failure(IDS_SOURCE_NOT_LOADED, request.source);
    }
    CDataBuffer image;
    if (!image.Assign(static_cast<std::int32_t>(source.bytes.size()), source.bytes.data())) {
        return Failure(IDS_OUT_OF_MEMORY, request.source);
    }

    BuiltParts built;
    if (!BuildParts(channel, request.parts, built)) return Failure();
    // A source too small for any area that is written is refused.
    bool placed = source.bytes.size() >= HEADER_END;
    for (int layer = 0; request.parts.keyboard && layer < p::LAYERS; ++layer) {
        // Once placed is false, the short circuit skips the remaining copies. Layer 1 goes to
        // 0xA000 + 0x1000 = 0xB000.
        placed = placed && Place(image, p::SlotAddress(layer, 0), built.keyLayers[layer]);
    }
    if (request.parts.msr) placed = placed && Place(image, p::MSR_BASE, built.msr);
    for (int set = 0; request.parts.keylock && set < kKeylockSetCount; ++set) {
        // A set lies behind the 112 key slots of the layer with its number: set 1 starts at 0xB000
        // + 32 * 112 = 0xBE00.
        placed = placed && Place(image, p::SlotAddress(set, p::KEYLOCK_FIRST_SLOT), built.keylockSets[set]);
    }
    if (!placed) return Failure();
    // Taken from the request as given, not derived from the parts placed above.
    image.Data()[FIRMWARE_FUNCTIONS_OFFSET] = request.functions;
    image.Data()[FIRMWARE_DEVICE_ID_OFFSET] = FindFirmwareFamily(channel.config->Data().modelId).familyDeviceId;

    std::error_code error;
    const std::span<const std::uint8_t> bytes(image.Data(), static_cast<std::size_t>(image.UsedLength()));
    // A failed write of whatever kind is shown with the cannot-open message, and the system error
    // tells the cause.
    if (!WriteFileAtomically(request.target, bytes, error)) return Failure(IDS_CANNOT_OPEN_FILE, request.target, error);
    return {true, 0, {}, {}};
}

}  // namespace korvel
