// The MSR page inside the real main window, driven by real control messages.
#include <gtest/gtest.h>

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "DeviceWindowMessages.h"
#include "DlgKeyDefine.h"
#include "EditorTestEnvironment.h"
#include "KeyCapture.h"
#include "KeyCodes.h"
#include "KorvelWindowFixture.h"
#include "MsrSettings.h"
#include "TextUtf16.h"
#include "VirtualInputSequence.h"
#include "WideText.h"

namespace korvel::editor {
namespace {

using testing::RecordBytes;
using testing::StartsWith;
using win::testing::PumpMessages;

constexpr int kUsbModel = 2;  // "  Alder (USB)": keyboard, MSR, keylock; its MSR page is tab 1

// The control ids of one track's row on the page, so that a test can treat the three rows alike in
// a loop instead of naming each control.
struct TrackIds {
    int read;
    int enter;
    int prefix;
    int suffix;
    int start;
    int length;
};
// Row i belongs to track i + 1 and lines up with `tracks[i]` of the record, so the order must stay
// 1, 2, 3.
constexpr TrackIds kTrackIds[] = {
    {IDC_TRACK1_READ, IDC_TRACK1_ENTER, IDC_TRACK1_PREFIX, IDC_TRACK1_SUFFIX, IDC_TRACK1_START, IDC_TRACK1_LENGTH},
    {IDC_TRACK2_READ, IDC_TRACK2_ENTER, IDC_TRACK2_PREFIX, IDC_TRACK2_SUFFIX, IDC_TRACK2_START, IDC_TRACK2_LENGTH},
    {IDC_TRACK3_READ, IDC_TRACK3_ENTER, IDC_TRACK3_PREFIX, IDC_TRACK3_SUFFIX, IDC_TRACK3_START, IDC_TRACK3_LENGTH},
};

// Every track of the reader module type 7, read; `settings` gives the sound bit.
void ReadAllTracks(DevConfigData& record, int layout, std::uint8_t settings) {
    record.msrLayout = static_cast<std::uint8_t>(layout);
    for (auto& track : record.tracks) {
        track.readerSettings = settings;
        // One bit for each track: 1 for track 1, 2 for track 2, 4 for track 3. All three together
        // give 0x07.
        track.trackEnable = 0x07;
        // Layout 2's flags; in layout 1 the prefix, emptied below.
        track.prefixBlock[0] = layout == 1 ? 0 : 0xC0;
        // In layout 1 the keys start at byte 0 and a zero ends them, so clearing bytes 0 and 1
        // leaves an empty prefix. In layout 2 byte 1 holds common options and keeps what the blank
        // record has.
        if (layout == 1) track.prefixBlock[1] = 0;
    }
}

class MsrPage : public testing::KorvelWindowTest {
protected:
    // The MSR page of an image made from the model's blank record, changed by `edit`.
    template <typename Edit>
    void ShowPage(Edit edit) {
        // The blank record is copied out first, so `edit` works on a private copy and the image
        // gets the result only through UseRecord.
        const auto blank = std::make_unique<CDevConfig>(*Catalogue().FindById(kUsbModel));
        auto record = std::make_unique<DevConfigData>(blank->Data());
        // The edit comes before the reload, so the page meets these values as loaded data and not
        // as changes made by a user.
        edit(*record);
        UseRecord(*record);
        // 1 is the index of the MSR tab for this model. Another model in kUsbModel may need
        // another index, which the next check would tell.
        Reload(1);
        // A failed ASSERT leaves only this helper. The calling test goes on, so its later failures
        // may all stem from this one.
        ASSERT_EQ(Dialog().CurrentPageKind(), PageKind::Msr);
    }
    void ShowPage() {
        ShowPage([](DevConfigData&) {});
    }

    CDlgTabMSR& Page() { return Dialog().MsrPage(); }
    // Reads the live image at each call and needs one to be loaded. It must not be used after
    // ClearConfiguration.
    DevConfigData& Record() { return Dialog().Image()->Data(); }
    win::CButton Button(int id) { return win::CButton(Page().Item(id)); }
    void ClickOnPage(int id) { Click(Page(), id); }
    // Picks an entry as a user would. Setting the selection from code makes Windows send no
    // CBN_SELCHANGE, so without the message sent by hand the page would never react to the new
    // entry.
    void Choose(int comboId, int index) {
        win::CComboBox combo(Page().Item(comboId));
        combo.SetCurSel(index);
        Page().Send(WM_COMMAND, MAKEWPARAM(comboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo.Handle()));
    }
    // Clicks only when the state differs, because a click toggles: a second click on a box that is
    // already checked would switch it off. When it does click, the page's own handler runs.
    void SetChecked(int id, bool checked) {
        if (Button(id).IsChecked() != checked) ClickOnPage(id);
    }
    // The one message box said `message` as the page says a value out of
    // range, and box `edit` has the focus with all of its `text` selected.
    void ExpectToldAndFocused(UINT message, HWND edit, const wchar_t* text) {
        // An ASSERT, since the lines below read entry 0 and there would be none if no box was
        // shown.
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_EQ(Shown(0), Text(message));
        EXPECT_EQ(boxes_.Shown()[0].caption, L"Korvel  Ver. 1.0.1.0");
        EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));
        EXPECT_EQ(::GetFocus(), edit);
        // Start values that no full selection gives, so a query that fills in nothing fails the
        // test. For the text "256" the expected range is 0 to 3, and for an empty text it is 0 to
        // 0.
        DWORD start = 1;
        DWORD end = 0;
        ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, 0u);
        EXPECT_EQ(end, static_cast<DWORD>(wcslen(text)));
    }
};

