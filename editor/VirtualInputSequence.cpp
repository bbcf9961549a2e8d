#include "VirtualInputSequence.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "DevConfig.h"
#include "KeyCodes.h"
#include "KeyFunction.h"

namespace korvel::editor {

namespace {

constexpr std::uint8_t kAutoRepeatBit = 0x80;
constexpr std::uint8_t kProtectBit = 0x40;
constexpr std::uint8_t kLowSpeedRepeatBit = 0x20;
constexpr std::uint8_t kSoundBits = 0x03;

constexpr int kFirstModifierCode = 224;
constexpr int kLastModifierCode = 231;

constexpr int kMsrPrefixSide = 0;

bool IsModifierCode(int code) { return code >= kFirstModifierCode && code <= kLastModifierCode; }

// Set 1 make codes of Control, Shift (left and right), Alt and the Window keys.
bool IsModifierScanCode(int scanCode) {
    for (int code : {29, 42, 54, 56, 91, 92}) {
        if (code == scanCode) return true;
    }
    return false;
}

}  // namespace

bool IsMsrContext(EditContext context) {
    return context == EditContext::MsrLayout1 || context == EditContext::MsrLayout2;
}

bool HasRepeatOptions(EditContext context) {
    return context != EditContext::KeyWithoutRepeat && context != EditContext::KeylockUsb;
}

int MaxCodesFor(EditContext context, int msrSide) {
    const bool prefix = msrSide == kMsrPrefixSide;
    switch (context) {
    case EditContext::MsrLayout1: return prefix ? 6 : 5;
    case EditContext::MsrLayout2: return prefix ? 29 : 31;
    default: return kMaxSequenceLength;
    }
}

KeyOptions KeyOptions::FromByte(std::uint8_t options) {
    // Bits 4 to 2 have no field here, so a byte that is read and written back loses them: 0x9F
    // returns as 0x83.
    KeyOptions result;
    result.autoRepeat = (options & kAutoRepeatBit) != 0;
    result.protect = (options & kProtectBit) != 0;
    result.lowSpeedRepeat = (options & kLowSpeedRepeatBit) != 0;
    result.soundLevel = options & kSoundBits;
    return result;
}

std::uint8_t KeyOptions::ToByte() const {
    // The mask keeps an oversized sound level out of the flag bits: level 5 would be stored as 1.
    return static_cast<std::uint8_t>((autoRepeat ? kAutoRepeatBit : 0) | (protect ? kProtectBit : 0) |
                                     (lowSpeedRepeat ? kLowSpeedRepeatBit : 0) | (soundLevel & kSoundBits));
}

void VirtualInputSequence::Load(std::span<const std::uint8_t> codes, int maxCodes) {
    // A negative limit is raised to 0 first, because the cast to size_t below would turn it into a
    // huge number.
    maxCodes_ = std::max(maxCodes, 0);
    const std::size_t limit = std::min(codes.size(), static_cast<std::size_t>(maxCodes_));
    const auto first = codes.begin();
    // The search stops at the limit, so a span without a zero is cut there; {4, 5, 0, 6} loads as
    // {4, 5}. The span must not view this object's own Codes(), since assign overwrites them while
    // reading.
    codes_.assign(first, std::find(first, first + static_cast<std::ptrdiff_t>(limit), std::uint8_t{0}));
}

bool VirtualInputSequence::Append(std::uint8_t code) {
    if (IsFull()) return false;
    codes_.push_back(code);
    return true;
}

bool VirtualInputSequence::MoveUp(int row) {
    if (row <= 0 || row >= Count()) return false;
    std::swap(codes_[static_cast<std::size_t>(row)], codes_[static_cast<std::size_t>(row - 1)]);
    return true;
}

bool VirtualInputSequence::MoveDown(int row) {
    if (row < 0 || row + 1 >= Count()) return false;
    std::swap(codes_[static_cast<std::size_t>(row)], codes_[static_cast<std::size_t>(row + 1)]);
    return true;
}

int VirtualInputSequence::Delete(int row) {
    // A row outside the list removes nothing and selects the last row.
    if (row < 0 || row >= Count()) return Count() - 1;
    codes_.erase(codes_.begin() + row);
    // The row that moved up takes the selection. Deleting row 2 of three selects row 1, and
    // deleting the only row gives -1.
    return std::min(row, Count() - 1);
}

int AlternateModifierCode(int keyCode, std::span<const std::uint8_t> codes) {
    if (!IsModifierCode(keyCode)) return keyCode;
    const std::optional<ModifierPair> pair = FindModifierPair(keyCode);
    if (!pair) return keyCode;
    // Walks from the newest code back, and the first code of this pair decides. After down and
    // then an ordinary key the result is up; after down, up it is down again, as it is when
    // neither occurs.
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
        if (*code == pair->downCode) return pair->upCode;
        if (*code == pair->upCode) break;
    }
    return pair->downCode;
}

int PictureKindOf(int languageId) {
    for (const KeyboardLanguage& language : KeyboardLanguages()) {
        if (language.languageId == languageId) return language.pictureKind;
    }
    return -1;
}

int PictureClickCode(int pictureKind, std::uint8_t red, std::uint8_t green, std::span<const std::uint8_t> codes) {
    if (pictureKind != 0 && pictureKind != 1) return -1;
    if (red == 255) return -1;
    // Green carries the picture id of the key; red is only tested for the "no key" mark.
    const int keyCode = KeyCodeByPictureId(green);
    if (keyCode < 0) return -1;
    return AlternateModifierCode(keyCode, codes);
}

