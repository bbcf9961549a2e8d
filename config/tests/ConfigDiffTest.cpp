#include "ConfigDiff.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "KeyFunction.h"
#include "ModelCatalogue.h"

namespace korvel {
namespace {

// The catalogue is static because the returned reference points into it and has to outlive the
// call. The result of FindById is dereferenced at once, so the id must be one of the default
// edition.
const ModelInfo& Model(int modelId) {
    static const CModelCatalogue catalogue(kDefaultEditionName);
    return *catalogue.FindById(modelId);
}

std::unique_ptr<CDevConfig> NewImage(int modelId) { return std::make_unique<CDevConfig>(Model(modelId)); }

// ASSERT_EQ leaves only this helper; the calling test is marked as failed but carries on.
void Encode(CDevConfig& image, int layer, int slot, const KeyFunction& function) {
    ASSERT_EQ(EncodeKeyFunction(function, RecordKind::Key, *image.GetKeyRecord(layer, slot)), KeyFunctionError::None);
}

std::vector<std::string> Lines(const ConfigDiff& diff) {
    std::vector<std::string> lines;
    for (const ConfigDifference& difference : diff.differences) lines.push_back(difference.Line());
    return lines;
}

struct DiffCase {
    const char* what;
    std::function<void(CDevConfig&)> change;
    std::vector<std::string> lines;
};

TEST(ConfigDiff, SaysEachKindOfChangeInTheUsersWords) {
    // Row 3, column 5 of the Rowan is slot 4 * 8 + 1 (its bottom row is drawn on top).
    const auto base = NewImage(18);
    Encode(*base, 1, 33, KeyFunction::Keys({4, 5}));
    base->Data().tracks[1].prefixBlock[0] = MSR_TRACK_PRESENT | MSR_TRACK_ENABLED;
    // Messages count places from 1, the code from 0: Layer(2) prints as Layer #3, and key record
    // (0, 8) is layer 1, row 2, column 2, since slot 8 opens the second column and the first slot
    // of a column is row 2.
    const DiffCase cases[] = {
        {"key sequence to layer shift",
         [](CDevConfig& image) { Encode(image, 1, 33, KeyFunction::Layer(2)); },
         {R"(layer 2, row 3, column 5: "a b" -> "[ Layer #3 ]")"}},
        {"OPOS key",
         [](CDevConfig& image) { Encode(image, 0, 0, KeyFunction::Opos(7)); },
         {R"(layer 1, row 2, column 1: none -> "[ OPOS Key   7 ]")"}},
        {"sound level",
         [](CDevConfig& image) { image.GetKeyRecord(3, 7)->options = 3; },
         {"layer 4, row 1, column 1 sound: Low -> High"}},
        {"options",
         [](CDevConfig& image) { image.GetKeyRecord(0, 8)->options |= OPT_AUTO_REPEAT | OPT_PROTECT; },
         {"layer 1, row 2, column 2 options: none -> autoRepeat, protect"}},
        {"bytes no field names",
         [](CDevConfig& image) { image.GetKeyRecord(0, 8)->reserved = 9; },
         {"layer 1, row 2, column 2 other bytes: none -> 000009"}},
        {"keylock position",
         [](CDevConfig& image) {
             // The position comes first and the set last, so 2 and 1 are reported as set 2,
             // position 3.
             EncodeKeyFunction(KeyFunction::Lock(), RecordKind::Keylock, *image.GetKeylockRecord(2, nullptr, 1));
         },
         {R"(keylock set 2, position 3: none -> "Keyboard Lock")"}},
        {"notify on reset",
         [](CDevConfig& image) { image.GetKeylockRecord(kKeylockSettingsPosition)->codes[1] = 1; },
         {"keylock notify on reset: no -> yes"}},
        {"MSR prefix",
         [](CDevConfig& image) {
             image.Data().tracks[1].prefixBlock[2] = CODE_MSR_SENTINEL;
             image.Data().tracks[1].prefixBlock[3] = 51;
         },
         {R"(MSR track 2 prefix: "" -> "F13 ;")", "MSR track 2 other bytes: none -> 000004"}},
        {"MSR common setting",
         [](CDevConfig& image) {
             // Each track stores its own copy of this byte, so all three change together. Going
             // from 0xC0 to 0x41 alters two settings at once, hence two lines.
             for (MsrTrackSettings& track : image.Data().tracks) track.prefixBlock[1] = 0x41;
         },
         {"MSR reading sequence: 1-2-3 -> 3-2-1", "MSR sound: High -> Low"}},
        {"key-name language",
         [](CDevConfig& image) { image.Data().keyNameLanguage = 1; },
         {"key names: USA -> Germany"}},
        {"model",
         [](CDevConfig& image) { image.SetModel(Model(17)); },
         {R"x(model: 18 "  Rowan (USB)" -> 17 "  Rowan (PS/2)")x", "interface: USB -> PS/2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto changed = std::make_unique<CDevConfig>(base->Data());
        c.change(*changed);
        const auto diff = std::make_unique<ConfigDiff>(DiffImages(base->Data(), changed->Data()));
        // A refused pair ends the whole test, while a wrong line below still lets the remaining
        // cases run.
        ASSERT_TRUE(diff->ok) << diff->error;
        EXPECT_EQ(Lines(*diff), c.lines);
    }
}

TEST(ConfigDiff, EqualImagesHaveNoDifferences) {
    const auto image = NewImage(18);
    const auto diff = std::make_unique<ConfigDiff>(DiffImages(image->Data(), image->Data()));
    EXPECT_TRUE(diff->ok);
    EXPECT_TRUE(diff->differences.empty());
}

TEST(ConfigDiff, LabelChangesAreDifferencesOfTheirOwn) {
    const auto image = NewImage(18);
    KeyLabels before;
    before.Set({RecordKind::Key, 1, 8}, "VOID");
    before.Set({RecordKind::Keylock, 1, 2}, "X");
    KeyLabels after = before;
    after.Set({RecordKind::Key, 0, 32}, "TOTAL");
    after.Set({RecordKind::Key, 1, 8}, "Coffee\nL\x1b");
    after.Set({RecordKind::Keylock, 1, 2}, "");
    const auto diff = std::make_unique<ConfigDiff>(DiffImages(image->Data(), image->Data(), before, after));
    ASSERT_TRUE(diff->ok) << diff->error;
    EXPECT_EQ(Lines(*diff), (std::vector<std::string>{R"(layer 1, row 2, column 5 label: "" -> "TOTAL")",
                                                      R"(layer 2, row 2, column 2 label: "VOID" -> "Coffee\x0aL\x1b")",
                                                      R"(keylock set 2, position 3 label: "X" -> "")"}));
    const auto same = std::make_unique<ConfigDiff>(DiffImages(image->Data(), image->Data(), after, after));
    EXPECT_TRUE(same->differences.empty());
}

}  // namespace
}  // namespace korvel
