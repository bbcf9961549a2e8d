// The MSR settings between image and device: the prefix and suffix blocks of
// three tracks, the data limits, and for layout 1 the reader settings.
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

constexpr std::u16string_view MSR = u"MSR";
constexpr int LAYOUT2_BLOCK_ATTEMPTS = 3;
constexpr int LAYOUT1_RANGE = 7;
constexpr int LAYOUT2_RANGE = 9;
constexpr int READ_RANGE = 6;

// Erased device memory reads 0xFF; such blocks are sent as a sensible default
// instead: the track read with prefix, suffix and Enter at high sound level,
// and no codes.
constexpr std::uint8_t ERASED = 0xFF;
constexpr std::uint8_t DEFAULT_TRACK_FLAGS = 0xC8;
constexpr std::uint8_t DEFAULT_READER_OPTIONS = 0xC0;

using MsrBlock = std::array<std::uint8_t, p::MSR_BLOCK_SIZE>;

MsrBlock WithErasedDefaults(const std::uint8_t (&prefix)[p::MSR_BLOCK_SIZE]) {
    MsrBlock block;
    std::copy(std::begin(prefix), std::end(prefix), block.begin());
    if (block[0] == ERASED || block[1] == ERASED) {
        block[0] = DEFAULT_TRACK_FLAGS;
        block[1] = DEFAULT_READER_OPTIONS;
    }
    if (block[2] == ERASED) std::fill(block.begin() + 2, block.end(), std::uint8_t{0});
    return block;
}

MsrBlock SuffixWithErasedDefaults(const std::uint8_t (&suffix)[p::MSR_BLOCK_SIZE]) {
    MsrBlock block;
    std::copy(std::begin(suffix), std::end(suffix), block.begin());
    if (block[0] == ERASED) block.fill(0);
    return block;
}

}  // namespace

bool CPOSDevice::ReadMsr() {
    cancelRequested = false;
    if (config == nullptr) return false;
    DevConfigData& data = config->Data();
    std::memset(data.tracks, 0, sizeof(data.tracks));
    if (!HasLiveWindow()) return false;
    ReportPartText(MSG_READING_PART, MSR);
    ReportRange(READ_RANGE);

    AnswerBuffer answer{};
    int position = 0;
    // A block that cannot be read ends the block reads; the rest stays 0.
    for (int track = 0; track < p::MSR_TRACKS; ++track) {
        MsrTrackSettings& settings = data.tracks[track];
        if (ReadBlock(p::MsrPrefixAddress(track), p::MSR_BLOCK_SIZE, answer) != DR_SUCCESS) break;
        std::copy_n(answer.begin(), p::MSR_BLOCK_SIZE, settings.prefixBlock);
        ReportPosition(++position);
        if (cancelRequested) return false;
        if (ReadBlock(p::MsrSuffixAddress(track), p::MSR_BLOCK_SIZE, answer) != DR_SUCCESS) break;
        std::copy_n(answer.begin(), p::MSR_BLOCK_SIZE, settings.suffixBlock);
        ReportPosition(++position);
        if (cancelRequested) return false;
    }

    answer.fill(0);
    int answerLength = p::SHORT_ANSWER;
    const bool limitsRead = Send(p::MakeCommand(p::GROUP_MSR, p::MSR_READ_LIMITS), answer, answerLength,
                                 p::CONFIG_TIMEOUT_MS) == DR_SUCCESS;
    for (int track = 0; track < p::MSR_TRACKS; ++track) {
        data.tracks[track].readStart = limitsRead ? answer[2 * track] : 0;
        data.tracks[track].readLength = limitsRead ? answer[2 * track + 1] : 0;
    }
    return Complete();
}

bool CPOSDevice::WriteMsrLayout1() {
    cancelRequested = false;
    if (!CanTransfer()) return false;
    ReportPartText(MSG_WRITING_PART, MSR);
    ReportRange(LAYOUT1_RANGE);
    const DevConfigData& data = config->Data();
    if (SetKeyboardLanguage(data.keyNameLanguage) != DR_SUCCESS) return Fail();
    if (cancelRequested) return false;
    const MsrTrackSettings& first = data.tracks[0];
    if (Send(p::MakeCommand(p::GROUP_SYSTEM, p::SYSTEM_READER_SETTINGS, 1, first.readerSettings, first.trackEnable),
             p::SHORT_ANSWER, p::CONFIG_TIMEOUT_MS) != DR_SUCCESS) {
        return Fail();
    }
    int position = 1;
    ReportPosition(position);

    for (int track = 0; track < p::MSR_TRACKS; ++track) {
        // Items 1..3 are the prefixes of the tracks, 4..6 their suffixes.
        const std::uint8_t* items[] = {data.tracks[track].prefixBlock, data.tracks[track].suffixBlock};
        for (int item = 0; item < 2; ++item) {
            const auto select = static_cast<std::uint8_t>(track + 1 + item * p::MSR_TRACKS);
            if (Send(p::MakeCommand(p::GROUP_MSR, p::MSR_SELECT_ITEM, select), p::SHORT_ANSWER,
                     p::CONFIG_TIMEOUT_MS) != DR_SUCCESS ||
                SendPacket(items[item], p::MSR_ITEM_LENGTH, p::SHORT_ANSWER, p::CONFIG_TIMEOUT_MS) != DR_SUCCESS) {
                return Fail();
            }
            ReportPosition(++position);
            if (cancelRequested) return false;
        }
    }
    return Complete();
}

bool CPOSDevice::WriteMsrLayout2() {
    cancelRequested = false;
    if (!CanTransfer()) return false;
    ReportPartText(MSG_WRITING_PART, MSR);
    ReportRange(LAYOUT2_RANGE);
    const DevConfigData& data = config->Data();
    if (SetKeyboardLanguage(data.keyNameLanguage) != DR_SUCCESS) return Fail(1);
    if (cancelRequested) return false;
    if (Send(p::MakeCommand(p::GROUP_MEMORY, p::MEMORY_ERASE_MSR), p::LONG_ANSWER, 0) != DR_SUCCESS) return Fail(1);
    if (cancelRequested) return false;

    int position = 0;
    for (int track = 0; track < p::MSR_TRACKS; ++track) {
        // Copies: the image keeps what the user set.
        const MsrBlock blocks[] = {WithErasedDefaults(data.tracks[track].prefixBlock),
                                   SuffixWithErasedDefaults(data.tracks[track].suffixBlock)};
        const int addresses[] = {p::MsrPrefixAddress(track), p::MsrSuffixAddress(track)};
        for (int block = 0; block < 2; ++block) {
            const DeviceResult result = WithAttempts(LAYOUT2_BLOCK_ATTEMPTS, [&] {
                return WriteBlockAt(blocks[block].data(), p::MSR_BLOCK_SIZE, addresses[block]);
            });
            // A block that keeps failing skips the rest of its track only.
            if (result != DR_SUCCESS) break;
            ReportPosition(++position);
            if (cancelRequested) return false;
        }
    }

    std::array<std::uint8_t, p::MSR_LIMITS_PACKET_LENGTH> limits{p::PACKET_START, p::GROUP_MSR, p::MSR_WRITE_LIMITS};
    for (int track = 0; track < p::MSR_TRACKS; ++track) {
        limits[p::COMMAND_LENGTH + 2 * track] = data.tracks[track].readStart;
        limits[p::COMMAND_LENGTH + 2 * track + 1] = data.tracks[track].readLength;
    }
    SendPacket(limits.data(), static_cast<int>(limits.size()), p::SHORT_ANSWER, p::CONFIG_TIMEOUT_MS);
    return Complete();
}

}  // namespace korvel
