// The key grid alone, on a window of its own: clicks, tips and the accessible
// object a screen reader gets from the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Controls.h"
#include "KeyGrid.h"
#include "KeyGridAccessible.h"

namespace korvel::editor {
namespace {

using win::CWindow;

class RecordingOwner : public CKeyGrid::Owner {
public:
    void OnKeyClicked(int index) override { clicks.push_back(index); }
    std::wstring KeyTipText(int index) const override { return L"tip " + std::to_wstring(index); }
    std::wstring KeyAccessibleName(int index) const override { return L"name " + std::to_wstring(index); }
    std::vector<int> clicks;
};

VARIANT Child(long id) {
    VARIANT child{};
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

class KeyGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(page.Handle(), nullptr);
        page.Show(true);
        ASSERT_TRUE(tip.Create(page));
        ASSERT_TRUE(grid.Create(page, owner, tip));
        // Given out of reading order; the caption key edits nothing.
        grid.SetKeys({{2, {10, 60, 50, 100}, L"B"},
                      {-1, {10, 10, 50, 50}, L"Esc"},
                      {7, {60, 60, 100, 100}, L""},
                      {5, {60, 10, 100, 50}, L"A"}});
    }
    void TearDown() override {
        tip.Destroy();
        ::DestroyWindow(page);
    }
    POINT Middle(int index) const {
        const RECT rect = grid.KeyRect(index);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    void Mouse(UINT msg, POINT point) const { grid.Send(msg, MK_LBUTTON, MAKELPARAM(point.x, point.y)); }
    // A rectangle of the grid as it is on the screen once the grid has painted.
    std::vector<COLORREF> Pixels(const RECT& rect) const {
        ::UpdateWindow(grid);
        HDC dc = ::GetDC(grid);
        std::vector<COLORREF> pixels;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) pixels.push_back(::GetPixel(dc, x, y));
        }
        ::ReleaseDC(grid, dc);
        return pixels;
    }

    CWindow page{::CreateWindowExW(0, WC_STATICW, L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr)};
    win::CToolTip tip;
    RecordingOwner owner;
    CKeyGrid grid;
};

TEST_F(KeyGridTest, TheWindowCoversTheKeysAndAClickReportsTheKeyItBeganAndEndedOn) {
    EXPECT_TRUE(grid.IsVisible());
    const RECT covered = grid.RectInParent();
    EXPECT_EQ(covered.left, 10);
    EXPECT_EQ(covered.top, 10);
    EXPECT_EQ(covered.right, 100);
    EXPECT_EQ(covered.bottom, 100);
    EXPECT_EQ(grid.KeyRectInParent(7).left, 60);
    const POINT between{45, 45};  // in the gap between the four keys
    const POINT caption{10, 10};
    const struct {
        POINT down;
        POINT up;
        std::vector<int> clicks;
    } cases[] = {
        {Middle(5), Middle(5), {5}}, {Middle(2), Middle(7), {}},  // let go over another key
        {caption, caption, {}},      {between, between, {}},
        {Middle(7), {500, 500}, {}},  // let go outside the grid
    };
    for (const auto& c : cases) {
        owner.clicks.clear();
        Mouse(WM_LBUTTONDOWN, c.down);
        Mouse(WM_MOUSEMOVE, c.up);
        Mouse(WM_LBUTTONUP, c.up);
        EXPECT_EQ(owner.clicks, c.clicks) << c.down.x << "," << c.down.y;
        EXPECT_NE(::GetCapture(), grid.Handle());
    }
    // A press makes the key current.
    EXPECT_EQ(grid.CurrentKey(), 7);
}

// The grid keeps its background and resting faces drawn off screen; what it
// shows must still follow every change of a key's look, and go back exactly.
TEST_F(KeyGridTest, AKeyShowsItsStateAndCaptionAndThenLooksAsBefore) {
    const std::vector<COLORREF> resting = Pixels(grid.KeyRect(5));
    const POINT outside{500, 500};
    const struct {
        const char* change;
        std::function<void()> apply;
        std::function<void()> undo;
    } cases[] = {
        {"pressed", [&] { Mouse(WM_LBUTTONDOWN, Middle(5)); },
         [&] {
             Mouse(WM_MOUSEMOVE, outside);
             Mouse(WM_LBUTTONUP, outside);
         }},
        {"disabled", [&] { ::EnableWindow(grid, FALSE); }, [&] { ::EnableWindow(grid, TRUE); }},
        {"captioned", [&] { grid.SetCaption(5, L"TOTAL"); }, [&] { grid.SetCaption(5, L"A"); }},
    };
    for (const auto& c : cases) {
        c.apply();
        EXPECT_NE(Pixels(grid.KeyRect(5)), resting) << c.change;
        c.undo();
        // A press also gives the grid the focus, and its rectangle.
        ::SetFocus(page);
        EXPECT_EQ(Pixels(grid.KeyRect(5)), resting) << c.change;
    }
    EXPECT_TRUE(owner.clicks.empty());
    // Disabled, a key looks as a caption key of its size and text does.
    grid.SetCaption(5, L"Esc");
    ::EnableWindow(grid, FALSE);
    EXPECT_EQ(Pixels(grid.KeyRect(5)), Pixels(RECT{0, 0, 40, 40}));
}

