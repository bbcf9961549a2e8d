/*
 * Gives the device library's version line and its simulated mark: four zeroed bytes go to
 * GetVersion, a formatter makes them text, and the mark is added last.
 */
#include "LibraryVersion.h"

#include <array>
#include <cstdint>

#include "AppTexts.h"
#include "DeviceLibrary.h"
#include "ResourceModule.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

std::wstring BuildLibraryVersionText(DeviceLibrary* library) {
    std::array<std::uint8_t, 4> version{};
    if (library != nullptr) library->GetVersion(version.data());
    // The inner call takes the byte array, so it is another overload.
    return WithSimulatedMark(ToWide(BuildLibraryVersionText(version)), library);
}

std::wstring WithSimulatedMark(std::wstring text, const DeviceLibrary* library) {
    if (library == nullptr || !library->IsSimulated()) return text;
    return text + L" " + win::LoadStringOrProgramText(IDS_SIMULATED_KEYBOARD);
}

}  // namespace korvel::editor
