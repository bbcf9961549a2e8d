#include "ImageReport.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string_view>

#include "ConfigWords.h"
#include "EscapedText.h"
#include "KeyCodes.h"
#include "TextUtf16.h"

namespace korvel::ctl {

namespace {

constexpr std::uint8_t kFirstDigitCode = 30;  // key code of "1"

struct NamedBit {
    std::uint8_t bit;
    std::string_view name;
};

constexpr NamedBit kFunctionNames[] = {
    {FN_MSR, "MSR"}, {FN_KEYBOARD, "keyboard"}, {FN_KEYLOCK, "keylock"}, {FN_TONE, "tone"}};
constexpr NamedBit kOptionNames[] = {
    {OPT_AUTO_REPEAT, "auto-repeat"}, {OPT_PROTECT, "protect"}, {OPT_LOW_SPEED_REPEAT, "low-speed repeat"}};
constexpr NamedBit kTrackFlagNames[] = {{MSR_TRACK_PRESENT, "present"},
                                        {MSR_TRACK_ENABLED, "enabled"},
                                        {MSR_TRACK_ENTER, "Enter"},
                                        {MSR_TRACK_HAS_PREFIX, "prefix"},
                                        {MSR_TRACK_HAS_SUFFIX, "suffix"}};

// Lists the set bits in table order, separated by commas. A bit that is not in the table is left
// out without notice, so a value with only such bits gives `none` as well.
std::string Join(std::span<const NamedBit> names, std::uint8_t bits, std::string_view none) {
    std::string text;
    for (const auto& named : names) {
        if (!(bits & named.bit)) continue;
        if (!text.empty()) text += ", ";
        text += named.name;
    }
    return text.empty() ? std::string(none) : text;
}

// `digits` is a minimum width padded with zeros: Hex(5, 2) gives 0x05, and a larger value simply
// takes more digits. The buffer holds the prefix, eight digits and the terminator.
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string Sequence(std::span<const std::uint8_t> codes, int language) {
    std::string text = ToUtf8(SequenceText(codes, language));
    if (!text.empty()) text.pop_back();  // every name is followed by a space
    return text.empty() ? "none" : "\"" + text + "\"";
}

std::string OptionsText(const KeyRecord& record) {
    // The masked value is used as an index without a shift, so the sound level has to sit in the
    // lowest bits of options.
    std::string text = "sound " + std::string(kSoundLevelNames[record.options & OPT_SOUND_MASK]);
    const std::string flags = Join(kOptionNames, record.options, "");
    return flags.empty() ? text : text + ", " + flags;
}

std::string InterfaceText(std::uint8_t interfaceType) {
    if (interfaceType == INTERFACE_PS2) return "PS/2";
    if (interfaceType == INTERFACE_USB) return "USB";
    return "unknown (" + std::to_string(interfaceType) + ")";
}

std::string LanguageText(int language) {
    const std::string name = KeyNameLanguageName(language);
    return name.empty() ? "unknown (" + std::to_string(language) + ")" : name;
}

// The first code alone decides, the same test by which DescribeRecordFunction says "no function";
// the two must stay in step, or the count and the lines of a layer would disagree.
bool HasFunction(const KeyRecord& record) { return record.codes[0] != 0; }

// The result brings its own leading space and is empty without a label, so callers append it
// untested.
std::string LabelText(const KeyLabels& labels, const LabelPlace& place) {
    const std::string& label = labels.Get(place);
    return label.empty() ? std::string() : " label \"" + EscapeControlCharacters(label) + "\"";
}

void WriteKeys(const CDevConfig& image, const KeyLabels& labels, std::ostream& out) {
    const DevConfigData& data = image.Data();
    out << "keys: " << int{data.keyCount} << " (" << int{data.keyRows} << " rows, " << int{data.keyColumns}
        << " columns)\n";
    for (int layer = 0; layer < kLayerCount; ++layer) {
        // The count is printed ahead of the slots, so the layer is walked twice. A slot listed
        // below for its label alone is not part of this count.
        int withFunction = 0;
        for (int slot = 0; slot < kSlotsPerLayer; ++slot) withFunction += HasFunction(*image.GetKeyRecord(layer, slot));
        out << "layer " << layer + 1 << ", keys with a function: " << withFunction << '\n';
        for (int slot = 0; slot < kSlotsPerLayer; ++slot) {
            const KeyRecord& record = *image.GetKeyRecord(layer, slot);
            const std::string label = LabelText(labels, {RecordKind::Key, layer, slot});
            // A slot without a function is still listed when it has a label, so that the label
            // does not vanish from the dump.
            if (!HasFunction(record) && label.empty()) continue;
            out << "  slot " << slot << ": " << DescribeRecordFunction(record, RecordKind::Key, data.keyNameLanguage)
                << " [" << OptionsText(record) << "]" << label << "\n";
        }
    }
}

void WriteKeylock(const CDevConfig& image, const KeyLabels& labels, std::ostream& out) {
    const DevConfigData& data = image.Data();
    const KeyRecord& settings = *image.GetKeylockRecord(kKeylockSettingsPosition);
    out << "keylock: " << int{data.keylockCount}
        << " positions; report position on reset: " << (settings.codes[1] == 1 ? "yes" : "no") << '\n';
    const int positions = std::min<int>(data.keylockCount, kKeylockPositionCount);
    for (int set = 0; set < kKeylockSetCount; ++set) {
        for (int position = 0; position < positions; ++position) {
            const KeyRecord& record = *image.GetKeylockRecord(position, nullptr, set);
            out << "  set " << set + 1 << " position " << position + 1 << ": "
                << DescribeRecordFunction(record, RecordKind::Keylock, data.keyNameLanguage) << " ["
                << OptionsText(record) << "]" << LabelText(labels, {RecordKind::Keylock, set, position}) << "\n";
        }
    }
}

void WriteTrackLimits(const MsrTrackSettings& track, std::ostream& out) {
    out << "; start " << int{track.readStart} << ", length " << int{track.readLength} << '\n';
}

void WriteMsrLayout2(const DevConfigData& data, std::ostream& out) {
    const std::uint8_t options = data.tracks[kMsrTrackCount - 1].prefixBlock[1];  // common, kept in track 3
    out << "  reading sequence " << kReadingSequenceNames[options & 0x03] << ", reverse reading "
        << ((options & 0x10) ? "on" : "off") << ", sound " << kSoundLevelNames[options >> 6] << '\n';
    for (int t = 0; t < kMsrTrackCount; ++t) {
        const MsrTrackSettings& track = data.tracks[t];
        const std::uint8_t flags = track.prefixBlock[0];
        out << "  track " << t + 1 << ": flags " << Hex(flags, 2) << " (" << Join(kTrackFlagNames, flags, "none")
            << "); prefix " << Sequence(std::span(track.prefixBlock).subspan(2), data.keyNameLanguage) << "; suffix "
            << Sequence(track.suffixBlock, data.keyNameLanguage);
        WriteTrackLimits(track, out);
    }
}

// Tracks named by bits 0..2, as "1/2/3".
std::string TrackList(std::uint8_t bits) {
    // Bits 0 and 2 set (value 5) give "1/3". Higher bits are ignored, which lets WriteMsrLayout1
    // pass readerSettings whole although its bit 6 is the sound switch.
    std::string text;
    for (int t = 0; t < kMsrTrackCount; ++t) {
        if (!((bits >> t) & 1)) continue;
        if (!text.empty()) text += '/';
        text += std::to_string(t + 1);
    }
    return text.empty() ? "none" : text;
}

void WriteMsrLayout1(const DevConfigData& data, std::ostream& out) {
    const MsrTrackSettings& common = data.tracks[0];  // common settings, kept in track 1
    out << "  reader with track " << TrackList(common.readerSettings) << ", sound "
        << ((common.readerSettings & 0x40) ? "on" : "off") << '\n';
    for (int t = 0; t < kMsrTrackCount; ++t) {
        const MsrTrackSettings& track = data.tracks[t];
        // trackEnable of track 1 carries one bit per track, bit 0 for track 1. The prefix block is
        // passed whole, because here it has no flag bytes in front as in layout 2.
        out << "  track " << t + 1 << ": " << ((common.trackEnable >> t) & 1 ? "enabled" : "disabled") << "; prefix "
            << Sequence(track.prefixBlock, data.keyNameLanguage) << "; suffix "
            << Sequence(track.suffixBlock, data.keyNameLanguage);
        WriteTrackLimits(track, out);
    }
}

void WriteMsr(const DevConfigData& data, std::ostream& out) {
    out << "msr: settings layout " << int{data.msrLayout} << '\n';
    if (data.msrLayout == MSR_LAYOUT_2) {
        WriteMsrLayout2(data, out);
    } else if (data.msrLayout == MSR_LAYOUT_1) {
        WriteMsrLayout1(data, out);
    } else {
        // Without a known layout the blocks cannot be interpreted, so just the start and length
        // are printed, which are read the same way in both layouts.
        for (int t = 0; t < kMsrTrackCount; ++t) {
            out << "  track " << t + 1 << ": unknown layout";
            WriteTrackLimits(data.tracks[t], out);
        }
    }
}

}  // namespace

std::string DescribeRecordFunction(const KeyRecord& record, RecordKind kind, int language) {
    const std::uint8_t first = record.codes[0];
    if (first == 0) return "no function";
    if (first >= CODE_LAYER0 && first <= CODE_LAYER3)
        return "layer shift to layer " + std::to_string(first - CODE_LAYER0 + 1);
    if (first == CODE_KEYBOARD_LOCK) return "keyboard lock";
    if (kind == RecordKind::Key && first == CODE_OPOS_KEY) {
        return "OPOS key " + Hex(DecodeOposKey(std::span<const std::uint8_t, 8>(record.codes + 1, 8)), 8);
    }
    if (kind == RecordKind::Keylock && first == CODE_KEYLOCK_POSITION) {
        const int digit = record.codes[1] - kFirstDigitCode;
        if (digit >= 0 && digit < kKeylockPositionCount) return "OPOS keylock position " + std::to_string(digit + 1);
        return "OPOS keylock position with code " + std::to_string(record.codes[1]);
    }
    return "keys " + Sequence(record.codes, language);
}

void WriteImageReport(const CDevConfig& image, const KeyLabels& labels, std::ostream& out) {
    const DevConfigData& data = image.Data();
    out << "model: " << int{data.modelId} << " \"" << ToUtf8(data.ModelName()) << "\"\n";
    out << "functions: " << Join(kFunctionNames, data.functions, "none") << '\n';
    out << "interface: " << InterfaceText(data.interfaceType) << '\n';
    out << "key names: " << LanguageText(data.keyNameLanguage) << '\n';
    if (data.functions & FN_KEYBOARD) WriteKeys(image, labels, out);
    if (data.functions & FN_KEYLOCK) WriteKeylock(image, labels, out);
    if (data.functions & FN_MSR) WriteMsr(data, out);
}

}  // namespace korvel::ctl