TEST_F(KeyGridTest, EveryKeyButNoCaptionHasATipThatTheOwnerWrites) {
    EXPECT_EQ(tip.ToolCount(), 3);
    for (const auto& [id, text] : {std::pair<UINT_PTR, const wchar_t*>{2, L"tip 2"}, {5, L"tip 5"}, {3, nullptr}}) {
        NMTTDISPINFOW request{};
        request.hdr.hwndFrom = tip;
        request.hdr.idFrom = id;
        request.hdr.code = TTN_GETDISPINFOW;
        grid.Send(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request));
        if (text == nullptr) {
            EXPECT_EQ(request.lpszText, nullptr) << id;
        } else {
            ASSERT_NE(request.lpszText, nullptr) << id;
            EXPECT_EQ(std::wstring(request.lpszText), text);
        }
    }
    grid.SetKeys({{4, {0, 0, 40, 40}, L"D"}});
    EXPECT_EQ(tip.ToolCount(), 1);
    grid.SetKeys({});
    EXPECT_EQ(tip.ToolCount(), 0);
    EXPECT_FALSE(grid.HasVisibleStyle());
}

// What a screen reader asks of the grid's accessible object. (The window
// hands it over with LresultFromObject, which under Wine cannot marshal
// IAccessible: the test asks the object the window would hand over.)
TEST_F(KeyGridTest, AScreenReaderFindsEachKeyAsANamedPushButton) {
    IAccessible* accessible = CreateKeyGridAccessible(grid);
    long count = 0;
    EXPECT_EQ(accessible->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 4);
    // In reading order: the caption, then keys 5, 2 and 7.
    const wchar_t* names[] = {L"Esc", L"name 5", L"name 2", L"name 7"};
    for (long child = 1; child <= 4; ++child) {
        BSTR name = nullptr;
        EXPECT_EQ(accessible->get_accName(Child(child), &name), S_OK);
        EXPECT_EQ(std::wstring(name != nullptr ? name : L""), names[child - 1]);
        ::SysFreeString(name);
        VARIANT role{};
        EXPECT_EQ(accessible->get_accRole(Child(child), &role), S_OK);
        EXPECT_EQ(role.lVal, ROLE_SYSTEM_PUSHBUTTON);
    }
    BSTR none = nullptr;
    EXPECT_EQ(accessible->get_accName(Child(5), &none), E_INVALIDARG);

    // Where key 2 is, and which key lies at a point of the screen.
    RECT screen = grid.KeyRect(2);
    ::MapWindowPoints(grid, HWND_DESKTOP, reinterpret_cast<POINT*>(&screen), 2);
    long left = 0, top = 0, width = 0, height = 0;
    EXPECT_EQ(accessible->accLocation(&left, &top, &width, &height, Child(3)), S_OK);
    EXPECT_EQ(left, screen.left);
    EXPECT_EQ(top, screen.top);
    EXPECT_EQ(width, 40);
    VARIANT hit{};
    EXPECT_EQ(accessible->accHitTest(screen.left + 5, screen.top + 5, &hit), S_OK);
    EXPECT_EQ(hit.lVal, 3);

    // The default action presses a key; a caption key has none.
    EXPECT_EQ(accessible->accDoDefaultAction(Child(2)), S_OK);
    EXPECT_EQ(accessible->accDoDefaultAction(Child(1)), E_INVALIDARG);
    EXPECT_EQ(owner.clicks, std::vector<int>{5});
    VARIANT state{};
    EXPECT_EQ(accessible->get_accState(Child(1), &state), S_OK);
    EXPECT_NE(state.lVal & STATE_SYSTEM_UNAVAILABLE, 0);

    // The focused key is the one the reader is told of.
    grid.FocusKey(7);
    ASSERT_EQ(::GetFocus(), grid.Handle());
    VARIANT focus{};
    EXPECT_EQ(accessible->get_accFocus(&focus), S_OK);
    EXPECT_EQ(focus.vt, VT_I4);
    EXPECT_EQ(focus.lVal, 4);
    EXPECT_EQ(accessible->get_accState(Child(4), &state), S_OK);
    EXPECT_NE(state.lVal & STATE_SYSTEM_FOCUSED, 0);
    EXPECT_EQ(accessible->get_accState(Child(3), &state), S_OK);
    EXPECT_EQ(state.lVal & STATE_SYSTEM_FOCUSED, 0);

    // An object kept past its window answers, but with nothing.
    ::DestroyWindow(grid);
    EXPECT_EQ(accessible->get_accChildCount(&count), E_FAIL);
    EXPECT_EQ(accessible->accDoDefaultAction(Child(2)), E_INVALIDARG);
    accessible->Release();
}

}  // namespace
}  // namespace korvel::editor
