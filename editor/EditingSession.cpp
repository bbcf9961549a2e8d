#include "EditingSession.h"

#include <cstring>
#include <memory>
#include <vector>

#include "KeyEdit.h"
#include "KeyPageLabels.h"
#include "MainWindowLogic.h"
#include "MsrSettings.h"

namespace korvel::editor {

namespace {

// Why a place has no record: a key's layer or slot, or a keylock position, out of range.
KeyFunctionError NoRecordError(const LabelPlace& place) {
    return place.kind == RecordKind::Keylock ? KeyFunctionError::PositionOutOfRange : KeyFunctionError::LayerOutOfRange;
}

}  // namespace

OpenedFile ReadConfigurationWithLabels(const std::filesystem::path& path, const CModelCatalogue& catalogue) {
    OpenedFile opened{ReadConfigurationFile(path, catalogue), {}};
    if (opened.configuration.check.Usable()) opened.labels = ReadLabelFile(path, opened.configuration.record);
    return opened;
}

EditPlace EditPlaceOf(const LabelPlace& place) {
    if (place.kind == RecordKind::Keylock) return {PageKind::Keylock, -1};
    return {PageKind::Keyboard, place.group};
}

EditingSession::EditingSession(EditHistoryLimits limits) : limits_(limits), history_(limits) {}

void EditingSession::Attach(CDevConfig& image, KeyLabels labels) {
    image_ = &image;
    labels_ = std::move(labels);
    StartHistory();
}

void EditingSession::Detach() {
    image_ = nullptr;
    labels_ = {};
    history_ = EditHistory(limits_);
}

void EditingSession::StartHistory() {
    if (image_) history_.Reset(image_->Data(), !image_->modified, labels_);
}

bool EditingSession::Record(const EditStep& step) {
    // Only undo and redo clear `modified`; an edit may only set it.
    if (!image_ || !history_.Record(image_->Data(), step, labels_)) return false;
    image_->modified = true;
    return true;
}

void EditingSession::ChangeModel(const ModelInfo& model) {
    if (!image_) return;
    image_->SetModel(model);
    StartHistory();
}

KeyRecord* EditingSession::RecordAt(const LabelPlace& place) const {
    if (!image_ || !IsLabelPlace(place)) return nullptr;
    return place.kind == RecordKind::Keylock ? image_->GetKeylockRecord(place.index, nullptr, place.group)
                                             : image_->GetKeyRecord(place.group, place.index);
}

KeyFunctionError EditingSession::StoreRecord(const LabelPlace& place, const KeyRecord& record, bool& changed) {
    changed = false;
    const KeyRecord* current = RecordAt(place);
    if (!current) return NoRecordError(place);
    if (std::memcmp(current, &record, sizeof(KeyRecord)) == 0) return KeyFunctionError::None;
    return place.kind == RecordKind::Keylock ? StoreKeylockRecord(*image_, place.index, record, &changed)
                                             : StoreKeyRecord(*image_, place.group, place.index, record, &changed);
}

bool EditingSession::SetLabel(const LabelPlace& place, const std::string& label) {
    if (labels_.Get(place) == label) return false;
    SetRecordLabel(labels_, place, label);
    return true;
}

KeyStoreResult EditingSession::DefineKey(const LabelPlace& place, const KeyRecord& record,
                                         const std::optional<std::string>& label, int language) {
    KeyStoreResult result;
    if (!RecordAt(place)) return {NoRecordError(place)};
    bool changed = false;
    result.error = StoreRecord(place, record, changed);
    if (label) changed = SetLabel(place, *label) || changed;
    result.languageChanged = SetLanguage(language);
    result.changed = (changed || result.languageChanged) && Record({EditKind::KeyDefinition, EditPlaceOf(place)});
    return result;
}

KeyStoreResult EditingSession::DefineMsrSequence(int track, bool suffix, std::span<const std::uint8_t> codes,
                                                 int language) {
    KeyStoreResult result;
    if (!image_ || track < 0 || track >= kMsrTrackCount) return result;
    const bool changed = StoreMsrSequence(image_->Data(), track, suffix, codes);
    result.languageChanged = SetLanguage(language);
    result.changed = (changed || result.languageChanged) && Record({EditKind::KeyDefinition, {PageKind::Msr, -1}});
    return result;
}

bool EditingSession::SetLanguage(int language) {
    DevConfigData& data = image_->Data();
    if (language == data.keyNameLanguage) return false;
    data.keyNameLanguage = static_cast<std::uint8_t>(language);
    return true;
}

KeyStoreResult EditingSession::StoreKey(const LabelPlace& place, const KeyRecord& record, const std::string& label,
                                        EditKind kind) {
    bool changed = false;
    const KeyFunctionError error = StoreRecord(place, record, changed);
    if (error != KeyFunctionError::None) return {error};
    changed = SetLabel(place, label) || changed;
    return {KeyFunctionError::None, changed && Record({kind, EditPlaceOf(place)})};
}

KeyStoreResult EditingSession::PasteKey(const LabelPlace& place, const ClipboardKey& key) {
    return StoreKey(place, key.record, key.label, EditKind::PasteKey);
}

KeyStoreResult EditingSession::ClearKey(const LabelPlace& place) {
    return StoreKey(place, KeyRecord{}, {}, EditKind::ClearKey);
}

std::optional<ClipboardKey> EditingSession::CopyKey(const LabelPlace& place) const {
    const KeyRecord* record = RecordAt(place);
    if (!record) return std::nullopt;
    return ClipboardKey{*record, place.kind, labels_.Get(place)};
}

bool EditingSession::ClearLayer(int layer) {
    if (!image_) return false;
    std::vector<int> cleared;
    bool changed = ClearKeyLayer(*image_, layer, &cleared);
    for (const int slot : cleared) changed = SetLabel({RecordKind::Key, layer, slot}, {}) || changed;
    return changed && Record({EditKind::ClearLayer, {PageKind::Keyboard, layer}});
}

bool EditingSession::CopyLayer(int from, int to) {
    if (!image_ || !CopyKeyLayer(*image_, from, to)) return false;
    CopyLayerLabels(labels_, from, to);
    Record({EditKind::CopyLayer, {PageKind::Keyboard, to}});
    return true;
}

bool EditingSession::SetSoundLevel(RecordKind kind, int group, std::span<const int> indices, int level) {
    if (!image_) return false;
    const bool changed = kind == RecordKind::Keylock ? SetKeylockSoundLevel(*image_, group, indices, level)
                                                     : SetKeySoundLevel(*image_, group, indices, level);
    return changed && Record({EditKind::Volume, EditPlaceOf({kind, group, 0})});
}

bool EditingSession::StoreKeylockOptions(bool notifyOnReset) {
    if (!image_) return false;
    StoreNotifyKeylockOnReset(*image_, notifyOnReset);
    return RecordPageSettings(PageKind::Keylock);
}

MergeOutcome EditingSession::Merge(OldFilePart part, const std::filesystem::path& path) {
    if (!image_) return {MergeStatus::NothingImported, {}};
    const MergeOutcome outcome = MergeOldFormatFile(*image_, part, path);
    if (outcome.status != MergeStatus::Merged && outcome.status != MergeStatus::NothingImported) return outcome;
    const PageKind page = part == OldFilePart::Msr       ? PageKind::Msr
                          : part == OldFilePart::Keylock ? PageKind::Keylock
                                                         : PageKind::Keyboard;
    Record({EditKind::Merge, {page, -1}});
    return outcome;
}

bool EditingSession::Save(const std::filesystem::path& path, std::error_code& error) {
    if (!image_) return false;
    if (!SaveConfigurationWithLabels(*image_, labels_, path, error)) return false;
    history_.MarkSaved();
    return true;
}

std::optional<ShownStep> EditingSession::Undo() { return UndoOrRedo(true); }

std::optional<ShownStep> EditingSession::Redo() { return UndoOrRedo(false); }

std::optional<ShownStep> EditingSession::UndoOrRedo(bool undo) {
    if (!image_) return std::nullopt;
    const auto before = std::make_unique<DevConfigData>(image_->Data());
    const std::optional<EditStep> step =
        undo ? history_.Undo(image_->Data(), labels_) : history_.Redo(image_->Data(), labels_);
    image_->modified = history_.IsModified();
    if (!step) return std::nullopt;
    return ShownStep{*step, MsrPageChanged(*before, image_->Data())};
}

}  // namespace korvel::editor
