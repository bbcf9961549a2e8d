// The tone page, the global volume dialog, model selection with its picture
// frame, and the key button, driven through their real resources by messages.
#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Controls.h"
#include "DlgGlobalVolume.h"
#include "DlgSelectModel.h"
#include "DlgTabTone.h"
#include "ImageFrame.h"
#include "Localize.h"
#include "Messages.h"
#include "ModelCatalogue.h"
#include "ResourceModule.h"
#include "ScriptedPrompts.h"
#include "SmallDialogsTestResource.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {
namespace {

using win::CButton;
using win::CComboBox;
using win::CDialogBase;
using win::CWindow;
using win::testing::ScopedModalRunHook;

void Click(const CDialogBase& dialog, int id) { CButton(dialog.Item(id)).Click(); }
bool IsChecked(const CDialogBase& dialog, int id) { return CButton(dialog.Item(id)).IsChecked(); }

// Owns a plain window of a system class, destroyed at the end of the test.
class ScopedWindow : public CWindow {
public:
    // For a child window the menu argument of CreateWindowEx carries the control id, hence the
    // cast. If creation fails the handle is null, which Exists reports.
    ScopedWindow(LPCWSTR windowClass, DWORD style, int x, int y, int width, int height, HWND parent = nullptr,
                 int id = 0)
        : CWindow(::CreateWindowExW(0, windowClass, L"", style, x, y, width, height, parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                    nullptr)) {}
    ~ScopedWindow() {
        // Windows destroys children together with their parent, so this window may already be
        // gone.
        if (Exists()) ::DestroyWindow(hwnd_);
    }
    // Not copied: two owners of one handle would both try to destroy it.
    ScopedWindow(const ScopedWindow&) = delete;
    ScopedWindow& operator=(const ScopedWindow&) = delete;
};

// What a control paints as its background, captured off screen.
class BackgroundSnapshot {
public:
    // Fills a bitmap of the control's client size with a marker colour, lets the control erase its
    // background into it, and keeps the pixels. The window need not be visible for this.
    explicit BackgroundSnapshot(HWND control) {
        const RECT client = CWindow(control).ClientRect();
        width_ = client.right;
        height_ = client.bottom;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        // With 32 bits a pixel is exactly one DWORD and the rows have no padding, so the whole
        // picture can be copied as one plain array.
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HDC dc = ::CreateCompatibleDC(nullptr);
        HBITMAP bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = ::SelectObject(dc, bitmap);
        // The marker goes in first, so a pixel that the control leaves alone can be told from one
        // that it painted.
        pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), kUnpainted);
        std::copy(pixels_.begin(), pixels_.end(), static_cast<DWORD*>(bits));
        // WM_ERASEBKGND takes the DC to paint on and returns nonzero when the background has been
        // erased.
        erased_ = ::SendMessageW(control, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
        ::GdiFlush();
        // GDI may hold drawing calls back, so the bits are read only after the flush. They belong
        // to the bitmap and must be copied before it is deleted.
        std::copy_n(static_cast<const DWORD*>(bits), pixels_.size(), pixels_.begin());
        ::SelectObject(dc, previous);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
    }
    // The pixel as 0xRRGGBB.
    DWORD At(int x, int y) const { return pixels_[static_cast<size_t>(y * width_ + x)] & 0xFFFFFF; }
    bool Erased() const { return erased_; }

    // Differs from the colours that the painting tests below expect, so an unpainted pixel cannot
    // pass for a right one.
    static constexpr DWORD kUnpainted = 0x123456;

private:
    int width_ = 0;
    int height_ = 0;
    bool erased_ = false;
    std::vector<DWORD> pixels_;
};

// A COLORREF keeps red in the lowest byte, the reverse of the bitmap's order. RGB(20, 160, 40) is
// 0x28A014 as a COLORREF and becomes 0x14A028 here.
DWORD Rgb(COLORREF colour) { return GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour); }

// ---- Tone page -------------------------------------------------------------------

// A modal dialog that shows the tone page as its child and ends with 42 on request.
class ToneHost : public CDialogBase {
public:
    // Borrows an existing dialog template just to have a window. The controls in it play no part
    // in the test.
    ToneHost() : CDialogBase(IDD_GLOBAL_VOLUME) {}
    // From the range that Windows leaves to applications, so it cannot be mistaken for a system
    // message.
    static constexpr UINT kEnd = WM_APP + 1;
    CDlgTabTone page;

protected:
    BOOL OnInitDialog() override { return page.Create(hwnd_) ? TRUE : FALSE; }
    bool OnMessage(UINT msg, WPARAM, LPARAM, LRESULT&) override {
        if (msg != kEnd) return false;
        // 42 is neither IDOK nor IDCANCEL, so this end can be told from one brought about by a
        // key.
        EndDialog(42);
        return true;
    }
};

