// Korvel's windows at the display scale the test runs at (KORVEL_WINE_DPI
// of scripts/wine-run; ctest runs this binary at 96, 120, 144 and 192 DPI):
// nothing shown past its parent, no two controls over one another except
// where the window stacks them on purpose, and every text fits its control.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CPOSDevice.h"
#include "Controls.h"
#include "DevConfig.h"
#include "DlgDeviceIO.h"
#include "DlgKeyDefine.h"
#include "DlgSelectModel.h"
#include "DlgTabKbd.h"
#include "Dpi.h"
#include "KeyDefineScript.h"
#include "KorvelDlg.h"
#include "Messages.h"
#include "ModelCatalogue.h"
#include "QEMPManLibrary.h"
#include "ResourceModule.h"
#include "ScriptedPrompts.h"
#include "Clock.h"
#include "resource.h"

namespace korvel::editor {
namespace {

using win::CWindow;
using win::testing::PumpMessages;
using win::testing::ScopedModalRunHook;

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, static_cast<int>(std::size(name)));
    return name;
}

LONG_PTR StyleOf(HWND hwnd) { return ::GetWindowLongPtrW(hwnd, GWL_STYLE); }

std::wstring Describe(HWND hwnd) {
    return ClassOf(hwnd) + L" " + std::to_wstring(::GetDlgCtrlID(hwnd)) + L" \"" + CWindow(hwnd).Text() + L"\"";
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Controls whose purpose is to surround or underlie others.
bool Encloses(HWND hwnd) {
    const std::wstring name = ClassOf(hwnd);
    const LONG_PTR style = StyleOf(hwnd);
    if (name == L"Button") return (style & BS_TYPEMASK) == BS_GROUPBOX;
    if (name == L"Static") {
        const LONG_PTR type = style & SS_TYPEMASK;
        return type == SS_ETCHEDFRAME || type == SS_BLACKFRAME || type == SS_GRAYFRAME || type == SS_WHITEFRAME;
    }
    return false;
}

std::vector<HWND> VisibleChildren(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if ((StyleOf(child) & WS_VISIBLE) != 0) children.push_back(child);
    }
    return children;
}

RECT RectIn(HWND child, HWND parent) {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The room a parent offers: its client area, or the range its scroll bars
// reach over.
RECT RoomOf(HWND parent) {
    RECT room{};
    ::GetClientRect(parent, &room);
    for (const auto& [bar, style, high] :
         {std::tuple{SB_HORZ, WS_HSCROLL, &room.right}, std::tuple{SB_VERT, WS_VSCROLL, &room.bottom}}) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_ALL;
        if ((StyleOf(parent) & style) == 0 || !::GetScrollInfo(parent, bar, &info)) continue;
        // Shown from nPos: the content starts nPos before the client's origin.
        const LONG start = -info.nPos;
        if (bar == SB_HORZ)
            room.left = start;
        else
            room.top = start;
        *high = std::max<LONG>(*high, start + info.nMax + 1);
    }
    return room;
}

// The size a text needs in `hwnd`'s font, wrapped at `width` when `wrap`.
SIZE TextNeeds(HWND hwnd, const std::wstring& text, int width, bool wrap, bool prefix) {
    HDC dc = ::GetDC(hwnd);
    const HGDIOBJ previous =
        ::SelectObject(dc, CWindow(hwnd).Font() != nullptr ? CWindow(hwnd).Font() : ::GetStockObject(SYSTEM_FONT));
    SIZE needs{};
    if (!wrap && text.find(L'\n') == std::wstring::npos) {
        ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &needs);
    } else {
        RECT rect{0, 0, width, 0};
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
                    DT_CALCRECT | DT_EXPANDTABS | (wrap ? DT_WORDBREAK : 0) | (prefix ? 0 : DT_NOPREFIX));
        needs = {rect.right, rect.bottom};
    }
    ::SelectObject(dc, previous);
    ::ReleaseDC(hwnd, dc);
    return needs;
}

