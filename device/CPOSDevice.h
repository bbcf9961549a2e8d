#pragma once
// The channel to one connected device: opens the device library for the model
// of a configuration image, exchanges command packets, decodes PS/2 answers,
// moves the image's parts to and from the device, and lays them out as they
// stand in device memory for firmware images.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Clock.h"
#include "DeviceLibrary.h"
#include "DeviceProtocol.h"
#include "DeviceResult.h"
#include "KeyUnits.h"

namespace korvel {

class CDataBuffer;
class CDevConfig;
struct KeyRecord;
class DeviceProgressSink;

using AnswerBuffer = std::array<std::uint8_t, protocol::LONG_ANSWER>;
// Loads a text of the string table by number (DeviceMessages.h).
using StringLoader = std::function<std::u16string(int messageId)>;

class CPOSDevice {
public:
    // The texts come from the program's own English strings unless the
    // program gives its active resources.
    CPOSDevice(DeviceLibrary& library, Clock& clock, StringLoader strings = {});
    virtual ~CPOSDevice() = default;

    CPOSDevice(const CPOSDevice&) = delete;
    CPOSDevice& operator=(const CPOSDevice&) = delete;

    // The device type for an image's interfaceType: PS/2 and USB, else none.
    static int DeviceTypeForInterface(int interfaceType);
    // Sets `config` and the matching `deviceType`.
    void Attach(CDevConfig* image);

    // The device type and device code that Open gives the library.
    DeviceResult LibraryOpenArguments(int& type, int& code) const;

    // Basic operations.
    DeviceResult Transact(const std::uint8_t* command, int commandLength, std::uint8_t* answer, int* answerLength,
                          int timeoutMs);
    DeviceResult Open();
    DeviceResult Close();
    std::u16string GetFirmwareVersion();
    static bool FormatFirmwareVersion(std::u16string& text);
    DeviceResult SetKeyboardLanguage(int language);
    DeviceResult QueryRecordLengths(int slot, AnswerBuffer* answer);
    DeviceResult WriteBlock(const std::uint8_t* data, int length, int addressHigh, int addressLow);
    DeviceResult EraseKeyTable();
    DeviceResult EraseKeylockTable();
    DeviceResult FinishSession(int msrLayout);
    // The first refusal of its two commands.
    DeviceResult FinishWrite();

    // Transfers: true on success, false on failure or cancellation.
    bool ReadKeyboard();
    bool ReadMsr();
    bool ReadKeylock();
    bool WriteKeyboard();
    bool WriteMsrLayout1();
    bool WriteMsrLayout2();
    bool WriteKeylock();

    // Firmware image builders: replace the buffer's content; true on success.
    bool BuildMsrImage(CDataBuffer& buffer);
    bool BuildKeyLayerImage(CDataBuffer& buffer, int layer);
    bool BuildKeylockImage(CDataBuffer& buffer, int set);

    DeviceLibrary& Library() { return library_; }

    DeviceProgressSink* progressWindow = nullptr;  // not owned
    // Written by the user-interface thread, polled by the worker between blocks.
    std::atomic<bool> cancelRequested{false};
    int deviceType = DEVICE_TYPE_NONE;
    CDevConfig* config = nullptr;  // not owned
    // The key units that a keyboard write erases and writes and a keyboard
    // read reads; the other units stay as the device holds them, and as the
    // image holds them. Only the whole table's read includes slots 112..127.
    KeyUnitMask keyUnits = ALL_KEY_UNITS;

private:
    // Sends a packet whose answer nobody reads.
    DeviceResult SendPacket(const std::uint8_t* packet, int length, int answerCapacity, int timeoutMs);
    DeviceResult Send(const protocol::Command& command, int answerCapacity, int timeoutMs);
    DeviceResult Send(const protocol::Command& command, AnswerBuffer& answer, int& answerLength, int timeoutMs);
    // Reads `length` bytes at a device address into a zeroed buffer.
    DeviceResult ReadBlock(int address, int length, AnswerBuffer& answer);
    // Takes a record read back from the device into the image. Longer records
    // are read to keep the device's sequence but have no place in the image.
    void StoreReadRecord(KeyRecord& record, const AnswerBuffer& answer, int length);
    DeviceResult WriteBlockAt(const std::uint8_t* data, int length, int address);

    // The opening of the key table and keylock writes: the language, then
    // the erase; false (after position 0 on a failure) when the write ends.
    bool BeginTableWrite(DeviceResult (CPOSDevice::*erase)());
    // Records with a nonzero used length in `groups` x `perGroup`; -1 when
    // cancellation is seen.
    int CountUsedRecords(int groups, int perGroup, const std::function<int(int group, int index)>& usedLength);
    bool CanTransfer() const;
    bool HasLiveWindow() const;
    void ReportText(std::u16string_view text);
    void ReportPartText(int formatId, std::u16string_view part);
    void ReportRange(int upper);
    void ReportPosition(int position);
    // Position 0 (or the given one) and false: the end of a failed transfer.
    bool Fail(int position = 0);
    // Position -1, request cleared, true: the end of a complete transfer.
    bool Complete();
    std::u16string Text(int messageId) const;

    DeviceLibrary& library_;
    Clock& clock_;
    StringLoader strings_;
};

}  // namespace korvel
