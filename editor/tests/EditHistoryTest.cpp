#include "EditHistory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvel::editor {
namespace {

constexpr std::size_t kLastByte = kDevConfigSize - 1;

// Multiplying by 7 and cutting to a byte gives 256 different values in a row, since 7 is odd:
// offset 37 holds 259 - 256 = 3. Bytes restored to a neighbouring offset therefore show up.
std::unique_ptr<DevConfigData> PatternImage() {
    auto image = std::make_unique<DevConfigData>();
    auto bytes = BytesOf(*image);
    for (std::size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<std::uint8_t>(at * 7);
    return image;
}

std::vector<std::uint8_t> Snapshot(const DevConfigData& image) {
    const auto bytes = BytesOf(image);
    return {bytes.begin(), bytes.end()};
}

// Inverting all eight bits changes the byte whatever it held, so Record has something to find. A
// second flip brings the old value back.
void Flip(DevConfigData& image, std::size_t at) { BytesOf(image)[at] ^= 0xFF; }

void FlipRange(DevConfigData& image, std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; ++at) Flip(image, at);
}

// Undo and Redo return the step that Record was given, whatever bytes changed. That is why
// kMsrStep can accompany a change in a key layer below. The four differ so that a wrong order
// shows.
const EditStep kKeyStep{EditKind::KeyDefinition, {PageKind::Keyboard, 2}};
const EditStep kVolumeStep{EditKind::Volume, {PageKind::Keyboard, 0}};
const EditStep kMsrStep{EditKind::PageSettings, {PageKind::Msr, -1}};
const EditStep kMergeStep{EditKind::Merge, {}};

TEST(EditHistory, UndoAndRedoWalkSeveralStepsToTheExactBytes) {
    const auto image = PatternImage();
    EditHistory history;
    KeyLabels labels;
    history.Reset(*image, true);
    // states[n] is the image after n steps, so it has one entry more than steps: undoing step s
    // leads to states[s], redoing it to states[s + 1].
    std::vector<std::vector<std::uint8_t>> states{Snapshot(*image)};

    // One byte; a key record with changes close together and far apart; every
    // byte of the image; a whole layer.
    Flip(*image, 5000);
    ASSERT_TRUE(history.Record(*image, kKeyStep));
    states.push_back(Snapshot(*image));
    // Between the changes lie 2, 7, 18 and 0 equal bytes. As gaps of up to seven are merged, this
    // makes two runs, 69 to 80 and 99 to 100.
    for (const std::size_t at : {69u, 72u, 80u, 99u, 100u}) Flip(*image, at);
    ASSERT_TRUE(history.Record(*image, kVolumeStep));
    states.push_back(Snapshot(*image));
    FlipRange(*image, 0, kDevConfigSize);
    ASSERT_TRUE(history.Record(*image, kMergeStep));
    states.push_back(Snapshot(*image));
    // The key records start at 69 with 128 to a layer, so this range covers layer 2 counted from 0
    // and ends where layer 3 begins.
    FlipRange(*image, 69 + 2 * 128 * sizeof(KeyEntry), 69 + 3 * 128 * sizeof(KeyEntry));
    ASSERT_TRUE(history.Record(*image, kMsrStep));
    states.push_back(Snapshot(*image));
    const std::vector<EditStep> steps{kKeyStep, kVolumeStep, kMergeStep, kMsrStep};

    // step is unsigned, so it is tested before it is lowered: the body sees 3, 2, 1, 0 and the
    // loop ends without using a wrapped index.
    for (std::size_t step = steps.size(); step-- > 0;) {
        EXPECT_EQ(history.Undo(*image, labels), steps[step]) << step;
        EXPECT_EQ(Snapshot(*image), states[step]) << step;
    }
    EXPECT_EQ(history.Undo(*image, labels), std::nullopt);
    EXPECT_EQ(Snapshot(*image), states.front());
    EXPECT_FALSE(history.IsModified());

    for (std::size_t step = 0; step < steps.size(); ++step) {
        EXPECT_EQ(history.Redo(*image, labels), steps[step]) << step;
        EXPECT_EQ(Snapshot(*image), states[step + 1]) << step;
    }
    EXPECT_EQ(history.Redo(*image, labels), std::nullopt);
    EXPECT_EQ(Snapshot(*image), states.back());
    EXPECT_TRUE(history.IsModified());
}

// StoredBytes counts each run twice, before and after. Offsets 100 and 108 have seven equal bytes
// between them and become one run of 9, so 18; with 109 the gap is eight, and two runs of 1 cost
// 4. The edge cases catch a comparison that stops a byte early.
TEST(EditHistory, AStepKeepsOnlyTheChangedBytesAndRestoresTheImageEdges) {
    struct Case {
        std::string name;
        std::vector<std::size_t> changed;
        std::size_t storedBytes;  // before and after of the runs kept
    };
    const Case cases[] = {
        {"first and last byte", {0, kLastByte}, 4},
        {"seven equal bytes between: one run", {100, 108}, 18},
        {"eight equal bytes between: two runs", {100, 109}, 4},
        {"the last bytes merged up to the end", {kLastByte - 3, kLastByte}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = PatternImage();
        const auto original = Snapshot(*image);
        EditHistory history;
        KeyLabels labels;
        history.Reset(*image, true);
        for (const std::size_t at : c.changed) Flip(*image, at);
        const auto edited = Snapshot(*image);
        ASSERT_TRUE(history.Record(*image, kKeyStep));
        EXPECT_EQ(history.StoredBytes(), c.storedBytes);
        ASSERT_TRUE(history.Undo(*image, labels));
        EXPECT_EQ(Snapshot(*image), original);
        ASSERT_TRUE(history.Redo(*image, labels));
        EXPECT_EQ(Snapshot(*image), edited);
    }
}

TEST(EditHistory, TheOldestStepsGoWhenALimitIsReached) {
    // A limit of 9 bytes keeps four steps, as 4 * 2 is 8 and a fifth would make 10. With a limit
    // of 1 no step fits: Record still returns true, but there is nothing to undo.
    struct Case {
        std::string name;
        EditHistoryLimits limits;
        std::size_t stepsKept;
    };
    // Each of the six steps changes one byte: 2 bytes kept per step.
    const Case cases[] = {
        {"by count", {3, 1000}, 3},
        {"by bytes", {100, 9}, 4},
        {"by both, count first", {2, 9}, 2},
        {"a step larger than the byte limit", {100, 1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = PatternImage();
        EditHistory history(c.limits);
        KeyLabels labels;
        history.Reset(*image, false);
        std::vector<std::vector<std::uint8_t>> states{Snapshot(*image)};
        for (std::size_t step = 0; step < 6; ++step) {
            Flip(*image, 1000 + 100 * step);
            ASSERT_TRUE(history.Record(*image, kKeyStep));
            states.push_back(Snapshot(*image));
        }
        EXPECT_EQ(history.UndoCount(), c.stepsKept);
        EXPECT_LE(history.StoredBytes(), c.limits.maxBytes);
        for (std::size_t undone = 1; undone <= c.stepsKept; ++undone) {
            ASSERT_TRUE(history.Undo(*image, labels));
            EXPECT_EQ(Snapshot(*image), states[6 - undone]) << undone;
        }
        EXPECT_EQ(history.Undo(*image, labels), std::nullopt);
        EXPECT_EQ(Snapshot(*image), states[6 - c.stepsKept]);
    }
}

TEST(EditHistory, TheDefaultLimitsKeepAHundredStepsThatEachRewriteTheWholeImage) {
    auto image = PatternImage();
    const std::vector<std::uint8_t> start = Snapshot(*image);
    EditHistory history;
    KeyLabels labels;
    history.Reset(*image, true);
    for (int step = 0; step < 100; ++step) {
        FlipRange(*image, 0, kDevConfigSize);
        // Flipping alone would switch between two images; the step number in byte 0 makes the
        // hundred recorded states differ.
        BytesOf(*image)[0] = static_cast<std::uint8_t>(step);
        ASSERT_TRUE(history.Record(*image, kMergeStep));
    }
    EXPECT_EQ(history.UndoCount(), 100u);
    while (history.Undo(*image, labels)) {
    }
    EXPECT_EQ(Snapshot(*image), start);
    EXPECT_FALSE(history.IsModified());
}

TEST(EditHistory, ANewEditEndsTheRedoStepsAndARecordOfNoChangeKeepsThem) {
    const auto image = PatternImage();
    EditHistory history;
    KeyLabels labels;
    history.Reset(*image, true);
    Flip(*image, 10);
    ASSERT_TRUE(history.Record(*image, kKeyStep));
    Flip(*image, 20);
    ASSERT_TRUE(history.Record(*image, kVolumeStep));
    const auto afterBoth = Snapshot(*image);
    ASSERT_TRUE(history.Undo(*image, labels));

    EXPECT_FALSE(history.Record(*image, kMsrStep));
    EXPECT_EQ(history.RedoCount(), 1u);
    EXPECT_EQ(history.Redo(*image, labels), kVolumeStep);
    EXPECT_EQ(Snapshot(*image), afterBoth);

    ASSERT_TRUE(history.Undo(*image, labels));
    // Steps waiting for redo count too: one step to undo and one to redo, each of one changed
    // byte, make 4 here.
    const std::size_t bytesWithRedo = history.StoredBytes();
    Flip(*image, 30);
    ASSERT_TRUE(history.Record(*image, kMsrStep));
    const auto afterNewEdit = Snapshot(*image);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.StoredBytes(), bytesWithRedo);  // one byte step gone, one byte step come
    EXPECT_EQ(history.Redo(*image, labels), std::nullopt);
    EXPECT_EQ(Snapshot(*image), afterNewEdit);
    EXPECT_EQ(history.UndoCount(), 2u);
}

TEST(EditHistory, TheSavedStateIsAStateNotItsBytes) {
    // E: an edit recorded, U: undo, R: redo, S: the image saved.
    struct Case {
        std::string script;
        bool startSaved;
        bool modified;
    };
    const Case cases[] = {
        {"", true, false},       {"", false, true},           {"E", true, true},
        {"SEU", true, false},    {"ESU", true, true},  // undo past the save
        {"ESUR", true, false},                         // redo back to it
        {"EU", false, true},                           // a fresh image stays modified
        {"ESUE", true, true},                          // the saved state was in the redo steps the edit ended
        {"ESUEU", true, true},   {"ESUEUR", true, true},      {"ESUES", true, false},
        {"EEUUS", false, false}, {"EEUUSRRUU", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script + (c.startSaved ? " from a saved image" : " from a new image"));
        const auto image = PatternImage();
        EditHistory history;
        KeyLabels labels;
        history.Reset(*image, c.startSaved);
        std::size_t edits = 0;
        for (const char action : c.script) {
            switch (action) {
            case 'E':
                Flip(*image, 200 + edits++);
                ASSERT_TRUE(history.Record(*image, kKeyStep));
                break;
            case 'U': ASSERT_TRUE(history.Undo(*image, labels)); break;
            case 'R': ASSERT_TRUE(history.Redo(*image, labels)); break;
            case 'S': history.MarkSaved(); break;
            }
        }
        EXPECT_EQ(history.IsModified(), c.modified);
    }
}

TEST(EditHistory, AnEditBackToTheSavedBytesIsStillAChange) {
    const auto image = PatternImage();
    EditHistory history;
    history.Reset(*image, true);
    Flip(*image, 300);
    ASSERT_TRUE(history.Record(*image, kKeyStep));
    // The image now equals the one given to Reset byte for byte, yet two steps lie in between, and
    // IsModified goes by those.
    Flip(*image, 300);
    ASSERT_TRUE(history.Record(*image, kKeyStep));
    EXPECT_TRUE(history.IsModified());
}

TEST(EditHistory, UnrecordedChangesAreRecordedBeforeAnUndo) {
    const auto image = PatternImage();
    const auto original = Snapshot(*image);
    EditHistory history;
    KeyLabels labels;
    history.Reset(*image, true);
    Flip(*image, 10);
    ASSERT_TRUE(history.Record(*image, kKeyStep));
    const auto afterRecorded = Snapshot(*image);
    Flip(*image, 20);
    const auto withUnrecorded = Snapshot(*image);

    // Undo first compares the image with the last recorded state. The flip at 20 is found, stored
    // as EditStep{} and taken back, so the recorded step needs a second Undo.
    EXPECT_EQ(history.Undo(*image, labels), EditStep{});
    EXPECT_EQ(Snapshot(*image), afterRecorded);
    EXPECT_EQ(history.Undo(*image, labels), kKeyStep);
    EXPECT_EQ(Snapshot(*image), original);
    EXPECT_FALSE(history.IsModified());
    ASSERT_TRUE(history.Redo(*image, labels));
    EXPECT_EQ(history.Redo(*image, labels), EditStep{});
    EXPECT_EQ(Snapshot(*image), withUnrecorded);
}

TEST(EditHistory, UnrecordedChangesBeforeARedoEndTheRedoSteps) {
    const auto image = PatternImage();
    EditHistory history;
    KeyLabels labels;
    history.Reset(*image, true);
    Flip(*image, 10);
    ASSERT_TRUE(history.Record(*image, kKeyStep));
    ASSERT_TRUE(history.Undo(*image, labels));
    const auto beforeUnrecorded = Snapshot(*image);
    Flip(*image, 20);
    const auto withUnrecorded = Snapshot(*image);

    // The unrecorded flip is stored as a new edit before anything is redone, and a new edit drops
    // the redo steps. Redo then has nothing to return, and the image keeps the flip.
    EXPECT_EQ(history.Redo(*image, labels), std::nullopt);
    EXPECT_EQ(Snapshot(*image), withUnrecorded);
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ(history.Undo(*image, labels), EditStep{});
    EXPECT_EQ(Snapshot(*image), beforeUnrecorded);
}

TEST(EditHistory, BeforeTheFirstResetNothingIsUndoneAndTheFirstRecordIsTheStart) {
    const auto image = PatternImage();
    const auto original = Snapshot(*image);
    EditHistory history;
    KeyLabels labels;
    EXPECT_EQ(history.Undo(*image, labels), std::nullopt);
    EXPECT_EQ(history.Redo(*image, labels), std::nullopt);
    EXPECT_EQ(Snapshot(*image), original);
    EXPECT_TRUE(history.IsModified());

    // Without a Reset the first Record only takes the image as the starting state, hence false. No
    // state is marked as saved, so the image still counts as modified when all is undone.
    EXPECT_FALSE(history.Record(*image, kKeyStep));
    Flip(*image, 10);
    ASSERT_TRUE(history.Record(*image, kKeyStep));
    EXPECT_EQ(history.Undo(*image, labels), kKeyStep);
    EXPECT_EQ(Snapshot(*image), original);
    EXPECT_TRUE(history.IsModified());
}

// The two keys differ only in the middle number, so a label stored or restored without it would
// land on the wrong key.
const LabelPlace kTotalKey{RecordKind::Key, 0, 17};
const LabelPlace kCashKey{RecordKind::Key, 1, 17};
const LabelPlace kManagerPosition{RecordKind::Keylock, 0, 2};

KeyLabels LabelsOf(std::initializer_list<std::pair<LabelPlace, std::string>> entries) {
    KeyLabels labels;
    for (const auto& [place, text] : entries) labels.Set(place, text);
    return labels;
}

TEST(EditHistory, ALabelChangeAloneIsAStepAndComesBackExactly) {
    // Added, changed, removed, and several at once with bytes (a pasted key).
    struct Case {
        std::string name;
        KeyLabels before;
        KeyLabels after;
        bool bytesToo;
    };
    const Case cases[] = {
        {"added", {}, LabelsOf({{kTotalKey, "TOTAL"}}), false},
        {"changed", LabelsOf({{kTotalKey, "TOTAL"}}), LabelsOf({{kTotalKey, "SUB\nTOTAL"}}), false},
        {"removed", LabelsOf({{kTotalKey, "TOTAL"}, {kCashKey, "CASH"}}), LabelsOf({{kCashKey, "CASH"}}), false},
        {"with bytes", LabelsOf({{kManagerPosition, "Manager"}}), LabelsOf({{kTotalKey, "TOTAL"}, {kCashKey, "CASH"}}),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = PatternImage();
        const auto original = Snapshot(*image);
        EditHistory history;
        history.Reset(*image, true, c.before);
        KeyLabels labels = c.after;
        if (c.bytesToo) Flip(*image, 4000);
        const auto edited = Snapshot(*image);
        ASSERT_TRUE(history.Record(*image, kKeyStep, labels));
        EXPECT_TRUE(history.IsModified());

        EXPECT_EQ(history.Undo(*image, labels), kKeyStep);
        EXPECT_EQ(labels, c.before);
        EXPECT_EQ(Snapshot(*image), original);
        EXPECT_FALSE(history.IsModified());
        EXPECT_EQ(history.Redo(*image, labels), kKeyStep);
        EXPECT_EQ(labels, c.after);
        EXPECT_EQ(Snapshot(*image), edited);
    }
}

TEST(EditHistory, TheSameLabelsAgainAreNoStep) {
    const auto image = PatternImage();
    const KeyLabels labels = LabelsOf({{kTotalKey, "TOTAL"}});
    EditHistory history;
    history.Reset(*image, true, labels);
    EXPECT_FALSE(history.Record(*image, kKeyStep, labels));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ(history.StoredBytes(), 0u);
}

TEST(EditHistory, AnUnrecordedLabelChangeIsUndoneOnItsOwn) {
    const auto image = PatternImage();
    EditHistory history;
    history.Reset(*image, true);
    KeyLabels labels = LabelsOf({{kTotalKey, "TOTAL"}});
    Flip(*image, 50);
    // Byte and label go into one step, so a single Undo takes back both.
    ASSERT_TRUE(history.Record(*image, kKeyStep, labels));
    const auto edited = Snapshot(*image);
    labels.Set(kTotalKey, "GRAND TOTAL");

    // The label typed since the last step goes back first, the bytes stay.
    EXPECT_EQ(history.Undo(*image, labels), EditStep{});
    EXPECT_EQ(labels, LabelsOf({{kTotalKey, "TOTAL"}}));
    EXPECT_EQ(Snapshot(*image), edited);
    EXPECT_EQ(history.Undo(*image, labels), kKeyStep);
    EXPECT_TRUE(labels.Empty());
}

}  // namespace
}  // namespace korvel::editor
