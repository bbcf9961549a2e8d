#include "MsrSettings.h"

#include <algorithm>
#include <cstring>

#include "KeyCodes.h"

namespace korvel {

namespace {

// Layout 1: reader settings byte = reader type | these, bit 6 = sound on.
constexpr std::uint8_t kLayout1SettingsBits = 0xF0;
// Already part of the fixed bits, so sound is on unless ApplyLayout1 removes it: reader type 7
// gives 0xF7 with sound and 0xB7 without.
constexpr std::uint8_t kLayout1SoundOn = 0x40;
constexpr std::uint8_t kReaderTypeMask = 0x07;
// Layout 2 reader options.
constexpr std::uint8_t kReverseReading = 0x10;
constexpr std::uint8_t kReadingSequenceMask = 0x03;
constexpr int kSoundLevelShift = 6;

// Where layout 2 keeps the track flags, the reader options and the prefix
// within the prefix block.
constexpr int kFlagsByte = 0;
constexpr int kOptionsByte = 1;
// Bytes 0 and 1 are taken by the flags and options, leaving 30 of the 32 for codes.
constexpr int kLayout2PrefixStart = 2;
constexpr int kLayout2PrefixBytes = 30;
constexpr int kBlockBytes = 32;

// The OPOS framing: sentinel and track key before, sentinel and "/" after.
constexpr std::array<std::uint8_t, kMsrTrackCount> kOposTrackKeys = {47, 51, 48};
constexpr std::uint8_t kOposSuffixKey = 56;

// How much of a prefix and suffix a cleared track loses (apply of a track that
// is not read, OPOS framing detected at load).
struct ClearedBytes {
    int prefix;
    int suffix;
};
// Prefix counts start at the first prefix code: 29 from byte 0 and 27 from byte 2 both end at
// block byte 28.
constexpr ClearedBytes kLayout1UnreadClear = {29, 31};
constexpr ClearedBytes kLayout2UnreadClear = {27, 31};
constexpr ClearedBytes kLayout1OposClear = {kEnterMarkerBytes, kEnterMarkerBytes};
constexpr ClearedBytes kLayout2OposClear = {27, 31};

int TrackBit(int track) { return 1 << track; }

// The prefix codes of a track (const or not).
template <typename Track>
auto Prefix(Track& track, MsrLayoutKind layout) {
    const auto block = std::span(track.prefixBlock);
    if (layout == MsrLayoutKind::Layout1) return block.subspan(0);
    return block.subspan(kLayout2PrefixStart, kLayout2PrefixBytes);
}

// For layout 2 the flags and options bytes lie before the span and survive, so the flags may still
// announce a prefix or suffix until they are recomputed.
void ClearTrack(MsrTrackSettings& track, MsrLayoutKind layout, ClearedBytes cleared) {
    const auto prefix = Prefix(track, layout);
    std::fill_n(prefix.begin(), cleared.prefix, 0);
    std::fill_n(std::begin(track.suffixBlock), cleared.suffix, 0);
}

// Writes three bytes at each end, the third a zero that ends the sequence. Anything beyond them
// stays, which is why callers clear the track first.
void WriteOposFraming(MsrTrackSettings& track, MsrLayoutKind layout, int trackIndex) {
    const auto prefix = Prefix(track, layout);
    prefix[0] = CODE_MSR_SENTINEL;
    prefix[1] = kOposTrackKeys[static_cast<std::size_t>(trackIndex)];
    prefix[2] = 0;
    track.suffixBlock[0] = CODE_MSR_SENTINEL;
    track.suffixBlock[1] = kOposSuffixKey;
    track.suffixBlock[2] = 0;
}

// The cast keeps the low byte, so 256 would be stored as 0; the values have to pass
// ValidateMsrFiltering beforehand.
void WriteFiltering(DevConfigData& record, const MsrSettingsValues& values) {
    for (int t = 0; t < kMsrTrackCount; ++t) {
        record.tracks[t].readStart = static_cast<std::uint8_t>(values.start[t]);
        record.tracks[t].readLength = static_cast<std::uint8_t>(values.length[t]);
    }
}

void ReadFiltering(const DevConfigData& record, MsrSettingsValues& values) {
    for (int t = 0; t < kMsrTrackCount; ++t) {
        values.start[t] = record.tracks[t].readStart;
        values.length[t] = record.tracks[t].readLength;
    }
}

// Settings and mask go into all three tracks alike, and LoadLayout1 reads them back from track 0.
// Reading tracks 0 and 2 gives the mask 5. enterAfter is not used here, because in this layout
// Enter is a code inside the suffix.
void ApplyLayout1(DevConfigData& record, MsrSettingsValues& values) {
    std::uint8_t settings = static_cast<std::uint8_t>(values.readerType) | kLayout1SettingsBits;
    if (!values.soundOn) settings &= static_cast<std::uint8_t>(~kLayout1SoundOn);
    std::uint8_t mask = 0;
    for (int t = 0; t < kMsrTrackCount; ++t) {
        if (values.trackRead[t]) {
            mask |= static_cast<std::uint8_t>(TrackBit(t));
        } else {
            ClearTrack(record.tracks[t], MsrLayoutKind::Layout1, kLayout1UnreadClear);
        }
    }
    for (auto& track : record.tracks) {
        track.readerSettings = settings;
        track.trackEnable = mask;
    }
    if (values.changeFiltering) WriteFiltering(record, values);
    if (!values.oposMode) return;
    for (int t = 0; t < kMsrTrackCount; ++t) {
        ClearTrack(record.tracks[t], MsrLayoutKind::Layout1, kLayout1OposClear);
        WriteOposFraming(record.tracks[t], MsrLayoutKind::Layout1, t);
    }
}

void ApplyLayout2(DevConfigData& record, MsrSettingsValues& values) {
    // The sound level and the reading sequence are combined unmasked and have to lie in 0..3.
    // Reverse reading, sound level 2 and sequence 1 give 0x10 + 0x80 + 0x01 = 0x91.
    const std::uint8_t options =
        static_cast<std::uint8_t>((values.reverseReading ? kReverseReading : 0) |
                                  (values.soundLevel << kSoundLevelShift) | values.readingSequence);
    for (int t = 0; t < kMsrTrackCount; ++t) {
        MsrTrackSettings& track = record.tracks[t];
        std::uint8_t flags = TrackInReaderType(values, t) ? MSR_TRACK_PRESENT : 0;
        if (values.enterAfter[t]) flags |= MSR_TRACK_ENTER;
        if (values.trackRead[t]) {
            flags |= MSR_TRACK_ENABLED;
            // The first code decides: a leading zero means no prefix, whatever follows.
            if (track.prefixBlock[kLayout2PrefixStart] != 0) flags |= MSR_TRACK_HAS_PREFIX;
            if (track.suffixBlock[0] != 0) flags |= MSR_TRACK_HAS_SUFFIX;
        } else {
            // Written back so that the caller's values match what was stored.
            values.enterAfter[t] = 0;
            flags &= static_cast<std::uint8_t>(~MSR_TRACK_ENTER);
            ClearTrack(track, MsrLayoutKind::Layout2, kLayout2UnreadClear);
        }
        track.prefixBlock[kFlagsByte] = flags;
        track.prefixBlock[kOptionsByte] = options;
    }
    if (values.changeFiltering) WriteFiltering(record, values);
    if (!values.oposMode) return;
    for (int t = 0; t < kMsrTrackCount; ++t) {
        MsrTrackSettings& track = record.tracks[t];
        // Clears the 30 prefix codes and the full suffix block but not the flags and options just
        // written.
        ClearTrack(track, MsrLayoutKind::Layout2, {kLayout2PrefixBytes, kBlockBytes});
        std::uint8_t& flags = track.prefixBlock[kFlagsByte];
        flags = static_cast<std::uint8_t>((flags & ~MSR_TRACK_ENTER) | MSR_TRACK_HAS_PREFIX | MSR_TRACK_HAS_SUFFIX);
        WriteOposFraming(track, MsrLayoutKind::Layout2, t);
    }
}

void LoadLayout1(const DevConfigData& record, bool redetect, MsrLoad& load) {
    MsrSettingsValues& values = load.values;
    const MsrTrackSettings& common = record.tracks[0];
    values.readerType = common.readerSettings & kReaderTypeMask;
    values.soundOn = (common.readerSettings & kLayout1SoundOn) != 0;
    for (int t = 0; t < kMsrTrackCount; ++t) {
        const MsrTrackSettings& track = record.tracks[t];
        values.trackRead[t] = TrackInReaderType(values, t) && (common.trackEnable & TrackBit(t)) != 0;
        values.enterAfter[t] = HasEnterMarker(track.suffixBlock);
        // The first track with a sentinel wins; with redetect off the check is skipped and
        // oposMode stays as it was.
        if (redetect && !values.oposMode && track.prefixBlock[0] == CODE_MSR_SENTINEL) {
            values.oposMode = 1;
            load.oposFromTrack = t;
        }
    }
}

void LoadLayout2(const DevConfigData& record, bool redetect, MsrLoad& load) {
    MsrSettingsValues& values = load.values;
    values.readerType = 0;
    for (int t = 0; t < kMsrTrackCount; ++t) {
        const MsrTrackSettings& track = record.tracks[t];
        const std::uint8_t flags = track.prefixBlock[kFlagsByte];
        // Has to come before the test below, which reads this bit. Present flags on tracks 0 and 1
        // build up reader type 3.
        if (flags & MSR_TRACK_PRESENT) values.readerType |= TrackBit(t);
        if (TrackInReaderType(values, t)) {
            values.trackRead[t] = (flags & MSR_TRACK_ENABLED) != 0;
            values.enterAfter[t] = (flags & MSR_TRACK_ENTER) != 0;
        }
        if (redetect && !values.oposMode && track.prefixBlock[kLayout2PrefixStart] == CODE_MSR_SENTINEL) {
            values.oposMode = 1;
            load.oposFromTrack = t;
        }
        // Reaches this track and later ones; NormalizeMsrSettings clears the earlier ones, as no
        // row is enabled in OPOS mode.
        if (values.oposMode) values.enterAfter[t] = 0;
    }
    // ApplyLayout2 stores the same options in every track, so reading one is enough.
    const std::uint8_t options = record.tracks[kMsrTrackCount - 1].prefixBlock[kOptionsByte];
    values.reverseReading = (options & kReverseReading) != 0;
    values.readingSequence = options & kReadingSequenceMask;
    values.soundLevel = options >> kSoundLevelShift;
}

}  // namespace

MsrLayoutKind MsrLayoutOf(const DevConfigData& record) {
    switch (record.msrLayout) {
    case MSR_LAYOUT_1: return MsrLayoutKind::Layout1;
    case MSR_LAYOUT_2: return MsrLayoutKind::Layout2;
    default: return MsrLayoutKind::Unknown;
    }
}

bool TrackInReaderType(const MsrSettingsValues& values, int track) {
    return (values.readerType & TrackBit(track)) != 0;
}

bool TrackRowEnabled(const MsrSettingsValues& values, int track) {
    return TrackInReaderType(values, track) && values.trackRead[track] && !values.oposMode;
}

MsrLoad LoadMsrSettings(const DevConfigData& record, bool redetect, int changeFiltering) {
    MsrLoad load;
    load.values.readerType = kReaderTypeAllTracks;
    load.values.changeFiltering = changeFiltering;
    // An unknown layout is read as layout 2, although ApplyMsrSettings writes nothing for it.
    if (MsrLayoutOf(record) == MsrLayoutKind::Layout1) {
        LoadLayout1(record, redetect, load);
    } else {
        LoadLayout2(record, redetect, load);
    }
    ReadFiltering(record, load.values);
    NormalizeMsrSettings(load.values);
    return load;
}

void NormalizeMsrSettings(MsrSettingsValues& values) {
    if (std::find(kReaderTypes.begin(), kReaderTypes.end(), values.readerType) == kReaderTypes.end()) {
        values.readerType = kReaderTypeAllTracks;
    }
    for (int t = 0; t < kMsrTrackCount; ++t) {
        // trackRead goes first because TrackRowEnabled depends on it.
        if (!TrackInReaderType(values, t)) values.trackRead[t] = 0;
        if (!TrackRowEnabled(values, t)) values.enterAfter[t] = 0;
    }
}

// All starts are tested before any length, so a bad start on track 2 is reported ahead of a bad
// length on track 0.
std::optional<MsrRangeError> ValidateMsrFiltering(const MsrSettingsValues& values) {
    for (const bool isLength : {false, true}) {
        for (int t = 0; t < kMsrTrackCount; ++t) {
            if (!MsrFilteringValueFits(values, {isLength, t})) return MsrRangeError{isLength, t};
        }
    }
    return std::nullopt;
}

bool MsrFilteringValueFits(const MsrSettingsValues& values, MsrRangeError field) {
    if (field.track < 0 || field.track >= kMsrTrackCount) return false;
    const auto value = field.isLength ? values.length[field.track] : values.start[field.track];
    // A start may be 1..255 and a length 2..255; the upper limit is what one byte holds.
    return value >= (field.isLength ? 2u : 1u) && value <= 255;
}

void ApplyMsrSettings(CDevConfig& image, MsrSettingsValues& values) {
    const ImageChangeWatch watch(image);
    switch (MsrLayoutOf(image.Data())) {
    case MsrLayoutKind::Layout1: ApplyLayout1(image.Data(), values); break;
    case MsrLayoutKind::Layout2: ApplyLayout2(image.Data(), values); break;
    case MsrLayoutKind::Unknown: return;
    }
    watch.MarkIfChanged(image);
}

// Clears from the given track to the last, so 1 clears tracks 1 and 2; a negative index counts as
// 0.
void ClearDetectedOposFraming(CDevConfig& image, int fromTrack) {
    const MsrLayoutKind layout = MsrLayoutOf(image.Data());
    if (layout == MsrLayoutKind::Unknown) return;
    const ImageChangeWatch watch(image);
    const ClearedBytes cleared = layout == MsrLayoutKind::Layout1 ? kLayout1OposClear : kLayout2OposClear;
    for (int t = std::max(fromTrack, 0); t < kMsrTrackCount; ++t) ClearTrack(image.Data().tracks[t], layout, cleared);
    watch.MarkIfChanged(image);
}

bool HasEnterMarker(std::span<const std::uint8_t> suffix) {
    // Codes past kEnterMarkerBytes are not looked at, and a shorter span is searched whole.
    const auto marker = suffix.first(std::min<std::size_t>(suffix.size(), kEnterMarkerBytes));
    return std::find(marker.begin(), marker.end(), CODE_ENTER) != marker.end();
}

// Enter takes the first zero byte of the marker area. If there is none, the suffix stays unchanged
// and the result is false.
bool AppendEnterMarker(std::span<std::uint8_t> suffix) {
    const auto marker = suffix.first(std::min<std::size_t>(suffix.size(), kEnterMarkerBytes));
    const auto zero = std::find(marker.begin(), marker.end(), 0);
    if (zero == marker.end()) return false;
    *zero = CODE_ENTER;
    return true;
}

// Removes one Enter, the last, and leaves a zero in its place without moving other codes: Enter,
// A, Enter becomes Enter, A, 0.
bool RemoveEnterMarker(std::span<std::uint8_t> suffix) {
    const auto marker = suffix.first(std::min<std::size_t>(suffix.size(), kEnterMarkerBytes));
    const auto last = std::find(marker.rbegin(), marker.rend(), CODE_ENTER);
    if (last == marker.rend()) return false;
    *last = 0;
    return true;
}

MsrEditBuffer MsrPrefixBuffer(DevConfigData& record, int track) {
    switch (MsrLayoutOf(record)) {
    case MsrLayoutKind::Layout1: return {record.tracks[track].prefixBlock, 2};
    // The span starts after the flags and options bytes, so an edit within it cannot reach them.
    case MsrLayoutKind::Layout2: return {Prefix(record.tracks[track], MsrLayoutKind::Layout2), 3};
    default: return {};
    }
}

MsrEditBuffer MsrSuffixBuffer(DevConfigData& record, int track) {
    switch (MsrLayoutOf(record)) {
    case MsrLayoutKind::Layout1: return {record.tracks[track].suffixBlock, 2};
    case MsrLayoutKind::Layout2: return {record.tracks[track].suffixBlock, 3};
    default: return {};
    }
}

MsrEditBuffer MsrSequenceBuffer(DevConfigData& record, int track, bool suffix) {
    return suffix ? MsrSuffixBuffer(record, track) : MsrPrefixBuffer(record, track);
}

bool StoreMsrSequence(DevConfigData& record, int track, bool suffix, std::span<const std::uint8_t> codes) {
    const MsrEditBuffer buffer = MsrSequenceBuffer(record, track, suffix);
    if (buffer.bytes.empty() || codes.size() != buffer.bytes.size() ||
        std::equal(codes.begin(), codes.end(), buffer.bytes.begin())) {
        return false;
    }
    std::copy(codes.begin(), codes.end(), buffer.bytes.begin());
    return true;
}

std::u16string MsrPrefixCaption(const DevConfigData& record, int track, int language) {
    const MsrLayoutKind layout = MsrLayoutOf(record);
    if (layout == MsrLayoutKind::Unknown) return {};
    return SequenceText(Prefix(record.tracks[track], layout), language);
}

std::u16string MsrSuffixCaption(const DevConfigData& record, int track, int language) {
    const MsrTrackSettings& settings = record.tracks[track];
    switch (MsrLayoutOf(record)) {
    case MsrLayoutKind::Layout1: {
        // Works on a copy, since RemoveEnterMarker writes and the record is const; codes beyond
        // the copy are not shown.
        std::array<std::uint8_t, kEnterMarkerBytes> shown{};
        std::copy_n(std::begin(settings.suffixBlock), shown.size(), shown.begin());
        RemoveEnterMarker(shown);
        return SequenceText(shown, language);
    }
    case MsrLayoutKind::Layout2: return SequenceText(settings.suffixBlock, language);
    default: return {};
    }
}

ImageChangeWatch::ImageChangeWatch(const CDevConfig& image) : before_(image.Data()) {}

bool ImageChangeWatch::MarkIfChanged(CDevConfig& image) const {
    // Compares the whole record, so a change that was undone counts as none. When nothing differs,
    // modified keeps its value and is not reset to false.
    if (std::memcmp(&before_, &image.Data(), sizeof before_) == 0) return false;
    image.modified = true;
    return true;
}

}  // namespace korvel
