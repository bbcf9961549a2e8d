// "Global Sound Volume Setting": one sound level for every key of a key page.
#pragma once

#include <windows.h>

#include <optional>

#include "Dialog.h"

namespace korvel::editor {

class CDlgGlobalVolume : public win::CDialogBase {
public:
    // `commonVolume` is the page's common key volume 0-3, or -1 when its keys
    // have none (then the global sound control starts off, at level Mute).
    explicit CDlgGlobalVolume(int commonVolume);

    // Runs the dialog; nullopt on Cancel, else the level to apply to every key
    // (0-3), or -1 when the global sound control was switched off.
    static std::optional<int> Ask(HWND owner, int commonVolume);

    int VolumeLevel() const { return volumeLevel_; }
    bool UseGlobalSoundControl() const { return useGlobalSoundControl_; }
    // The level to apply: the volume level when the control is on, else -1.
    int Result() const { return useGlobalSoundControl_ ? volumeLevel_ : -1; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnOK() override;

private:
    void ValuesToControls() const;
    void ControlsToValues();
    void EnableVolumeLevels() const;

    int volumeLevel_ = 0;
    bool useGlobalSoundControl_ = false;
};

}  // namespace korvel::editor
