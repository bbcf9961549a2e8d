#include "DlgTabMSR.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <limits>
#include <vector>

#include "Controls.h"
#include "DlgKeyDefine.h"
#include "Localize.h"
#include "Messages.h"
#include "Prompts.h"
#include "ResourceModule.h"
#include "SequenceButton.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {

// The controls of one track, in track order.
struct TrackControls {
    int read;
    int enter;
    int prefix;
    int suffix;
    int rowLabel;
    // From here on are the filtering controls, which ShowFilteringControls enables or disables as
    // one group.
    int filterLabel;
    int startLabel;
    int start;
    int lengthLabel;
    int length;
};
constexpr std::array<TrackControls, kMsrTrackCount> kTracks = {{
    {IDC_TRACK1_READ, IDC_TRACK1_ENTER, IDC_TRACK1_PREFIX, IDC_TRACK1_SUFFIX, IDC_TRACK1_ROW_LABEL,
     IDC_TRACK1_FILTER_LABEL, IDC_TRACK1_START_LABEL, IDC_TRACK1_START, IDC_TRACK1_LENGTH_LABEL, IDC_TRACK1_LENGTH},
    {IDC_TRACK2_READ, IDC_TRACK2_ENTER, IDC_TRACK2_PREFIX, IDC_TRACK2_SUFFIX, IDC_TRACK2_ROW_LABEL,
     IDC_TRACK2_FILTER_LABEL, IDC_TRACK2_START_LABEL, IDC_TRACK2_START, IDC_TRACK2_LENGTH_LABEL, IDC_TRACK2_LENGTH},
    {IDC_TRACK3_READ, IDC_TRACK3_ENTER, IDC_TRACK3_PREFIX, IDC_TRACK3_SUFFIX, IDC_TRACK3_ROW_LABEL,
     IDC_TRACK3_FILTER_LABEL, IDC_TRACK3_START_LABEL, IDC_TRACK3_START, IDC_TRACK3_LENGTH_LABEL, IDC_TRACK3_LENGTH},
}};

// The key definition dialog offers what its kind allows; the MSR kinds only sequences.
constexpr int kAllFunctionTypes = 255;

// A list entry's text is a string of the resources, or the digits of a
// reading order, which read the same in every language.
struct ListEntry {
    // Left at 0 where digits is set, since FillList then does not load a string.
    UINT textId;
    const wchar_t* digits;
    // Read back for the reader type only. The other two lists store the selected index, so their
    // data has to equal the entry's position.
    int data;
};
// Each track adds one bit: 1 for track 1, 2 for track 2, 4 for track 3, so tracks 2 and 3 give 6.
// Refresh selects an entry by its position in kReaderTypes, so both tables must keep the same
// order.
constexpr ListEntry kReaderTypeEntries[] = {{IDS_READER_TRACK_2, nullptr, 2},
                                            {IDS_READER_TRACK_1_2, nullptr, 3},
                                            {IDS_READER_TRACK_2_3, nullptr, 6},
                                            {IDS_READER_TRACK_1_2_3, nullptr, 7}};
constexpr ListEntry kReadingSequenceEntries[] = {
    {0, L"1-2-3", 0}, {0, L"3-2-1", 1}, {0, L"2-1-3", 2}, {0, L"2-3-1", 3}};
constexpr ListEntry kSoundLevelEntries[] = {{IDS_SOUND_MUTE, nullptr, 0},
                                            {IDS_SOUND_LOW, nullptr, 1},
                                            {IDS_SOUND_MIDDLE, nullptr, 2},
                                            {IDS_SOUND_HIGH, nullptr, 3}};

template <size_t N>
void FillList(win::CComboBox combo, const ListEntry (&entries)[N]) {
    // Emptying first lets a list be filled again without duplicate entries.
    combo.ResetContent();
    for (const ListEntry& entry : entries) {
        const std::wstring text = entry.digits != nullptr ? entry.digits : win::LoadStringOrEmpty(entry.textId);
        combo.SetItemData(combo.AddString(text), entry.data);
    }
    combo.SetCurSel(0);
}