class TonePageKeys : public ::testing::TestWithParam<WPARAM> {};

// Enter and Escape on the page reach neither its own OK/Cancel nor the window around it.
TEST_P(TonePageKeys, AreSwallowed) {
    ToneHost host;
    ScopedModalRunHook hook([&](CDialogBase& d) {
        ASSERT_TRUE(host.page.Exists());
        // The focus sits on the page's own OK button, where Enter and Escape would most easily end
        // something. The key is posted before kEnd, and posted messages keep their order, so the
        // key is handled while the dialog is still open.
        const HWND pageOk = host.page.Item(IDOK);
        ::SetFocus(pageOk);
        ::PostMessageW(pageOk, WM_KEYDOWN, GetParam(), 1);
        ::PostMessageW(d.Handle(), ToneHost::kEnd, 0, 0);
    });
    // Had the key reached an OK or Cancel of the host, the dialog would have ended with that id
    // before kEnd arrived.
    EXPECT_EQ(host.DoModal(nullptr), 42);
}

INSTANTIATE_TEST_SUITE_P(EnterAndEscape, TonePageKeys, ::testing::Values(VK_RETURN, VK_ESCAPE));

// ---- Global volume ---------------------------------------------------------------

constexpr int kLevelIds[] = {IDC_VOLUME_MUTE, IDC_VOLUME_LOW, IDC_VOLUME_MIDDLE, IDC_VOLUME_HIGH};

struct VolumeState {
    bool useGlobal = false;
    // -1 means that no level is checked. Otherwise it is an index into kLevelIds, the same number
    // that the dialog takes and returns.
    int checkedLevel = -1;
    bool levelsEnabled = false;
};

VolumeState ReadVolumeState(const CDialogBase& d) {
    VolumeState state;
    state.useGlobal = IsChecked(d, IDC_USE_GLOBAL_SOUND);
    int enabled = 0;
    for (int level = 0; level < 4; ++level) {
        if (IsChecked(d, kLevelIds[level])) state.checkedLevel = level;
        if (CWindow(d.Item(kLevelIds[level])).IsEnabled()) ++enabled;
    }
    // The state keeps a single flag for all four levels, which is right only if they are enabled
    // or disabled together.
    EXPECT_TRUE(enabled == 0 || enabled == 4) << "the levels are enabled together";
    state.levelsEnabled = enabled == 4;
    return state;
}

// What the dialog must show when it is opened with `commonVolume`, where -1 stands for no common
// volume.
struct OpeningCase {
    int commonVolume;
    bool useGlobal;
    int checkedLevel;
};

class GlobalVolumeOpening : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(GlobalVolumeOpening, ShowsThePagesCommonVolume) {
    const OpeningCase c = GetParam();
    // Stays empty if the dialog never ran, which the ASSERT below then reports.
    std::optional<VolumeState> seen;
    std::wstring caption;
    ScopedModalRunHook hook([&](CDialogBase& d) {
        seen = ReadVolumeState(d);
        caption = d.Text();
        Click(d, IDCANCEL);
    });
    // The hook has to end the dialog itself, or Ask would not return. Cancel gives no value at
    // all, which is not the same as -1.
    EXPECT_EQ(CDlgGlobalVolume::Ask(nullptr, c.commonVolume), std::nullopt);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->useGlobal, c.useGlobal);
    // Without a common volume the first level is still checked although it is disabled, so a level
    // is already there when the user switches the option on.
    EXPECT_EQ(seen->checkedLevel, c.checkedLevel);
    EXPECT_EQ(seen->levelsEnabled, c.useGlobal);
    EXPECT_EQ(caption, ApplicationTitle() + L" - " + win::LoadStringOrEmpty(IDS_TIP_GLOBAL_VOLUME));
}

INSTANTIATE_TEST_SUITE_P(Volumes, GlobalVolumeOpening,
                         ::testing::Values(OpeningCase{-1, false, 0}, OpeningCase{0, true, 0}, OpeningCase{2, true, 2},
                                           OpeningCase{3, true, 3},
                                           // A level the dialog cannot show counts as none.
                                           OpeningCase{4, false, 0}));

