#include "MsrSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "KeyCodes.h"
#include "ModelCatalogue.h"

namespace korvel {
namespace {

constexpr int kUsbModelWithMsr = 2;  // "  Alder (USB)": keyboard, MSR, keylock

// A catalogue image (layout 2) or the same with another layout byte, as a file
// may bring it; not modified.
std::unique_ptr<CDevConfig> ImageWithLayout(int layout) {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    auto image = std::make_unique<CDevConfig>(*catalogue.FindById(kUsbModelWithMsr));
    image->Data().msrLayout = static_cast<std::uint8_t>(layout);
    // Cleared so that a test can see whether the call it makes sets the flag.
    image->modified = false;
    return image;
}

bool AllZero(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// Leaves out the flag byte and the option byte in front of the codes. The span points into the
// record, which must outlive it.
std::span<const std::uint8_t> Layout2Prefix(const DevConfigData& record, int track) {
    return std::span(record.tracks[track].prefixBlock).subspan(2);
}

TEST(MsrApply, Layout2FlagsAndCommonOptions) {
    auto image = ImageWithLayout(2);
    MsrSettingsValues values;
    // The reader type is a bit mask of tracks: 1 + 2 = 3 means tracks 1 and 2.
    values.readerType = 3;  // "Track 1/2"
    values.trackRead = {1, 1, 1};
    values.soundLevel = 3;  // "High"
    // Has to run before the apply: it takes back the reading of track 3, which this reader type
    // lacks.
    NormalizeMsrSettings(values);
    EXPECT_EQ(values.trackRead[2], 0) << "track 3 is not in the reader module type";
    ApplyMsrSettings(*image, values);
    const auto& tracks = image->Data().tracks;
    // 0x80 says that the reader has the track and 0x40 that it is read, together 0xC0. Track 3 has
    // neither bit.
    EXPECT_EQ(tracks[0].prefixBlock[0], 0xC0);
    EXPECT_EQ(tracks[1].prefixBlock[0], 0xC0);
    EXPECT_EQ(tracks[2].prefixBlock[0], 0x00);
    // Sound level 3 fills the upper two bits, 3 << 6 = 0xC0. The common options are repeated in
    // each track, even one the reader lacks.
    for (const auto& track : tracks) EXPECT_EQ(track.prefixBlock[1], 0xC0);
}

TEST(MsrApply, Layout2FlagsFollowContentsEnterAndReading) {
    struct Case {
        const char* what;
        int read;
        int enter;
        std::uint8_t prefix;
        std::uint8_t suffix;
        std::uint8_t flags;
    };
    // On top of 0xC0, Enter sets 0x08, and a prefix and suffix together set 0x06, which gives
    // 0xCE. A track that is present but not read keeps only 0x80.
    const Case cases[] = {
        {"read, empty", 1, 0, 0, 0, 0xC0},
        {"read with prefix, suffix and Enter", 1, 1, 4, 5, 0xCE},
        {"not read: Enter dropped, codes cleared", 0, 1, 4, 5, 0x80},
    };
    for (const auto& c : cases) {
        auto image = ImageWithLayout(2);
        auto& track = image->Data().tracks[0];
        track.prefixBlock[2] = c.prefix;
        track.suffixBlock[0] = c.suffix;
        MsrSettingsValues values;
        values.readerType = 7;
        values.trackRead[0] = c.read;
        values.enterAfter[0] = c.enter;
        ApplyMsrSettings(*image, values);
        EXPECT_EQ(track.prefixBlock[0], c.flags) << c.what;
        // The apply also changes the values passed in, so a caller sees the dropped Enter without
        // loading again.
        if (!c.read) {
            EXPECT_EQ(values.enterAfter[0], 0) << c.what;
            EXPECT_EQ(track.prefixBlock[2], 0) << c.what;
            EXPECT_EQ(track.suffixBlock[0], 0) << c.what;
        }
    }
}

TEST(MsrApply, Layout1ReaderByteAndUnreadTracksCleared) {
    for (const int soundOn : {0, 1}) {
        auto image = ImageWithLayout(1);
        // Gives each track a prefix and a suffix, so the checks below can tell which ones the
        // apply clears.
        for (auto& track : image->Data().tracks) {
            track.prefixBlock[0] = 4;
            track.suffixBlock[0] = 5;
        }
        MsrSettingsValues values;
        values.readerType = 2;  // "Track 2"
        values.trackRead = {1, 1, 1};
        values.soundOn = soundOn;
        NormalizeMsrSettings(values);
        EXPECT_EQ(values.trackRead, (std::array<int, 3>{0, 1, 0})) << "only track 2 can be read";
        EXPECT_FALSE(TrackRowEnabled(values, 0));
        ApplyMsrSettings(*image, values);
        for (const auto& track : image->Data().tracks) {
            // The low bits hold reader type 2 and 0x40 is the sound, so 0xB2 becomes 0xF2 when it
            // is on. The same byte goes into each track.
            EXPECT_EQ(track.readerSettings, soundOn ? 0xF2 : 0xB2);
            EXPECT_EQ(track.trackEnable, 0x02);
        }
        const auto& tracks = image->Data().tracks;
        EXPECT_EQ(tracks[0].prefixBlock[0], 0);
        EXPECT_EQ(tracks[0].suffixBlock[0], 0);
        EXPECT_EQ(tracks[1].prefixBlock[0], 4);
        EXPECT_EQ(tracks[1].suffixBlock[0], 5);
        EXPECT_EQ(tracks[2].prefixBlock[0], 0);
        EXPECT_TRUE(image->modified);
    }
}

TEST(MsrApply, FilteringWrittenOnlyWhenChanged) {
    // The flag travels inside the values from the load to the apply. Without it the new numbers
    // are ignored and the catalogue's start 1 and length 107 remain.
    for (const int changeFiltering : {0, 1}) {
        auto image = ImageWithLayout(2);
        MsrSettingsValues values = LoadMsrSettings(image->Data(), true, changeFiltering).values;
        values.start = {10, 20, 30};
        values.length = {40, 50, 60};
        ApplyMsrSettings(*image, values);
        EXPECT_EQ(image->Data().tracks[1].readStart, changeFiltering ? 20 : 1);
        EXPECT_EQ(image->Data().tracks[2].readLength, changeFiltering ? 60 : 107);
    }
}

TEST(MsrValidation, StartPositionsThenLengthsAtTheirBounds) {
    struct Case {
        unsigned start;
        unsigned length;
        std::optional<bool> errorIsLength;  // none: valid
    };
    const Case cases[] = {
        {0, 100, false}, {1, 100, std::nullopt},  {255, 100, std::nullopt}, {256, 100, false},
        {1, 1, true},    {1, 2, std::nullopt},    {1, 255, std::nullopt},   {1, 256, true},
        {0, 1, false},   {4294967295u, 2, false},
    };
    for (const auto& c : cases) {
        MsrSettingsValues values;
        values.start = {1, 1, c.start};
        values.length = {2, 2, c.length};
        const auto error = ValidateMsrFiltering(values);
        ASSERT_EQ(error.has_value(), c.errorIsLength.has_value()) << c.start << "/" << c.length;
        if (!error) continue;
        EXPECT_EQ(error->isLength, *c.errorIsLength) << c.start << "/" << c.length;
        EXPECT_EQ(error->track, 2);
        // The box of the value out of range is the one that does not fit alone.
        EXPECT_FALSE(MsrFilteringValueFits(values, *error));
        EXPECT_EQ(MsrFilteringValueFits(values, {!error->isLength, 2}), !(c.start == 0 && c.length == 1));
        EXPECT_TRUE(MsrFilteringValueFits(values, {error->isLength, 0}));
    }
    MsrSettingsValues firstOfThree;
    firstOfThree.start = {1, 0, 0};
    EXPECT_EQ(ValidateMsrFiltering(firstOfThree)->track, 1);
}

TEST(MsrEnterMarker, AppendRemoveAndCaption) {
    auto image = ImageWithLayout(1);
    auto& suffix = image->Data().tracks[0].suffixBlock;
    // The marker is an ordinary Enter code written behind the last suffix code.
    EXPECT_TRUE(AppendEnterMarker(suffix));
    EXPECT_EQ(suffix[0], CODE_ENTER);
    EXPECT_EQ(suffix[1], 0);
    EXPECT_TRUE(HasEnterMarker(suffix));
    EXPECT_EQ(MsrSuffixCaption(image->Data(), 0, 0), u"") << "the marker is not shown";
    EXPECT_TRUE(RemoveEnterMarker(suffix));
    EXPECT_TRUE(AllZero(suffix));

    // A suffix typed with Enter at its end: the caption leaves the last Enter out.
    const std::uint8_t typed[] = {4, CODE_ENTER, 5, CODE_ENTER};
    std::copy(std::begin(typed), std::end(typed), suffix);
    // The Enter in the middle is still shown, because only the one at the end counts as the
    // marker.
    EXPECT_EQ(MsrSuffixCaption(image->Data(), 0, 0), SequenceText(std::span(typed, 3), 0));
    EXPECT_EQ(image->Data().tracks[0].suffixBlock[3], CODE_ENTER) << "only the caption's copy changes";
    EXPECT_TRUE(RemoveEnterMarker(suffix));
    EXPECT_EQ(suffix[3], 0);
    EXPECT_EQ(suffix[1], CODE_ENTER) << "the last marker goes first";

    // Six codes: no room for the marker; a marker beyond the sixth byte is not one.
    std::fill_n(suffix, 6, 4);
    EXPECT_FALSE(AppendEnterMarker(suffix));
    suffix[6] = CODE_ENTER;
    EXPECT_FALSE(HasEnterMarker(suffix));
    EXPECT_FALSE(RemoveEnterMarker(suffix));
}

TEST(MsrLoad, Layout1ReadsCommonSettingsOfTrackOneAndTheMarker) {
    auto image = ImageWithLayout(1);
    auto& tracks = image->Data().tracks;
    tracks[0].readerSettings = 0xF6;  // tracks 2 and 3, sound on
    // Track 1 is enabled here but missing from reader type 6, so it must load as not read.
    tracks[0].trackEnable = 0x07;
    // Layout 1 has no Enter flag; the load derives the setting from the marker in the suffix.
    tracks[2].suffixBlock[0] = CODE_ENTER;
    const MsrSettingsValues values = LoadMsrSettings(image->Data(), true, 0).values;
    EXPECT_EQ(values.readerType, 6);
    EXPECT_EQ(values.soundOn, 1);
    EXPECT_EQ(values.trackRead, (std::array<int, 3>{0, 1, 1}));
    EXPECT_EQ(values.enterAfter, (std::array<int, 3>{0, 0, 1}));
    EXPECT_EQ(values.oposMode, 0);
}

TEST(MsrLoad, Layout2UnknownReaderTypesShowAllTracks) {
    // The bits are the tracks the reader has. None at all, or tracks 1 and 3 without 2, is no
    // known reader type and loads as type 7 with three tracks.
    for (const std::uint8_t present : {0x00, 0x05}) {
        auto image = ImageWithLayout(2);
        for (int t = 0; t < 3; ++t) {
            // Bit t of the mask decides about 0x80. The read flag 0x40 is set in both values, so a
            // track without 0x80 shows that reading alone does not count.
            image->Data().tracks[t].prefixBlock[0] = (present >> t & 1) ? 0xC8 : 0x48;
        }
        // Only the third track gets an option byte, and the load takes the common options from
        // there. The upper two bits of 0x93 are 10, which is level 2.
        image->Data().tracks[2].prefixBlock[1] = 0x93;  // reverse, sequence 3, level 2
        const MsrSettingsValues values = LoadMsrSettings(image->Data(), true, 0).values;
        EXPECT_EQ(values.readerType, 7) << int{present};
        EXPECT_EQ(values.trackRead[1], 0) << "read only where the type had the track";
        EXPECT_EQ(values.trackRead[0], present ? 1 : 0);
        EXPECT_EQ(values.reverseReading, 1);
        EXPECT_EQ(values.readingSequence, 3);
        EXPECT_EQ(values.soundLevel, 2);
    }
}

// OPOS mode: an apply frames every track; a load with re-detection sees it,
// leaves the image as it is, and the next apply writes the same bytes.
TEST(MsrOposMode, RoundTripInBothLayouts) {
    for (const int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        auto image = ImageWithLayout(layout);
        MsrSettingsValues values = LoadMsrSettings(image->Data(), true, 0).values;
        values.readerType = 7;
        values.trackRead = {1, 1, 1};
        // Enter is requested on purpose, to show that OPOS mode overrides it.
        values.enterAfter = {1, 1, 1};
        values.oposMode = 1;
        ApplyMsrSettings(*image, values);
        const std::uint8_t trackKeys[] = {47, 51, 48};
        for (int t = 0; t < 3; ++t) {
            const auto& track = image->Data().tracks[t];
            // The codes begin at byte 0 of the block in layout 1 and at byte 2 in layout 2.
            const auto prefix =
                layout == 1 ? std::span<const std::uint8_t>(track.prefixBlock) : Layout2Prefix(image->Data(), t);
            EXPECT_EQ(prefix[0], CODE_MSR_SENTINEL);
            EXPECT_EQ(prefix[1], trackKeys[t]);
            EXPECT_EQ(prefix[2], 0);
            EXPECT_EQ(track.suffixBlock[0], CODE_MSR_SENTINEL);
            EXPECT_EQ(track.suffixBlock[1], 56);
            if (layout == 2) {
                EXPECT_EQ(track.prefixBlock[0], 0xC6) << "no Enter, prefix and suffix present";
            }
        }
        // A copy of the bytes after the first apply; the load and the second apply are both
        // measured against it.
        const auto applied = std::make_unique<DevConfigData>(image->Data());
        image->modified = false;

        const MsrLoad load = LoadMsrSettings(image->Data(), true, 0);
        EXPECT_EQ(load.values.oposMode, 1);
        EXPECT_EQ(load.oposFromTrack, 0);
        EXPECT_EQ(load.values.enterAfter, (std::array<int, 3>{0, 0, 0}));
        // In OPOS mode the framing is fixed, so the rows are locked for each track.
        for (int t = 0; t < 3; ++t) EXPECT_FALSE(TrackRowEnabled(load.values, t));
        EXPECT_EQ(std::memcmp(applied.get(), &image->Data(), kDevConfigSize), 0) << "a load changes nothing";

        MsrSettingsValues again = load.values;
        ApplyMsrSettings(*image, again);
        EXPECT_EQ(std::memcmp(applied.get(), &image->Data(), kDevConfigSize), 0);
        EXPECT_FALSE(image->modified);

        EXPECT_EQ(LoadMsrSettings(image->Data(), false, 0).values.oposMode, 0) << "only a re-detecting load sees it";

        // Removes the framing from the given track index on, here 0 and so from each track, which
        // leaves the captions empty.
        ClearDetectedOposFraming(*image, load.oposFromTrack);
        EXPECT_TRUE(image->modified);
        for (int t = 0; t < 3; ++t) {
            EXPECT_EQ(MsrPrefixCaption(image->Data(), t, 0), u"");
            EXPECT_EQ(MsrSuffixCaption(image->Data(), t, 0), u"");
        }
    }
}

TEST(MsrOposMode, DetectedFromTheFirstFramedTrackOn) {
    auto image = ImageWithLayout(2);
    // The sentinel as first prefix code is enough for detection; this track has no framed suffix.
    image->Data().tracks[1].prefixBlock[2] = CODE_MSR_SENTINEL;
    // An ordinary prefix on the track before it, which must neither be taken for framing nor be
    // cleared.
    image->Data().tracks[0].prefixBlock[2] = 4;
    const MsrLoad load = LoadMsrSettings(image->Data(), true, 0);
    EXPECT_EQ(load.oposFromTrack, 1);
    ClearDetectedOposFraming(*image, load.oposFromTrack);
    EXPECT_EQ(image->Data().tracks[0].prefixBlock[2], 4) << "tracks before the first framed one keep their prefix";
    EXPECT_EQ(image->Data().tracks[1].prefixBlock[2], 0);
}

TEST(MsrUnknownLayout, LoadsAsLayout2ButIsNeverWrittenNorEdited) {
    auto image = ImageWithLayout(5);
    image->Data().tracks[0].prefixBlock[0] = 0xC0;
    image->Data().tracks[0].prefixBlock[2] = 4;
    const auto before = std::make_unique<DevConfigData>(image->Data());
    // The flag byte 0xC0 is read by the rules of layout 2, so track 1 loads as read.
    MsrSettingsValues values = LoadMsrSettings(image->Data(), true, 1).values;
    EXPECT_EQ(values.trackRead[0], 1);
    // Both changes would alter bytes in layout 2, so an unchanged image shows that the apply skips
    // this layout.
    values.oposMode = 1;
    values.soundLevel = 1;
    ApplyMsrSettings(*image, values);
    EXPECT_EQ(std::memcmp(before.get(), &image->Data(), kDevConfigSize), 0);
    EXPECT_FALSE(image->modified);
    EXPECT_EQ(MsrPrefixCaption(image->Data(), 0, 0), u"");
    EXPECT_EQ(MsrSuffixCaption(image->Data(), 0, 0), u"");
    // An empty span leaves an editor nothing to write to, and the captions stay empty although a
    // prefix code is there.
    EXPECT_TRUE(MsrPrefixBuffer(image->Data(), 0).bytes.empty());
    EXPECT_TRUE(MsrSuffixBuffer(image->Data(), 0).bytes.empty());
}

TEST(MsrCaptions, Layout2PrefixOfThirtyCodesShowsNothingOfTheSuffix) {
    auto image = ImageWithLayout(2);
    auto& track = image->Data().tracks[0];
    // Fills the 30 code bytes without a closing zero, so the caption has to stop at the end of the
    // block. The suffix holds a different code, which would show up if reading went on.
    std::fill(std::begin(track.prefixBlock) + 2, std::end(track.prefixBlock), 4);
    track.suffixBlock[0] = 5;
    const std::u16string a = SequenceText(std::span<const std::uint8_t>(track.prefixBlock + 2, 1), 0);
    std::u16string thirty;
    for (int i = 0; i < 30; ++i) thirty += a;
    EXPECT_EQ(MsrPrefixCaption(image->Data(), 0, 0), thirty);
}

TEST(MsrEditBuffers, KindsAndSizesByLayout) {
    auto layout1 = ImageWithLayout(1);
    auto layout2 = ImageWithLayout(2);
    EXPECT_EQ(MsrPrefixBuffer(layout1->Data(), 1).kind, 2);
    EXPECT_EQ(MsrPrefixBuffer(layout1->Data(), 1).bytes.size(), 32u);
    // The buffer is the memory of the image itself and not a copy, so an edit in it changes the
    // configuration directly.
    EXPECT_EQ(MsrPrefixBuffer(layout1->Data(), 1).bytes.data(), layout1->Data().tracks[1].prefixBlock);
    EXPECT_EQ(MsrSuffixBuffer(layout1->Data(), 1).bytes.size(), 32u);
    EXPECT_EQ(MsrPrefixBuffer(layout2->Data(), 2).kind, 3);
    // 32 bytes less the flag byte and the option byte. The suffix has no such bytes and keeps 32
    // in both layouts.
    EXPECT_EQ(MsrPrefixBuffer(layout2->Data(), 2).bytes.size(), 30u);
    EXPECT_EQ(MsrPrefixBuffer(layout2->Data(), 2).bytes.data(), layout2->Data().tracks[2].prefixBlock + 2);
    EXPECT_EQ(MsrSuffixBuffer(layout2->Data(), 2).bytes.size(), 32u);
}

TEST(MsrEditBuffers, AStoredSequenceFillsOnlyItsOwnBufferAndOnlyAtItsSize) {
    auto image = ImageWithLayout(2);
    const auto before = std::make_unique<DevConfigData>(image->Data());
    std::vector<std::uint8_t> codes(30, 0);
    codes[0] = 4;
    EXPECT_FALSE(StoreMsrSequence(image->Data(), 1, false, std::span(codes).first(29))) << "one code short";
    EXPECT_FALSE(StoreMsrSequence(image->Data(), 1, true, codes)) << "the suffix holds 32";
    EXPECT_EQ(std::memcmp(before.get(), &image->Data(), kDevConfigSize), 0);

    EXPECT_TRUE(StoreMsrSequence(image->Data(), 1, false, codes));
    EXPECT_EQ(image->Data().tracks[1].prefixBlock[2], 4) << "the codes follow the two framing bytes";
    EXPECT_EQ(image->Data().tracks[1].prefixBlock[0], before->tracks[1].prefixBlock[0]);
    EXPECT_FALSE(StoreMsrSequence(image->Data(), 1, false, codes)) << "the same codes again";
    EXPECT_FALSE(StoreMsrSequence(ImageWithLayout(5)->Data(), 1, false, codes)) << "an unknown layout";
}

TEST(MsrApply, UnchangedBytesLeaveTheImageUnmodified) {
    auto image = ImageWithLayout(2);
    MsrSettingsValues values = LoadMsrSettings(image->Data(), true, 0).values;
    ApplyMsrSettings(*image, values);
    EXPECT_TRUE(image->modified) << "a blank image gains its track flags";
    image->modified = false;
    // Loaded again because the first apply has written flags; applying what was just loaded must
    // change no byte and so leave modified alone.
    values = LoadMsrSettings(image->Data(), true, 0).values;
    ApplyMsrSettings(*image, values);
    EXPECT_FALSE(image->modified);
}

}  // namespace
}  // namespace korvel