// Where a control's text does not fit: statics, check boxes, radio buttons
// and push buttons with text.
std::wstring TextFault(HWND hwnd) {
    const std::wstring text = CWindow(hwnd).Text();
    if (text.empty()) return {};
    const std::wstring name = ClassOf(hwnd);
    const LONG_PTR style = StyleOf(hwnd);
    RECT client{};
    ::GetClientRect(hwnd, &client);
    int width = client.right;
    int height = client.bottom;
    bool wrap = false;
    bool prefix = true;
    if (name == L"Static") {
        const LONG_PTR type = style & SS_TYPEMASK;
        if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP &&
            type != SS_SIMPLE) {
            return {};
        }
        // An ellipsis is the control's own answer to a long text.
        if ((style & (SS_ENDELLIPSIS | SS_PATHELLIPSIS | SS_WORDELLIPSIS)) != 0) return {};
        wrap = type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE && (style & SS_CENTERIMAGE) == 0;
        prefix = (style & SS_NOPREFIX) == 0;
    } else if (name == L"Button") {
        const LONG_PTR type = style & BS_TYPEMASK;
        if ((style & (BS_ICON | BS_BITMAP)) != 0 || type == BS_OWNERDRAW || type == BS_GROUPBOX) return {};
        const bool mark = type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON ||
                          type == BS_AUTORADIOBUTTON || type == BS_3STATE || type == BS_AUTO3STATE;
        const bool pushLike = (style & BS_PUSHLIKE) != 0;
        // The check mark with its gap, or the push button's edges.
        width -= mark && !pushLike ? ::GetSystemMetrics(SM_CXMENUCHECK) + ::GetSystemMetrics(SM_CXEDGE) * 2
                                   : ::GetSystemMetrics(SM_CXEDGE) * 2;
        height -= mark && !pushLike ? 0 : ::GetSystemMetrics(SM_CYEDGE) * 2;
        wrap = (style & BS_MULTILINE) != 0;
    } else {
        return {};
    }
    const SIZE needs = TextNeeds(hwnd, text, width, wrap, prefix);
    if (needs.cx <= width && needs.cy <= height) return {};
    return Describe(hwnd) + L" needs " + std::to_wstring(needs.cx) + L"x" + std::to_wstring(needs.cy) + L", has " +
           std::to_wstring(width) + L"x" + std::to_wstring(height);
}

bool Overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Pairs of control ids a window stacks on purpose.
using Stacked = std::set<std::pair<int, int>>;

void CollectFaults(HWND parent, const Stacked& stacked, std::vector<std::wstring>& faults) {
    const RECT room = RoomOf(parent);
    const std::vector<HWND> children = VisibleChildren(parent);
    for (std::size_t a = 0; a < children.size(); ++a) {
        const HWND child = children[a];
        const RECT rect = RectIn(child, parent);
        if (rect.left < room.left || rect.top < room.top || rect.right > room.right || rect.bottom > room.bottom) {
            faults.push_back(Describe(child) + L" reaches past " + Describe(parent));
        }
        if (std::wstring fault = TextFault(child); !fault.empty()) faults.push_back(fault);
        for (std::size_t b = a + 1; b < children.size(); ++b) {
            const HWND other = children[b];
            if (Encloses(child) || Encloses(other) || !Overlap(rect, RectIn(other, parent))) continue;
            const int first = ::GetDlgCtrlID(child);
            const int second = ::GetDlgCtrlID(other);
            if (stacked.count({first, second}) != 0 || stacked.count({second, first}) != 0) continue;
            faults.push_back(Describe(child) + L" overlaps " + Describe(other));
        }
        CollectFaults(child, stacked, faults);
    }
}

std::vector<std::string> LayoutFaults(HWND window, const Stacked& stacked = {}) {
    std::vector<std::wstring> faults;
    CollectFaults(window, stacked, faults);
    std::vector<std::string> narrow;
    for (const std::wstring& fault : faults) narrow.push_back(Narrow(fault));
    return narrow;
}

UINT RequestedDpi() {
    const char* value = std::getenv("KORVEL_WINE_DPI");
    return value != nullptr ? static_cast<UINT>(std::atoi(value)) : win::kDefaultDpi;
}

// Over the tab row the main window shows the F/W version and the "all
// devices" box, and the model combo stays under the "Select Model" button.
const Stacked kMainWindowStacks = {{IDC_TAB, IDC_FW_VERSION}, {IDC_TAB, IDC_ALL_DEVICES}};

