#include "EditHistory.h"

#include <algorithm>
#include <span>
#include <vector>

namespace korvel::editor {

namespace {

// Changed runs closer than this are kept as one: a few equal bytes stored
// twice cost less than another run.
constexpr std::size_t kMergeGap = 8;

// The runs of bytes that differ between two images, each with its bytes on
// both sides.
template <typename Run>
std::vector<Run> ChangedRuns(const DevConfigData& from, const DevConfigData& to) {
    const auto before = BytesOf(from);
    const auto after = BytesOf(to);
    std::vector<Run> runs;
    std::size_t at = 0;
    while (true) {
        while (at < kDevConfigSize && before[at] == after[at]) ++at;
        if (at == kDevConfigSize) return runs;
        const std::size_t start = at;
        std::size_t end = at + 1;
        // Changes at offsets 10 and 18 have seven equal bytes between them and form one run; at 10
        // and 19 the gap is eight and the run ends after 10. The bytes passed over since `end` are
        // known to be equal, so the outer loop can go on from `at`.
        for (at = end; at < kDevConfigSize && at - end < kMergeGap; ++at) {
            if (before[at] != after[at]) end = at + 1;
        }
        runs.push_back({static_cast<std::uint32_t>(start),
                        {before.begin() + start, before.begin() + end},
                        {after.begin() + start, after.begin() + end}});
    }
}

// The labels that differ between two sets, each with its text on both sides.
template <typename LabelChange>
std::vector<LabelChange> ChangedLabels(const KeyLabels& from, const KeyLabels& to) {
    std::vector<LabelChange> changes;
    auto before = from.All().begin();
    auto after = to.All().begin();
    const auto beforeEnd = from.All().end();
    const auto afterEnd = to.All().end();
    while (before != beforeEnd || after != afterEnd) {
        // Both sets are walked side by side, which relies on All() giving places in ascending
        // order. A place found in one set only gets an empty text for the other side.
        if (after == afterEnd || (before != beforeEnd && before->first < after->first)) {
            changes.push_back({before->first, before->second, {}});
            ++before;
        } else if (before == beforeEnd || after->first < before->first) {
            changes.push_back({after->first, {}, after->second});
            ++after;
        } else {
            if (before->second != after->second) changes.push_back({before->first, before->second, after->second});
            ++before;
            ++after;
        }
    }
    return changes;
}

}  // namespace

EditHistory::EditHistory(EditHistoryLimits limits) : limits_(limits) {}

void EditHistory::Reset(const DevConfigData& image, bool saved, const KeyLabels& labels) {
    undo_.clear();
    redo_.clear();
    storedBytes_ = 0;
    if (recorded_) {
        *recorded_ = image;
    } else {
        recorded_ = std::make_unique<DevConfigData>(image);
    }
    recordedLabels_ = labels;
    currentState_ = nextState_++;
    savedState_ = saved ? std::optional(currentState_) : std::nullopt;
}

bool EditHistory::Record(const DevConfigData& image, const EditStep& step, const KeyLabels& labels) {
    if (!recorded_) {
        Reset(image, false, labels);
        return false;
    }
    Step recorded{step,
                  ChangedRuns<Run>(*recorded_, image),
                  ChangedLabels<LabelChange>(recordedLabels_, labels),
                  currentState_,
                  0,
                  0};
    for (const Run& run : recorded.runs) recorded.bytes += run.before.size() + run.after.size();
    for (const LabelChange& change : recorded.labels) {
        recorded.bytes += sizeof(LabelChange) + change.before.size() + change.after.size();
    }
    if (recorded.runs.empty() && recorded.labels.empty()) return false;

    for (const Step& dropped : redo_) storedBytes_ -= dropped.bytes;
    redo_.clear();
    recorded.stateAfter = nextState_++;
    currentState_ = recorded.stateAfter;
    storedBytes_ += recorded.bytes;
    undo_.push_back(std::move(recorded));
    *recorded_ = image;
    recordedLabels_ = labels;
    Trim();
    return true;
}

std::optional<EditStep> EditHistory::Undo(DevConfigData& image, KeyLabels& labels) {
    if (!recorded_) return std::nullopt;
    Record(image, {}, labels);
    // The test has to follow Record, which may just have added the step to undo, or dropped steps
    // through Trim.
    if (undo_.empty()) return std::nullopt;
    // Read the number before the move takes the step out of undo_.
    currentState_ = undo_.back().stateBefore;
    return MoveNewestStep(undo_, redo_, true, image, labels);
}

std::optional<EditStep> EditHistory::Redo(DevConfigData& image, KeyLabels& labels) {
    if (!recorded_) return std::nullopt;
    Record(image, {}, labels);
    if (redo_.empty()) return std::nullopt;
    currentState_ = redo_.back().stateAfter;
    return MoveNewestStep(redo_, undo_, false, image, labels);
}

EditStep EditHistory::MoveNewestStep(std::deque<Step>& from, std::deque<Step>& to, bool undo, DevConfigData& image,
                                     KeyLabels& labels) {
    // `from` must not be empty; both callers check this. The runs of a step do not overlap and
    // both sides of a run have the same length, so they can be written back in any order.
    to.push_back(std::move(from.back()));
    from.pop_back();
    const Step& step = to.back();
    for (const Run& run : step.runs) {
        const std::vector<std::uint8_t>& side = undo ? run.before : run.after;
        std::ranges::copy(side, BytesOf(image).begin() + run.offset);
        std::ranges::copy(side, BytesOf(*recorded_).begin() + run.offset);
    }
    for (const LabelChange& change : step.labels) {
        const std::string& side = undo ? change.before : change.after;
        labels.Set(change.place, side);
        recordedLabels_.Set(change.place, side);
    }
    return step.what;
}

void EditHistory::MarkSaved() { savedState_ = currentState_; }

bool EditHistory::IsModified() const { return !savedState_ || *savedState_ != currentState_; }

void EditHistory::Trim() {
    // The oldest steps go first, but a step that alone exceeds maxBytes is dropped too. The
    // recorded state and its number stay current; only the way back is lost.
    while (!undo_.empty() && (undo_.size() > limits_.maxSteps || storedBytes_ > limits_.maxBytes)) {
        storedBytes_ -= undo_.front().bytes;
        undo_.pop_front();
    }
}

}  // namespace korvel::editor