TEST_F(MsrPage, OptionListsHoldTheirEntries) {
    ShowPage();
    struct List {
        int id;
        std::vector<std::wstring> texts;
        std::vector<LPARAM> data;
    };
    // The data of a reader type is the sum of its track bits: "Track 2/3" is 2 + 4 = 6 and "Track
    // 1/2/3" is 1 + 2 + 4 = 7. The other two lists simply number their entries from 0.
    const List lists[] = {
        {IDC_READER_TYPE, {L"Track 2", L"Track 1/2", L"Track 2/3", L"Track 1/2/3"}, {2, 3, 6, 7}},
        {IDC_READING_SEQUENCE, {L"1-2-3", L"3-2-1", L"2-1-3", L"2-3-1"}, {0, 1, 2, 3}},
        {IDC_MSR_SOUND_LEVEL, {L"Mute", L"Low", L"Middle", L"High"}, {0, 1, 2, 3}},
    };
    for (const List& list : lists) {
        win::CComboBox combo(Page().Item(list.id));
        // Stops here on a wrong count, so the loop below never asks for an entry past the end of
        // the list.
        ASSERT_EQ(combo.GetCount(), 4) << list.id;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(combo.GetItemText(i), list.texts[static_cast<size_t>(i)]);
            EXPECT_EQ(combo.GetItemData(i), list.data[static_cast<size_t>(i)]);
        }
    }
    // A blank image: no track flags, so every track of "Track 1/2/3", none read;
    // the defaults' sound level High.
    EXPECT_EQ(win::CComboBox(Page().Item(IDC_READER_TYPE)).GetCurSel(), 3);
    EXPECT_EQ(win::CComboBox(Page().Item(IDC_MSR_SOUND_LEVEL)).GetCurSel(), 3);
    // The level list belongs to layout 2 and the on/off pair to layout 1. The page shows one of
    // the two, and the blank record gets the list.
    EXPECT_TRUE(win::CWindow(Page().Item(IDC_MSR_SOUND_LEVEL)).IsVisible());
    EXPECT_FALSE(win::CWindow(Page().Item(IDC_SOUND_ON)).IsVisible());
    EXPECT_FALSE(win::CWindow(Page().Item(IDC_REVERSE_GROUP)).IsVisible());
}

// Every control lies inside the page, and the page inside the tab.
TEST_F(MsrPage, FitsItsTab) {
    ShowPage();
    const RECT page = Page().ClientRect();
    // Walks the direct children of the page in z-order, so a control added to the dialog later is
    // covered without being named here.
    for (HWND child = ::GetWindow(Page(), GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!win::CWindow(child).HasVisibleStyle()) continue;
        // Taken relative to the page's client area, whose origin is 0, 0. The right and bottom
        // edges can therefore be compared directly with the page's client size.
        const RECT rect = win::CWindow(child).RectInParent();
        EXPECT_LE(rect.right, page.right) << ::GetDlgCtrlID(child);
        EXPECT_LE(rect.bottom, page.bottom) << ::GetDlgCtrlID(child);
    }
    const RECT tab = win::CWindow(Dialog().Item(IDC_TAB)).ClientRect();
    const RECT inTab = Page().RectInParent();
    EXPECT_LE(inTab.right, tab.right);
    EXPECT_LE(inTab.bottom, tab.bottom);
}

