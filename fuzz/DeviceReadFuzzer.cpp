// A whole read transfer (open, firmware version, every part of the model,
// closing commands) against a device whose answers come from the fuzzer; the
// key table whole, or some of its units as the verify of an apply reads it.
// Each packet is answered by the simulated device holding a fully written
// image, unless the input says otherwise: its own answer bytes, a changed
// byte, a failure code, or an answer length the buffer cannot hold.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "CPOSDevice.h"
#include "ConfigFile.h"
#include "DeviceProgress.h"
#include "DeviceTransfer.h"
#include "FuzzCheck.h"
#include "ManualClock.h"
#include "ModelCatalogue.h"
#include "Ps2Answer.h"
#include "SimulatedDevice.h"
#include "SimulatorSettings.h"
#include "TestImages.h"

namespace {

using korvel::fuzz::Require;
using namespace korvel;

// PS/2 and USB, with and without keyboard and keylock.
constexpr int kModels[] = {test::MODEL_ROWAN_PS2, test::MODEL_ROWAN_USB, test::MODEL_MAPLE_USB, test::MODEL_ALDER_USB};
constexpr std::size_t kHeaderSize = offsetof(DevConfigData, keys);

enum class Answer { Honest, OwnBytes, ChangedByte, Failure, OversizedLength };

// Half of the byte values are honest, a quarter give own bytes, an eighth a changed byte, and a
// sixteenth each a failure or an oversized length; 0xD5, for example, gives ChangedByte.
Answer AnswerKind(std::uint8_t choice) {
    if (choice < 0x80) return Answer::Honest;  // also every packet once the input is used up
    if (choice < 0xC0) return Answer::OwnBytes;
    if (choice < 0xE0) return Answer::ChangedByte;
    if (choice < 0xF0) return Answer::Failure;
    return Answer::OversizedLength;
}

// Lets the simulated device carry out each packet first and only then decides what the channel
// gets to see, so the device's state moves on even when a failure is reported. With a null input
// each answer is honest and no bytes are consumed, which is how Prepare uses it.
class FuzzedDeviceLibrary final : public DeviceLibrary {
public:
    FuzzedDeviceLibrary(FuzzedDataProvider* input, const sim::DeviceState& state)
        : input_(input), device_(sim::DEFAULT_FIRMWARE_VERSION) {
        device_.State() = state;
    }

    // Marks the device open even when it goes on to fail, so the channel must call Unload after a
    // failed Init as well. Choices other than Failure all succeed here and leave faithful alone.
    int Init(int, int) override {
        ++inits;
        closedAfterLastInit = false;
        if (Choose() != Answer::Failure) return DR_SUCCESS;
        faithful = false;
        return FailureCode();
    }
    int Unload(int, int) override {
        closedAfterLastInit = true;
        return DR_SUCCESS;
    }
    int WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer, int* answerLength,
                int) override {
        const int capacity = *answerLength;
        Require(capacity == protocol::SHORT_ANSWER || capacity == protocol::LONG_ANSWER,
                "the channel hands over a buffer of 100 or 1024 bytes");
        std::vector<std::uint8_t> reply;
        const DeviceResult result = device_.Exchange({command, static_cast<std::size_t>(commandLength)}, reply);
        if (deviceType == DEVICE_TYPE_PS2) reply = EncodePs2Answer(reply);
        reply.resize(std::min<std::size_t>(reply.size(), static_cast<std::size_t>(capacity)));
        const Answer kind = Choose();
        // Cleared even if the altered reply happens to be the same, such as a byte XORed with 0;
        // the comparison with the written image is then left out.
        if (kind != Answer::Honest) faithful = false;
        switch (kind) {
        case Answer::Honest: break;
        case Answer::OwnBytes:
            // At most capacity bytes, and fewer once the input runs out, so the copy below fits
            // the buffer.
            reply = input_->ConsumeBytes<std::uint8_t>(input_->ConsumeIntegralInRange(0, capacity));
            break;
        case Answer::ChangedByte:
            // An empty reply has no byte to change, and size() - 1 would wrap.
            if (!reply.empty()) {
                reply[input_->ConsumeIntegralInRange<std::size_t>(0, reply.size() - 1)] ^=
                    input_->ConsumeIntegral<std::uint8_t>();
            }
            break;
        case Answer::Failure: return FailureCode();
        case Answer::OversizedLength:
            // Copies no more than the buffer holds; only the reported length is too large. For a
            // capacity of 100 it is at least 101.
            std::copy(reply.begin(), reply.end(), answer);
            *answerLength = capacity + input_->ConsumeIntegralInRange(1, 4 * protocol::LONG_ANSWER);
            return result;
        }
        std::copy(reply.begin(), reply.end(), answer);
        *answerLength = static_cast<int>(reply.size());
        return result;
    }
    int PropertySet(int, int value) override {
        lastTransferProperty = value;
        return DR_SUCCESS;
    }
    int GetVersion(std::uint8_t* version) override {
        std::fill_n(version, 4, std::uint8_t{1});
        return DR_SUCCESS;
    }
    int HandlerSetKeyboard(KeyEventHandler, int, void*) override { return DR_SUCCESS; }
    int HandlerRemoveKeyboard() override { return DR_SUCCESS; }

