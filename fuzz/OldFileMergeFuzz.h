#pragma once
// The merge of an old file (as korvelctl merge and the Merge button run it)
// into images that have the part, lack it, or claim too many keylock
// positions, with the properties every merge must keep.
#include <cstdint>
#include <span>

#include "OldFormatImport.h"

namespace korvel::fuzz {

void FuzzOldFileMerge(OldFilePart part, std::span<const std::uint8_t> file);

}  // namespace korvel::fuzz