TEST_F(MsrPage, Layout2ApplyWritesTrackFlagsAndCommonOptions) {
    ShowPage();
    // Entry 1 carries the value 3, tracks 1 and 2, so the row of track 3 goes off at once, before
    // anything is applied.
    Choose(IDC_READER_TYPE, 1);  // "Track 1/2"
    EXPECT_FALSE(Button(IDC_TRACK3_READ).IsEnabled());
    SetChecked(IDC_TRACK1_READ, true);
    SetChecked(IDC_TRACK2_READ, true);
    Choose(IDC_MSR_SOUND_LEVEL, 3);
    Choose(IDC_READING_SEQUENCE, 0);
    // A prefix button needs both: its track belongs to the reader type, and reading of that track
    // is switched on.
    EXPECT_TRUE(Button(IDC_TRACK1_PREFIX).IsEnabled());
    EXPECT_FALSE(Button(IDC_TRACK3_PREFIX).IsEnabled());
    ASSERT_TRUE(Dialog().StorePagesIntoImage());
    // Byte 0 belongs to the track itself: 0xC0 for the two tracks that are read, 0x00 for track 3,
    // which the type leaves out.
    EXPECT_EQ(Record().tracks[0].prefixBlock[0], 0xC0);
    EXPECT_EQ(Record().tracks[1].prefixBlock[0], 0xC0);
    EXPECT_EQ(Record().tracks[2].prefixBlock[0], 0x00);
    // Byte 1 carries the options common to the reader, so it is written to all three tracks alike,
    // also to track 3 that is not read.
    for (const auto& track : Record().tracks) EXPECT_EQ(track.prefixBlock[1], 0xC0);
    EXPECT_TRUE(Dialog().Image()->modified);

    // The same again: nothing changes, and the image is not marked.
    Dialog().Image()->modified = false;
    // Loading again from the image and storing without a click shows that load and store mirror
    // each other. If they did not, merely opening the page would mark the image as changed.
    Reload(1);
    ASSERT_TRUE(Dialog().StorePagesIntoImage());
    EXPECT_FALSE(Dialog().Image()->modified);
}

TEST_F(MsrPage, Layout1ReaderByteAndOnlyTheTracksOfTheType) {
    ShowPage([](DevConfigData& record) {
        // 0xF7 has the type bits 7 (tracks 1, 2 and 3) at the bottom and the sound bit 0x40 set,
        // so the page must open with sound on.
        ReadAllTracks(record, 1, 0xF7);
        for (auto& track : record.tracks) {
            track.prefixBlock[0] = 4;
            track.suffixBlock[0] = 5;
        }
    });
    EXPECT_TRUE(Button(IDC_SOUND_ON).IsChecked());
    EXPECT_TRUE(win::CWindow(Page().Item(IDC_SOUND_ON)).IsVisible());
    EXPECT_FALSE(win::CWindow(Page().Item(IDC_MSR_SOUND_LEVEL)).IsVisible());
    EXPECT_FALSE(win::CWindow(Page().Item(IDC_READING_SEQUENCE)).IsEnabled());
    EXPECT_EQ(Button(IDC_TRACK1_PREFIX).Text(), ToWide(SequenceText(std::vector<std::uint8_t>{4}, 0)));

    // Entry 0 carries the value 2, so only track 2 stays. The rows of tracks 1 and 3 must lose
    // their check marks as well as being disabled.
    Choose(IDC_READER_TYPE, 0);  // "Track 2"
    for (int id : {IDC_TRACK1_READ, IDC_TRACK3_READ}) {
        EXPECT_FALSE(Button(id).IsEnabled());
        EXPECT_FALSE(Button(id).IsChecked());
    }
    EXPECT_TRUE(Button(IDC_TRACK2_READ).IsChecked());
    EXPECT_EQ(Button(IDC_TRACK1_PREFIX).Text(), L"") << "a disabled row shows no caption";
    // Starting from 0xF7, the type bits 7 become 2, which gives 0xF2 with sound on. Taking away
    // the sound bit 0x40 gives 0xB2 with sound off. The remaining bits must survive both applies.
    for (const int soundOn : {0, 1}) {
        Click(Page(), soundOn ? IDC_SOUND_ON : IDC_SOUND_OFF);
        ASSERT_TRUE(Page().Apply());
        // The reader byte describes the whole reader, so all three tracks hold the same value,
        // including the two that are switched off.
        for (const auto& track : Record().tracks) {
            EXPECT_EQ(track.readerSettings, soundOn ? 0xF2 : 0xB2);
            EXPECT_EQ(track.trackEnable, 0x02);
        }
    }
    // Applying removes the sequences of tracks outside the type: the 4 and the 5 set above are
    // gone from tracks 1 and 3, while track 2 keeps its prefix.
    EXPECT_EQ(Record().tracks[0].prefixBlock[0], 0);
    EXPECT_EQ(Record().tracks[2].suffixBlock[0], 0);
    EXPECT_EQ(Record().tracks[1].prefixBlock[0], 4);
}

// The pixels of button `id` of the page as the page draws it in its state.
std::vector<COLORREF> DrawnButton(CDlgTabMSR& page, int id) {
    const HWND button = page.Item(id);
    RECT rect{};
    ::GetClientRect(button, &rect);
    HDC screen = ::GetDC(button);
    HDC dc = ::CreateCompatibleDC(screen);
    // Made from the button's own DC. A fresh memory DC holds a monochrome bitmap, and one
    // compatible with that would lose the colours to be compared.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, rect.right, rect.bottom);
    // The former bitmap is kept and selected back below, because a bitmap cannot be deleted while
    // a DC still holds it.
    const HGDIOBJ previous = ::SelectObject(dc, bitmap);
    // Windows passes the disabled state to the owner in this field, so it has to be filled in from
    // the real button.
    const UINT state = ::IsWindowEnabled(button) ? 0 : ODS_DISABLED;
    DRAWITEMSTRUCT item{ODT_BUTTON, static_cast<UINT>(id), 0, ODA_DRAWENTIRE, state, button, dc, rect, 0};
    // An owner-drawn button is painted by its parent, so the message goes to the page and not to
    // the button.
    page.Send(WM_DRAWITEM, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&item));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < rect.bottom; ++y) {
        for (int x = 0; x < rect.right; ++x) pixels.push_back(::GetPixel(dc, x, y));
    }
    ::SelectObject(dc, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(button, screen);
    return pixels;
}

