// The MSR settings between image and device: the prefix and suffix blocks of
// three tracks, the data limits, and for layout 1 the reader settings.
#include <algorithm>
#include <array>
#include <cstring>

#include "CPOSDevice.h"
#include "DevConfig.h"
#include "DeviceMessages.h"
#include "MsrBlocks.h"
#include "TransferAttempts.h"

namespace korvel {

namespace p = protocol;

namespace {

constexpr std::u16string_view MSR = u"MSR";
constexpr int LAYOUT2_BLOCK_ATTEMPTS = 3;
// One step for the reader settings and six for the items, two per track.
constexpr int LAYOUT1_RANGE = 7;
constexpr int LAYOUT2_RANGE = 9;
constexpr int READ_RANGE = 6;

}  // namespace

// Fetches the blocks one by one and then the limits of all tracks in one answer. The tracks are
// cleared before the window test, so they are zero even when the read stops there.
bool CPOSDevice::ReadMsr() {
    cancelRequested = false;
    if (config == nullptr) return false;
    DevConfigData& data = config->Data();
    std::memset(data.tracks, 0, sizeof(data.tracks));
    if (!HasLiveWindow()) return false;
    ReportPartText(IDS_READING_PART, MSR);
    ReportRange(READ_RANGE);

    AnswerBuffer answer{};
    int position = 0;
    // Every block must arrive: a part with holes would pass for the device's
    // settings.
    for (int track = 0; track < p::MSR_TRACKS; ++track) {
        MsrTrackSettings& settings = data.tracks[track];
        if (ReadBlock(p::MsrPrefixAddress(track), p::MSR_BLOCK_SIZE, answer) != DR_SUCCESS) return Fail();
        std::copy_n(answer.begin(), p::MSR_BLOCK_SIZE, settings.prefixBlock);
        ReportPosition(++position);
        // Blocks already stored stay in the image after a cancel, and the rest stay zero.
        if (cancelRequested) return false;
        if (ReadBlock(p::MsrSuffixAddress(track), p::MSR_BLOCK_SIZE, answer) != DR_SUCCESS) return Fail();
        std::copy_n(answer.begin(), p::MSR_BLOCK_SIZE, settings.suffixBlock);
        ReportPosition(++position);
        if (cancelRequested) return false;
    }

    // The buffer still holds the last suffix block. Without this, a short answer would let old
    // codes pass for data limits.
    answer.fill(0);
    int answerLength = p::SHORT_ANSWER;
    if (Send(p::MakeCommand(p::GROUP_MSR, p::MSR_READ_LIMITS), answer, answerLength, p::CONFIG_TIMEOUT_MS) !=
        DR_SUCCESS) {
        return Fail();
    }
    for (int track = 0; track < p::MSR_TRACKS; ++track) {
        // Start and length alternate: track index 1 takes bytes 2 and 3.
        data.tracks[track].readStart = answer[2 * track];
        data.tracks[track].readLength = answer[2 * track + 1];
    }
    return Complete();
}

bool CPOSDevice::WriteMsrLayout1() {
    cancelRequested = false;
    if (!CanTransfer()) return false;
    ReportPartText(IDS_WRITING_PART, MSR);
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
            if (Send(p::MakeCommand(p::GROUP_MSR, p::MSR_SELECT_ITEM, select), p::SHORT_ANSWER, p::CONFIG_TIMEOUT_MS) !=
                    DR_SUCCESS ||
                SendPacket(items[item], p::MSR_ITEM_LENGTH, p::SHORT_ANSWER, p::CONFIG_TIMEOUT_MS) != DR_SUCCESS) {
                return Fail();
            }
            ReportPosition(++position);
            if (cancelRequested) return false;
        }
    }
    return Complete();
}

// The order matters: the language, the erase, the six blocks, and last the data limits. A cancel
// is noticed only between packets.
bool CPOSDevice::WriteMsrLayout2() {
    cancelRequested = false;
    if (!CanTransfer()) return false;
    ReportPartText(IDS_WRITING_PART, MSR);
    ReportRange(LAYOUT2_RANGE);
    const DevConfigData& data = config->Data();
    if (SetKeyboardLanguage(data.keyNameLanguage) != DR_SUCCESS) return Fail(1);
    if (cancelRequested) return false;
    // All blocks have to follow this, since it clears the area they are written to. A cancel or
    // failure from here on leaves the old settings gone and the new ones incomplete.
    if (Send(p::MakeCommand(p::GROUP_MEMORY, p::MEMORY_ERASE_MSR), p::LONG_ANSWER, 0) != DR_SUCCESS) return Fail(1);
    if (cancelRequested) return false;

    int position = 0;
    for (int track = 0; track < p::MSR_TRACKS; ++track) {
        // These are the bytes with defaults filled in, not the raw image. The arrays hold them for
        // the whole loop, so every attempt sends the same block.
        const MsrBlock blocks[] = {PrefixBlockAsWritten(data.tracks[track]), SuffixBlockAsWritten(data.tracks[track])};
        const int addresses[] = {p::MsrPrefixAddress(track), p::MsrSuffixAddress(track)};
        for (int block = 0; block < 2; ++block) {
            const DeviceResult result = WithAttempts(LAYOUT2_BLOCK_ATTEMPTS, [&] {
                return WriteBlockAt(blocks[block].data(), p::MSR_BLOCK_SIZE, addresses[block]);
            });
            // A block the device never took leaves the track unusable.
            if (result != DR_SUCCESS) return Fail();
            ReportPosition(++position);
            // Also tested after the sixth block, so a cancel there leaves the limits unsent.
            if (cancelRequested) return false;
        }
    }

    // Bytes without an initialiser are 0.
    std::array<std::uint8_t, p::MSR_LIMITS_PACKET_LENGTH> limits{p::PACKET_START, p::GROUP_MSR, p::MSR_WRITE_LIMITS};
    for (int track = 0; track < p::MSR_TRACKS; ++track) {
        // The same start and length pairs that ReadMsr takes apart, placed behind the command:
        // track index 2 fills COMMAND_LENGTH + 4 and + 5, so the packet length must cover three
        // pairs.
        limits[p::COMMAND_LENGTH + 2 * track] = data.tracks[track].readStart;
        limits[p::COMMAND_LENGTH + 2 * track + 1] = data.tracks[track].readLength;
    }
    // Sent once for all tracks, without the repeated attempts that the blocks get.
    if (SendPacket(limits.data(), static_cast<int>(limits.size()), p::SHORT_ANSWER, p::CONFIG_TIMEOUT_MS) !=
        DR_SUCCESS) {
        return Fail();
    }
    return Complete();
}

}  // namespace korvel
