// The device library as the About box, the main window and the transfer
// dialog name it.
#pragma once

#include <string>

namespace korvel {
class DeviceLibrary;
}

namespace korvel::editor {

// "(QEMP Manager Ver. a.b.c.d)" from the four bytes the library writes; the
// call's result is not examined, so an unfilled buffer reads 0.0.0.0, as does
// a missing library. Our simulated keyboard's is marked as such.
std::wstring BuildLibraryVersionText(DeviceLibrary* library);

// `text` with " (simulated keyboard)" appended when `library` is our
// simulated keyboard; otherwise as it stands.
std::wstring WithSimulatedMark(std::wstring text, const DeviceLibrary* library);

}  // namespace korvel::editor
