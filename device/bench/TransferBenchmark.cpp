// Packets, bytes and time of a full key table (112 keys, four layers, every
// record 32 bytes) written to and read from the simulated device over USB and
// PS/2, against the fewest packets the protocol allows. Run by hand:
//   device_transfer_benchmark [latency-ms]   (default 1 ms per packet)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "CPOSDevice.h"
#include "DevConfig.h"
#include "DeviceProgress.h"
#include "DeviceProtocol.h"
#include "ForwardingLibrary.h"
#include "ModelCatalogue.h"
#include "SimulatedDeviceLibrary.h"

namespace {

using namespace korvel;
namespace p = protocol;

// Counts what passes through the library.
class CountingLibrary final : public ForwardingLibrary {
public:
    using ForwardingLibrary::ForwardingLibrary;

    int WriteEx(int type, const std::uint8_t* command, int length, std::uint8_t* answer, int* answerLength,
                int timeoutMs) override {
        ++packets;
        bytesSent += length;
        const int result = ForwardingLibrary::WriteEx(type, command, length, answer, answerLength, timeoutMs);
        if (result == 0) bytesReceived += *answerLength;
        return result;
    }

    void Reset() { packets = bytesSent = bytesReceived = 0; }

    long packets = 0, bytesSent = 0, bytesReceived = 0;
};

void FillKeyTable(CDevConfig& image) {
    for (int layer = 0; layer < kLayerCount; ++layer) {
        for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
            KeyRecord* record = image.GetKeyRecord(layer, slot);
            for (int i = 0; i < kMaxSequenceLength; ++i) record->codes[i] = static_cast<std::uint8_t>(4 + i);
            record->codes[kMaxSequenceLength] = 0;
        }
    }
}

struct Minimum {
    long packets, bytesSent;
};

void Report(const char* what, const CountingLibrary& counted, Minimum minimum, double milliseconds) {
    std::printf("  %-15s %5ld packets (minimum %4ld), %6ld bytes sent (minimum %6ld), %6ld bytes received, %8.1f ms\n",
                what, counted.packets, minimum.packets, counted.bytesSent, minimum.bytesSent, counted.bytesReceived,
                milliseconds);
}

template <typename Work>
double Timed(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int latency = argc > 1 ? std::atoi(argv[1]) : 1;
    LoadModelCatalogue(kDefaultEditionName);
    const auto deviceFile = std::filesystem::temp_directory_path() / "korvel-transfer-benchmark.bin";

    constexpr long records = kLayerCount * kDeviceKeySlots;
    constexpr long recordBytes = records * p::SLOT_SIZE;
    // Writing: the language, 28 erase units, and one packet per record (at
    // most 32 data bytes travel in a write packet).
    const Minimum writeMinimum{1 + 28 + records,
                               p::COMMAND_LENGTH * (1 + 28) + records * (p::WRITE_HEADER_LENGTH + p::SLOT_SIZE + 1)};
    // Reading: one directory query per slot, and reads of up to 128 bytes,
    // i.e. four full slots per packet.
    const long readPackets = (recordBytes + p::MAX_READ_LENGTH - 1) / p::MAX_READ_LENGTH;
    const Minimum readMinimum{p::SLOTS_PER_LAYER + readPackets, p::COMMAND_LENGTH * (p::SLOTS_PER_LAYER + readPackets)};

    std::printf("Full key table: %ld records of 32 bytes, simulator latency %d ms per packet\n", records, latency);
    for (const int modelId : {18, 17}) {
        std::filesystem::remove(deviceFile);
        sim::SimulatorSettings settings;
        settings.deviceFile = deviceFile;
        settings.latency = std::chrono::milliseconds(latency);
        sim::SimulatedDeviceLibrary simulator([&] { return settings; }, SystemClock());
        CountingLibrary library(simulator);
        SilentProgressSink progress;

        auto image = std::make_unique<CDevConfig>(*FindModelById(modelId));
        FillKeyTable(*image);
        CPOSDevice channel(library, SystemClock());
        channel.Attach(image.get());
        channel.progressWindow = &progress;
        std::printf("%s\n", channel.deviceType == DEVICE_TYPE_USB ? "USB" : "PS/2");

        if (channel.Open() != 0) {
            std::printf("  the simulated device did not open\n");
            return 1;
        }
        library.Reset();
        bool ok = true;
        double time = Timed([&] { ok = channel.WriteKeyboard(); });
        Report(ok ? "write keyboard" : "write FAILED", library, writeMinimum, time);

        library.Reset();
        time = Timed([&] { ok = channel.ReadKeyboard(); });
        Report(ok ? "read keyboard" : "read FAILED", library, readMinimum, time);
        channel.Close();
    }
    std::filesystem::remove(deviceFile);
    return 0;
}