std::optional<std::uint8_t> KeyCaptureDecoder::OnKeyEvent(std::int32_t parameter) {
    // The scan code is in bits 0-7, the release flag in bits 16-23 and the extended flag in bits
    // 24-31. For example, 0x0101001D is the release of extended scan code 29.
    const int scanCode = parameter & 0xFF;
    const bool released = ((parameter >> 16) & 0xFF) != 0;
    const bool extended = ((parameter >> 24) & 0xFF) != 0;
    const bool modifier = IsModifierScanCode(scanCode);
    if (released) {
        // Forgetting the last make lets the same key count again on its next press. This must come
        // before the return for ordinary keys, or a second press would be taken for a repeat.
        lastMakeScanCode_ = 0;
        if (!modifier) return std::nullopt;
    } else {
        if (scanCode == lastMakeScanCode_) return std::nullopt;
        lastMakeScanCode_ = scanCode;
    }
    const int index = FindKeyByScanSet1(extended, scanCode);
    if (index < 0) return std::nullopt;
    const int keyCode = KeyCodeTable()[static_cast<std::size_t>(index)].keyCode;
    if (!modifier) return static_cast<std::uint8_t>(keyCode);
    const std::optional<ModifierPair> pair = IsModifierCode(keyCode) ? FindModifierPair(keyCode) : std::nullopt;
    if (!pair) return std::nullopt;
    return released ? pair->upCode : pair->downCode;
}

StoreError StoreKeySequence(EditContext context, const KeyOptions& options, std::span<const std::uint8_t> codes,
                            std::span<std::uint8_t> buffer) {
    if (buffer.size() < sizeof(KeyRecord)) return StoreError::TooSmall;
    KeyOptions stored = options;
    if (!HasRepeatOptions(context)) {
        stored.autoRepeat = false;
        stored.lowSpeedRepeat = false;
    }
    // Codes past kMaxSequenceLength are dropped without an error.
    const std::size_t count = std::min(codes.size(), static_cast<std::size_t>(kMaxSequenceLength));
    KeyFunction function;
    if (count > 0) function = KeyFunction::Keys({codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(count)});
    KeyRecord record{};
    record.options = stored.ToByte();
    // Encoding goes into a local record, so a refusal leaves the caller's buffer as it was. Every
    // encoder error is reported as MarkerFirst.
    if (EncodeKeyFunction(function, RecordKind::Key, record) != KeyFunctionError::None) return StoreError::MarkerFirst;
    // Clears the whole buffer, so bytes beyond the record are zero too when the buffer is larger.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    std::memcpy(buffer.data(), &record, sizeof(record));
    return StoreError::None;
}

StoreError StoreMsrSequence(int msrSide, std::span<const std::uint8_t> codes, std::span<std::uint8_t> buffer) {
    // An empty buffer has no room for the terminating zero, and size() - 1 below would wrap
    // around.
    if (buffer.empty()) return StoreError::TooSmall;
    if (!codes.empty()) {
        const std::uint8_t first = codes.front();
        if (first == CODE_KEYLOCK_POSITION || first == CODE_OPOS_KEY ||
            (msrSide == kMsrPrefixSide && first == CODE_MSR_SENTINEL)) {
            return StoreError::MarkerFirst;
        }
    }
    // The first code has been checked by now, so a refused sequence changes nothing. `codes` must
    // not view `buffer`, because the fill would wipe it before the copy.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    // One byte is held back for the terminating zero: a buffer of 6 bytes takes at most 5 codes.
    const std::size_t count = std::min(codes.size(), buffer.size() - 1);
    std::copy(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(count), buffer.begin());
    return StoreError::None;
}

}  // namespace korvel::editor

namespace korvel::editor {

namespace {

constexpr SpecialKey kSpecialKeys[] = {
    {u"00", 116},          {u"000", 117},          {u"Next", 176},        {u"Previous", 177},
    {u"Stop", 178},        {u"Play", 179},         {u"Mute", 180},        {u"Volume Up", 181},
    {u"Volume Down", 182}, {u"Media Select", 183}, {u"Mail", 184},        {u"Calculator", 185},
    {u"My Computer", 186}, {u"Web Search", 187},   {u"Web Home", 188},    {u"Web Backward", 189},
    {u"Web Forward", 190}, {u"Web Stop", 191},     {u"Web Refresh", 192}, {u"Web Favorites", 193},
    {u"Han/Eng", 144},     {u"Hanja", 145},        {u"Europe2", 100},     {u"Ro", 135},
    {u"Kata/Hira", 136},   {u"Yen", 137},          {u"Henkan", 138},      {u"Muhenkan", 139},
};

// The position in this table is the sound level, so the order must match the values of the two
// sound bits. Like kSpecialKeys it has static storage, which keeps the spans returned below valid
// for the whole run.
constexpr const char16_t* kSoundLevelNames[] = {u" Mute", u" Low", u" Middle", u" High"};

}  // namespace

std::span<const SpecialKey> SpecialKeys() { return kSpecialKeys; }

std::span<const char16_t* const> SoundLevelNames() { return kSoundLevelNames; }

}  // namespace korvel::editor
