// The virtual input editor's model, without a window: the list of codes with
// its limit and row commands, the options byte, what a picture click or a key
// of the device adds, and what is stored into the caller's buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace korvel::editor {

// What the editor edits, as the key definition dialog says.
enum class EditContext : int {
    Key = 0,
    KeyWithoutRepeat = 1,
    MsrLayout1 = 2,
    MsrLayout2 = 3,
    KeylockPs2 = 4,
    KeylockUsb = 5,
};

bool IsMsrContext(EditContext context);
// Contexts 1 and 5 have no repeat options.
bool HasRepeatOptions(EditContext context);
// Longest sequence of a context; an MSR side is 0 prefix, 1 suffix.
int MaxCodesFor(EditContext context, int msrSide);

// The options byte of a key record as the check boxes show it.
struct KeyOptions {
    bool autoRepeat = false;      // bit 7
    bool protect = false;         // bit 6
    bool lowSpeedRepeat = false;  // bit 5
    int soundLevel = 0;           // bits 1-0

    static KeyOptions FromByte(std::uint8_t options);
    std::uint8_t ToByte() const;
    bool operator==(const KeyOptions&) const = default;
};

class VirtualInputSequence {
public:
    explicit VirtualInputSequence(int maxCodes = 29) : maxCodes_(maxCodes) {}

    // Takes the codes up to the first zero, at most the limit.
    void Load(std::span<const std::uint8_t> codes, int maxCodes);

    const std::vector<std::uint8_t>& Codes() const { return codes_; }
    int Count() const { return static_cast<int>(codes_.size()); }
    int MaxCodes() const { return maxCodes_; }
    bool IsFull() const { return Count() >= maxCodes_; }

    // False, and nothing added, when the list is full.
    bool Append(std::uint8_t code);
    // Exchange a row with its neighbour; false when there is none.
    bool MoveUp(int row);
    bool MoveDown(int row);
    // Removes the row and returns the row to select then (-1 when empty).
    int Delete(int row);
    void Clear() { codes_.clear(); }

    // "Auto Repeat" only makes sense for a single key.
    bool AllowsAutoRepeat() const { return Count() <= 1; }

private:
    std::vector<std::uint8_t> codes_;
    int maxCodes_;
};

// A modifier code 224-231 clicked on the picture becomes its down code, or its
// up code when the last row of that modifier holds the down code. Other codes
// stay as they are.
int AlternateModifierCode(int keyCode, std::span<const std::uint8_t> codes);

// Which hit-test picture a key-name language uses (0 or 1), -1 for none.
int PictureKindOf(int languageId);

// What a click at a hit-test pixel adds: -1 for no key (red 255), for a
// language without hit-test picture and for a mark without a key code.
int PictureClickCode(int pictureKind, std::uint8_t red, std::uint8_t green, std::span<const std::uint8_t> codes);

// Make and break events of the device's keys, as UM_KEY_CAPTURED gives them,
// turned into codes: a held key's repeats add nothing, a modifier adds its
// down code on make and its up code on break, other breaks add nothing.
class KeyCaptureDecoder {
public:
    // The code to append, or nullopt.
    std::optional<std::uint8_t> OnKeyEvent(std::int32_t parameter);

private:
    int lastMakeScanCode_ = 0;
};

// Why a sequence cannot be stored.
enum class StoreError {
    None,
    MarkerFirst,  // the first code would read back as another function
    TooSmall,     // the buffer cannot hold the record
};

// Writes a key or keylock record (32 bytes or more) with the shared encoder:
// the options byte, a zero reserved byte, the codes and zeros after them.
StoreError StoreKeySequence(EditContext context, const KeyOptions& options, std::span<const std::uint8_t> codes,
                            std::span<std::uint8_t> buffer);
// Writes an MSR prefix or suffix block: the codes from byte 0 on and zeros
// after them, at least one terminating zero. A prefix may not start with the
// MSR sentinel either.
StoreError StoreMsrSequence(int msrSide, std::span<const std::uint8_t> codes, std::span<std::uint8_t> buffer);

}  // namespace korvel::editor

namespace korvel::editor {

struct SpecialKey {
    const char16_t* name;
    std::uint8_t code;
};

// The keys the picture does not show, in the order of the special keys list.
std::span<const SpecialKey> SpecialKeys();

// Texts of the sound levels 0-3.
std::span<const char16_t* const> SoundLevelNames();

}  // namespace korvel::editor