class DpiLayout : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = std::make_unique<CKorvelDlg>(catalogue_.Models());
        ASSERT_TRUE(window_->Create(nullptr));
        window_->Show(true);
        // A prefix at the wrong scale would test nothing.
        ASSERT_EQ(win::WindowDpi(*window_), RequestedDpi());
        // The fullest model: 112 keys, MSR and keylock.
        for (const ModelInfo& model : catalogue_.Models()) {
            CDevConfig image(model);
            const DevConfigData& data = image.Data();
            if (data.keyCount == 112 && (data.functions & FN_MSR) != 0 && (data.functions & FN_KEYLOCK) != 0) {
                ASSERT_TRUE(window_->CreateConfiguration(data));
                break;
            }
        }
        ASSERT_NE(window_->Image(), nullptr);
        window_->Post(UM_RELOAD_CONFIG, 0, -1);
        PumpMessages();
    }
    void TearDown() override {
        window_.reset();
        PumpMessages();
    }
    void ShowPage(PageKind kind) {
        const win::CTabCtrl tab(window_->Item(IDC_TAB));
        for (int index = 0; index < tab.GetItemCount(); ++index) {
            tab.SetCurSel(index);
            NMHDR change{tab, IDC_TAB, TCN_SELCHANGE};
            window_->Send(WM_NOTIFY, IDC_TAB, reinterpret_cast<LPARAM>(&change));
            if (window_->CurrentPageKind() == kind) break;
        }
        PumpMessages();
        ASSERT_EQ(window_->CurrentPageKind(), kind);
    }

    // The layout faults of the modal dialog that `run` shows, which is then
    // cancelled.
    static std::vector<std::string> FaultsWhileShown(const std::function<void()>& run) {
        std::vector<std::string> faults{"the dialog did not show"};
        ScopedModalRunHook hook([&](win::CDialogBase& dialog) {
            PumpMessages();
            faults = LayoutFaults(dialog);
            dialog.EndDialog(IDCANCEL);
        });
        run();
        return faults;
    }

    CModelCatalogue catalogue_{kDefaultEditionName};
    std::unique_ptr<CKorvelDlg> window_;
};

TEST_F(DpiLayout, MainWindowPagesFitAtTheDisplayScale) {
    for (PageKind kind : {PageKind::Keyboard, PageKind::Msr, PageKind::Keylock}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ShowPage(kind);
        EXPECT_EQ(LayoutFaults(*window_, kMainWindowStacks), std::vector<std::string>{});
    }
    // The window itself stays on the screen's work area.
    const RECT work = win::WorkAreaOf(*window_);
    const RECT frame = window_->WindowRect();
    EXPECT_GE(frame.left, work.left);
    EXPECT_GE(frame.top, work.top);
    EXPECT_LE(frame.right, work.right);
    EXPECT_LE(frame.bottom, work.bottom);
}

// The texts of the tab row and of the presence box keep their lines whole:
// the simulator's full firmware version, "All Devices" above the line under
// the tabs, and each presence text on its own lines.
TEST_F(DpiLayout, TheTabRowAndThePresenceTextKeepTheirTextsWhole) {
    ShowPage(PageKind::Keyboard);
    std::u16string version = u"QEMP=KBD V2.14 2026-03-11 USB/PS2 112K MSR3 KL7";
    ASSERT_TRUE(CPOSDevice::FormatFirmwareVersion(version));
    const HWND firmware = window_->Item(IDC_FW_VERSION);
    CWindow(firmware).SetText(std::wstring(version.begin(), version.end()));
    RECT client{};
    ::GetClientRect(firmware, &client);
    EXPECT_LE(TextNeeds(firmware, CWindow(firmware).Text(), 0, false, false).cx, client.right)
        << ::testing::PrintToString(CWindow(firmware).Text());

    const HWND tab = window_->Item(IDC_TAB);
    RECT display = CWindow(tab).RectInParent();
    ::SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    for (int id : {IDC_FW_VERSION, IDC_ALL_DEVICES}) {
        const RECT rect = CWindow(window_->Item(id)).RectInParent();
        EXPECT_GE(rect.top, CWindow(tab).RectInParent().top) << id;
        EXPECT_LT(rect.bottom, display.top - 1) << id << ": over the line under the tabs";
        const SIZE text = TextNeeds(window_->Item(id), CWindow(window_->Item(id)).Text(), 0, false, false);
        EXPECT_LE(text.cy, rect.bottom - rect.top) << id;
    }

    const HWND presence = window_->Item(IDC_DEVICE_PRESENCE);
    ::GetClientRect(presence, &client);
    for (UINT id : {IDS_SIMULATED_PRESENT, IDS_SIMULATED_ABSENT, IDS_DEVICE_PRESENT, IDS_DEVICE_ABSENT}) {
        const std::wstring text = win::LoadStringOrProgramText(id);
        const SIZE needs = TextNeeds(presence, text, 0, false, false);
        EXPECT_LE(needs.cx, client.right) << ::testing::PrintToString(text);
        EXPECT_LE(needs.cy, client.bottom) << ::testing::PrintToString(text);
    }
}

