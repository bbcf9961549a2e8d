// Undo and redo of the configuration image and its key labels. Each step
// keeps only the runs of bytes and the labels that changed, before and after, so a hundred steps that each rewrote
// the whole image still fit in a few MiB; the oldest steps go when a limit is
// reached. The history knows nothing of windows: the main window records a
// step after each edit and puts the bytes back on undo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DevConfig.h"
#include "KeyLabels.h"
#include "MainWindowLogic.h"

namespace korvel::editor {

// What a step did, for the status log.
enum class EditKind {
    Other,          // a change no command announced
    KeyDefinition,  // the key definition dialog on a key or keylock position
    ClearLayer,     // Clear Current Layer
    Volume,         // the volume button or the global volume dialog
    PageSettings,   // the MSR page or the keylock page's option, applied
    Merge,          // an old version format file merged
    PasteKey,
    ClearKey,
    CopyLayer,
    DeviceWrite,  // a write marks the keylock records it sent
};

// Where a step happened: undo shows that page and layer again.
struct EditPlace {
    PageKind page = PageKind::None;
    int layer = -1;  // key layer 0..3, -1 when the page has none

    bool operator==(const EditPlace&) const = default;
};

struct EditStep {
    EditKind kind = EditKind::Other;
    EditPlace place;

    bool operator==(const EditStep&) const = default;
};

struct EditHistoryLimits {
    // With a step of at most 2 x 23858 bytes, 8 MiB always hold 100 steps.
    std::size_t maxSteps = 500;
    std::size_t maxBytes = std::size_t{8} << 20;
};

class EditHistory {
public:
    explicit EditHistory(EditHistoryLimits limits = {});

    // Forgets every step. `image` with `labels` is the state edits count from;
    // `saved` says whether it is what the file holds (the image is not modified).
    // Before the first Reset there is no such state: Record takes its image
    // as one (as Reset(image, false) would) and records nothing, Undo and Redo
    // give nothing and leave the image alone, and the image counts as modified.
    void Reset(const DevConfigData& image, bool saved, const KeyLabels& labels = {});

    // Records the change from the last recorded state to `image` and `labels`
    // as one step and forgets the steps that could be redone. False when no
    // byte and no label changed (nothing is recorded and redo stays).
    bool Record(const DevConfigData& image, const EditStep& step, const KeyLabels& labels = {});

    // Puts the state before the last step into `image` and `labels` and gives
    // that step; nothing when there is no step to undo. Bytes and labels that
    // differ from the last recorded state are recorded first as a step of their own
    // (EditKind::Other), so no change is lost, and that step is the one undone.
    std::optional<EditStep> Undo(DevConfigData& image, KeyLabels& labels);
    // Puts the state after the next undone step into `image`. Unrecorded
    // changes are recorded first as with Undo, which ends the redo steps.
    std::optional<EditStep> Redo(DevConfigData& image, KeyLabels& labels);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    std::size_t UndoCount() const { return undo_.size(); }
    std::size_t RedoCount() const { return redo_.size(); }

    // The last recorded state is what the file now holds.
    void MarkSaved();
    // Whether the last recorded state is another than the saved one. A state
    // reached by undo or redo counts as saved when it is the saved state
    // itself, not when its bytes happen to equal it.
    bool IsModified() const;

    // Bytes kept by the steps (changed runs and labels, before and after).
    std::size_t StoredBytes() const { return storedBytes_; }

private:
    struct Run {
        std::uint32_t offset = 0;
        std::vector<std::uint8_t> before;
        std::vector<std::uint8_t> after;
    };
    struct LabelChange {
        LabelPlace place;
        std::string before;
        std::string after;
    };
    struct Step {
        EditStep what;
        std::vector<Run> runs;
        std::vector<LabelChange> labels;
        std::uint64_t stateBefore = 0;
        std::uint64_t stateAfter = 0;
        std::size_t bytes = 0;
    };

    void Trim();
    // Moves the newest step of `from` onto `to` and writes its before
    // (`undo`) or after side into the image, the labels and the recorded state.
    EditStep MoveNewestStep(std::deque<Step>& from, std::deque<Step>& to, bool undo, DevConfigData& image,
                            KeyLabels& labels);

    EditHistoryLimits limits_;
    // The last recorded state, for finding what the next step changed.
    std::unique_ptr<DevConfigData> recorded_;
    KeyLabels recordedLabels_;
    std::deque<Step> undo_;
    std::deque<Step> redo_;  // the next step to redo at the back
    std::uint64_t nextState_ = 1;
    std::uint64_t currentState_ = 0;
    std::optional<std::uint64_t> savedState_;
    std::size_t storedBytes_ = 0;
};

}  // namespace korvel::editor
