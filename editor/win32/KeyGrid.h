// The keys of a key page in one window. It draws every key as a push button,
// reports a click on a key to its owner, holds the page's one tab stop with a
// current key, gives each key a tooltip and a screen reader one accessible
// push button per key. One window instead of a window per key keeps a new
// layer of 112 labels to one repaint: under Wine every window costs round
// trips to its server for each text, move and paint.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "ButtonFace.h"
#include "Controls.h"
#include "SizedFonts.h"
#include "Window.h"

namespace korvel::editor {

class CKeyGrid : public win::CWindow {
public:
    // What the grid asks of the page it shows keys for. Key indexes are the
    // page's button indexes.
    class Owner {
    public:
        // A click, Enter or Space, or a screen reader's default action.
        virtual void OnKeyClicked(int index) = 0;
        virtual std::wstring KeyTipText(int index) const = 0;
        virtual std::wstring KeyAccessibleName(int index) const = 0;

    protected:
        ~Owner() = default;
    };

    struct Key {
        int index = -1;  // -1: a caption key, drawn disabled, that edits nothing
        RECT rect{};     // given in the parent's client coordinates, kept in the grid's
        std::wstring caption;
        int fontPx = 0;  // the caption's character height; 0: the grid's font
    };

    CKeyGrid() = default;
    ~CKeyGrid();
    CKeyGrid(const CKeyGrid&) = delete;
    CKeyGrid& operator=(const CKeyGrid&) = delete;

    // Creates the (hidden) window as a child of `parent`; `toolTip`, which the
    // parent relays mouse messages to and which outlives the window, shows
    // the keys' tips.
    bool Create(HWND parent, Owner& owner, const win::CToolTip& toolTip);

    // Shows `keys` (none: hides the grid). The window covers them all, and
    // the current key stays where it is still among them.
    void SetKeys(std::vector<Key> keys);
    // The caption of key `index`, repainted when it changed. False when there
    // is no such key or it already shows `caption`. Without `repaint` the
    // caller repaints the grid: one request instead of one per key (each a
    // round trip to Wine's server).
    // `fontPx` sets it in the grid's font at that character height (0: as it is).
    bool SetCaption(int index, const std::wstring& caption, bool repaint = true, int fontPx = 0);

    bool HasKey(int index) const { return Find(index) != nullptr; }
    std::wstring Caption(int index) const;
    // In the parent's client coordinates; empty for no key.
    RECT KeyRectInParent(int index) const;
    // In the grid's client coordinates.
    RECT KeyRect(int index) const;
    // The room a caption of key `index` has; empty for no key.
    SIZE TextSize(int index) const;
    // The grid's font at a character height, and that height of the font itself.
    HFONT FontAt(int fontPx) const { return fonts_.At(fontPx); }
    // The character height key `index`'s caption is set at; 0: the grid's font.
    int CaptionFontPx(int index) const;
    int FontPx(HDC dc) const { return fonts_.BaseEmPx(dc); }
    // The key under a point of the grid's client area, or -1.
    int KeyAt(POINT client) const;
    // The captions of the caption keys, in reading order.
    std::vector<std::wstring> CaptionKeyTexts() const;

    // The key that Enter, Space, the arrows and the focus rectangle refer to.
    int CurrentKey() const { return current_; }
    void SetCurrentKey(int index);
    // Makes key `index` current and gives the grid the keyboard focus.
    void FocusKey(int index);

    // Key `index` as a screen reader counts the grid's children (from 1, in
    // reading order, top row first); 0 for none.
    long ChildOfKey(int index) const;
    // The key of child `child` (from 1), its rectangle in the grid's client
    // coordinates; null when there is none.
    const Key* KeyOfChild(long child) const;
    long ChildCount() const { return static_cast<long>(keys_.size()); }
    const Owner* KeyOwner() const { return owner_; }
    Owner* KeyOwner() { return owner_; }

    // The grid behind a window, or null for any other window.
    static CKeyGrid* Of(HWND window);

private:
    static bool RegisterWindowClass();
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp);
    const Key* Find(int index) const;
    Key* Find(int index) { return const_cast<Key*>(std::as_const(*this).Find(index)); }
    void InvalidateKey(int index) const;
    // Where a key's caption goes: a margin in from its sides, inside its top
    // and bottom edges.
    RECT TextArea(const RECT& keyRect) const;
    void Paint(HDC dc, const RECT& dirty);
    ButtonFaceState StateOf(const Key& key) const;
    // The face a key has in the faces bitmap: normal, or disabled for a
    // caption key and in a disabled grid.
    ButtonFaceState RestingStateOf(const Key& key) const;
    // The page's background and the resting faces of the keys within `area`.
    void DrawBackgroundAndFaces(HDC dc, const RECT& area) const;
    // The faces bitmap, drawn again after a drop or a change of colours;
    // null when it cannot be made.
    HBITMAP Faces(HDC dc);
    void DropFaces();
    void PaintCaption(HDC dc, const Key& key, ButtonFaceState state) const;
    // Through the dialog manager where there is one, so that the default
    // button follows.
    void TakeFocus() const;
    void OnButtonDown(POINT point, bool left);
    void OnMouseMove(POINT point);
    void OnButtonUp(POINT point);
    void SetHotKey(int index);
    void ReplaceTools();
    void RemoveTools();
    bool GiveTipText(NMTTDISPINFOW& request);
    void NotifyFocus() const;

    Owner* owner_ = nullptr;
    const win::CToolTip* toolTip_ = nullptr;
    HFONT font_ = nullptr;
    mutable SizedFonts fonts_;
    ButtonTheme theme_;   // opened with the window
    int textMargin_ = 0;  // pixels at the window's DPI, set with the keys
    POINT origin_{};      // the window's place in its parent
    std::vector<Key> keys_;
    int current_ = -1;
    int pressed_ = -1;           // the key the left button went down on
    bool pressedShown_ = false;  // the mouse is still over it
    int hot_ = -1;
    std::wstring tipText_;  // the text a showing tip points to
    // The background and resting key faces as last drawn, dropped with new
    // keys, a new size, theme or enabled state. A themed face is most of what
    // painting a key costs (under Wine about 50 µs each), and a new layer of
    // labels changes no face.
    HBITMAP faces_ = nullptr;
    COLORREF facesColour_ = 0;  // the button face colour they were drawn with
};

}  // namespace korvel::editor
