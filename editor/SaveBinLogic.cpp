/*
 * Small stateless helpers that turn the export's inputs into names and labels. Numbers and times
 * are formatted in narrow buffers by the C library, then widened by FromAscii.
 */
#include "SaveBinLogic.h"

#include <algorithm>
#include <cstdio>

namespace korvel::editor {

namespace {

std::u16string FromAscii(const char* text) {
    std::u16string result;
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended where char is
    // signed: 0xE9 would otherwise become 0xFFE9.
    for (; *text != '\0'; ++text) result.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return result;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

std::u16string ProposedFirmwareName(std::u16string_view modelName, const std::tm& localTime) {
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &localTime);
    std::u16string name = std::u16string(modelName) + u"_" + FromAscii(stamp) + u".bin";
    std::replace(name.begin(), name.end(), u'/', u',');
    return name;
}

std::u16string TargetWithExtension(std::u16string_view path) {
    std::u16string target(path);
    if (target.find(u'.') == std::u16string::npos) target += u".bin";
    return target;
}

std::u16string TrimmedPath(std::u16string_view path) {
    while (!path.empty() && IsBlank(path.front())) path.remove_prefix(1);
    while (!path.empty() && IsBlank(path.back())) path.remove_suffix(1);
    return std::u16string(path);
}

std::u16string SourceSizeText(std::uintmax_t bytes) {
    char text[48] = {};
    // A KB is 1000 bytes here, so 65536 bytes show as 65.54 and not 64.00.
    std::snprintf(text, sizeof(text), "(%.2f KB)", static_cast<double>(bytes) / 1000.0);
    return FromAscii(text);
}

std::u16string DeviceIdText(std::uint8_t functions, std::uint8_t deviceId) {
    char text[16] = {};
    // The functions byte becomes the high byte: 7 and 2 give 7 * 256 + 2 = 1794, which is 0x0702.
    std::snprintf(text, sizeof(text), "0x%04X", functions * 256u + deviceId);
    return FromAscii(text);
}

bool CanExportFirmware(std::u16string_view source, std::u16string_view target, bool anyPart) {
    return !source.empty() && !target.empty() && anyPart;
}

}  // namespace korvel::editor
