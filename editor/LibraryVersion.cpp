/*
 * Asks the device library for four version bytes, zeroed beforehand, and has the byte-array
 * overload turn them into text.
 */
#include "LibraryVersion.h"

#include <array>
#include <cstdint>

#include "AppTexts.h"
#include "DeviceLibrary.h"
#include "WideText.h"

namespace korvel::editor {

std::wstring BuildLibraryVersionText(DeviceLibrary* library) {
    std::array<std::uint8_t, 4> version{};
    if (library != nullptr) library->GetVersion(version.data());
    return ToWide(BuildLibraryVersionText(version));
}

}  // namespace korvel::editor