// A row that is off shows empty captions, as an enabled row without
// sequences does: its buttons must still look as if they cannot be pressed,
// flat in the page's colour.
TEST_F(MsrPage, DisabledPrefixAndSuffixButtonsLookDisabled) {
    ShowPage();
    SetChecked(IDC_TRACK1_READ, true);
    SetChecked(IDC_TRACK2_READ, false);
    for (const TrackIds& track : kTrackIds) {
        for (int id : {track.prefix, track.suffix}) {
            EXPECT_EQ(::GetWindowLongPtrW(Page().Item(id), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW) << id;
            EXPECT_EQ(win::CWindow(Page().Item(id)).Text(), L"") << id;
        }
    }
    ASSERT_TRUE(::IsWindowEnabled(Page().Item(IDC_TRACK1_PREFIX)));
    ASSERT_FALSE(::IsWindowEnabled(Page().Item(IDC_TRACK2_PREFIX)));
    const std::vector<COLORREF> enabled = DrawnButton(Page(), IDC_TRACK1_PREFIX);
    const std::vector<COLORREF> disabled = DrawnButton(Page(), IDC_TRACK2_PREFIX);
    ASSERT_EQ(enabled.size(), disabled.size());
    ASSERT_FALSE(disabled.empty());
    EXPECT_NE(enabled, disabled);
    // Most of it is the face colour of the page around it.
    const auto face =
        static_cast<std::size_t>(std::count(disabled.begin(), disabled.end(), ::GetSysColor(COLOR_BTNFACE)));
    EXPECT_GT(face, disabled.size() / 2);
    EXPECT_EQ(DrawnButton(Page(), IDC_TRACK2_SUFFIX), disabled);
}

// Leaving a filtering box that holds a value out of range says so at once,
// in the system's own words, and brings the focus back to that box; leaving
// one that holds a good value says nothing.
TEST_F(MsrPage, AValueOutOfRangeIsReportedWhenItsBoxIsLeft) {
    struct Case {
        int edit;
        const wchar_t* text;
        UINT message;  // 0: nothing to say
    };
    // A start position takes 1 to 255 and a length 2 to 255. "1" is therefore refused as a length,
    // though it would do as a start position.
    const Case cases[] = {
        {IDC_TRACK2_LENGTH, L"1", IDS_LENGTH_RANGE},
        {IDC_TRACK3_START, L"0", IDS_START_POSITION_RANGE},
        {IDC_TRACK1_LENGTH, L"256", IDS_LENGTH_RANGE},
        {IDC_TRACK1_START, L"255", 0},
        {IDC_TRACK3_LENGTH, L"2", 0},
    };
    ShowPage();
    // The filtering boxes take input only after this button has been pressed.
    ClickOnPage(IDC_CHANGE_FILTERING);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.edit << " = " << std::string(c.text, c.text + wcslen(c.text)));
        // Puts the lowest good values into all six boxes, so only the box under test can be at
        // fault and a bad value of the case before is gone.
        for (const TrackIds& track : kTrackIds) {
            win::CWindow(Page().Item(track.start)).SetText(L"1");
            win::CWindow(Page().Item(track.length)).SetText(L"2");
        }
        const HWND edit = Page().Item(c.edit);
        win::CWindow(edit).SetText(c.text);
        ::SetFocus(edit);
        PumpMessages();
        // Forgets whatever was shown while the case was set up, so the checks see only what
        // leaving the box brings.
        boxes_.Clear();
        boxes_.Answer(IDOK);
        // The focus must go to a box other than the tested one, since focusing the same box again
        // would leave nothing.
        const HWND next = Page().Item(c.edit == IDC_TRACK2_START ? IDC_TRACK3_START : IDC_TRACK2_START);
        ::SetFocus(next);
        // Lets posted messages run before the checks, so a report or a focus change that the page
        // puts off has happened by then.
        PumpMessages();
        if (c.message == 0) {
            EXPECT_TRUE(boxes_.Shown().empty());
            EXPECT_EQ(::GetFocus(), next);
            continue;
        }
        ExpectToldAndFocused(c.message, edit, c.text);
    }
}

