#pragma once
// A heap byte block with its used length, filled by the firmware image
// builders and the firmware export.
#include <cstdint>

namespace korvel {

class CDataBuffer {
public:
    CDataBuffer() = default;
    // Frees an owned block, so that a forgotten Release leaks nothing.
    virtual ~CDataBuffer();

    CDataBuffer(const CDataBuffer&) = delete;
    CDataBuffer& operator=(const CDataBuffer&) = delete;

    // Frees a previous block and allocates n zeroed bytes; null when that
    // fails or n is negative.
    std::uint8_t* Allocate(std::int32_t n);
    void Release();
    // Release, Allocate (n), copy n bytes; the used length becomes n.
    bool Assign(std::int32_t n, const std::uint8_t* bytes);
    // Release, Allocate (other's capacity), copy other's used bytes; the used
    // length becomes other's capacity.
    bool CopyFrom(const CDataBuffer& other);

    std::uint8_t* Data() { return data_; }
    const std::uint8_t* Data() const { return data_; }
    std::int32_t UsedLength() const { return usedLength_; }
    std::int32_t Capacity() const { return capacity_; }
    bool Owned() const { return owned_; }

private:
    std::uint8_t* data_ = nullptr;
    std::int32_t usedLength_ = 0;
    std::int32_t capacity_ = 0;
    bool owned_ = false;
};

}  // namespace korvel
