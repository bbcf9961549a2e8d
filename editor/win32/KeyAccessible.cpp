/*
 * Gives a button window an accessible object with a name chosen by the program.
 * AnswerWithAccessibleName creates the system's standard object for the button, wraps it in a
 * NamedAccessible and turns that into the message result a screen reader's request expects. The
 * wrapper answers from the live window where it can and passes other questions to the standard
 * object, with a fixed answer when there is none. Its lifetime is purely by reference count: it
 * outlives the call for as long as a client holds it.
 */
#include "KeyAccessible.h"

#include <oleacc.h>

namespace korvel::editor {

namespace {

// What a screen reader asks most (name, role, state, place, the default
// action) is answered here from the button window; the rest goes to the
// system's object of the button where there is one (Wine makes none).
class NamedAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to `standard`: there is no AddRef here, and the destructor
    // releases it.
    NamedAccessible(HWND button, IAccessible* standard, std::wstring name)
        : button_(button), standard_(standard), name_(std::move(name)) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        // One pointer serves all three, since IAccessible derives from IDispatch and that from
        // IUnknown.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = ::InterlockedDecrement(&references_);
        // The count is read from the decrement's result, because the object may be gone
        // afterwards.
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: screen readers call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        // Zero says there is no type information, in line with the E_NOTIMPL of the three methods
        // below.
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible, for the button itself (it has no children)
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (name == nullptr) return E_POINTER;
        if (!IsSelf(child)) return E_INVALIDARG;
        *name = ::SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
        // The string is a fresh copy that the caller frees. An empty name still gives a valid
        // empty string and S_OK.
        return *name != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) return E_POINTER;
        if (!IsSelf(child)) return E_INVALIDARG;
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_PUSHBUTTON;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) return E_POINTER;
        if (!IsSelf(child)) return E_INVALIDARG;
        // Built anew at each call, so it follows the window: a visible but disabled button without
        // the focus gives FOCUSABLE and UNAVAILABLE. GetFocus knows only the windows of the
        // calling thread, so FOCUSED relies on the call running on the button's thread.
        long flags = STATE_SYSTEM_FOCUSABLE;
        if (!::IsWindowVisible(button_)) flags |= STATE_SYSTEM_INVISIBLE;
        if (!::IsWindowEnabled(button_)) flags |= STATE_SYSTEM_UNAVAILABLE;
        if (::GetFocus() == button_) flags |= STATE_SYSTEM_FOCUSED;
        state->vt = VT_I4;
        state->lVal = flags;
        return S_OK;
    }
    // In screen coordinates, as GetWindowRect gives them, with the far edges turned into sizes:
    // left 100 and right 180 give a width of 80.
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
        if (!IsSelf(child)) return E_INVALIDARG;
        RECT rect{};
        if (!::GetWindowRect(button_, &rect)) return E_FAIL;
        *left = rect.left;
        *top = rect.top;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    // Matches the child count of 0: whatever child is asked for, the pointer is cleared and the
    // argument refused.
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        return E_INVALIDARG;
    }
    // Does not use Forwarded, because without a standard object it still tells the button
    // (S_FALSE, no action text) from an unknown child (E_INVALIDARG).
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (standard_ != nullptr) return standard_->get_accDefaultAction(child, action);
        if (action == nullptr) return E_POINTER;
        *action = nullptr;
        return IsSelf(child) ? S_FALSE : E_INVALIDARG;
    }
    // The click is posted, so the call returns before the button's handler runs. If it were sent,
    // a handler that opens a dialog would hold up the screen reader until the dialog closed.
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        if (!IsSelf(child)) return E_INVALIDARG;
        ::PostMessageW(button_, BM_CLICK, 0, 0);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (standard_ != nullptr) return standard_->get_accParent(parent);
        if (parent == nullptr) return E_POINTER;
        *parent = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        // The lambda uses standard_ unchecked; Forwarded calls it only when the pointer is not
        // null. The same holds for the other forwarded texts.
        return Forwarded(value, [&] { return standard_->get_accValue(child, value); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return Forwarded(text, [&] { return standard_->get_accDescription(child, text); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return Forwarded(help, [&] { return standard_->get_accHelp(child, help); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        if (standard_ != nullptr) return standard_->get_accHelpTopic(file, child, topic);
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return Forwarded(shortcut, [&] { return standard_->get_accKeyboardShortcut(child, shortcut); });
    }
    // The only possible answers are the button itself, or VT_EMPTY with S_FALSE when the focus is
    // elsewhere. As in get_accState, the focus is that of the calling thread.
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        if (child == nullptr) return E_POINTER;
        child->vt = VT_EMPTY;
        if (::GetFocus() != button_) return S_FALSE;
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF;
        return S_OK;
    }
    // Without children there is nothing that could be selected.
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        if (children == nullptr) return E_POINTER;
        children->vt = VT_EMPTY;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        if (standard_ != nullptr) return standard_->accSelect(flags, child);
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (standard_ != nullptr) return standard_->accNavigate(direction, start, end);
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        if (child == nullptr) return E_POINTER;
        // Starts out empty, and an empty rectangle contains no point, so a button whose window is
        // gone reports a miss.
        RECT rect{};
        ::GetWindowRect(button_, &rect);
        const POINT point{left, top};
        child->vt = VT_EMPTY;
        // The right and bottom edges lie outside: with left 10 and right 50, x = 49 hits and x =
        // 50 does not.
        if (!::PtInRect(&rect, point)) return S_FALSE;
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF;
        return S_OK;
    }
    // Clients cannot change the name or the value.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so the object can be destroyed only through Release and never lives on the stack.
    ~NamedAccessible() {
        if (standard_ != nullptr) standard_->Release();
    }
    // Only the pair VT_I4 and CHILDID_SELF means the button; a VARIANT of another type is refused
    // even if its number is 0.
    static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
    // A text only the system's object knows; none without one.
    template <typename Call>
    HRESULT Forwarded(BSTR* text, Call call) {
        if (standard_ != nullptr) return call();
        if (text == nullptr) return E_POINTER;
        *text = nullptr;
        return S_FALSE;
    }

    HWND button_;
    IAccessible* standard_;  // may be null
    std::wstring name_;
    // The creator starts with one reference and must release it, as AnswerWithAccessibleName does.
    LONG references_ = 1;
};

}  // namespace

// `flags` is the WPARAM of the WM_GETOBJECT being answered, and the result is what the window
// procedure returns for it.
LRESULT AnswerWithAccessibleName(HWND button, WPARAM flags, const std::wstring& name) {
    IAccessible* standard = nullptr;
    // A failure here is no obstacle: the wrapper then works without a standard object.
    if (FAILED(::CreateStdAccessibleObject(button, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard)))) {
        standard = nullptr;
    }
    auto* named = new NamedAccessible(button, standard, name);
    const LRESULT answer = ::LresultFromObject(IID_IAccessible, flags, named);
    // If no answer could be made, this is the last reference, and it frees the wrapper together
    // with the standard object.
    named->Release();  // the answer holds its own reference
    // LresultFromObject reports errors as negative values; they become 0, which says that no
    // object was provided.
    return answer > 0 ? answer : 0;
}

}  // namespace korvel::editor
