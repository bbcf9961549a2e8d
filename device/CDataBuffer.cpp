/*
 * Keeps one heap block whose pointer, lengths and ownership flag change together; each fill goes
 * through Allocate, which first releases the old block.
 */
#include "CDataBuffer.h"

#include <algorithm>
#include <new>

namespace korvel {

CDataBuffer::~CDataBuffer() { Release(); }

std::uint8_t* CDataBuffer::Allocate(std::int32_t n) {
    Release();
    if (n < 0) return nullptr;
    data_ = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(n)]();
    if (data_ == nullptr) return nullptr;
    capacity_ = n;
    usedLength_ = 0;
    owned_ = true;
    return data_;
}

void CDataBuffer::Release() {
    if (owned_) delete[] data_;
    data_ = nullptr;
    usedLength_ = 0;
    capacity_ = 0;
    owned_ = false;
}

bool CDataBuffer::Assign(std::int32_t n, const std::uint8_t* bytes) {
    // A zero n passes even with null bytes, as a zero-length new still gives a non-null pointer.
    if (Allocate(n) == nullptr || (n > 0 && bytes == nullptr)) {
        Release();
        return false;
    }
    std::copy(bytes, bytes + n, data_);
    usedLength_ = n;
    return true;
}

bool CDataBuffer::CopyFrom(const CDataBuffer& other) {
    if (&other == this) return true;
    if (Allocate(other.capacity_) == nullptr) return false;
    // Allocate zeroed the block, so the bytes past the other's used length count as used zeros.
    std::copy(other.data_, other.data_ + other.usedLength_, data_);
    usedLength_ = other.capacity_;
    return true;
}

}  // namespace korvel