// The digits of an edit box as a number; more than fit count as too large.
unsigned EditNumber(const std::wstring& text) {
    // Reading stops at the first character that is not a digit: "12a" gives 12, and an empty box
    // gives 0.
    unsigned value = 0;
    for (const wchar_t c : text) {
        if (!std::iswdigit(c)) break;
        const unsigned digit = static_cast<unsigned>(c - L'0');
        // Tested before multiplying, because unsigned arithmetic would wrap to a small number that
        // might pass the range check. With 32 bits, 429496729 followed by 5 still fits as
        // 4294967295; followed by 6 the limit is 429496728, so the maximum is returned.
        if (value > (std::numeric_limits<unsigned>::max() - digit) / 10) return std::numeric_limits<unsigned>::max();
        value = value * 10 + digit;
    }
    return value;
}

// A combo box without a selection reports -1, which would be no valid setting or item index; it
// counts as the first entry.
int SelectedIndex(win::CComboBox combo) { return std::max(combo.GetCurSel(), 0); }

}  // namespace

CDlgTabMSR::CDlgTabMSR() : CConfigPage(IDD_TAB_MSR) {}

std::wstring CDlgTabMSR::TabText() const { return win::LoadStringOrEmpty(IDS_MSR); }

void CDlgTabMSR::SetPageImage(CDevConfig* image) {
    if (image != nullptr) {
        Attach(image);
    } else {
        Detach();
    }
}

BOOL CDlgTabMSR::OnInitDialog() {
    for (const TrackControls& track : kTracks) {
        MakeSequenceButton(Item(track.prefix));
        MakeSequenceButton(Item(track.suffix));
    }
    // The lists need their entries before ValuesToControls and Refresh can select one. An image
    // may have been attached before the window existed, and its values reach the controls here.
    FillOptionLists();
    ValuesToControls();
    Refresh();
    LocalizeDialogControls(hwnd_);
    scrollArea_.Attach(hwnd_);
    return TRUE;
}

void CDlgTabMSR::FillOptionLists() {
    FillList(win::CComboBox(Item(IDC_READER_TYPE)), kReaderTypeEntries);
    FillList(win::CComboBox(Item(IDC_READING_SEQUENCE)), kReadingSequenceEntries);
    FillList(win::CComboBox(Item(IDC_MSR_SOUND_LEVEL)), kSoundLevelEntries);
}

MsrLayoutKind CDlgTabMSR::Layout() const {
    // Without an image the layout is Unknown, so Refresh shows the same controls as for layouts
    // other than Layout 1.
    return image_ != nullptr ? MsrLayoutOf(image_->Data()) : MsrLayoutKind::Unknown;
}

// ---- The image ------------------------------------------------------------------

void CDlgTabMSR::Attach(CDevConfig* image) {
    // With a null image Load returns at once and these fresh values stay. Otherwise Load replaces
    // them, and changeFiltering is the one value it first hands to LoadMsrSettings.
    image_ = image;
    redetect_ = true;
    values_ = MsrSettingsValues{};
    values_.readerType = kReaderTypeAllTracks;
    Load();
}

void CDlgTabMSR::Detach() {
    image_ = nullptr;
    oposFromTrack_ = kMsrTrackCount;
    firmwareVersion_.clear();
    if (hwnd_ != nullptr) SetItemText(IDC_FW_VERSION, firmwareVersion_);
}

void CDlgTabMSR::Load() {
    if (image_ == nullptr) return;
    // The current filtering choice goes in with the image, so a reload can take it into account.
    // The redetect request is used up by this one call.
    const MsrLoad load = LoadMsrSettings(image_->Data(), redetect_, values_.changeFiltering);
    redetect_ = false;
    values_ = load.values;
    // The baseline for Apply, which writes the settings when values_ differs from it.
    loaded_ = values_;
    sequencesEdited_ = false;
    oposFromTrack_ = load.oposFromTrack;
    // Before the window exists the values just wait; OnInitDialog shows them.
    if (hwnd_ == nullptr) return;
    ValuesToControls();
    Refresh();
}