TEST_F(DpiLayout, KeyButtonsAndTheirLabelsGrowWithTheScale) {
    ShowPage(PageKind::Keyboard);
    const UINT dpi = RequestedDpi();
    const CKeyGrid& grid = window_->KeyboardPage().KeyGrid();
    const RECT key = grid.KeyRect(0);
    const RECT rect{0, 0, key.right - key.left, key.bottom - key.top};
    // About 40 pixels at 96 DPI, scaled; where the work area holds the
    // window back (1280 x 1024 at 192 DPI) no less than three quarters of it.
    EXPECT_GE(rect.right, win::ScaleForDpi(30, dpi));
    EXPECT_EQ(rect.right, rect.bottom);
    LOGFONTW font{};
    ASSERT_NE(::GetObjectW(grid.Font(), sizeof(font), &font), 0);
    EXPECT_EQ(font.lfHeight, -::MulDiv(75, static_cast<int>(dpi), 720));
}

TEST_F(DpiLayout, KeyDefinitionDialogWithItsEditorKeepsOkAndCancelInSight) {
    ShowPage(PageKind::Keyboard);
    bool checked = false;
    testing::DefineKey(window_->KeyboardPage(), 9, [&](CDlgKeyDefine& dialog) {
        checked = true;
        EXPECT_TRUE(CWindow(dialog.Editor().Item(IDC_KEYBOARD_PICTURE)).IsVisible());
        EXPECT_TRUE(CWindow(dialog.Item(IDC_KEY_LABEL)).IsVisible());
        EXPECT_EQ(LayoutFaults(dialog), std::vector<std::string>{});
        const RECT client = dialog.ClientRect();
        for (int id : {IDOK, IDCANCEL}) {
            const RECT button = CWindow(dialog.Item(id)).RectInParent();
            EXPECT_TRUE(CWindow(dialog.Item(id)).IsVisible()) << id;
            EXPECT_GE(button.top, 0) << id;
            EXPECT_LE(button.bottom, client.bottom) << id;
            // Nothing of the editor lies over them. Asked of the dialog's own
            // children: the tests running beside this one put their windows on
            // the same desktop, over any point of the screen.
            const POINT middle{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
            EXPECT_EQ(::ChildWindowFromPointEx(dialog, middle, CWP_SKIPINVISIBLE), dialog.Item(id)) << id;
        }
        const RECT work = win::WorkAreaOf(dialog);
        const RECT frame = dialog.WindowRect();
        EXPECT_TRUE(frame.left >= work.left && frame.top >= work.top && frame.right <= work.right &&
                    frame.bottom <= work.bottom);
        // The editor scrolls only where the work area is truly smaller than
        // it: then the dialog fills the work area that way, and the editor
        // the dialog down to OK and Cancel.
        const HWND editor = dialog.Editor().Handle();
        const UINT dpi = RequestedDpi();
        if ((StyleOf(editor) & WS_HSCROLL) != 0) {
            EXPECT_EQ(frame.right - frame.left, work.right - work.left);
        }
        if ((StyleOf(editor) & WS_VSCROLL) != 0) {
            EXPECT_EQ(frame.bottom - frame.top, work.bottom - work.top);
            EXPECT_LE(CWindow(dialog.Item(IDOK)).RectInParent().top - RectIn(editor, dialog).bottom,
                      win::ScaleForDpi(8, dpi));
        }
        // The Label field shows both lines of 20 wide characters.
        const HWND field = dialog.Item(IDC_KEY_LABEL);
        const std::wstring line(20, L'W');
        CWindow(field).SetText(line + L"\r\n" + line);
        const SIZE needs = TextNeeds(field, line, 0, false, false);
        RECT text{};
        ::SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
        EXPECT_LE(needs.cx, text.right - text.left);
        EXPECT_LE(2 * needs.cy, text.bottom - text.top);
        EXPECT_EQ(::SendMessageW(field, EM_GETLINECOUNT, 0, 0), 2);
        EXPECT_EQ(::SendMessageW(field, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        return IDCANCEL;
    });
    EXPECT_TRUE(checked);
}

TEST_F(DpiLayout, ModelPickerAndTransferDialogFit) {
    EXPECT_EQ(FaultsWhileShown([&] { CDlgSelectModel(catalogue_.Models()).DoModal(*window_); }),
              std::vector<std::string>{});
    EXPECT_EQ(FaultsWhileShown([&] {
                  CDlgDeviceIO(*window_, window_->Image(), false, PART_MASK_ALL, TheQEMPManLibrary(), SystemClock())
                      .DoModal(*window_);
              }),
              std::vector<std::string>{});
}

}  // namespace
}  // namespace korvel::editor