TEST_F(MsrPage, FilteringValuesAreCheckedAtTheirBounds) {
    struct Case {
        int edit;
        const wchar_t* text;
        UINT message;  // 0: accepted
    };
    // The values lie on both sides of each bound: 0 and 1, 1 and 2, 255 and 256. An empty box
    // counts as out of range, and so does 99999999999, which does not fit into 32 bits.
    const Case cases[] = {
        {IDC_TRACK1_START, L"0", IDS_START_POSITION_RANGE},
        {IDC_TRACK1_START, L"1", 0},
        {IDC_TRACK2_START, L"255", 0},
        {IDC_TRACK3_START, L"256", IDS_START_POSITION_RANGE},
        {IDC_TRACK1_LENGTH, L"1", IDS_LENGTH_RANGE},
        {IDC_TRACK2_LENGTH, L"2", 0},
        {IDC_TRACK3_LENGTH, L"255", 0},
        {IDC_TRACK3_LENGTH, L"256", IDS_LENGTH_RANGE},
        {IDC_TRACK2_LENGTH, L"", IDS_LENGTH_RANGE},
        {IDC_TRACK1_START, L"99999999999", IDS_START_POSITION_RANGE},
    };
    ShowPage();
    ClickOnPage(IDC_CHANGE_FILTERING);
    EXPECT_TRUE(win::CWindow(Page().Item(IDC_TRACK1_START)).IsEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.edit << " = " << std::string(c.text, c.text + wcslen(c.text)));
        for (const TrackIds& track : kTrackIds) {
            win::CWindow(Page().Item(track.start)).SetText(L"1");
            win::CWindow(Page().Item(track.length)).SetText(L"2");
        }
        win::CWindow(Page().Item(c.edit)).SetText(c.text);
        boxes_.Clear();
        // Cleared for each case, because an accepted apply of the case before may have set it and
        // would hide what this one does.
        Dialog().Image()->modified = false;
        const auto before = RecordBytes(Record());
        const bool applied = Page().Apply();
        EXPECT_EQ(applied, c.message == 0);
        if (applied) {
            // 255 is accepted for track 3 in one case only, the one that sets its length. In the
            // other accepted cases the box still holds the 2 from the reset.
            EXPECT_EQ(Record().tracks[2].readLength, c.edit == IDC_TRACK3_LENGTH ? 255 : 2);
            continue;
        }
        EXPECT_EQ(RecordBytes(Record()), before) << "a refused apply writes nothing";
        EXPECT_FALSE(Dialog().Image()->modified);
        // A refused apply reports in the same way as leaving the box does: the same message, then
        // the focus back with the text selected.
        ExpectToldAndFocused(c.message, Page().Item(c.edit), c.text);
    }
}

TEST_F(MsrPage, Layout1EnterMarker) {
    ShowPage([](DevConfigData& record) {
        ReadAllTracks(record, 1, 0xB7);
        record.tracks[2].suffixBlock[0] = 5;
    });
    // Refers into the live record, so it shows what a click writes at once. No apply is called in
    // this test.
    const auto& suffix = Record().tracks[0].suffixBlock;
    ClickOnPage(IDC_TRACK1_ENTER);
    // The marker goes behind the last key of the suffix. Here there is none, so it lands at index
    // 0. For track 3 below, whose suffix holds the key 5, it lands at index 1.
    EXPECT_EQ(suffix[0], CODE_ENTER);
    EXPECT_EQ(suffix[1], 0);
    EXPECT_EQ(Button(IDC_TRACK1_SUFFIX).Text(), L"") << "the marker is no key of the suffix";
    EXPECT_TRUE(Dialog().Image()->modified);
    ClickOnPage(IDC_TRACK1_ENTER);
    EXPECT_EQ(suffix[0], 0);

    ClickOnPage(IDC_TRACK3_ENTER);
    EXPECT_EQ(Record().tracks[2].suffixBlock[1], CODE_ENTER);
    const std::wstring keyText = ToWide(SequenceText(std::vector<std::uint8_t>{5}, 0));
    // The reload makes the page work out the option from the bytes alone: a trailing marker
    // becomes the check mark and only the key 5 is left as the caption.
    Reload(1);
    EXPECT_TRUE(Button(IDC_TRACK3_ENTER).IsChecked()) << "the marker is read back as the option";
    EXPECT_EQ(Button(IDC_TRACK3_SUFFIX).Text(), keyText);
}

