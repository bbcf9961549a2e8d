#pragma once
// An image as its text form builds it: the bytes, and for every bit whether
// the text gives it by a named field. The bits no field gives hold what the
// named fields imply (mostly 0; copies of common MSR settings; derived track
// flags), and a "rest" in the text carries how the image differs from that,
// so every image comes back exactly while named edits always win.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ConfigTextDocument.h"
#include "DevConfig.h"

namespace korvel {
class CModelCatalogue;
}

namespace korvel::text {

class ImageDraft {
public:
    DevConfigData bytes{};

    // Writes the bits of `mask` as given by a named field.
    void Give(const std::uint8_t& field, std::uint8_t value, std::uint8_t mask = 0xFF);
    // Writes the bits of `mask` as implied; a rest may still change them.
    void Imply(const std::uint8_t& field, std::uint8_t value, std::uint8_t mask = 0xFF);

    // How the `size` bytes of `original` from `offset` on differ from the
    // draft in the bits no field gives; trailing zero bytes are left out.
    std::vector<std::uint8_t> RestOf(const DevConfigData& original, std::size_t offset, std::size_t size) const;
    // Applies such a difference; bits that named fields give stay as given.
    void ApplyRest(const std::uint8_t& first, std::span<const std::uint8_t> rest);

    // Bits given by named fields whose value differs from `original`: the
    // text would not bring the image back (0 when it does).
    std::size_t FirstGivenDifference(const DevConfigData& original) const;

private:
    std::size_t OffsetOf(const std::uint8_t& field) const;

    std::uint8_t given_[kDevConfigSize] = {};
};

inline constexpr std::size_t kNoDifference = kDevConfigSize;

// The header of an image: model, functions, interface, key-name language.
inline constexpr std::size_t kHeaderBytes = offsetof(DevConfigData, keyCount);

// The draft of a document, checked strictly (ConfigTextImport.cpp), with the
// model checked against the catalogue when one is given and the labels
// collected when `labels` is given; false with the JSON pointer of the place
// and what is wrong.
bool DraftFromDocument(const Document& document, const CModelCatalogue* catalogue, ImageDraft& draft, KeyLabels* labels,
                       std::string& error);

// How many code bytes of a record a function gives: up to and with the
// terminator of a sequence, the marker and what follows it for the others.
int GivenCodeBytes(const KeyFunction& function);

// Lower-case hex digits, two per byte, and back (false on odd length or a
// character that is no hex digit).
std::string HexText(std::span<const std::uint8_t> bytes);
bool ParseHexText(std::string_view text, std::vector<std::uint8_t>& bytes);

}  // namespace korvel::text
