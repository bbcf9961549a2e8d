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
        for (at = end; at < kDevConfigSize && at - end < kMergeGap; ++at) {
            if (before[at] != after[at]) end = at + 1;
        }
        runs.push_back({static_cast<std::uint32_t>(start),
                        {before.begin() + start, before.begin() + end},
                        {after.begin() + start, after.begin() + end}});
    }
}

// Writes one side of a step's runs (`&Run::before` or `&Run::after`) into both images.
template <typename Run>
void WriteRuns(const std::vector<Run>& runs, std::vector<std::uint8_t> Run::*side, DevConfigData& image,
               DevConfigData& recorded) {
    for (const Run& run : runs) {
        std::ranges::copy(run.*side, BytesOf(image).begin() + run.offset);
        std::ranges::copy(run.*side, BytesOf(recorded).begin() + run.offset);
    }
}

// Moves the newest step of `from` onto `to` and writes its `side` into both images.
template <typename Step, typename Run>
EditStep MoveNewestStep(std::deque<Step>& from, std::deque<Step>& to, std::vector<std::uint8_t> Run::*side,
                        DevConfigData& image, DevConfigData& recorded) {
    to.push_back(std::move(from.back()));
    from.pop_back();
    WriteRuns(to.back().runs, side, image, recorded);
    return to.back().what;
}

}  // namespace

EditHistory::EditHistory(EditHistoryLimits limits) : limits_(limits) {}

void EditHistory::Reset(const DevConfigData& image, bool saved) {
    undo_.clear();
    redo_.clear();
    storedBytes_ = 0;
    if (recorded_) {
        *recorded_ = image;
    } else {
        recorded_ = std::make_unique<DevConfigData>(image);
    }
    currentState_ = nextState_++;
    savedState_ = saved ? std::optional(currentState_) : std::nullopt;
}

bool EditHistory::Record(const DevConfigData& image, const EditStep& step) {
    if (!recorded_) {
        Reset(image, false);
        return false;
    }
    Step recorded{step, ChangedRuns<Run>(*recorded_, image), currentState_, 0, 0};
    for (const Run& run : recorded.runs) recorded.bytes += run.before.size() + run.after.size();
    if (recorded.runs.empty()) return false;

    for (const Step& dropped : redo_) storedBytes_ -= dropped.bytes;
    redo_.clear();
    recorded.stateAfter = nextState_++;
    currentState_ = recorded.stateAfter;
    storedBytes_ += recorded.bytes;
    undo_.push_back(std::move(recorded));
    *recorded_ = image;
    Trim();
    return true;
}

std::optional<EditStep> EditHistory::Undo(DevConfigData& image) {
    if (!recorded_) return std::nullopt;
    Record(image, {});
    if (undo_.empty()) return std::nullopt;
    currentState_ = undo_.back().stateBefore;
    return MoveNewestStep(undo_, redo_, &Run::before, image, *recorded_);
}

std::optional<EditStep> EditHistory::Redo(DevConfigData& image) {
    if (!recorded_) return std::nullopt;
    Record(image, {});
    if (redo_.empty()) return std::nullopt;
    currentState_ = redo_.back().stateAfter;
    return MoveNewestStep(redo_, undo_, &Run::after, image, *recorded_);
}

void EditHistory::MarkSaved() { savedState_ = currentState_; }

bool EditHistory::IsModified() const { return !savedState_ || *savedState_ != currentState_; }

void EditHistory::Trim() {
    while (!undo_.empty() && (undo_.size() > limits_.maxSteps || storedBytes_ > limits_.maxBytes)) {
        storedBytes_ -= undo_.front().bytes;
        undo_.pop_front();
    }
}

}  // namespace korvel::editor
