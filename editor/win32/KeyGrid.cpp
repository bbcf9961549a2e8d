#include "KeyGrid.h"

#include <commctrl.h>
#include <uxtheme.h>
#include <windowsx.h>

#include <algorithm>

#include "ButtonFace.h"
#include "Dpi.h"
#include "KeyGridAccessible.h"

namespace korvel::editor {

namespace {

constexpr wchar_t kClassName[] = L"KorvelKeyGrid";
// Pixels at 96 DPI between a key's outer edge and its text: a push button's
// frame is thin enough to let a five-letter word fit a 40-pixel key.
constexpr int kTextMargin = 2;

// Rows are told apart by the exact top edge, so keys meant to read as one row must share it: a key
// at left 50, top 0 comes before one at left 0, top 1.
bool ReadsBefore(const CKeyGrid::Key& a, const CKeyGrid::Key& b) {
    return a.rect.top != b.rect.top ? a.rect.top < b.rect.top : a.rect.left < b.rect.left;
}

}  // namespace

bool CKeyGrid::RegisterWindowClass() {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof(existing);
    if (::GetClassInfoExW(::GetModuleHandleW(nullptr), kClassName, &existing)) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    return ::RegisterClassExW(&windowClass) != 0;
}

CKeyGrid::~CKeyGrid() {
    // False once WM_NCDESTROY has cleared hwnd_, so a window that went with its parent is not
    // destroyed twice. The tools go first, while window and keys still identify them; the slot is
    // cleared before DestroyWindow so that the messages it sends no longer reach this object.
    if (Of(hwnd_) == this) {
        RemoveTools();
        ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        ::DestroyWindow(hwnd_);
    }
    DropFaces();
}

CKeyGrid* CKeyGrid::Of(HWND window) {
    if (window == nullptr || ::GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&WindowProc)) {
        return nullptr;
    }
    return reinterpret_cast<CKeyGrid*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
}

bool CKeyGrid::Create(HWND parent, Owner& owner, const win::CToolTip& toolTip) {
    if (!RegisterWindowClass()) return false;
    hwnd_ = ::CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
    if (hwnd_ == nullptr) return false;
    owner_ = &owner;
    toolTip_ = &toolTip;
    theme_.Open(hwnd_);
    // Until the object is in the user slot, the window procedure leaves
    // every message to the system.
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    return true;
}

// ---- Keys ------------------------------------------------------------------------

