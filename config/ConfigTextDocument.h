#pragma once
// The text form of an image as a JSON document, both ways, and the words it
// uses. ConfigText.h turns documents into text and back; the diff reads the
// documents of two images.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "ConfigWords.h"
#include "DevConfig.h"
#include "KeyFunction.h"
#include "KeyLabels.h"

namespace korvel {

class CModelCatalogue;

namespace text {

// Object members keep the order in which they are written.
using Document = nlohmann::ordered_json;

inline constexpr std::string_view kFormatName = "korvel-configuration";
inline constexpr int kFormatVersion = 1;

struct NamedBit {
    std::uint8_t bit;
    std::string_view name;
};

inline constexpr std::array<NamedBit, 4> kFunctionNames = {
    {{FN_MSR, "MSR"}, {FN_KEYBOARD, "keyboard"}, {FN_KEYLOCK, "keylock"}, {FN_TONE, "tone"}}};
// Key options as fields of a key; the sound level is a field of its own.
inline constexpr std::array<NamedBit, 3> kKeyOptionNames = {
    {{OPT_AUTO_REPEAT, "autoRepeat"}, {OPT_PROTECT, "protect"}, {OPT_LOW_SPEED_REPEAT, "lowSpeedRepeat"}}};
inline constexpr std::array<NamedBit, 2> kInterfaceNames = {{{INTERFACE_PS2, "PS/2"}, {INTERFACE_USB, "USB"}}};

// Bits of the MSR settings the text names.
inline constexpr std::uint8_t kEnterCode = 40;
inline constexpr int kLayout1EnterReach = 6;  // layout 1: the Enter marker stands among the first six suffix codes
inline constexpr std::uint8_t kLayout1SoundOn = 0x40;       // layout 1 reader settings
inline constexpr std::uint8_t kReadingSequenceBits = 0x03;  // layout 2 reader options
inline constexpr std::uint8_t kReverseReading = 0x10;
inline constexpr int kReaderSoundShift = 6;

// The fields that say what a key or keylock position does; at most one stands in an entry.
namespace field {
inline constexpr const char* kSequence = "sequence";
inline constexpr const char* kLayerShift = "layerShift";
inline constexpr const char* kKeyboardLock = "keyboardLock";
inline constexpr const char* kOposKey = "oposKey";
inline constexpr const char* kKeylockPosition = "keylockPosition";
inline constexpr const char* kCodes = "codes";  // code bytes as hex, when no function above gives them exactly
inline constexpr const char* kRest = "rest";
inline constexpr const char* kLabel = "label";  // not in the image (KeyLabels.h)
}  // namespace field

// A field name as a token of a JSON pointer ("~" as "~0", "/" as "~1").
std::string PointerToken(std::string_view name);
void AppendPointerToken(std::string_view name, std::string& out);

// An object's fields are a vector of pairs with a constant name, which the
// vector cannot move: when it grows it copies every field, nested documents
// and all. Objects made with room, or given room by moving their fields,
// never copy.
inline Document ObjectWithRoom(std::size_t fields) {
    Document object = Document::object();
    object.get_ref<Document::object_t&>().reserve(fields);
    return object;
}
inline void MakeRoomForField(Document& object) {
    auto& fields = object.get_ref<Document::object_t&>();
    if (fields.size() < fields.capacity()) return;
    Document::object_t grown;
    grown.reserve(fields.size() < 4 ? 8 : fields.size() * 2);
    for (auto& [name, value] : fields) grown.emplace_back(name, std::move(value));
    fields.swap(grown);
}

// The document of an image. False (with the reason) only when the named
// fields could not give the image back, which the tests rule out.
bool ImageToDocument(const DevConfigData& data, const KeyLabels& labels, Document& document, std::string& error);

// The image of a document, checked strictly: unknown fields, names, places or
// values, and a model the catalogue does not know, fail with the JSON pointer
// of the place and what is wrong.
bool DocumentToImage(const Document& document, const CModelCatalogue& catalogue, DevConfigData& data, KeyLabels& labels,
                     std::string& error);

// The record a key or keylock entry of a document describes (its function and
// options; rests left out), for texts in the user's words. False when the entry
// is not valid.
bool EntryRecord(const Document& entry, RecordKind kind, int languageId, KeyRecord& record);

}  // namespace text
}  // namespace korvel
