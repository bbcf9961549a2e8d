#pragma once
// The MSR settings as the MSR page edits them: the values its controls show,
// how they are read from the image and written back for both settings
// layouts, their checks, the Enter marker of layout 1 and the texts of the
// prefix and suffix buttons. Plain and portable; the page only moves values
// between these and its controls.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "DevConfig.h"

namespace korvel {

inline constexpr std::uint8_t CODE_ENTER = 40;
inline constexpr int kEnterMarkerBytes = 6;  // layout 1 keeps Enter among the first six suffix bytes

// The layout the page works with: any value but 1 is read and written as layout
// 2, except that an unknown layout is never written (see ApplyMsrSettings).
enum class MsrLayoutKind { Layout1, Layout2, Unknown };
MsrLayoutKind MsrLayoutOf(const DevConfigData& record);

// Reader module types: one bit per track.
inline constexpr int kReaderTypeAllTracks = 7;
inline constexpr std::array<int, 4> kReaderTypes = {2, 3, 6, 7};

struct MsrSettingsValues {
    int oposMode = 0;
    int soundOn = 0;         // layout 1
    int reverseReading = 0;  // layout 2
    int readingSequence = 0;
    int soundLevel = 0;  // layout 2
    int readerType = 0;
    std::array<int, kMsrTrackCount> trackRead{};
    std::array<int, kMsrTrackCount> enterAfter{};
    int changeFiltering = 0;
    std::array<unsigned, kMsrTrackCount> start{};
    std::array<unsigned, kMsrTrackCount> length{255, 255, 255};

    bool operator==(const MsrSettingsValues&) const = default;
};

struct MsrLoad {
    MsrSettingsValues values;
    // With re-detection: the first track whose prefix starts the OPOS framing;
    // it and the later tracks count as empty while OPOS mode stays on.
    // kMsrTrackCount when OPOS mode was not detected.
    int oposFromTrack = kMsrTrackCount;
};

// Reads the page values from the record; the record is never changed. Without
// `redetect` OPOS mode is off. `changeFiltering` is the page's own and kept.
MsrLoad LoadMsrSettings(const DevConfigData& record, bool redetect, int changeFiltering);

// The values as the page shows them: an unknown reader module type becomes
// "all tracks", a track outside the reader module type is not read, and the
// Enter option of a row that is disabled is off.
void NormalizeMsrSettings(MsrSettingsValues& values);
bool TrackInReaderType(const MsrSettingsValues& values, int track);
// A row (prefix, suffix, Enter) is usable when its track is read outside OPOS mode.
bool TrackRowEnabled(const MsrSettingsValues& values, int track);

// The first filtering value out of range, in the order the page checks them:
// the three start positions (1..255), then the three lengths (2..255).
struct MsrRangeError {
    bool isLength = false;
    int track = 0;
};
std::optional<MsrRangeError> ValidateMsrFiltering(const MsrSettingsValues& values);
// Whether the one value `field` names lies in its range: what the page
// checks when the user leaves that box.
bool MsrFilteringValueFits(const MsrSettingsValues& values, MsrRangeError field);

// Writes the values into the record as the layout wants them (the values may be
// adjusted as the apply decides: a track that is not read loses its Enter
// option). An unknown layout is left as it is. Sets the image's `modified`
// when a byte changed. The caller validates first.
void ApplyMsrSettings(CDevConfig& image, MsrSettingsValues& values);

// Switching OPOS mode off after it was detected: the framing of the tracks it
// was detected on is cleared, as their rows now show them empty.
void ClearDetectedOposFraming(CDevConfig& image, int fromTrack);

// The Enter marker of layout 1 within the first six suffix bytes. Append uses
// the first zero byte (nothing when there is none); remove clears the last 40.
bool HasEnterMarker(std::span<const std::uint8_t> suffix);
bool AppendEnterMarker(std::span<std::uint8_t> suffix);
bool RemoveEnterMarker(std::span<std::uint8_t> suffix);

// The buffer the key definition dialog edits for a prefix or suffix of a track,
// with its kind (2 layout 1, 3 layout 2). Empty for an unknown layout.
struct MsrEditBuffer {
    std::span<std::uint8_t> bytes;
    int kind = 0;
};
MsrEditBuffer MsrPrefixBuffer(DevConfigData& record, int track);
MsrEditBuffer MsrSuffixBuffer(DevConfigData& record, int track);
// The one of the two that `suffix` names.
MsrEditBuffer MsrSequenceBuffer(DevConfigData& record, int track, bool suffix);
// Puts `codes`, as the key definition dialog left that buffer, into the
// prefix or suffix (`suffix`) of `track`; true when a byte changed. Codes
// of another size than the buffer change nothing.
bool StoreMsrSequence(DevConfigData& record, int track, bool suffix, std::span<const std::uint8_t> codes);

// Texts of the prefix and suffix buttons in the record's key-name language
// (empty for an unknown layout). A layout-1 suffix leaves its Enter marker out.
std::u16string MsrPrefixCaption(const DevConfigData& record, int track, int language);
std::u16string MsrSuffixCaption(const DevConfigData& record, int track, int language);

// Notes whether an edit changed the image and sets `modified` when it did.
class ImageChangeWatch {
public:
    explicit ImageChangeWatch(const CDevConfig& image);
    // True (and the image marked modified) when a byte differs from before.
    bool MarkIfChanged(CDevConfig& image) const;

private:
    DevConfigData before_;
};

}  // namespace korvel
