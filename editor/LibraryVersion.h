// The device library's version as the About box shows it.
#pragma once

#include <string>

namespace korvel {
class DeviceLibrary;
}

namespace korvel::editor {

// "(QEMP Manager Ver. a.b.c.d)" from the four bytes the library writes; the
// call's result is not examined, so an unfilled buffer reads 0.0.0.0, as does
// a missing library.
std::wstring BuildLibraryVersionText(DeviceLibrary* library);

}  // namespace korvel::editor
