#include "OldFileMergeFuzz.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzCheck.h"
#include "ModelCatalogue.h"

namespace korvel::fuzz {

namespace {

constexpr int kFullModelId = 18;          // keyboard, MSR and a keylock of seven positions
constexpr std::uint8_t kFillByte = 0x5A;  // makes a cleared or overwritten byte visible

// Offsets into DevConfigData; begin is inside the range, end is the first byte behind it.
struct ByteRange {
    std::size_t begin;
    std::size_t end;
};

// The bytes a merge of this part may change. Ranges must be ascending and must not overlap,
// because SameOutside walks them in a single pass.
std::vector<ByteRange> PartRanges(OldFilePart part) {
    switch (part) {
    case OldFilePart::Keyboard:
        return {{offsetof(DevConfigData, keys), offsetof(DevConfigData, keys) + sizeof(DevConfigData::keys)}};
    case OldFilePart::Keylock:
        return {
            {offsetof(DevConfigData, keylocks), offsetof(DevConfigData, keylocks) + sizeof(DevConfigData::keylocks)}};
    case OldFilePart::Msr: {
        std::vector<ByteRange> ranges;
        for (int track = 0; track < kMsrTrackCount; ++track) {
            const std::size_t base = offsetof(DevConfigData, tracks) + track * sizeof(MsrTrackSettings);
            // One range per track, from the start of the prefix to the end of the suffix. Track
            // settings outside it count as foreign and must survive an MSR merge.
            ranges.push_back({base + offsetof(MsrTrackSettings, prefixBlock),
                              base + offsetof(MsrTrackSettings, suffixBlock) + sizeof(MsrTrackSettings::suffixBlock)});
        }
        return ranges;
    }
    }
    // Reached only with a value outside the enum; without ranges no byte may change at all.
    return {};
}

// True when the two records differ only inside the (ascending) ranges.
bool SameOutside(const std::vector<ByteRange>& ranges, std::span<const std::uint8_t> before,
                 std::span<const std::uint8_t> after) {
    // Start of the gap being compared. With ranges 10 to 20 and 30 to 40 in 50 bytes, the loop
    // compares 0 to 10 and 20 to 30, and the final return 40 to 50.
    std::size_t from = 0;
    for (const ByteRange& range : ranges) {
        if (!std::equal(before.begin() + from, before.begin() + range.begin, after.begin() + from)) return false;
        from = range.end;
    }
    return std::equal(before.begin() + from, before.end(), after.begin() + from);
}

// The images a merge meets: a full model with every part filled, and the
// same header changed as a crafted configuration file may change it.
enum class ImageVariant { Full, NoFunctions, TooManyKeylockPositions };
constexpr ImageVariant kVariants[] = {ImageVariant::Full, ImageVariant::NoFunctions,
                                      ImageVariant::TooManyKeylockPositions};

std::unique_ptr<CDevConfig> MakeImage(ImageVariant variant) {
    // Static, so the catalogue is built once per process and not for each fuzz input.
    static const CModelCatalogue catalogue(kDefaultEditionName);
    auto image = std::make_unique<CDevConfig>(*catalogue.FindById(kFullModelId));
    auto bytes = BytesOf(image->Data());
    // Fields in front of keyCount keep the model's values. The counts and functions are set after
    // the fill, so it cannot overwrite them.
    std::fill(bytes.begin() + offsetof(DevConfigData, keyCount), bytes.end(), kFillByte);
    image->Data().keylockCount = 7;
    if (variant == ImageVariant::NoFunctions) image->Data().functions = 0;
    if (variant == ImageVariant::TooManyKeylockPositions) image->Data().keylockCount = 0xFF;
    // MergeInto reads this flag to tell whether the merge touched the image, so it has to start
    // out false.
    image->modified = false;
    return image;
}

// Current keyboard files and MSR files with current codes are taken over
// byte for byte.
void CheckTakenOver(OldFilePart part, std::span<const std::uint8_t> file, const CDevConfig& image) {
    const auto data = OldFileData(file);
    if (part == OldFilePart::Keyboard && data.size() >= kLayerCount * kOldLayerBlockSize) {
        for (int slot = 0; slot < kDeviceKeySlots; ++slot) {
            for (int layer = 0; layer < kLayerCount; ++layer) {
                const auto record = BytesOf(*image.GetKeyRecord(layer, slot));
                // The file groups records by slot, then layer: with four layers, slot 3, layer 2
                // is record 3 * 4 + 2 = 14.
                const auto source = data.subspan((slot * kLayerCount + layer) * sizeof(KeyRecord), sizeof(KeyRecord));
                Require(std::equal(record.begin(), record.end(), source.begin()), "a current key record is taken over");
            }
        }
    }
    if (part == OldFilePart::Msr && ClassifyOldMsrFile(file) == OldMsrContent::TakeOver) {
        for (int track = 0; track < kMsrTrackCount; ++track) {
            const auto block = data.subspan(track * kOldMsrTrackBlockSize, 64);
            const MsrTrackSettings& settings = image.Data().tracks[track];
            Require(std::memcmp(settings.prefixBlock, block.data(), 32) == 0 &&
                        std::memcmp(settings.suffixBlock, block.data() + 32, 32) == 0,
                    "current MSR codes are taken over");
        }
    }
}

void MergeInto(ImageVariant variant, OldFilePart part, std::span<const std::uint8_t> file) {
    const auto image = MakeImage(variant);
    // A separate copy taken before the merge, since the merge works on the image in place.
    DevConfigData before{};
    image->CopyTo(&before);

    const MergeOutcome outcome = MergeOldFormatData(*image, part, file);
    Require(outcome.status == MergeStatus::Merged || outcome.status == MergeStatus::NothingImported ||
                outcome.status == MergeStatus::Refused,
            "a merge of bytes in memory reads nothing more");
    // Checked in one direction only: a file of a known header kind may still be refused for
    // another reason.
    if (part == OldFilePart::Msr && ClassifyOldMsrFile(file) == OldMsrContent::Refused) {
        Require(outcome.status == MergeStatus::Refused, "an MSR file of neither header kind is refused");
    }

    const auto beforeBytes = BytesOf(before);
    const auto afterBytes = BytesOf(image->Data());
    if (outcome.status != MergeStatus::Merged) {
        Require(std::equal(beforeBytes.begin(), beforeBytes.end(), afterBytes.begin()),
                "a merge that imports nothing leaves the image as it was");
        Require(!image->modified, "a merge that imports nothing leaves the image unmodified");
        return;
    }
    Require(variant != ImageVariant::NoFunctions, "nothing is merged into an image without the part");
    Require(image->modified, "a merge marks the image modified");
    // In the variant with 255 keylock positions this catches a merge that trusts the count and
    // runs past the table.
    Require(SameOutside(PartRanges(part), beforeBytes, afterBytes), "an import never writes past its part");
    CheckTakenOver(part, file, *image);
}

}  // namespace

void FuzzOldFileMerge(OldFilePart part, std::span<const std::uint8_t> file) {
    for (const ImageVariant variant : kVariants) MergeInto(variant, part, file);
}

}  // namespace korvel::fuzz
