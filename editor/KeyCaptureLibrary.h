// The device library whose key events the virtual input editor captures. The
// main window names its library here when it is made, so that the key
// definition dialog, opened from any page, reaches the same device.
#pragma once

namespace korvel {
class DeviceLibrary;
}

namespace korvel::editor {

// Null until a library is set: the editor then captures nothing.
DeviceLibrary* KeyCaptureLibrary();
void SetKeyCaptureLibrary(DeviceLibrary* library);

}  // namespace korvel::editor