TEST_F(MsrPage, OposModeRoundTripLeavesTheImageAsApplied) {
    for (const int layout : {1, 2}) {
        SCOPED_TRACE(layout);
        ShowPage([layout](DevConfigData& record) { ReadAllTracks(record, layout, 0xB7); });
        // All tracks are read here, so the rows can be disabled only by the OPOS option and not by
        // a track that is off.
        for (const TrackIds& track : kTrackIds) SetChecked(track.read, true);
        ClickOnPage(IDC_OPOS_MODE);
        for (const TrackIds& track : kTrackIds) {
            EXPECT_FALSE(Button(track.prefix).IsEnabled());
            EXPECT_EQ(Button(track.prefix).Text(), L"");
        }
        ASSERT_TRUE(Page().Apply());
        // In layout 2 the prefix keys come after two flag bytes; in layout 1 they start the block.
        // The suffix has no flags in either layout, so index 0 serves both.
        const std::uint8_t* prefix = layout == 1 ? Record().tracks[1].prefixBlock : Record().tracks[1].prefixBlock + 2;
        EXPECT_EQ(prefix[0], CODE_MSR_SENTINEL);
        EXPECT_EQ(prefix[1], 51);
        EXPECT_EQ(Record().tracks[1].suffixBlock[0], CODE_MSR_SENTINEL);
        EXPECT_EQ(Record().tracks[1].suffixBlock[1], 56);
        const auto applied = RecordBytes(Record());

        // Read back as after a device read: OPOS mode on, the image untouched.
        Dialog().Image()->modified = false;
        // Posted and not sent, so the reload happens only when the messages are pumped on the next
        // line.
        Page().Post(UM_RELOAD_CONFIG, 0, 1);
        win::testing::PumpMessages();
        EXPECT_TRUE(Button(IDC_OPOS_MODE).IsChecked());
        EXPECT_EQ(RecordBytes(Record()), applied);
        EXPECT_FALSE(Dialog().Image()->modified);
        // Applying a page that was just loaded must give the same bytes again, which shows that
        // the framing is not added a second time.
        ASSERT_TRUE(Page().Apply());
        EXPECT_EQ(RecordBytes(Record()), applied);
        EXPECT_FALSE(Dialog().Image()->modified);

        // Switched off, the framing goes and the rows are free again.
        ClickOnPage(IDC_OPOS_MODE);
        EXPECT_TRUE(Button(IDC_TRACK2_PREFIX).IsEnabled());
        EXPECT_EQ(Button(IDC_TRACK2_PREFIX).Text(), L"");
        // The click itself clears the framing in the record, with no apply after it, so the image
        // is marked as changed straight away.
        EXPECT_EQ(prefix[0], 0);
        EXPECT_TRUE(Dialog().Image()->modified);

        // On and applied, then off again without a reload between them.
        ClickOnPage(IDC_OPOS_MODE);
        ASSERT_TRUE(Page().Apply());
        EXPECT_EQ(prefix[0], CODE_MSR_SENTINEL);
        ClickOnPage(IDC_OPOS_MODE);
        EXPECT_EQ(prefix[0], 0);
        EXPECT_EQ(Button(IDC_TRACK2_SUFFIX).Text(), L"");
    }
}

TEST_F(MsrPage, LoadedFileWithOposFramingIsNotChangedByTheLoad) {
    // Filled inside the edit, once all values are set, as the reference for what the page was
    // given to load.
    auto framed = std::make_unique<DevConfigData>();
    ShowPage([&](DevConfigData& record) {
        for (auto& track : record.tracks) {
            // 0xC0 as for a track that is read, plus 4 for a prefix that is present and 2 for a
            // suffix that is present: 0xC6.
            track.prefixBlock[0] = 0xC6;
            track.prefixBlock[2] = CODE_MSR_SENTINEL;
            track.prefixBlock[3] = 47;
            track.suffixBlock[0] = CODE_MSR_SENTINEL;
            track.suffixBlock[1] = 56;
        }
        *framed = record;
    });
    EXPECT_TRUE(Button(IDC_OPOS_MODE).IsChecked());
    EXPECT_EQ(RecordBytes(Record()), RecordBytes(*framed));
    EXPECT_FALSE(Dialog().Image()->modified);
}

TEST_F(MsrPage, UnknownLayoutIsInert) {
    ShowPage([](DevConfigData& record) {
        // Neither 1 nor 2. The page still shows the track flags, but it must not write into a
        // record whose form it does not know.
        record.msrLayout = 9;
        record.tracks[0].prefixBlock[0] = 0xC0;
        record.tracks[0].prefixBlock[2] = 4;
    });
    const auto before = RecordBytes(Record());
    EXPECT_TRUE(Button(IDC_TRACK1_READ).IsChecked()) << "read as layout 2";
    EXPECT_EQ(Button(IDC_TRACK1_PREFIX).Text(), L"");
    // Three ways to change the record are tried: an option list, the Enter box, and the prefix
    // button with its key dialog.
    Choose(IDC_MSR_SOUND_LEVEL, 1);
    ClickOnPage(IDC_TRACK1_ENTER);
    ClickOnPage(IDC_TRACK1_PREFIX);
    // Apply reports success although it writes nothing, so an unknown layout does not block
    // storing the image.
    ASSERT_TRUE(Page().Apply());
    EXPECT_EQ(RecordBytes(Record()), before);
    EXPECT_FALSE(Dialog().Image()->modified);
    EXPECT_TRUE(boxes_.Shown().empty());
}