// False means there is no image or a filtering value is out of range, which the user has then been
// told. True also covers the case where nothing needed writing.
bool CDlgTabMSR::Apply() {
    if (image_ == nullptr) return false;
    // Picks up text still being typed, which has caused no event that stores it.
    if (hwnd_ != nullptr) ControlsToValues();
    if (values_.changeFiltering && !ValidateFiltering()) return false;
    // An untouched page leaves the image byte for byte as it came.
    if (values_ != loaded_ || sequencesEdited_) {
        ApplyMsrSettings(*image_, values_);
        // OPOS mode now frames every track; switching it off clears them all.
        oposFromTrack_ = values_.oposMode ? 0 : kMsrTrackCount;
    }
    redetect_ = true;
    if (Layout() == MsrLayoutKind::Layout1 && hwnd_ != nullptr) Refresh();
    // Copied after Refresh, which normalizes values_; an earlier copy could differ from it and
    // make an untouched page look edited at the next Apply.
    loaded_ = values_;
    sequencesEdited_ = false;
    return true;
}

// Shows the message and moves the focus itself, so a caller just has to stop on false.
bool CDlgTabMSR::ValidateFiltering() {
    const std::optional<MsrRangeError> error = ValidateMsrFiltering(values_);
    if (!error) return true;
    ReportOutOfRange(*error);
    return false;
}

void CDlgTabMSR::ReportOutOfRange(MsrRangeError field) {
    // Raised before the message box opens, because the box runs its own message loop and may
    // deliver a focus check posted earlier. That check then sees a newer count and stays quiet.
    ++rangeReports_;
    const TrackControls& track = kTracks[static_cast<size_t>(field.track)];
    const UINT message = field.isLength ? IDS_LENGTH_RANGE : IDS_START_POSITION_RANGE;
    win::ShowMessageBox(hwnd_, MessageTextOrNotFound(message), BuildVersionText(), MB_ICONINFORMATION | MB_OK);
    win::CEdit edit(Item(field.isLength ? track.length : track.start));
    // Selects the whole text, so the next typing replaces the rejected number.
    edit.SetSel(0, -1);
    edit.ScrollCaret();
    // The box the focus leaves now was not left by the user.
    refocusing_ = true;
    ::SetFocus(edit);
    // SetFocus sends the focus notifications before it returns, so the flag covers exactly this
    // move.
    refocusing_ = false;
}

// Gives the track and whether the control is its length or its start box. The empty result for
// other controls also serves OnCommand as the test for a filtering box.
std::optional<MsrRangeError> CDlgTabMSR::FilteringField(int id) {
    for (int t = 0; t < kMsrTrackCount; ++t) {
        const TrackControls& track = kTracks[static_cast<size_t>(t)];
        if (id == track.start) return MsrRangeError{false, t};
        if (id == track.length) return MsrRangeError{true, t};
    }
    return std::nullopt;
}

// Handles the check posted when a box lost the focus; reportsWhenLeft is rangeReports_ as it was
// then. If the user leaves a bad box by saving, the check carries, say, 4, the save reports and
// raises the count to 5, and the check is dropped.
void CDlgTabMSR::OnFilteringFieldLeft(int id, int reportsWhenLeft) {
    // A save, a write or a page switch has told the user since: once is enough.
    const std::optional<MsrRangeError> field = FilteringField(id);
    if (!field || image_ == nullptr || reportsWhenLeft != rangeReports_) return;
    ControlsToValues();
    // All controls were read, but just the box that was left is judged, so the user is not stopped
    // over one not yet visited.
    if (values_.changeFiltering && !MsrFilteringValueFits(values_, *field)) ReportOutOfRange(*field);
}

// ---- Values and controls --------------------------------------------------------------

