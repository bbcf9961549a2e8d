// "Save as binary...": patches the image's parts into a copy of a device
// firmware file (the hidden command of the main window).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "CPOSDevice.h"
#include "Dialog.h"

namespace korvel {
class CDevConfig;
class DeviceLibrary;
}  // namespace korvel

namespace korvel::editor {

class CDlgSaveBin : public win::CDialogBase {
public:
    // The channel only builds the device-memory images; it never opens.
    CDlgSaveBin(CDevConfig* image, DeviceLibrary& library);

    std::uint8_t Functions() const { return functions_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;
    void OnOK() override;

private:
    void UpdateEnabling() const;
    void ShowDeviceId() const;
    void OnFunctionsChanged();
    void Browse(bool source);
    void ShowSourceSize() const;
    bool IsChecked(int id) const;

    CDevConfig* image_;
    CPOSDevice channel_;
    std::uint8_t functions_ = 0;
    std::uint8_t deviceId_ = 0;
};

}  // namespace korvel::editor
