// "User Key Define": edits one key definition, a 32-byte key or keylock record
// or an MSR prefix or suffix block, as a key sequence (the virtual input
// editor), a layer shift or keyboard lock, or an OPOS key or keylock position
// (the list pane). The caller reads the buffer and the keyboard language after
// OK.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Dialog.h"
#include "DlgKbdLayout.h"
#include "DlgSelListItem.h"
#include "KeyDefinition.h"

namespace korvel::editor {

class CDlgKeyDefine : public win::CDialogBase {
public:
    // kind: a KeyDefineKind value. Numbers: row and column of a key, position
    // (from 1) and 1 of a keylock position, track and side (0 prefix, 1
    // suffix) of an MSR block. keyVolume: the page's common volume or -1.
    // enabledTypes: mask of the offered types (kTypeMask*).
    CDlgKeyDefine(HWND parent, int kind, int firstNumber, int secondNumber, std::uint8_t* buffer, int bufferSize,
                  int keyboardLanguage, int keyVolume, int enabledTypes);

    // Runs the dialog over the parent given at construction.
    INT_PTR DoModal() { return win::CDialogBase::DoModal(parent_); }

    // The key-name language: as given, or the editor's after OK with a sequence.
    int KeyboardLanguage() const { return keyboardLanguage_; }
    // The layer (from 1) of the key edited, named with its row and column in
    // the caption; 0 (the default) names no layer.
    void SetKeyLayer(int layer) { keyLayer_ = layer; }
    FunctionType GetFunctionType() const { return functionType_; }
    // Shows the "Label" field with the key's label (KeyLabels); without this
    // call the dialog has no field, as for an MSR block. After OK, Label()
    // is the label the field stands for.
    void OfferLabel(std::string label) { label_ = std::move(label); }
    const std::optional<std::string>& Label() const { return label_; }

    // The two panes, for the dialog's own tests.
    CDlgKbdLayout& Editor() { return editor_; }
    CDlgSelListItem& ListPane() { return list_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnOK() override;
    void OnCancel() override;

private:
    static constexpr int kRecordSize = 32;
    void NameTheKey();
    // The Label caption at `caption`, its field from `left` to `right`, at
    // `top` or where the template has it.
    void PlaceLabelField(POINT caption, int left, int right, std::optional<int> top = std::nullopt);
    // The size the Label field needs for any label the tool accepts.
    SIZE LabelFieldRoom() const;
    bool StoreLabel();

    bool HoldsKeyRecord() const;
    void CreatePanes();
    void PlaceControls();
    void ShowFunctionType(FunctionType type);
    void RestoreOriginal();

    CDlgKbdLayout editor_;
    CDlgSelListItem list_;
    int radioValue_ = 0;
    int keyLayer_ = 0;
    std::uint8_t* buffer_;
    int secondNumber_;
    int firstNumber_;
    int enabledTypes_;
    int keyboardLanguage_;
    int bufferSize_;
    KeyDefineKind kind_;
    FunctionType functionType_ = FunctionType::VirtualInput;
    KeyDefinitionChoices choices_;
    int keyVolume_;
    HWND parent_;
    // The record as it came, for Cancel and for a list that preselects nothing.
    std::array<std::uint8_t, kRecordSize> original_{};
    std::optional<std::string> label_;
};

}  // namespace korvel::editor