void CKeyGrid::SetKeys(std::vector<Key> keys) {
    // The tools are found by the indexes in keys_, so the old ones must go before the list is
    // replaced.
    RemoveTools();
    std::stable_sort(keys.begin(), keys.end(), ReadsBefore);
    RECT area{};
    // UnionRect ignores an empty rectangle, so the first key sets the area. Keys at
    // (10,20)-(50,60) and (54,20)-(94,60) give (10,20)-(94,60); the origin is then (10,20) and the
    // second key is kept as (44,0)-(84,40).
    for (const Key& key : keys) ::UnionRect(&area, &area, &key.rect);
    origin_ = {area.left, area.top};
    for (Key& key : keys) ::OffsetRect(&key.rect, -origin_.x, -origin_.y);
    keys_ = std::move(keys);
    // A new DPI always brings new keys.
    textMargin_ = win::ScaleForDpi(kTextMargin, win::WindowDpi(hwnd_));
    // Find already searches the new keys here. A press does not survive the change, so letting the
    // button go afterwards clicks nothing.
    if (Find(current_) == nullptr) current_ = -1;
    pressed_ = -1;
    hot_ = -1;
    // The page's background under the grid moves with it.
    DropFaces();
    ::SetWindowPos(hwnd_, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | (keys_.empty() ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
    Invalidate();
    ReplaceTools();
}

const CKeyGrid::Key* CKeyGrid::Find(int index) const {
    // Caption keys share index -1 and cannot be told apart by it, so a negative index finds
    // nothing. Methods that start from Find therefore leave caption keys alone, and -1 can stand
    // for no key.
    if (index < 0) return nullptr;
    const auto found = std::find_if(keys_.begin(), keys_.end(), [index](const Key& key) { return key.index == index; });
    return found != keys_.end() ? &*found : nullptr;
}

bool CKeyGrid::SetCaption(int index, const std::wstring& caption, bool repaint, int fontPx) {
    Key* key = Find(index);
    if (key == nullptr || (key->caption == caption && key->fontPx == fontPx)) return false;
    key->caption = caption;
    key->fontPx = fontPx;
    if (repaint) InvalidateKey(index);
    return true;
}

int CKeyGrid::CaptionFontPx(int index) const {
    const Key* key = Find(index);
    return key != nullptr ? key->fontPx : 0;
}

std::wstring CKeyGrid::Caption(int index) const {
    const Key* key = Find(index);
    return key != nullptr ? key->caption : std::wstring();
}

RECT CKeyGrid::KeyRect(int index) const {
    const Key* key = Find(index);
    return key != nullptr ? key->rect : RECT{};
}

RECT CKeyGrid::KeyRectInParent(int index) const {
    RECT rect = KeyRect(index);
    if (!::IsRectEmpty(&rect)) ::OffsetRect(&rect, origin_.x, origin_.y);
    return rect;
}

RECT CKeyGrid::TextArea(const RECT& keyRect) const {
    RECT area = keyRect;
    ::InflateRect(&area, -textMargin_, -::GetSystemMetrics(SM_CYEDGE));
    return area;
}

SIZE CKeyGrid::TextSize(int index) const {
    const Key* key = Find(index);
    if (key == nullptr) return {};
    const RECT area = TextArea(key->rect);
    return {area.right - area.left, area.bottom - area.top};
}

int CKeyGrid::KeyAt(POINT client) const {
    for (const Key& key : keys_) {
        // PtInRect leaves out the right and bottom edges, so a point on the border of two touching
        // keys belongs to one of them. A caption key returns its -1, the same answer as a gap.
        if (::PtInRect(&key.rect, client)) return key.index;
    }
    return -1;
}

std::vector<std::wstring> CKeyGrid::CaptionKeyTexts() const {
    std::vector<std::wstring> texts;
    for (const Key& key : keys_) {
        if (key.index < 0) texts.push_back(key.caption);
    }
    return texts;
}

void CKeyGrid::SetCurrentKey(int index) {
    if (Find(index) == nullptr || index == current_) return;
    InvalidateKey(current_);
    current_ = index;
    InvalidateKey(current_);
    // Without the focus nothing is announced yet; WM_SETFOCUS does it when the focus arrives.
    if (::GetFocus() == hwnd_) NotifyFocus();
}

void CKeyGrid::FocusKey(int index) {
    if (Find(index) == nullptr) return;
    // The key becomes current before the focus moves, so that the announcement made on WM_SETFOCUS
    // names the new key and not the previous one.
    SetCurrentKey(index);
    TakeFocus();
}

void CKeyGrid::TakeFocus() const {
    if (::GetFocus() == hwnd_) return;
    ::SendMessageW(::GetAncestor(hwnd_, GA_ROOT), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hwnd_), TRUE);
    // A window without a dialog manager ignores the request.
    if (::GetFocus() != hwnd_) ::SetFocus(hwnd_);
}

long CKeyGrid::ChildOfKey(int index) const {
    const Key* key = Find(index);
    return key != nullptr ? static_cast<long>(key - keys_.data()) + 1 : 0;
}

const CKeyGrid::Key* CKeyGrid::KeyOfChild(long child) const {
    return child >= 1 && child <= ChildCount() ? &keys_[static_cast<std::size_t>(child - 1)] : nullptr;
}

void CKeyGrid::InvalidateKey(int index) const {
    if (const Key* key = Find(index)) ::InvalidateRect(hwnd_, &key->rect, TRUE);
}

void CKeyGrid::NotifyFocus() const { ::NotifyWinEvent(EVENT_OBJECT_FOCUS, hwnd_, OBJID_CLIENT, ChildOfKey(current_)); }

// ---- Tooltips ---------------------------------------------------------------------

void CKeyGrid::ReplaceTools() {
    if (toolTip_ == nullptr || !toolTip_->Exists()) return;
    for (const Key& key : keys_) {
        // The key index doubles as the tool id, which GiveTipText gets back in idFrom. Caption
        // keys get no tool.
        if (key.index >= 0) toolTip_->AddRectToolWithTextCallback(hwnd_, static_cast<UINT_PTR>(key.index), key.rect);
    }
}

void CKeyGrid::RemoveTools() {
    if (toolTip_ == nullptr || !toolTip_->Exists()) return;
    for (const Key& key : keys_) {
        if (key.index >= 0) toolTip_->DelRectTool(hwnd_, static_cast<UINT_PTR>(key.index));
    }
}

bool CKeyGrid::GiveTipText(NMTTDISPINFOW& request) {
    const int index = static_cast<int>(request.hdr.idFrom);
    // The id is wider than int in a 64-bit process. Converting the index back rejects an id that
    // only matches after being cut: 0x100000005 becomes 5, which is not equal to it.
    if (owner_ == nullptr || Find(index) == nullptr || static_cast<UINT_PTR>(index) != request.hdr.idFrom) return false;
    tipText_ = owner_->KeyTipText(index);
    request.lpszText = tipText_.data();
    return true;
}

// ---- Painting ---------------------------------------------------------------------

ButtonFaceState CKeyGrid::RestingStateOf(const Key& key) const {
    return key.index < 0 || !::IsWindowEnabled(hwnd_) ? ButtonFaceState::Disabled : ButtonFaceState::Normal;
}

ButtonFaceState CKeyGrid::StateOf(const Key& key) const {
    const ButtonFaceState resting = RestingStateOf(key);
    // Disabled wins over pressed and hot. A pressed key that the mouse has left is not drawn
    // pressed, but can still be drawn hot, because OnMouseMove leaves hot_ alone during a press.
    if (resting == ButtonFaceState::Disabled) return resting;
    if (key.index == pressed_ && pressedShown_) return ButtonFaceState::Pressed;
    if (key.index == hot_) return ButtonFaceState::Hot;
    return resting;
}

void CKeyGrid::DrawBackgroundAndFaces(HDC dc, const RECT& area) const {
    // What lies between the keys is the page's own background.
    RECT background = area;
    ::DrawThemeParentBackground(hwnd_, dc, &background);
    for (const Key& key : keys_) {
        RECT overlap{};
        if (::IntersectRect(&overlap, &key.rect, &area)) DrawPushButtonFace(theme_, dc, key.rect, RestingStateOf(key));
    }
}

void CKeyGrid::DropFaces() {
    if (faces_ != nullptr) ::DeleteObject(faces_);
    faces_ = nullptr;
}

HBITMAP CKeyGrid::Faces(HDC dc) {
    // A change of system colours reaches only top-level windows.
    const COLORREF colour = ::GetSysColor(COLOR_BTNFACE);
    if (faces_ != nullptr && colour == facesColour_) return faces_;
    DropFaces();
    const RECT client = ClientRect();
    if (::IsRectEmpty(&client)) return nullptr;
    HDC memory = ::CreateCompatibleDC(dc);
    // Made from the target `dc`: a new memory DC holds a monochrome bitmap, and one compatible
    // with that would lose the colours.
    faces_ = memory != nullptr ? ::CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
    if (faces_ != nullptr) {
        // The bitmap must be selected out again before it is returned, since Paint selects it into
        // another DC and a bitmap fits in only one at a time.
        const HGDIOBJ previous = ::SelectObject(memory, faces_);
        DrawBackgroundAndFaces(memory, client);
        ::SelectObject(memory, previous);
        facesColour_ = colour;
    }
    if (memory != nullptr) ::DeleteDC(memory);
    return faces_;
}

void CKeyGrid::PaintCaption(HDC dc, const Key& key, ButtonFaceState state) const {
    const RECT content = TextArea(key.rect);
    // Centred on as many lines as the caption takes, broken at blanks and
    // line ends.
    constexpr UINT kFormat = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    const int width = content.right - content.left;
    const int height = content.bottom - content.top;
    const HGDIOBJ previousFont = key.fontPx != 0 ? ::SelectObject(dc, fonts_.At(key.fontPx)) : nullptr;
    RECT needed{0, 0, width, 0};
    ::DrawTextW(dc, key.caption.c_str(), static_cast<int>(key.caption.size()), &needed, kFormat | DT_CALCRECT);
    RECT text = content;
    const int neededHeight = needed.bottom - needed.top;
    if (neededHeight < height) text.top += (height - neededHeight) / 2;
    ::SetTextColor(dc, ::GetSysColor(state == ButtonFaceState::Disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    // A caption too big for its key is cut at the key's edges, as a button
    // window cut it; one that fits needs no clipping (a clip region change
    // costs as much as the text).
    const bool fits = needed.right - needed.left <= width && neededHeight <= height;
    const int saved = fits ? 0 : ::SaveDC(dc);
    if (saved != 0) ::IntersectClipRect(dc, key.rect.left, key.rect.top, key.rect.right, key.rect.bottom);
    ::DrawTextW(dc, key.caption.c_str(), static_cast<int>(key.caption.size()), &text, kFormat);
    if (saved != 0) ::RestoreDC(dc, saved);
    if (previousFont != nullptr) ::SelectObject(dc, previousFont);
}

void CKeyGrid::Paint(HDC dc, const RECT& dirty) {
    const HBITMAP faces = Faces(dc);
    if (HDC memory = faces != nullptr ? ::CreateCompatibleDC(dc) : nullptr) {
        const HGDIOBJ previous = ::SelectObject(memory, faces);
        ::BitBlt(dc, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, memory, dirty.left,
                 dirty.top, SRCCOPY);
        ::SelectObject(memory, previous);
        ::DeleteDC(memory);
    } else {
        // Without a bitmap the background and faces go straight to the window, so the keys still
        // appear.
        DrawBackgroundAndFaces(dc, dirty);
    }
    const bool focused = ::GetFocus() == hwnd_;
    const HGDIOBJ previousFont = ::SelectObject(dc, font_ != nullptr ? font_ : ::GetStockObject(DEFAULT_GUI_FONT));
    const int previousMode = ::SetBkMode(dc, TRANSPARENT);
    for (const Key& key : keys_) {
        RECT overlap{};
        if (!::IntersectRect(&overlap, &key.rect, &dirty)) continue;
        const ButtonFaceState state = StateOf(key);
        // The bitmap holds resting faces only. A pressed or hot key first gets the page's
        // background back, so that its resting face does not show through where the new one is
        // transparent.
        if (state != RestingStateOf(key)) {
            RECT area = key.rect;
            ::DrawThemeParentBackground(hwnd_, dc, &area);
            DrawPushButtonFace(theme_, dc, key.rect, state);
        }
        PaintCaption(dc, key, state);
        if (key.index == current_ && focused) DrawButtonFocus(hwnd_, dc, key.rect);
    }
    ::SetBkMode(dc, previousMode);
    ::SelectObject(dc, previousFont);
}

// ---- Mouse ------------------------------------------------------------------------

void CKeyGrid::OnButtonDown(POINT point, bool left) {
    const int index = KeyAt(point);
    // Focus is taken even for a gap or a caption key. A right press makes its key current but
    // starts no click.
    TakeFocus();
    if (index < 0) return;
    SetCurrentKey(index);
    if (!left) return;
    pressed_ = index;
    pressedShown_ = true;
    ::SetCapture(hwnd_);
    InvalidateKey(index);
}

void CKeyGrid::OnMouseMove(POINT point) {
    const int under = KeyAt(point);
    if (pressed_ >= 0) {
        const bool shown = under == pressed_;
        // Leaving the key during a press only raises it; coming back lowers it again, and
        // OnButtonUp decides by where the button is let go.
        if (shown != pressedShown_) {
            pressedShown_ = shown;
            InvalidateKey(pressed_);
        }
        return;
    }
    SetHotKey(under);
}

void CKeyGrid::SetHotKey(int index) {
    if (index == hot_) return;
    // Both calls accept -1, so entering from a gap or leaving to one needs no special case.
    InvalidateKey(hot_);
    hot_ = index;
    InvalidateKey(hot_);
    if (hot_ < 0) return;
    // A leave request is used up once it is delivered, so it is made again for each newly hot key.
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd_, 0};
    ::TrackMouseEvent(&track);
}

void CKeyGrid::OnButtonUp(POINT point) {
    // Copied and judged before the release, because ReleaseCapture sends WM_CAPTURECHANGED at once
    // and that handler sets pressed_ to -1. The owner is called last, when the press is over, so
    // it may set new keys from the callback.
    const int pressed = pressed_;
    const bool clicked = pressed >= 0 && KeyAt(point) == pressed;
    // Releasing the capture ends the press (WM_CAPTURECHANGED).
    if (::GetCapture() == hwnd_) ::ReleaseCapture();
    pressed_ = -1;
    InvalidateKey(pressed);
    if (clicked && owner_ != nullptr) owner_->OnKeyClicked(pressed);
}

// ---- Messages ---------------------------------------------------------------------

LRESULT CALLBACK CKeyGrid::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CKeyGrid* grid = reinterpret_cast<CKeyGrid*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (grid == nullptr) return ::DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        // The page's window takes the grid with it; the object stays.
        grid->hwnd_ = nullptr;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
    return grid->OnMessage(msg, wp, lp);
}

LRESULT CKeyGrid::OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    const POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = ::BeginPaint(hwnd_, &paint);
        Paint(dc, paint.rcPaint);
        ::EndPaint(hwnd_, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;  // WM_PAINT covers every pixel
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wp);
        fonts_.SetBase(font_);
        if (LOWORD(lp) != 0) Invalidate();
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateKey(current_);
        if (msg == WM_SETFOCUS) NotifyFocus();
        return 0;
    case WM_THEMECHANGED: theme_.Open(hwnd_); [[fallthrough]];
    case WM_ENABLE:
    case WM_SIZE:
        DropFaces();
        Invalidate();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(point, true); return 0;
    case WM_RBUTTONDOWN: OnButtonDown(point, false); return 0;
    case WM_LBUTTONUP: OnButtonUp(point); return 0;
    case WM_MOUSEMOVE: OnMouseMove(point); return 0;
    case WM_MOUSELEAVE: SetHotKey(-1); return 0;
    case WM_CAPTURECHANGED:
        if (pressed_ >= 0) InvalidateKey(pressed_);
        pressed_ = -1;
        return 0;
    case WM_NOTIFY:
        if (reinterpret_cast<NMHDR*>(lp)->code == TTN_GETDISPINFOW) {
            GiveTipText(*reinterpret_cast<NMTTDISPINFOW*>(lp));
            return 0;
        }
        break;
    case WM_GETOBJECT:
        if (static_cast<LONG>(lp) == OBJID_CLIENT) {
            if (const LRESULT answer = AnswerWithKeyGridAccessible(hwnd_, wp)) return answer;
        }
        break;
    default: break;
    }
    return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace korvel::editor