    const sim::DeviceState& State() const { return device_.State(); }

    int inits = 0;
    // True before the first Init too, which is why the harness also asks for inits above 0.
    bool closedAfterLastInit = true;
    int lastTransferProperty = 0;
    bool faithful = true;  // every call so far answered as the device would

private:
    Answer Choose() { return input_ ? AnswerKind(input_->ConsumeIntegral<std::uint8_t>()) : Answer::Honest; }
    // Reached only after Choose returned Failure, so input_ is not null. Draws -1 to 9 and turns a
    // draw equal to DR_SUCCESS into DR_FAILED, so the result is never a success.
    int FailureCode() {
        const int code = input_->ConsumeIntegralInRange(-1, 9);
        return code == DR_SUCCESS ? DR_FAILED : code;
    }

    FuzzedDataProvider* input_;
    sim::SimulatedDevice device_;
};

// Requests cancellation at one progress position, as a user may at any time.
class CancellingProgress final : public DeviceProgressSink {
public:
    CancellingProgress(CPOSDevice& channel, int cancelAt) : channel_(channel), cancelAt_(cancelAt) {}

    bool IsAlive() const override { return true; }
    void SetProgressText(std::u16string_view) override {}
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {
        // Counts from 1, so cancelAt 0 never matches; 3 sets the flag at the third report. A
        // transfer with fewer reports than cancelAt runs uncancelled.
        if (++reports_ == cancelAt_) channel_.cancelRequested = true;
    }

private:
    CPOSDevice& channel_;
    int cancelAt_;
    int reports_ = 0;
};

// An image and the device state left by writing it, so that a later read can be compared with what
// was written.
struct PreparedModel {
    std::unique_ptr<CDevConfig> written;
    sim::DeviceState state;
};

