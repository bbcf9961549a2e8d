/*
 * Copies bytes into a new GMEM_MOVEABLE block, which must be locked for the write because its
 * handle is not a usable pointer.
 */
#include "GlobalMemory.h"

#include <cstring>

namespace korvel::win {

HGLOBAL CopyToMovableBlock(const void* bytes, std::size_t size) {
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (block == nullptr) return nullptr;
    void* target = ::GlobalLock(block);
    if (target == nullptr) {
        ::GlobalFree(block);
        return nullptr;
    }
    std::memcpy(target, bytes, size);
    ::GlobalUnlock(block);
    return block;
}

}  // namespace korvel::win
