// The virtual input editor: the pane of the key definition dialog on which a
// sequence of key codes is composed from special keys, clicks on a keyboard
// picture and keys pressed on the device. It writes the caller's buffer only
// in StoreSequence.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "Controls.h"
#include "Dialog.h"
#include "ScrollArea.h"
#include "VirtualInputSequence.h"

namespace korvel::editor {

class CDlgKbdLayout : public win::CDialogBase {
public:
    CDlgKbdLayout();
    ~CDlgKbdLayout() override;

    // A key (context 0 or 1) or keylock position (4 or 5): `first` is the
    // column or 1, `second` the row or position, both from 1. A sound
    // override of 0-3 fixes the sound level (the page's common volume).
    void ShowKeyRecord(EditContext context, int first, int second, std::uint8_t* buffer, int bufferLength, int language,
                       int soundOverride);
    // An MSR prefix (side 0) or suffix (side 1) of track 0-2.
    void ShowMsrSequence(EditContext context, int track, int side, std::uint8_t* buffer, int bufferLength,
                         int language);
    // The room its controls take at this scale, the picture included.
    SIZE ContentSize() const { return scrollArea_.Content(); }
    // Writes the sequence into the buffer; false (after telling the user why)
    // when it cannot be stored, and the buffer is then unchanged.
    bool StoreSequence();

    int KeyNameLanguage() const { return language_; }
    const std::vector<std::uint8_t>& Codes() const { return sequence_.Codes(); }
    // The list row selected, -1 for none.
    int SelectedRow() const;

    // Names what the list edits: "Virtual Input List for [ what ]".
    void SetCaption(const std::wstring& what);
    // Starts or stops passing the device's keys to the list.
    static void EnableCapture(bool enable);

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;
    bool PreTranslateMessage(MSG& msg) override;
    void OnDestroy() override;
    void OnOK() override {}
    void OnCancel() override {}

private:
    // The pixels of one hit-test picture, top row first, 0x00RRGGBB.
    struct HitTestPicture {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };
    static HitTestPicture LoadHitTestPicture(UINT id);
    static const HitTestPicture& HitTest(int kind);
    using SharedBitmap = std::shared_ptr<std::remove_pointer_t<HBITMAP>>;
    // The keyboard picture of a key-name language at `dpi`; null for none.
    static SharedBitmap KeyboardPicture(int language, UINT dpi);

    // Shows the language's picture and names, with `selectRow` selected.
    void SelectKeyNameLanguage(int language, int selectRow);
    void AppendCode(int code);
    void OnPictureClick(int x, int y);
    // In the "Type to add" mode, a key pressed on the PC keyboard becomes
    // the entry its key on the picture would make. True when consumed.
    bool OnTypedKey(const MSG& msg);
    void ShowCodes(int selectRow);
    void UpdateAutoRepeat();

    VirtualInputSequence sequence_;
    KeyCaptureDecoder capture_;
    KeyCaptureDecoder typed_;
    std::uint8_t* buffer_ = nullptr;
    int bufferLength_ = 0;
    EditContext context_ = EditContext::Key;
    int msrSide_ = 0;
    int soundOverride_ = -1;
    int language_ = 0;
    SharedBitmap picture_;  // shown, and perhaps kept for the next dialog
    UINT pictureDpi_ = USER_DEFAULT_SCREEN_DPI;
    win::CToolTip toolTip_;
    // At a large display scale the key definition dialog may give the
    // editor less room than it needs: it scrolls.
    win::CScrollArea scrollArea_;
};

}  // namespace korvel::editor