// One path through the dialog: the clicks in their order, then the button that ends it. An
// expected -1 means "use no common volume", while nullopt means that the dialog was cancelled and
// nothing is to be applied.
struct RoundTripCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    int commonVolume;
    std::vector<int> clicks;
    int endButton;
    std::optional<int> expected;
};

class GlobalVolumeRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(GlobalVolumeRoundTrip, ReturnsTheLevelToApply) {
    const RoundTripCase& c = GetParam();
    ScopedModalRunHook hook([&](CDialogBase& d) {
        for (int id : c.clicks) Click(d, id);
        Click(d, c.endButton);
    });
    EXPECT_EQ(CDlgGlobalVolume::Ask(nullptr, c.commonVolume), c.expected);
}

// In "UncheckAfterChoosing" High is chosen first and the option then switched off: the result is
// -1, so the option outranks the level. In "CheckedAgainKeepsLevel" switching off and on again
// gives back the 3 it opened with.
INSTANTIATE_TEST_SUITE_P(
    Choices, GlobalVolumeRoundTrip,
    ::testing::Values(RoundTripCase{"NoCommonVolumeOk", -1, {}, IDOK, -1},
                      RoundTripCase{"MiddleToHigh", 2, {IDC_VOLUME_HIGH}, IDOK, 3},
                      RoundTripCase{"UncheckAfterChoosing", 2, {IDC_VOLUME_HIGH, IDC_USE_GLOBAL_SOUND}, IDOK, -1},
                      RoundTripCase{"CheckAndChooseLow", -1, {IDC_USE_GLOBAL_SOUND, IDC_VOLUME_LOW}, IDOK, 1},
                      RoundTripCase{"CheckedAgainKeepsLevel", 3, {IDC_USE_GLOBAL_SOUND, IDC_USE_GLOBAL_SOUND}, IDOK, 3},
                      RoundTripCase{"CancelAppliesNothing", 1, {IDC_VOLUME_HIGH}, IDCANCEL, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GlobalVolume, UncheckingDisablesTheLevels) {
    std::optional<VolumeState> after;
    ScopedModalRunHook hook([&](CDialogBase& d) {
        Click(d, IDC_USE_GLOBAL_SOUND);
        after = ReadVolumeState(d);
        Click(d, IDCANCEL);
    });
    CDlgGlobalVolume::Ask(nullptr, 1);
    ASSERT_TRUE(after.has_value());
    EXPECT_FALSE(after->useGlobal);
    EXPECT_FALSE(after->levelsEnabled);
    // The level stays checked while it is disabled, which is how switching the option on again can
    // bring it back.
    EXPECT_EQ(after->checkedLevel, 1);
}

// ---- Model selection ---------------------------------------------------------------

const std::vector<ModelInfo>& DefaultCatalogue() {
    // Built at the first call and kept until the program ends. The reference returned below
    // therefore stays good, also for the constant kLastModel, which is set up before any test
    // runs.
    static const CModelCatalogue catalogue(kDefaultEditionName);
    return catalogue.Models();
}

// The picture of PNG resource `id` as the frame should show it, read at (x, y).
DWORD PicturePixel(int id, int x, int y) {
    HMODULE module = win::ProgramModule();
    HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(id), L"PNG");
    EXPECT_NE(info, nullptr);
    // A missing resource has already been counted as a failure. Returning here avoids using a null
    // handle below.
    if (info == nullptr) return 0;
    const DWORD size = ::SizeofResource(module, info);
    // A stream over global memory needs a movable block, and resource data is read-only, so the
    // picture is copied into a block of its own.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(::GlobalLock(block), ::LockResource(::LoadResource(module, info)), size);
    ::GlobalUnlock(block);
    IStream* stream = nullptr;
    ::CreateStreamOnHGlobal(block, TRUE, &stream);
    DWORD pixel = 0;
    {
        // The inner scope destroys the bitmap before the stream is released, because GDI+ needs
        // the stream for as long as the bitmap lives.
        Gdiplus::Bitmap bitmap(stream);
        Gdiplus::Color colour;
        bitmap.GetPixel(x, y, &colour);
        // A GDI+ colour is 0xAARRGGBB. Without its alpha it has the same form as
        // BackgroundSnapshot::At returns.
        pixel = colour.GetValue() & 0xFFFFFF;
    }
    // The last reference frees the memory block too, as the stream was created to own it.
    stream->Release();
    return pixel;
}

struct SelectionSeen {
    // -2 is neither an index nor the -1 of an empty selection, so a state that was never read
    // cannot be taken for a real one.
    int comboSelection = -2;
    int pictureIndex = -2;
    bool showsPicture = false;
};

SelectionSeen ReadSelection(const CDlgSelectModel& d) {
    return {CComboBox(d.Item(IDC_MODEL_COMBO)).GetCurSel(), d.PictureFrame().CurrentIndex(),
            d.PictureFrame().HasCurrentPicture()};
}

// Selecting from code sends no notification, so the dialog is told by hand. Otherwise the picture
// would stay that of the former model.
void ChooseModel(const CDialogBase& d, int index) {
    const CComboBox combo(d.Item(IDC_MODEL_COMBO));
    combo.SetCurSel(index);
    d.Send(WM_COMMAND, MAKEWPARAM(IDC_MODEL_COMBO, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.Handle()));
}

TEST(SelectModel, ChoosingTheThirdModelShowsItsPictureAndReturnsIndexTwo) {
    const auto& models = DefaultCatalogue();
    ASSERT_GE(models.size(), 3u);
    CDlgSelectModel dialog(models);
    SelectionSeen seen;
    DWORD shown = 0;
    ScopedModalRunHook hook([&](CDialogBase& d) {
        ChooseModel(d, 2);
        seen = ReadSelection(dialog);
        // Taken inside the hook, because the picture control exists only while the dialog is open.
        BackgroundSnapshot snapshot(d.Item(IDC_MODEL_PICTURE));
        // The middle of the 320 by 240 picture area.
        shown = snapshot.At(160, 120);
        Click(d, IDC_SELECT_MODEL_OK);
    });
    ASSERT_EQ(dialog.DoModal(nullptr), IDOK);
    EXPECT_EQ(dialog.SelectedIndex(), 2);
    EXPECT_EQ(seen.comboSelection, 2);
    EXPECT_EQ(seen.pictureIndex, 2);
    // The same position is read from both, so the picture must be drawn unscaled from the
    // control's top left corner.
    EXPECT_EQ(shown, PicturePixel(models[2].pictureId, 160, 120));
    // If the first and the third picture had the same colour at this point, the check above would
    // also pass with the wrong picture.
    EXPECT_NE(PicturePixel(models[2].pictureId, 160, 120), PicturePixel(models[0].pictureId, 160, 120))
        << "the check needs pictures that differ there";
}

struct InitialCase {
    int initial;
    int opensOn;
};

class SelectModelInitial : public ::testing::TestWithParam<InitialCase> {};

TEST_P(SelectModelInitial, OpensOnTheGivenModel) {
    const InitialCase c = GetParam();
    CDlgSelectModel dialog(DefaultCatalogue());
    // Must be given before DoModal, since the dialog opens on this model.
    dialog.SetInitialSelection(c.initial);
    SelectionSeen seen;
    ScopedModalRunHook hook([&](CDialogBase& d) {
        seen = ReadSelection(dialog);
        Click(d, IDC_SELECT_MODEL_CANCEL);
    });
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    EXPECT_EQ(seen.comboSelection, c.opensOn);
    EXPECT_EQ(seen.pictureIndex, c.opensOn);
}

const int kLastModel = static_cast<int>(DefaultCatalogue().size()) - 1;
// The case {5, 5} needs a catalogue of at least six models. With fewer it would end on the last
// one, as 1000 does.
INSTANTIATE_TEST_SUITE_P(Indexes, SelectModelInitial,
                         ::testing::Values(InitialCase{-1, 0},  // the main window shows no model yet
                                           InitialCase{0, 0}, InitialCase{5, 5},
                                           // Past the end: the last model, never an index OK could not serve.
                                           InitialCase{1000, kLastModel}));

TEST(SelectModel, ListsTheCatalogueAndLaysItselfOut) {
    const auto& models = DefaultCatalogue();
    CDlgSelectModel dialog(models);
    // Texts, rectangles and the font are copied out in the hook, because the controls are gone
    // once DoModal has returned.
    std::vector<std::pair<std::wstring, LPARAM>> items;
    RECT client{}, picture{}, combo{}, ok{}, cancel{};
    LOGFONTW comboFont{};
    ScopedModalRunHook hook([&](CDialogBase& d) {
        const CComboBox box(d.Item(IDC_MODEL_COMBO));
        for (int i = 0; i < box.GetCount(); ++i) items.emplace_back(box.GetItemText(i), box.GetItemData(i));
        client = d.ClientRect();
        picture = CWindow(d.Item(IDC_MODEL_PICTURE)).RectInParent();
        combo = box.RectInParent();
        ok = CWindow(d.Item(IDC_SELECT_MODEL_OK)).RectInParent();
        cancel = CWindow(d.Item(IDC_SELECT_MODEL_CANCEL)).RectInParent();
        ::GetObjectW(box.Font(), sizeof(comboFont), &comboFont);
        Click(d, IDC_SELECT_MODEL_CANCEL);
    });
    dialog.DoModal(nullptr);
    ASSERT_EQ(items.size(), models.size());
    for (size_t i = 0; i < models.size(); ++i) {
        EXPECT_EQ(items[i].first, ToWide(models[i].name));
        // Each entry carries the model's id and not its position, so the two must not be mixed up.
        EXPECT_EQ(items[i].second, models[i].id);
    }
    // As many pictures as models, so each picture of the default catalogue must load.
    EXPECT_EQ(dialog.PictureFrame().PictureCount(), static_cast<int>(models.size()));
    // Sizes are in pixels. The picture spans 10 to 330 across and 40 to 280 down, and the buttons
    // start at 290, ten below it.
    EXPECT_EQ(client.right, 345);
    EXPECT_EQ(client.bottom, 330);
    EXPECT_EQ(picture.left, 10);
    EXPECT_EQ(picture.top, 40);
    EXPECT_EQ(picture.right - picture.left, 320);
    EXPECT_EQ(picture.bottom - picture.top, 240);
    EXPECT_EQ(combo.left, 10);
    EXPECT_EQ(combo.top, 10);
    EXPECT_EQ(ok.left, 90);
    EXPECT_EQ(ok.top, 290);
    EXPECT_EQ(cancel.left, 180);
    EXPECT_EQ(cancel.top, 290);
    EXPECT_LE(ok.bottom, client.bottom) << "the buttons are inside the window";
    // A negative height asks for characters 15 pixels high, not for a line of that height.
    EXPECT_EQ(comboFont.lfHeight, -15);
    EXPECT_EQ(comboFont.lfWeight, FW_BOLD);
}

TEST(SelectModel, OpensOverTheOwnersModelSelector) {
    ScopedWindow owner(WC_STATICW, WS_OVERLAPPEDWINDOW, 200, 150, 600, 400);
    // Has the same id as the dialog's own model list, which lets the dialog find the selector in
    // its owner.
    ScopedWindow ownerCombo(WC_COMBOBOXW, WS_CHILD | CBS_DROPDOWNLIST, 40, 30, 200, 100, owner, IDC_MODEL_COMBO);
    // Measured and not computed, because the owner's border and caption shift its children by an
    // amount that depends on the system.
    const RECT anchor = ownerCombo.WindowRect();
    CDlgSelectModel dialog(DefaultCatalogue());
    RECT placed{};
    ScopedModalRunHook hook([&](CDialogBase& d) {
        placed = d.WindowRect();
        Click(d, IDC_SELECT_MODEL_CANCEL);
    });
    dialog.DoModal(owner);
    // The window's corner lies ten pixels left of and above the selector, the same offset that the
    // dialog's own list has in its client area.
    EXPECT_EQ(placed.left, anchor.left - 10);
    EXPECT_EQ(placed.top, anchor.top - 10);
}

ModelInfo ModelWithPicture(int id, std::u16string_view name, int pictureId) {
    ModelInfo model;
    model.id = id;
    model.name = name;
    model.pictureId = pictureId;
    return model;
}

// A model whose picture does not load still lists, shows no picture, and the
// models after it keep their own pictures.
TEST(SelectModel, MissingPicturesAddNothingAndKeepTheOthersInPlace) {
    const std::vector<ModelInfo> models = {
        ModelWithPicture(1, u"  First", IDP_PICTURE_ALDER), ModelWithPicture(2, u"  Missing", IDP_TEST_MISSING),
        ModelWithPicture(3, u"  Broken", IDP_TEST_NOT_A_PICTURE), ModelWithPicture(4, u"  Last", IDP_PICTURE_OLIVE)};
    CDlgSelectModel dialog(models);
    int listed = 0;
    SelectionSeen onLast, onMissing;
    ScopedModalRunHook hook([&](CDialogBase& d) {
        listed = CComboBox(d.Item(IDC_MODEL_COMBO)).GetCount();
        ChooseModel(d, 3);
        onLast = ReadSelection(dialog);
        ChooseModel(d, 1);
        onMissing = ReadSelection(dialog);
        Click(d, IDC_SELECT_MODEL_OK);
    });
    EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
    EXPECT_EQ(listed, 4);
    EXPECT_EQ(dialog.PictureFrame().PictureCount(), 2);
    EXPECT_EQ(onLast.pictureIndex, 1);
    EXPECT_TRUE(onLast.showsPicture);
    EXPECT_FALSE(onMissing.showsPicture);
    EXPECT_EQ(dialog.SelectedIndex(), 1);
}

// ---- Picture frame -------------------------------------------------------------------

struct AddCase {
    int id;
    bool added;
};

class ImageFrameAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(ImageFrameAdd, AppendsOnlyDecodablePictures) {
    CImageFrame frame;
    // A good picture goes in first, so a failed addition can be seen to leave the list at 1. No
    // control is attached, and none is needed for adding.
    ASSERT_TRUE(frame.AddPicture(IDP_PICTURE_MAPLE, win::ProgramModule()));
    EXPECT_EQ(frame.AddPicture(GetParam().id, win::ProgramModule()), GetParam().added);
    EXPECT_EQ(frame.PictureCount(), GetParam().added ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Resources, ImageFrameAdd,
                         ::testing::Values(AddCase{IDP_TEST_HALF_TRANSPARENT, true}, AddCase{IDP_TEST_MISSING, false},
                                           AddCase{IDP_TEST_NOT_A_PICTURE, false}));

// A parent whose static controls get a known background, as a dialog gives its own.
constexpr COLORREF kParentBackground = RGB(20, 160, 40);
LRESULT CALLBACK GreenParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Made once and never deleted, because the control goes on using the brush after this
    // procedure has returned it.
    static HBRUSH brush = ::CreateSolidBrush(kParentBackground);
    if (msg == WM_CTLCOLORSTATIC) return reinterpret_cast<LRESULT>(brush);
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

LPCWSTR GreenParentClass() {
    // Registered at the first call only, since registering the same class name twice fails.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = GreenParentProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KorvelGreenParent";
        return ::RegisterClassW(&windowClass) != 0;
    }();
    // With a null class name no window can be created, and the fixture's SetUp then reports that
    // the parent does not exist.
    return registered ? L"KorvelGreenParent" : nullptr;
}

class ImageFramePainting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(parent.Exists());
        ASSERT_TRUE(frame.Attach(control));
        ASSERT_TRUE(frame.AddPicture(IDP_TEST_HALF_TRANSPARENT, win::ProgramModule()));
    }

    ScopedWindow parent{GreenParentClass(), WS_OVERLAPPEDWINDOW, 0, 0, 400, 300};
    // Wider than the 40 x 30 picture's shape: it fills the height, 320 x 240
    // from x 40, as a model picture fills its frame at any display scale.
    ScopedWindow control{WC_STATICW, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 10, 40, 400, 240, parent, IDC_MODEL_PICTURE};
    CImageFrame frame;
};

