// The firmware export dialog's texts and rules, kept out of its window
// procedure. Portable and plain.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace korvel::editor {

// "<model>_<YYYYMMDD-HHMMSS>.bin" with every "/" turned into ",".
std::u16string ProposedFirmwareName(std::u16string_view modelName, const std::tm& localTime);
// A target without a "." anywhere gets ".bin".
std::u16string TargetWithExtension(std::u16string_view path);
// White space off both ends.
std::u16string TrimmedPath(std::u16string_view path);
// "(65.54 KB)" for 65536 bytes.
std::u16string SourceSizeText(std::uintmax_t bytes);
// "0x0702": the functions byte, then the family's device id.
std::u16string DeviceIdText(std::uint8_t functions, std::uint8_t deviceId);
// OK needs both paths and at least one part.
bool CanExportFirmware(std::u16string_view source, std::u16string_view target, bool anyPart);

}  // namespace korvel::editor
