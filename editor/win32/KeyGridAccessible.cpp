#include "KeyGridAccessible.h"

#include <string>

#include "KeyGrid.h"
#include "ResourceModule.h"
#include "resource.h"

namespace korvel::editor {

namespace {

// The length is passed explicitly, so an empty text still gives an allocated, empty BSTR, and null
// can only mean that memory ran out. The caller owns the BSTR and frees it with SysFreeString.
HRESULT ReturnText(const std::wstring& text, BSTR* out) {
    *out = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Answers with a number instead of an object: the client passes it back to this same object as the
// `child` of its next call.
HRESULT ReturnChild(long child, VARIANT* out) {
    out->vt = VT_I4;
    out->lVal = child;
    return S_OK;
}

// S_FALSE still passes SUCCEEDED(), so the variant is marked VT_EMPTY as well for clients that
// look only at its type.
HRESULT ReturnNothing(VARIANT* out) {
    out->vt = VT_EMPTY;
    return S_FALSE;
}

// The grid's client object: itself a grouping (CHILDID_SELF), each key a
// child element from 1 in reading order. What only the system knows of the
// window (its parent, help) goes to the system's object where there is one
// (Wine makes none).
class KeyGridAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to `standard` without an AddRef; the destructor gives it
    // back.
    KeyGridAccessible(HWND grid, IAccessible* standard) : grid_(grid), standard_(standard) {}

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr) return E_POINTER;
        // The three interfaces form one inheritance chain, so the same pointer serves for each of
        // them.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
            *object = static_cast<IAccessible*>(this);
            // A pointer handed out by QueryInterface carries a reference that the client must
            // release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because `references_` must not be read once the object
        // has deleted itself.
        const LONG left = ::InterlockedDecrement(&references_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch: screen readers call IAccessible directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        // Reporting no type information matches the E_NOTIMPL answers of the other IDispatch
        // methods below.
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (name == nullptr) return E_POINTER;
        *name = nullptr;
        const CKeyGrid* grid = Grid();
        if (grid == nullptr) return E_FAIL;
        if (IsSelf(child)) return standard_ != nullptr ? standard_->get_accName(child, name) : S_FALSE;
        const CKeyGrid::Key* key = KeyOf(*grid, child);
        if (key == nullptr) return E_INVALIDARG;
        // A caption key says only what it shows.
        return ReturnText(key->index >= 0 ? grid->KeyOwner()->KeyAccessibleName(key->index) : key->caption, name);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        if (role == nullptr) return E_POINTER;
        const CKeyGrid* grid = Grid();
        if (grid == nullptr) return E_FAIL;
        if (!IsSelf(child) && KeyOf(*grid, child) == nullptr) return E_INVALIDARG;
        role->vt = VT_I4;
        role->lVal = IsSelf(child) ? ROLE_SYSTEM_GROUPING : ROLE_SYSTEM_PUSHBUTTON;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        if (state == nullptr) return E_POINTER;
        const CKeyGrid* grid = Grid();
        if (grid == nullptr) return E_FAIL;
        long flags = 0;
        if (!grid->IsVisible()) flags |= STATE_SYSTEM_INVISIBLE;
        if (!grid->IsEnabled()) flags |= STATE_SYSTEM_UNAVAILABLE;
        const bool focused = ::GetFocus() == grid->Handle();
        if (IsSelf(child)) {
            flags |= STATE_SYSTEM_FOCUSABLE;
        } else {
            const CKeyGrid::Key* key = KeyOf(*grid, child);
            if (key == nullptr) return E_INVALIDARG;
            if (key->index < 0) {
                flags |= STATE_SYSTEM_UNAVAILABLE;
            } else {
                flags |= STATE_SYSTEM_FOCUSABLE;
                if (focused && key->index == grid->CurrentKey()) flags |= STATE_SYSTEM_FOCUSED;
            }
        }
        state->vt = VT_I4;
        state->lVal = flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr) return E_POINTER;
        const CKeyGrid* grid = Grid();
        if (grid == nullptr) return E_FAIL;
        RECT rect = grid->ClientRect();
        if (!IsSelf(child)) {
            const CKeyGrid::Key* key = KeyOf(*grid, child);
            if (key == nullptr) return E_INVALIDARG;
            rect = key->rect;
        }
        ::MapWindowPoints(grid_, HWND_DESKTOP, reinterpret_cast<POINT*>(&rect), 2);
        *left = rect.left;
        *top = rect.top;
        *width = rect.right - rect.left;
        *height = rect.bottom - rect.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (count == nullptr) return E_POINTER;
        const CKeyGrid* grid = Grid();
        if (grid == nullptr) return E_FAIL;
        *count = grid->ChildCount();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        const CKeyGrid* grid = Grid();
        if (grid == nullptr) return E_FAIL;
        // A key is an element of this object, not an object of its own.
        return !IsSelf(child) && KeyOf(*grid, child) != nullptr ? S_FALSE : E_INVALIDARG;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (action == nullptr) return E_POINTER;
        *action = nullptr;
        const CKeyGrid::Key* key = PressableKey(child);
        return key != nullptr ? ReturnText(win::LoadStringOrProgramText(IDS_PRESS_ACTION), action) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        const CKeyGrid::Key* key = PressableKey(child);
        if (key == nullptr) return E_INVALIDARG;
        Grid()->KeyOwner()->OnKeyClicked(key->index);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (parent == nullptr) return E_POINTER;
        *parent = nullptr;
        return standard_ != nullptr ? standard_->get_accParent(parent) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return SelfText(child, value, [&] { return standard_->get_accValue(child, value); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return SelfText(child, text, [&] { return standard_->get_accDescription(child, text); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return SelfText(child, help, [&] { return standard_->get_accHelp(child, help); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        if (standard_ != nullptr && IsSelf(child)) return standard_->get_accHelpTopic(file, child, topic);
        return DISP_E_MEMBERNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return SelfText(child, shortcut, [&] { return standard_->get_accKeyboardShortcut(child, shortcut); });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override {
        if (child == nullptr) return E_POINTER;
        const CKeyGrid* grid = Grid();
        if (grid == nullptr) return E_FAIL;
        if (::GetFocus() != grid->Handle()) return ReturnNothing(child);
        const long current = grid->ChildOfKey(grid->CurrentKey());
        return ReturnChild(current != 0 ? current : CHILDID_SELF, child);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
        if (children == nullptr) return E_POINTER;
        return ReturnNothing(children);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        const CKeyGrid::Key* key = PressableKey(child);
        if (key == nullptr || (flags & ~SELFLAG_TAKEFOCUS) != 0) return E_INVALIDARG;
        if ((flags & SELFLAG_TAKEFOCUS) != 0) Grid()->FocusKey(key->index);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
        if (end == nullptr) return E_POINTER;
        end->vt = VT_EMPTY;
        const CKeyGrid* grid = Grid();
        if (grid == nullptr) return E_FAIL;
        const long count = grid->ChildCount();
        if (IsSelf(start)) {
            if (direction == NAVDIR_FIRSTCHILD && count > 0) return ReturnChild(1, end);
            if (direction == NAVDIR_LASTCHILD && count > 0) return ReturnChild(count, end);
            if (standard_ != nullptr) return standard_->accNavigate(direction, start, end);
            return S_FALSE;
        }
        if (KeyOf(*grid, start) == nullptr) return E_INVALIDARG;
        if (direction == NAVDIR_NEXT && start.lVal < count) return ReturnChild(start.lVal + 1, end);
        if (direction == NAVDIR_PREVIOUS && start.lVal > 1) return ReturnChild(start.lVal - 1, end);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
        if (child == nullptr) return E_POINTER;
        const CKeyGrid* grid = Grid();
        if (grid == nullptr) return E_FAIL;
        POINT point{left, top};
        ::ScreenToClient(grid_, &point);
        const RECT client = grid->ClientRect();
        if (!::PtInRect(&client, point)) return ReturnNothing(child);
        for (long each = 1; each <= grid->ChildCount(); ++each) {
            if (::PtInRect(&grid->KeyOfChild(each)->rect, point)) return ReturnChild(each, child);
        }
        return ReturnChild(CHILDID_SELF, child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that the object can be destroyed only through Release, never directly or from
    // the stack.
    ~KeyGridAccessible() {
        if (standard_ != nullptr) standard_->Release();
    }
    // A variant that is not VT_I4 counts neither as the grid nor as a key, so methods that need a
    // child reject it.
    static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }
    // Null once the window is gone.
    CKeyGrid* Grid() const { return CKeyGrid::Of(grid_); }
    static const CKeyGrid::Key* KeyOf(const CKeyGrid& grid, const VARIANT& child) {
        return child.vt == VT_I4 ? grid.KeyOfChild(child.lVal) : nullptr;
    }
    // The key of `child` that edits something (not a caption key), or null.
    const CKeyGrid::Key* PressableKey(const VARIANT& child) const {
        // The returned key belongs to the grid and is meant for the current call only; callers
        // must not store it.
        const CKeyGrid* grid = Grid();
        const CKeyGrid::Key* key = grid != nullptr ? KeyOf(*grid, child) : nullptr;
        return key != nullptr && key->index >= 0 && grid->IsEnabled() ? key : nullptr;
    }
    // A text that only the system's object knows of the grid itself; keys
    // have none.
    template <typename Call>
    HRESULT SelfText(const VARIANT& child, BSTR* text, Call call) {
        // The text is set to null before anything else is decided, so S_FALSE always comes with a
        // null string.
        if (text == nullptr) return E_POINTER;
        *text = nullptr;
        if (IsSelf(child) && standard_ != nullptr) return call();
        return S_FALSE;
    }

    // Only the handle is kept, because the window may be destroyed while a client still holds this
    // object.
    HWND grid_;
    IAccessible* standard_;  // may be null
    // Starts at 1 for the reference that the creator receives.
    LONG references_ = 1;
};

}  // namespace

IAccessible* CreateKeyGridAccessible(HWND grid) {
    IAccessible* standard = nullptr;
    // Failure is not an error here: the object then works without the system's answers, and the
    // null pointer is what its methods test for.
    if (FAILED(::CreateStdAccessibleObject(grid, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard)))) {
        standard = nullptr;
    }
    return new KeyGridAccessible(grid, standard);
}

LRESULT AnswerWithKeyGridAccessible(HWND grid, WPARAM flags) {
    IAccessible* accessible = CreateKeyGridAccessible(grid);
    // A negative result is an error HRESULT, not an answer to the message, so it is turned into 0
    // below.
    const LRESULT answer = ::LresultFromObject(IID_IAccessible, flags, accessible);
    accessible->Release();  // the answer holds its own reference
    return answer > 0 ? answer : 0;
}

}  // namespace korvel::editor