void CDlgTabMSR::ValuesToControls() {
    win::CButton(Item(IDC_OPOS_MODE)).SetCheck(values_.oposMode != 0);
    win::CButton(Item(IDC_SOUND_OFF)).SetCheck(values_.soundOn == 0);
    win::CButton(Item(IDC_SOUND_ON)).SetCheck(values_.soundOn != 0);
    win::CButton(Item(IDC_REVERSE_OFF)).SetCheck(values_.reverseReading == 0);
    win::CButton(Item(IDC_REVERSE_ON)).SetCheck(values_.reverseReading != 0);
    win::CComboBox(Item(IDC_READING_SEQUENCE)).SetCurSel(values_.readingSequence);
    win::CComboBox(Item(IDC_MSR_SOUND_LEVEL)).SetCurSel(values_.soundLevel);
    win::CButton(Item(IDC_CHANGE_FILTERING)).SetCheck(values_.changeFiltering != 0);
    for (int t = 0; t < kMsrTrackCount; ++t) {
        const TrackControls& track = kTracks[static_cast<size_t>(t)];
        win::CButton(Item(track.read)).SetCheck(values_.trackRead[t] != 0);
        win::CButton(Item(track.enter)).SetCheck(values_.enterAfter[t] != 0);
        SetItemText(track.start, std::to_wstring(values_.start[t]));
        SetItemText(track.length, std::to_wstring(values_.length[t]));
    }
    SetItemText(IDC_FW_VERSION, firmwareVersion_);
}

void CDlgTabMSR::ControlsToValues() {
    values_.oposMode = win::CButton(Item(IDC_OPOS_MODE)).IsChecked();
    values_.soundOn = win::CButton(Item(IDC_SOUND_ON)).IsChecked();
    values_.reverseReading = win::CButton(Item(IDC_REVERSE_ON)).IsChecked();
    values_.readingSequence = SelectedIndex(win::CComboBox(Item(IDC_READING_SEQUENCE)));
    values_.soundLevel = SelectedIndex(win::CComboBox(Item(IDC_MSR_SOUND_LEVEL)));
    win::CComboBox readerType(Item(IDC_READER_TYPE));
    values_.readerType = static_cast<int>(readerType.GetItemData(SelectedIndex(readerType)));
    values_.changeFiltering = win::CButton(Item(IDC_CHANGE_FILTERING)).IsChecked();
    for (int t = 0; t < kMsrTrackCount; ++t) {
        const TrackControls& track = kTracks[static_cast<size_t>(t)];
        values_.trackRead[t] = win::CButton(Item(track.read)).IsChecked();
        values_.enterAfter[t] = win::CButton(Item(track.enter)).IsChecked();
        values_.start[t] = EditNumber(ItemText(track.start));
        values_.length[t] = EditNumber(ItemText(track.length));
    }
}

void CDlgTabMSR::Refresh() {
    NormalizeMsrSettings(values_);
    win::CComboBox readerType(Item(IDC_READER_TYPE));
    const auto type = std::find(kReaderTypes.begin(), kReaderTypes.end(), values_.readerType);
    readerType.SetCurSel(static_cast<int>(type - kReaderTypes.begin()));

    for (int t = 0; t < kMsrTrackCount; ++t) {
        const TrackControls& track = kTracks[static_cast<size_t>(t)];
        win::CButton read(Item(track.read));
        read.Enable(TrackInReaderType(values_, t));
        read.SetCheck(values_.trackRead[t] != 0);
        const bool rowEnabled = TrackRowEnabled(values_, t);
        for (int id : {track.prefix, track.suffix, track.enter, track.rowLabel}) EnableItem(id, rowEnabled);
        win::CButton enter(Item(track.enter));
        enter.SetCheck(values_.enterAfter[t] != 0);
        enter.Show(true);
    }
    RebuildCaptions();

    const bool layout1 = Layout() == MsrLayoutKind::Layout1;
    win::CComboBox sequence(Item(IDC_READING_SEQUENCE));
    sequence.Enable(!layout1);
    sequence.SetCurSel(layout1 ? 0 : values_.readingSequence);

    for (int id : {IDC_SOUND_OFF, IDC_SOUND_ON}) {
        ShowItem(id, layout1);
        EnableItem(id, layout1);
    }
    win::CComboBox soundLevel(Item(IDC_MSR_SOUND_LEVEL));
    soundLevel.Show(!layout1);
    soundLevel.Enable(!layout1);
    soundLevel.SetCurSel(values_.soundLevel);

    const bool reverseUsable = !layout1 && !values_.oposMode;
    win::CButton reverseOn(Item(IDC_REVERSE_ON));
    win::CButton reverseOff(Item(IDC_REVERSE_OFF));
    reverseOn.Enable(reverseUsable);
    reverseOff.Enable(reverseUsable);
    reverseOn.SetCheck(!layout1 && values_.reverseReading != 0);
    reverseOff.SetCheck(!layout1 && values_.reverseReading == 0);

    ShowFilteringControls();
}

