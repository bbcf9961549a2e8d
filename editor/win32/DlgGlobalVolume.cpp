#include "DlgGlobalVolume.h"

#include <iterator>

#include "Controls.h"
#include "Localize.h"
#include "ResourceModule.h"
#include "resource.h"

namespace korvel::editor {

namespace {
constexpr int kLevelButtons[] = {IDC_VOLUME_MUTE, IDC_VOLUME_LOW, IDC_VOLUME_MIDDLE, IDC_VOLUME_HIGH};
constexpr int kLevelCount = static_cast<int>(std::size(kLevelButtons));
}  // namespace

CDlgGlobalVolume::CDlgGlobalVolume(int commonVolume) : win::CDialogBase(IDD_GLOBAL_VOLUME) {
    // A level the radio group cannot show counts as "no common volume".
    if (commonVolume >= 0 && commonVolume < kLevelCount) {
        useGlobalSoundControl_ = true;
        volumeLevel_ = commonVolume;
    }
}

std::optional<int> CDlgGlobalVolume::Ask(HWND owner, int commonVolume) {
    CDlgGlobalVolume dialog(commonVolume);
    if (dialog.DoModal(owner) != IDOK) return std::nullopt;
    return dialog.Result();
}

BOOL CDlgGlobalVolume::OnInitDialog() {
    ValuesToControls();
    SetText(ApplicationTitle() + L" - " + win::LoadStringOrEmpty(IDS_TIP_GLOBAL_VOLUME));
    EnableVolumeLevels();
    LocalizeDialogControls(hwnd_);
    return TRUE;
}

bool CDlgGlobalVolume::OnCommand(int id, int code, HWND control) {
    if (id == IDC_USE_GLOBAL_SOUND && code == BN_CLICKED) {
        // Reads the check box first, because EnableVolumeLevels goes by the member and not by the
        // control.
        ControlsToValues();
        EnableVolumeLevels();
        return true;
    }
    return win::CDialogBase::OnCommand(id, code, control);
}

void CDlgGlobalVolume::OnOK() {
    ControlsToValues();
    win::CDialogBase::OnOK();
}

// CheckRadioButton clears the ids from the first to the last, so the four ids must run without
// foreign ones between.
void CDlgGlobalVolume::ValuesToControls() const {
    ::CheckRadioButton(hwnd_, kLevelButtons[0], kLevelButtons[kLevelCount - 1], kLevelButtons[volumeLevel_]);
    win::CButton(Item(IDC_USE_GLOBAL_SOUND)).SetCheck(useGlobalSoundControl_);
}

// Without a checked button the level keeps its old value.
void CDlgGlobalVolume::ControlsToValues() {
    for (int level = 0; level < kLevelCount; ++level) {
        if (win::CButton(Item(kLevelButtons[level])).IsChecked()) volumeLevel_ = level;
    }
    useGlobalSoundControl_ = win::CButton(Item(IDC_USE_GLOBAL_SOUND)).IsChecked();
}

void CDlgGlobalVolume::EnableVolumeLevels() const {
    for (int id : kLevelButtons) EnableItem(id, useGlobalSoundControl_);
}

}  // namespace korvel::editor
