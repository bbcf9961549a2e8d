// The editing of one configuration image, beside the image: what its keys
// mean at the till (the labels), the undo history, whether the file holds
// what the image holds, and a key's form on the clipboard. The main window
// owns the image and its file name and hands the image to the session; the
// session does every edit that touches more than the image's bytes, so that
// a key's definition and its label are one step of the history, and a save
// marks the state that undo then counts from. It knows no window: the pages
// and the main window ask the user first and show what it did.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "ConfigFile.h"
#include "DevConfig.h"
#include "EditHistory.h"
#include "KeyClipboard.h"
#include "KeyFunction.h"
#include "KeyLabels.h"
#include "LabelFile.h"
#include "ModelCatalogue.h"
#include "OldFormatImport.h"

namespace korvel::editor {

// What storing a key did. A refused record (a function the key cannot hold)
// changes nothing of the record.
struct KeyStoreResult {
    KeyFunctionError error = KeyFunctionError::None;
    bool changed = false;          // a step was recorded
    bool languageChanged = false;  // the key-name language is another now
};

// A step undone or redone, for the window to show: the step with its page
// and layer, and whether the MSR page shows something else now.
struct ShownStep {
    EditStep step;
    bool msrChanged = false;
};

// A configuration file read and checked, with the labels beside it checked
// against the file as it is (before an old-fashioned file may get the
// catalogue's model id). The labels are read only for a usable file.
struct OpenedFile {
    ConfigFileRead configuration;
    LabelFileRead labels;
};
OpenedFile ReadConfigurationWithLabels(const std::filesystem::path& path, const CModelCatalogue& catalogue);

class EditingSession {
public:
    explicit EditingSession(EditHistoryLimits limits = {});

    // Edits `image` from now on, with the labels of its file: the history
    // starts anew, and the image counts as saved unless it is modified.
    void Attach(CDevConfig& image, KeyLabels labels = {});
    // The image goes, and its labels and history with it.
    void Detach();

    CDevConfig* Image() const { return image_; }
    const KeyLabels& Labels() const { return labels_; }
    const EditHistory& History() const { return history_; }

    // Records the change made on the image itself since the last step (the
    // MSR page's prefixes and suffixes) as `step`; the image becomes
    // modified. False when nothing changed: no step.
    bool Record(const EditStep& step);
    // The values page `page` has just stored into the image, as a step of
    // their own, undone on that page; none when they changed nothing.
    bool RecordPageSettings(PageKind page) { return Record({EditKind::PageSettings, {page, -1}}); }
    // A model change that keeps the image: the new model's header (SetModel),
    // keys, settings and labels kept, and a new history.
    void ChangeModel(const ModelInfo& model);

    // A key addressed by its label's place: a key by (layer, slot), a
    // keylock position by (set, position) - its record and label go to
    // every set.

    // OK of the key definition dialog: the record, the label when the dialog
    // offered one, and the key-name language, as one step. A refused record
    // stays as it was; the label and the language still count.
    KeyStoreResult DefineKey(const LabelPlace& place, const KeyRecord& record, const std::optional<std::string>& label,
                             int language);
    // OK of the key definition dialog on a prefix or suffix (`suffix`) of
    // MSR track `track`: its codes (StoreMsrSequence) and the key-name
    // language, as one step on the MSR page.
    KeyStoreResult DefineMsrSequence(int track, bool suffix, std::span<const std::uint8_t> codes, int language);
    // The key of the clipboard onto `place`, its label with it; a refused
    // record changes nothing at all.
    KeyStoreResult PasteKey(const LabelPlace& place, const ClipboardKey& key);
    // The key and its label emptied.
    KeyStoreResult ClearKey(const LabelPlace& place);
    // The key as it goes onto the clipboard; nothing for a place without a record.
    std::optional<ClipboardKey> CopyKey(const LabelPlace& place) const;

    // Clear Current Layer (ClearKeyLayer) with the labels of the keys
    // cleared. True when a step was recorded.
    bool ClearLayer(int layer);
    // Copy Layer To: the keys and their labels. False for layers that
    // cannot be copied (nothing changes).
    bool CopyLayer(int from, int to);
    // The volume button: the sound level of keys `indices` (slots, or
    // keylock positions of set `group`) on layer `group`. True when a step
    // was recorded.
    bool SetSoundLevel(RecordKind kind, int group, std::span<const int> indices, int level);
    // The Keylock page's option into the image, a step of its own.
    bool StoreKeylockOptions(bool notifyOnReset);

    // An old version format file merged into the image's part, one step on
    // that part's page.
    MergeOutcome Merge(OldFilePart part, const std::filesystem::path& path);
    // Parts read from the device replace what was edited: a new history.
    void DeviceRead() { StartHistory(); }
    // A write marks the keylock records it sent: a step of its own, so that
    // no later step of the user's carries them.
    void DeviceWritten() { Record({EditKind::DeviceWrite, {PageKind::Keylock, -1}}); }

    // Saves the image with its labels file (SaveConfigurationWithLabels);
    // what it saved becomes the saved state. On failure nothing changes.
    bool Save(const std::filesystem::path& path, std::error_code& error);

    // Nothing when there is no step (the image's modified flag still
    // follows the history).
    std::optional<ShownStep> Undo();
    std::optional<ShownStep> Redo();

private:
    // A new history from the image as it is now.
    void StartHistory();
    KeyRecord* RecordAt(const LabelPlace& place) const;
    // Stores `record` (under the rules of StoreKeyRecord) and says whether a
    // byte changed; the same bytes again are no store, even of a function
    // the place would not take (an old file may have put one there).
    KeyFunctionError StoreRecord(const LabelPlace& place, const KeyRecord& record, bool& changed);
    // Sets the label of the place (every set of a keylock position); true
    // when it was another.
    bool SetLabel(const LabelPlace& place, const std::string& label);
    // True when `language` is another key-name language than the image's,
    // which it then becomes.
    bool SetLanguage(int language);
    KeyStoreResult StoreKey(const LabelPlace& place, const KeyRecord& record, const std::string& label, EditKind kind);
    std::optional<ShownStep> UndoOrRedo(bool undo);

    EditHistoryLimits limits_;
    CDevConfig* image_ = nullptr;
    KeyLabels labels_;
    EditHistory history_;
};

// The page and layer of a step on `place`: the Keyboard page with its layer,
// the Keylock page without one.
EditPlace EditPlaceOf(const LabelPlace& place);

}  // namespace korvel::editor