TEST_F(MsrPage, FirmwareVersionAndDetach) {
    ShowPage();
    const std::wstring version = L"F/W Version: 1.23";
    // Sent and not posted: the call returns only after the page has handled it, so the pointer
    // into the local string is good for long enough.
    Page().Send(UM_SET_FW_VERSION, 0, reinterpret_cast<LPARAM>(version.c_str()));
    EXPECT_EQ(win::CWindow(Page().Item(IDC_FW_VERSION)).Text(), version);
    EXPECT_EQ(Page().FirmwareVersionText(), version);
    // Takes the image away from the page. The version text goes with it, since it described the
    // device of that image.
    Dialog().ClearConfiguration();
    EXPECT_EQ(Page().PageImage(), nullptr);
    EXPECT_EQ(Page().FirmwareVersionText(), L"");
    EXPECT_FALSE(Page().Apply()) << "nothing to apply without an image";
}

// Drives the key definition dialog that a click on a prefix or suffix button
// opens; `drive` returns the button that ends it.
void EditWithKeyDialog(CDlgTabMSR& page, int buttonId, const std::function<int(CDlgKeyDefine&)>& drive) {
    // If the click opened no dialog, the hook and all checks inside it would never run, and the
    // test would pass in silence. This flag prevents that.
    bool opened = false;
    // Must be in place before the click below, because that click returns only after the modal
    // dialog has ended.
    win::testing::ScopedModalRunHook hook([&](win::CDialogBase& dialog) {
        auto* keyDialog = dynamic_cast<CDlgKeyDefine*>(&dialog);
        ASSERT_NE(keyDialog, nullptr);
        opened = true;
        win::testing::PumpMessages();
        const int button = drive(*keyDialog);
        // The hook itself has to end the dialog, so it presses the button that `drive` chose,
        // after the edits are done.
        win::CButton(keyDialog->Item(button)).Click();
        win::testing::PumpMessages();
    });
    win::CButton(page.Item(buttonId)).Click();
    win::testing::PumpMessages();
    EXPECT_TRUE(opened);
}

void AppendSpecialKey(CDlgKeyDefine& dialog, int row) {
    win::CListBox(dialog.Editor().Item(IDC_SPECIAL_KEYS)).SetCurSel(row);
    dialog.Editor().Send(WM_COMMAND, MAKEWPARAM(IDC_APPEND_KEY, BN_CLICKED),
                         reinterpret_cast<LPARAM>(dialog.Editor().Item(IDC_APPEND_KEY)));
}

// Builds the expected caption from key codes, so the tests need not spell out key names, which
// differ by language.
std::wstring KeysText(std::vector<std::uint8_t> codes, int language = 0) {
    return ToWide(SequenceText(codes, language));
}

TEST_F(MsrPage, Layout2PrefixAndSuffixAreEditedInTheKeyDefinitionDialog) {
    ShowPage([](DevConfigData& record) { ReadAllTracks(record, 2, 0); });
    const int firstSpecial = SpecialKeys()[0].code;
    EditWithKeyDialog(Page(), IDC_TRACK1_PREFIX, [](CDlgKeyDefine& dialog) {
        EXPECT_EQ(win::CWindow(dialog.Editor().Item(IDC_SEQUENCE_GROUP)).Text(),
                  L"Virtual Input List for [ MSR Track1, Prefix ]");
        EXPECT_FALSE(win::CWindow(dialog.Item(IDC_TYPE_LAYER)).IsVisible());
        AppendSpecialKey(dialog, 0);
        return IDOK;
    });
    const auto& track = Record().tracks[0];
    EXPECT_EQ(track.prefixBlock[2], firstSpecial);
    EXPECT_EQ(track.prefixBlock[3], 0);
    EXPECT_EQ(track.prefixBlock[0], 0xC0) << "the flags come with the next apply";
    EXPECT_EQ(Button(IDC_TRACK1_PREFIX).Text(), KeysText({static_cast<std::uint8_t>(firstSpecial)}));
    EXPECT_TRUE(Dialog().Image()->modified);

    // Cancel changes nothing.
    Dialog().Image()->modified = false;
    const auto before = RecordBytes(Record());
    EditWithKeyDialog(Page(), IDC_TRACK1_SUFFIX, [](CDlgKeyDefine& dialog) {
        AppendSpecialKey(dialog, 1);
        return IDCANCEL;
    });
    EXPECT_EQ(RecordBytes(Record()), before);
    EXPECT_FALSE(Dialog().Image()->modified);

    // Another key-name language chosen in the editor goes into the image and every caption.
    EditWithKeyDialog(Page(), IDC_TRACK2_SUFFIX, [](CDlgKeyDefine& dialog) {
        win::CComboBox languages(dialog.Editor().Item(IDC_LANGUAGE_COMBO));
        languages.SetCurSel(3);
        dialog.Editor().Send(WM_COMMAND, MAKEWPARAM(IDC_LANGUAGE_COMBO, CBN_SELCHANGE),
                             reinterpret_cast<LPARAM>(languages.Handle()));
        AppendSpecialKey(dialog, 1);
        return IDOK;
    });
    const int language = Record().keyNameLanguage;
    EXPECT_NE(language, 0);
    EXPECT_EQ(Record().tracks[1].suffixBlock[0], SpecialKeys()[1].code);
    EXPECT_EQ(Button(IDC_TRACK1_PREFIX).Text(), KeysText({static_cast<std::uint8_t>(firstSpecial)}, language));
    ASSERT_TRUE(Page().Apply());
    EXPECT_EQ(track.prefixBlock[0], 0xC4);
    EXPECT_EQ(Record().tracks[1].prefixBlock[0], 0xC2);
}