TEST_F(ImageFramePainting, APictureFillsItsFrameCentredWithTheBackdropOnlyUnderItself) {
    frame.SetCurrentIndex(0);
    const BackgroundSnapshot snapshot(control);
    EXPECT_TRUE(snapshot.Erased());
    EXPECT_EQ(snapshot.At(44, 4), 0xC81E1Eu);               // opaque picture pixel (0, 0), eight times as large
    EXPECT_EQ(snapshot.At(40 + 8 * 30 + 4, 4), 0xE6E6E6u);  // transparent pixel (30, 0) over the backdrop
    EXPECT_EQ(snapshot.At(40 + 8 * 39 + 4, 8 * 29 + 4), 0xE6E6E6u);  // its last pixel: the picture is 320 x 240
    EXPECT_EQ(snapshot.At(20, 100), Rgb(kParentBackground));         // left of the picture
    EXPECT_EQ(snapshot.At(380, 100), Rgb(kParentBackground));        // right of it
}

TEST_F(ImageFramePainting, IndexOutsideTheListShowsOnlyTheBackground) {
    // One picture was added, so 0 is the only good index, and these are its nearest neighbours on
    // either side.
    for (int index : {-1, 1}) {
        frame.SetCurrentIndex(index);
        const BackgroundSnapshot snapshot(control);
        EXPECT_EQ(snapshot.At(5, 5), Rgb(kParentBackground)) << index;
        // This point shows the backdrop when there is a picture, so the check proves that the
        // backdrop goes together with it.
        EXPECT_EQ(snapshot.At(30, 5), Rgb(kParentBackground)) << index;
    }
}

}  // namespace
}  // namespace korvel::editor
