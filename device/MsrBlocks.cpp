/*
 * Works out the bytes that a write leaves in device memory, each time on a copy, so the track
 * settings passed in are not changed.
 */
#include "MsrBlocks.h"

#include <algorithm>

#include "DevConfig.h"

namespace korvel {

namespace {

constexpr std::uint8_t ERASED = 0xFF;
constexpr std::uint8_t DEFAULT_TRACK_FLAGS = 0xC8;
constexpr std::uint8_t DEFAULT_READER_OPTIONS = 0xC0;

MsrBlock CopyOf(const std::uint8_t (&block)[protocol::MSR_BLOCK_SIZE]) {
    MsrBlock copy;
    std::copy(std::begin(block), std::end(block), copy.begin());
    return copy;
}

}  // namespace

MsrBlock PrefixBlockAsWritten(const MsrTrackSettings& track) {
    MsrBlock block = CopyOf(track.prefixBlock);
    // The first two bytes are replaced as a pair: if either is erased, a value set in the other is
    // dropped as well.
    if (block[0] == ERASED || block[1] == ERASED) {
        block[0] = DEFAULT_TRACK_FLAGS;
        block[1] = DEFAULT_READER_OPTIONS;
    }
    // Only the first code byte decides. If it is set, a later 0xFF is kept as it stands.
    if (block[2] == ERASED) std::fill(block.begin() + 2, block.end(), std::uint8_t{0});
    return block;
}

MsrBlock SuffixBlockAsWritten(const MsrTrackSettings& track) {
    MsrBlock block = CopyOf(track.suffixBlock);
    if (block[0] == ERASED) block.fill(0);
    return block;
}

MsrBlock ItemBlockAsWritten(const std::uint8_t (&block)[protocol::MSR_BLOCK_SIZE]) {
    // Zero-filled, so the bytes after the item match what the device clears.
    MsrBlock written{};
    std::copy_n(std::begin(block), protocol::MSR_ITEM_LENGTH, written.begin());
    return written;
}

}  // namespace korvel
