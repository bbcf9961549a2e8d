#pragma once
// The MSR prefix and suffix blocks of a track as a write leaves them in
// device memory, shared by the write and by the verify that reads them back.
#include <array>
#include <cstdint>

#include "DeviceProtocol.h"

namespace korvel {

struct MsrTrackSettings;

using MsrBlock = std::array<std::uint8_t, protocol::MSR_BLOCK_SIZE>;

// Layout 2: erased bytes (0xFF) of the image are sent as a sensible default
// instead: the track read with prefix, suffix and Enter at high sound level,
// and no codes. The image itself keeps what the user set.
MsrBlock PrefixBlockAsWritten(const MsrTrackSettings& track);
MsrBlock SuffixBlockAsWritten(const MsrTrackSettings& track);

// Layout 1 sends the first codes of a block as one item; the device clears
// the rest of the block.
MsrBlock ItemBlockAsWritten(const std::uint8_t (&block)[protocol::MSR_BLOCK_SIZE]);

}  // namespace korvel