void CDlgTabMSR::ShowFilteringControls() {
    const bool enabled = values_.changeFiltering != 0;
    for (const TrackControls& track : kTracks) {
        for (int id : {track.filterLabel, track.startLabel, track.start, track.lengthLabel, track.length}) {
            EnableItem(id, enabled);
            ShowItem(id, true);
        }
    }
    ShowItem(IDC_CHANGE_FILTERING, true);
    ShowItem(IDC_FILTER_GROUP, true);
}

void CDlgTabMSR::RebuildCaptions() {
    for (int t = 0; t < kMsrTrackCount; ++t) {
        const TrackControls& track = kTracks[static_cast<size_t>(t)];
        const bool shown = image_ != nullptr && TrackRowEnabled(values_, t);
        const int language = image_ != nullptr ? image_->Data().keyNameLanguage : 0;
        SetItemText(track.prefix, shown ? ToWide(MsrPrefixCaption(image_->Data(), t, language)) : L"");
        SetItemText(track.suffix, shown ? ToWide(MsrSuffixCaption(image_->Data(), t, language)) : L"");
    }
}

// ---- Control events --------------------------------------------------------------------

void CDlgTabMSR::OnEnterClicked(int track) {
    ControlsToValues();
    // In other layouts the tick just waits in values_ for Apply. In Layout 1 Enter is a code in
    // the suffix itself, so the image is edited at once.
    if (image_ == nullptr || Layout() != MsrLayoutKind::Layout1) return;
    // Created before the edit, so that MarkIfChanged can tell whether the image differs
    // afterwards.
    const ImageChangeWatch watch(*image_);
    auto& suffix = image_->Data().tracks[track].suffixBlock;
    if (values_.enterAfter[track]) {
        AppendEnterMarker(suffix);
    } else {
        RemoveEnterMarker(suffix);
    }
    if (!watch.MarkIfChanged(*image_)) return;
    // The edit is not part of values_, so without this flag Apply could find nothing changed and
    // skip its write.
    sequencesEdited_ = true;
    NotifyEdited(EditKind::PageSettings);
}

void CDlgTabMSR::OnOposModeClicked() {
    ControlsToValues();
    // Reverse reading cannot be combined with OPOS mode; Refresh disables its buttons for the same
    // reason.
    if (values_.oposMode) values_.reverseReading = 0;
    // The rows of the tracks where OPOS mode was found come back empty.
    if (!values_.oposMode && image_ != nullptr && oposFromTrack_ < kMsrTrackCount) {
        const ImageChangeWatch watch(*image_);
        ClearDetectedOposFraming(*image_, oposFromTrack_);
        // Clearing happens once. Otherwise another click on the box could wipe sequences entered
        // since.
        oposFromTrack_ = kMsrTrackCount;
        sequencesEdited_ = true;
        if (watch.MarkIfChanged(*image_)) NotifyEdited(EditKind::PageSettings);
    }
    Refresh();
}

void CDlgTabMSR::EditSequence(int track, bool suffix) {
    EditingSession* session = SessionFor(image_);
    if (session == nullptr) return;
    ControlsToValues();
    const MsrEditBuffer buffer = MsrSequenceBuffer(image_->Data(), track, suffix);
    if (buffer.bytes.empty()) return;
    // The dialog edits a copy; the session stores what it returns.
    std::vector<std::uint8_t> codes(buffer.bytes.begin(), buffer.bytes.end());
    // Layout 1 keeps Enter as the last code of the suffix; the editor shows the suffix without it.
    const bool enterMarker = suffix && Layout() == MsrLayoutKind::Layout1;
    if (enterMarker && values_.enterAfter[track]) RemoveEnterMarker(codes);

    CDlgKeyDefine dialog(hwnd_, buffer.kind, track, suffix ? 1 : 0, codes.data(), static_cast<int>(codes.size()),
                         image_->Data().keyNameLanguage, 0, kAllFunctionTypes);
    if (dialog.DoModal() != IDOK) return;
    if (enterMarker && !values_.enterAfter[track] && HasEnterMarker(codes)) {
        values_.enterAfter[track] = 1;
        win::CButton(Item(kTracks[static_cast<size_t>(track)].enter)).SetCheck(true);
        RemoveEnterMarker(codes);
    }
    if (enterMarker && values_.enterAfter[track]) AppendEnterMarker(codes);
    const KeyStoreResult stored = session->DefineMsrSequence(track, suffix, codes, dialog.KeyboardLanguage());
    if (stored.languageChanged) ::PostMessageW(::GetAncestor(hwnd_, GA_ROOT), UM_LANGUAGE_CHANGED, 0, 0);
    RebuildCaptions();
    if (stored.changed) sequencesEdited_ = true;
}

