// korvelctl info --json: what an inventory run collects of a terminal's
// keyboard: the firmware version, which parts hold data and a checksum of
// each part as the device holds it (equal on two devices that hold the same
// configuration). The protocol has no command that names the model; with a
// file, the report says whether the device's keys fit the file's model.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "Command.h"
#include "ConfigArguments.h"
#include "ConnectedModel.h"
#include "Crc32.h"
#include "DeviceCommands.h"
#include "DeviceHeldImage.h"
#include "DeviceInventory.h"
#include "DeviceMessages.h"
#include "DeviceSession.h"
#include "DeviceTimeLimit.h"
#include "EscapedText.h"
#include "JsonReports.h"
#include "ModelCatalogue.h"
#include "TextFiles.h"
#include "TextUtf16.h"

namespace korvel::ctl {

namespace {

using Json = ReportJson;

constexpr std::uint8_t ERASED = 0xFF;
// The keys of the parts in the JSON, indexed by part number, so their order has to follow the
// PART_ constants.
constexpr const char* kPartWords[] = {"keyboard", "msr", "keylock"};

// Without a file: an image of no model, opened as a USB keyboard of MSR
// layout 2, with all three parts to read.
std::unique_ptr<CDevConfig> BlankImage() {
    // Everything not set here is zero. The functions name all three parts, in step with
    // PART_MASK_ALL, which the caller reads when there is no file.
    DevConfigData data{};
    data.functions = FN_KEYBOARD | FN_MSR | FN_KEYLOCK;
    data.interfaceType = INTERFACE_USB;
    data.msrLayout = MSR_LAYOUT_2;
    return std::make_unique<CDevConfig>(data);
}

// Takes the field by reference, so that an array keeps its full size in sizeof and is not reduced
// to a pointer. The sum covers the bytes as they lie in memory; changing the layout of such a
// field changes the checksums of unchanged devices. Eight digits with leading zeros and the
// terminator make up the nine characters: 0x1A2B gives "00001a2b".
template <typename Field>
std::string Checksum(const Field& field) {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", Crc32(reinterpret_cast<const std::uint8_t*>(&field), sizeof field));
    return text;
}

// Looks at the record of an entry alone; one byte other than zero is enough.
bool AnyRecord(const KeyEntry* entries, int count) {
    for (int i = 0; i < count; ++i) {
        const KeyRecord& record = entries[i].record;
        if (std::any_of(BytesOf(record).begin(), BytesOf(record).end(), [](std::uint8_t b) { return b != 0; })) {
            return true;
        }
    }
    return false;
}

bool HoldsData(const DevConfigData& held, int part) {
    switch (part) {
    case PART_KEYBOARD:
        for (const auto& layer : held.keys) {
            if (AnyRecord(layer, kDeviceKeySlots)) return true;
        }
        return false;
    case PART_MSR:
        // An erased MSR area reads back as 0xFF.
        for (const MsrTrackSettings& track : held.tracks) {
            for (const std::uint8_t b : track.prefixBlock)
                if (b != ERASED) return true;
            for (const std::uint8_t b : track.suffixBlock)
                if (b != ERASED) return true;
        }
        return false;
    default:
        for (const auto& set : held.keylocks) {
            if (AnyRecord(set, kKeylockRecordsPerSet)) return true;
        }
        return false;
    }
}

// Covers the whole field, which can be more than HoldsData looks at, so the two answers are
// independent of each other.
std::string PartChecksum(const DevConfigData& held, int part) {
    switch (part) {
    case PART_KEYBOARD: return Checksum(held.keys);
    case PART_MSR: return Checksum(held.tracks);
    default: return Checksum(held.keylocks);
    }
}

Json FailureJson(std::string_view step, std::string_view message) {
    Json json = ReportHead(kInfoReportSchemaVersion);
    json["firmware"] = "";
    json["failed"] = true;
    json["step"] = step;
    json["message"] = message;
    json["packets"] = 0;
    json["seconds"] = 0.0;
    return json;
}

// The report of a failure before the device was reached: what went to the
// error stream is its message.
int Failed(const CommandContext& context, std::string_view step, int exitCode) {
    context.out << ReportText(FailureJson(step, context.messages.Errors())) << '\n';
    return exitCode;
}

}  // namespace

std::string InventoryFailureJson(std::string_view step, std::string_view message) {
    return ReportText(FailureJson(step, message));
}

int RunDeviceInventory(const CommandContext& context) {
    const auto started = std::chrono::steady_clock::now();
    CModelCatalogue catalogue;
    if (!LoadEditionCatalogue(context, catalogue)) return Failed(context, "usage", kExitError);
    if (ModelCatalogue().empty()) TheModelCatalogue() = catalogue;
    const bool fromFile = !context.args.positional.empty();
    std::unique_ptr<CDevConfig> file;
    if (fromFile) {
        LoadedImage loaded = LoadImageOrText(context, context.args.positional[0], catalogue);
        if (!loaded.image) return Failed(context, "file", kExitError);
        file = std::move(loaded.image);
    } else {
        file = BlankImage();
    }
    const int parts = fromFile ? SelectedDeviceParts(context, *file) : PartsOptionMask(context, PART_MASK_ALL);
    if (parts < 0) return Failed(context, "usage", kExitError);
    const auto limit = DeviceTimeLimitOption(context);
    if (!limit) return Failed(context, "usage", kExitError);
    const std::unique_ptr<DeviceConnection> connection = ConnectDevice(context);
    if (!connection) return Failed(context, "open", kExitError);

    CDevConfig device(file->Data());
    DeviceSession session(*connection, device);
    TransferReport read;
    {
        const DeviceTimeLimit watch(*limit, [&] {
            Json expired = FailureJson("read", DeviceTimeLimitText(*limit));
            expired["seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            context.out << ReportText(expired) << '\n';
            context.out.flush();
            return kExitRefused;
        });
        read = session.Run({true, parts, false});
    }
    Json json = ReportHead(kInfoReportSchemaVersion);
    json["firmware"] = DeviceSentText(read.open.firmwareVersion);
    int exitCode = kExitOk;
    if (read.outcome != TransferOutcome::Succeeded) {
        json["failed"] = true;
        json["step"] = read.open.opened ? "read" : "open";
        std::string message = read.open.opened ? TransferPartName(read.failedPart) + " failed"
                                               : DeviceTextLine(IDS_FAILED_TO_OPEN_DEVICE) + " : " +
                                                     DeviceTextLine(ResultMessageId(read.open.lastResult));
        if (const std::string library = connection->LastError(); !library.empty()) message += " (" + library + ")";
        json["message"] = EscapeControlCharacters(message);
        exitCode = read.open.opened ? kExitRefused : kExitError;
    } else {
        json["failed"] = false;
        if (fromFile) {
            json["model"] = {
                {"id", file->Data().modelId}, {"name", ToUtf8(file->Data().ModelName())}, {"from", "file"}};
            json["fitsModel"] = !HoldsAnotherModel(device.Data(), file->Data(), parts);
        } else {
            json["model"] = nullptr;  // the device cannot name it
        }
        const DevConfigData held = AsReadFromDevice(device.Data(), parts, file->Data().msrLayout);
        Json partsJson = Json::object();
        for (int part = PART_KEYBOARD; part < TRANSFER_PART_COUNT; ++part) {
            if ((parts & (1 << part)) == 0) continue;
            partsJson[kPartWords[part]] = {{"holdsData", HoldsData(held, part)}, {"crc32", PartChecksum(held, part)}};
        }
        json["parts"] = partsJson;
    }
    json["packets"] = session.Packets();
    json["seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    context.out << ReportText(json) << '\n';
    return exitCode;
}

}  // namespace korvel::ctl
