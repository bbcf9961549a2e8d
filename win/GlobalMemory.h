// Movable global memory blocks, which the clipboard and COM streams take.
#pragma once

#include <windows.h>

#include <cstddef>

namespace korvel::win {

// A new movable block holding a copy of `size` bytes, unlocked; null when it
// cannot be had. The caller (or whoever it hands the block to) frees it.
HGLOBAL CopyToMovableBlock(const void* bytes, std::size_t size);

}  // namespace korvel::win