void CDlgTabMSR::NotifyEdited(EditKind kind) const {
    // The page changed the image at once (an Enter marker, OPOS framing
    // cleared); values reach it only on Apply.
    if (EditingSession* session = SessionFor(image_)) session->Record({kind, {PageKind::Msr, -1}});
}

bool CDlgTabMSR::OnCommand(int id, int code, HWND control) {
    if (code == EN_KILLFOCUS && FilteringField(id) && !refocusing_) {
        // Checked once the focus has settled where the user took it.
        Post(UM_FILTERING_FIELD_LEFT, static_cast<WPARAM>(id), rangeReports_);
        return true;
    }
    for (int t = 0; t < kMsrTrackCount; ++t) {
        const TrackControls& track = kTracks[static_cast<size_t>(t)];
        if (code != BN_CLICKED) break;
        if (id == track.read) {
            // Reads the new tick before Refresh, which would otherwise set the box back to the old
            // value.
            ControlsToValues();
            Refresh();
            return true;
        }
        if (id == track.enter) {
            OnEnterClicked(t);
            return true;
        }
        if (id == track.prefix || id == track.suffix) {
            EditSequence(t, id == track.suffix);
            return true;
        }
    }
    switch (id) {
    case IDC_OPOS_MODE:
        if (code == BN_CLICKED) OnOposModeClicked();
        return true;
    case IDC_READER_TYPE:
        if (code != CBN_SELCHANGE) return true;
        ControlsToValues();
        Refresh();
        return true;
    case IDC_READING_SEQUENCE:
    case IDC_MSR_SOUND_LEVEL:
    case IDC_REVERSE_ON:
    case IDC_REVERSE_OFF:
        // No other control depends on these settings, so storing them is enough.
        if (code == CBN_SELCHANGE || code == BN_CLICKED) ControlsToValues();
        return true;
    case IDC_CHANGE_FILTERING:
        if (code != BN_CLICKED) return true;
        ControlsToValues();
        // Only the filtering group depends on this box, so a full Refresh is not needed.
        ShowFilteringControls();
        return true;
    default: return win::CDialogBase::OnCommand(id, code, control);
    }
}

bool CDlgTabMSR::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    result = 0;
    if (scrollArea_.OnMessage(msg, wp, lp)) return true;
    switch (msg) {
    case UM_RELOAD_CONFIG:
        if (lp == 1) redetect_ = true;
        Load();
        return true;
    case UM_LANGUAGE_CHANGED: RebuildCaptions(); return true;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (item.CtlType != ODT_BUTTON) return false;
        DrawSequenceButton(item);
        result = TRUE;
        return true;
    }
    case UM_FILTERING_FIELD_LEFT: OnFilteringFieldLeft(static_cast<int>(wp), static_cast<int>(lp)); return true;
    case UM_SET_FW_VERSION:
        // Only the text changes: values typed but not yet applied stay in their boxes.
        firmwareVersion_ = lp != 0 ? reinterpret_cast<const wchar_t*>(lp) : L"";
        SetItemText(IDC_FW_VERSION, firmwareVersion_);
        return true;
    default: return false;
    }
}

bool CDlgTabMSR::PreTranslateMessage(MSG& msg) { return IsEnterOrEscape(msg, false); }

}  // namespace korvel::editor
