// The push button of one key of a key page. Its click is reflected back to the
// button, which reports it to its owner as UM_KEY_BUTTON_CLICKED. All buttons
// of a parent share one hook on it, so a page of 128 keys stays quick. Its
// accessible name is asked of the owner (UM_KEY_ACCESSIBLE_NAME) only when a
// screen reader asks for it, so a relayout sets no names.
#pragma once

#include <windows.h>

#include <string>

#include "Window.h"

namespace korvel::editor {

class CKeyButton : public win::CWindow {
public:
    // `owner` (may be null: then clicks report nothing) receives the clicks;
    // `commandId` is also the control id of the button.
    CKeyButton(HWND owner, int commandId) : owner_(owner), commandId_(commandId) {}
    ~CKeyButton();
    CKeyButton(const CKeyButton&) = delete;
    CKeyButton& operator=(const CKeyButton&) = delete;

    // Creates the button window as a child of `parent` at `rect` (parent client
    // coordinates).
    bool Create(HWND parent, const RECT& rect, const std::wstring& text);

    // Gives the button a font that it deletes when it goes.
    void AdoptFont(HFONT font);

    int CommandId() const { return commandId_; }

private:
    // Sees the parent's messages, to pass a click notification to its button.
    static LRESULT CALLBACK ParentSubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR data);
    // Answers a request for the button's accessible object.
    static LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    // The key button behind a window, or null for any other window.
    static const CKeyButton* Of(HWND window);
    bool OwnsWindow() const;
    void OnClicked() const;
    void ReleaseFont();

    HWND owner_;
    int commandId_;
    HFONT font_ = nullptr;
    WNDPROC buttonProc_ = nullptr;
};

}  // namespace korvel::editor