TEST_F(MsrPage, Layout1SuffixEndingWithEnterTurnsTheEnterOptionOn) {
    ShowPage([](DevConfigData& record) { ReadAllTracks(record, 1, 0xB7); });
    const auto first = static_cast<std::uint8_t>(SpecialKeys()[0].code);
    EXPECT_FALSE(Button(IDC_TRACK2_ENTER).IsChecked());
    EditWithKeyDialog(Page(), IDC_TRACK2_SUFFIX, [&](CDlgKeyDefine& dialog) {
        AppendSpecialKey(dialog, 0);
        // The Enter key pressed on the device (scan code 0x1C).
        dialog.Editor().Send(UM_KEY_CAPTURED, 0, KeyCapturedParameter(0x1C, 0, 0, 0));
        // Inside the editor Enter is an ordinary last key. Only on OK does the page read it as the
        // Enter option.
        EXPECT_EQ(dialog.Editor().Codes(), (std::vector<std::uint8_t>{first, CODE_ENTER}));
        return IDOK;
    });
    const auto& suffix = Record().tracks[1].suffixBlock;
    EXPECT_TRUE(Button(IDC_TRACK2_ENTER).IsChecked());
    EXPECT_EQ(suffix[0], first);
    EXPECT_EQ(suffix[1], CODE_ENTER);
    EXPECT_EQ(suffix[2], 0);
    EXPECT_EQ(Button(IDC_TRACK2_SUFFIX).Text(), KeysText({first}));

    // With Enter on, the editor sees the suffix without its marker, and gets it back.
    EditWithKeyDialog(Page(), IDC_TRACK2_SUFFIX, [&](CDlgKeyDefine& dialog) {
        EXPECT_EQ(dialog.Editor().Codes(), std::vector<std::uint8_t>{first});
        return IDCANCEL;
    });
    // The editor was opened without the marker, so Cancel must leave the stored suffix alone and
    // not write back the shorter sequence.
    EXPECT_EQ(suffix[1], CODE_ENTER);
    EXPECT_TRUE(Button(IDC_TRACK2_ENTER).IsChecked());
}

// Pictures of the page for a person to look at: saved when KORVEL_SCREENSHOT_DIR names a folder.
TEST_F(MsrPage, PicturesOfBothLayouts) {
    const char* folder = std::getenv("KORVEL_SCREENSHOT_DIR");
    if (folder == nullptr) GTEST_SKIP() << "KORVEL_SCREENSHOT_DIR is not set";
    for (const int layout : {1, 2}) {
        ShowPage([layout](DevConfigData& record) {
            ReadAllTracks(record, layout, 0xF7);
            record.tracks[0].prefixBlock[layout == 1 ? 0 : 2] = 4;
            record.tracks[0].suffixBlock[0] = 5;
        });
        ClickOnPage(IDC_TRACK1_ENTER);
        ClickOnPage(IDC_CHANGE_FILTERING);
        ::RedrawWindow(Dialog(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        win::testing::PumpMessages();
        const RECT window = Dialog().WindowRect();
        const int width = window.right - window.left;
        const int height = window.bottom - window.top;
        // The DC of the whole screen: the copy takes what is visible at the window's place, so the
        // window must not be covered by another one.
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, width, height, screen, window.left, window.top, SRCCOPY);
        ::SelectObject(memory, old);
        // Save wants the class id of an encoder, not a file type, and this is the PNG encoder of
        // GDI+.
        CLSID png{};
        ::CLSIDFromString(L"{557CF406-1A04-11D3-9A73-0000F81EF32E}", &png);
        // Gives msr-layout1.png and msr-layout2.png, so a later run into the same folder replaces
        // the earlier pictures.
        const std::wstring path = ToWide(FromUtf8(folder)) + L"\\msr-layout" + std::to_wstring(layout) + L".png";
        Gdiplus::Bitmap picture(bitmap, nullptr);
        EXPECT_EQ(picture.Save(path.c_str(), &png, nullptr), Gdiplus::Ok);
        ::DeleteObject(bitmap);
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
    }
}

}  // namespace
}  // namespace korvel::editor