// The device state after a complete write of a fully filled image.
PreparedModel Prepare(int modelId) {
    PreparedModel prepared{test::NewImage(modelId), {}};
    test::FillCompletely(*prepared.written);
    FuzzedDeviceLibrary library(nullptr, sim::DeviceState{});
    ManualClock clock;
    SilentProgressSink progress;
    CPOSDevice channel(library, clock);
    channel.Attach(prepared.written.get());
    channel.progressWindow = &progress;
    TransferObserver observer;
    const TransferReport report =
        RunDeviceTransfer(channel, clock, TransferRequest{false, AvailablePartMask(*prepared.written)}, observer);
    Require(report.outcome == TransferOutcome::Succeeded, "the seed image is written to the device");
    // Copied out here because the library and its device end with this function.
    prepared.state = library.State();
    return prepared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::map<int, PreparedModel> prepared = [] {
        std::map<int, PreparedModel> models;
        for (const int id : kModels) models.emplace(id, Prepare(id));
        return models;
    }();
    static const CModelCatalogue& catalogue = TheModelCatalogue();

    FuzzedDataProvider input(data, size);
    const int modelId = input.PickValueInArray(kModels);
    const int cancelAt = input.ConsumeIntegralInRange(0, 1000);  // 0: never
    const KeyUnitMask keyUnits =
        input.ConsumeBool() ? ALL_KEY_UNITS : input.ConsumeIntegral<KeyUnitMask>() & ALL_KEY_UNITS;

    const auto image = test::NewImage(modelId);
    // Every catalogue model has MSR layout 2; files of layout 1 exist all the same.
    if (input.ConsumeBool()) image->Data().msrLayout = MSR_LAYOUT_1;
    DevConfigData before{};
    image->CopyTo(&before);
    FuzzedDeviceLibrary library(&input, prepared.at(modelId).state);
    ManualClock clock;
    CPOSDevice channel(library, clock);
    channel.Attach(image.get());
    CancellingProgress progress(channel, cancelAt);
    channel.progressWindow = &progress;
    TransferObserver observer;
    const TransferReport report =
        RunDeviceTransfer(channel, clock, TransferRequest{true, AvailablePartMask(*image), false, keyUnits}, observer);

    Require(library.inits > 0 && library.closedAfterLastInit, "the device is closed on every path out");
    Require(library.lastTransferProperty == 0, "the transfer property is reset after every task");
    Require(std::memcmp(&before, &image->Data(), kHeaderSize) == 0, "a read never changes the header");
    Require(channel.keyUnits == ALL_KEY_UNITS, "the channel covers the whole key table again after a transfer");
    if (keyUnits != ALL_KEY_UNITS) {
        for (int layer = 0; layer < kLayerCount; ++layer) {
            for (int slot = 0; slot < kSlotsPerLayer; ++slot) {
                Require(
                    HasKeySlot(keyUnits, layer, slot) ||
                        std::memcmp(&before.keys[layer][slot], &image->Data().keys[layer][slot], sizeof(KeyEntry)) == 0,
                    "a read of some key units leaves the other keys as they were");
            }
        }
    }
    if (report.outcome == TransferOutcome::Cancelled) Require(cancelAt > 0, "only a request cancels");
    if (report.outcome != TransferOutcome::Succeeded) return 0;

    const auto bytes = ConfigurationFileBytes(*image);
    Require(CheckConfigurationFile(bytes, catalogue).Usable(), "a read image passes the open check");
    if (library.faithful && cancelAt == 0) {
        const DevConfigData expected = test::ExpectedReadBack(*prepared.at(modelId).written);
        const DevConfigData& read = image->Data();
        const int parts = AvailablePartMask(*image);
        for (int layer = 0; layer < kLayerCount; ++layer) {
            for (int slot = 0; slot < kSlotsPerLayer; ++slot) {
                const bool wasRead = keyUnits == ALL_KEY_UNITS || HasKeySlot(keyUnits, layer, slot);
                Require(!(parts & (1 << PART_KEYBOARD)) || !wasRead ||
                            std::memcmp(&expected.keys[layer][slot], &read.keys[layer][slot], sizeof(KeyEntry)) == 0,
                        "a faithful device gives back the key table written");
            }
        }
        Require(!(parts & (1 << PART_MSR)) || std::memcmp(expected.tracks, read.tracks, sizeof read.tracks) == 0,
                "a faithful device gives back the MSR settings written");
        Require(
            !(parts & (1 << PART_KEYLOCK)) || std::memcmp(expected.keylocks, read.keylocks, sizeof read.keylocks) == 0,
            "a faithful device gives back the keylock table written");
    }
    return 0;
}
