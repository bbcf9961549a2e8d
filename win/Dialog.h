// Dialog base class. A modal run has its own message loop so that every
// message passes PreTranslateMessage of the dialogs it concerns (tooltip
// relay, keys a dialog wants to swallow) before the dialog manager sees it.
// The same class serves modeless child dialogs (tab pages, embedded panes).
#pragma once

#include <windows.h>

#include <string>

#include "Window.h"

namespace korvel::win {

class CDialogBase : public CWindow {
public:
    explicit CDialogBase(UINT templateId) : templateId_(templateId) {}
    virtual ~CDialogBase();
    CDialogBase(const CDialogBase&) = delete;
    CDialogBase& operator=(const CDialogBase&) = delete;

    // Creates the window, disables the owner, runs the loop until EndDialog and
    // returns its result; -1 when the window could not be created.
    INT_PTR DoModal(HWND owner);
    // Creates the window as a modeless dialog (a child when the template says so).
    bool Create(HWND parent);
    // Ends a modal run with `result`; on a modeless dialog destroys the window.
    void EndDialog(INT_PTR result);
    bool IsModalRunning() const { return modal_ && !ending_; }
    UINT TemplateId() const { return templateId_; }

    // The dialog's control `id`, shown or hidden, enabled or disabled, and
    // its text; a missing control does nothing and has no text.
    void ShowItem(int id, bool show) const { CWindow(Item(id)).Show(show); }
    void EnableItem(int id, bool enable) const { CWindow(Item(id)).Enable(enable); }
    void SetItemText(int id, const std::wstring& text) const { CWindow(Item(id)).SetText(text); }
    std::wstring ItemText(int id) const { return CWindow(Item(id)).Text(); }

    // The dialog object behind a window made by this class, or nullptr.
    static CDialogBase* FromHandle(HWND hwnd);
    // Offers a message to PreTranslateMessage of the dialogs from its target
    // window up to `top` (null: through every parent and owner); true when one
    // consumed it. Modal runs use it, and so can any other message loop.
    static bool PreTranslateChain(MSG& msg, HWND top);

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    // Returns true when the command was handled.
    virtual bool OnCommand(int id, int code, HWND control);
    virtual bool OnNotify(NMHDR& header, LRESULT& result);
    // Any other message; returns true when handled, with its result.
    virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    // Returns true when the message is consumed and must not be dispatched.
    virtual bool PreTranslateMessage(MSG& msg);
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // Last message the window sees while its object is still attached.
    virtual void OnDestroy() {}

    // Swallows key-down (and, with `keyUpToo`, key-up) of Enter and Escape,
    // except those for a combo box whose list is dropped down.
    static bool IsEnterOrEscape(const MSG& msg, bool keyUpToo);

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    void RunModalLoop();

    UINT templateId_;
    bool modal_ = false;
    bool ending_ = false;
    INT_PTR result_ = IDCANCEL;
};

}  // namespace korvel::win
