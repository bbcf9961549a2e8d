#include "AppTexts.h"

namespace korvel::editor {

namespace {

std::u16string Ascii(const char* text) {
    std::u16string result;
    // Going through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would widen
    // to 0xFFE9.
    for (; *text != '\0'; ++text) result.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
    return result;
}

std::u16string Number(long long value) { return Ascii(std::to_string(value).c_str()); }

}  // namespace

std::u16string MessageNotFoundText(int id) { return u"Message ID(" + Number(id) + u") not found error!!"; }

std::u16string ComposeMessageText(const std::optional<std::u16string>& message, int id,
                                  std::u16string_view detailLine) {
    std::u16string text = message ? *message : MessageNotFoundText(id);
    text += u"\r\n";
    text += detailLine;
    return text;
}

std::u16string MessageBoxByIdDetail(std::u16string_view detail, int code) {
    // Only -1 means no code; 0 is still shown, as "(Error Code: 0)".
    if (code == -1) return {};
    return std::u16string(detail) + u" (Error Code: " + Number(code) + u")";
}

// Differs from MessageBoxByIdDetail only for -1, where the detail is kept.
std::u16string ShowMessageDetail(std::u16string_view detail, int code) {
    if (code == -1) return std::u16string(detail);
    return MessageBoxByIdDetail(detail, code);
}

std::u16string BuildVersionText(std::u16string_view title, std::u16string_view version) {
    return std::u16string(title) + u"  Ver. " + std::u16string(version);
}

std::u16string BuildLibraryVersionText(const std::array<std::uint8_t, 4>& version) {
    return u"(QEMP Manager Ver. " + Number(version[0]) + u"." + Number(version[1]) + u"." + Number(version[2]) + u"." +
           Number(version[3]) + u")";
}

std::u16string FormatCaption(std::u16string_view fileName, std::u16string_view modelName, std::u16string_view title,
                             std::u16string_view version) {
    // With both names empty the separator is left out too, so the caption starts with the title.
    const std::u16string_view name = fileName.empty() ? modelName : fileName;
    std::u16string caption;
    if (!name.empty()) {
        caption += name;
        caption += u" - ";
    }
    caption += title;
    caption += u" ";
    caption += version;
    return caption;
}

std::u16string FormatLogLine(const std::tm& localTime, std::u16string_view text) {
    // A stamp with a four-digit year takes 21 characters and the terminator, which fits in 32.
    char stamp[32] = {};
    std::strftime(stamp, sizeof(stamp), "[%Y-%m-%d %H:%M:%S]", &localTime);
    return u" " + Ascii(stamp) + u" " + std::u16string(text);
}

std::u16string WithNameInParentheses(std::u16string_view text, std::u16string_view name) {
    return std::u16string(text) + u" (" + std::u16string(name) + u")";
}

std::u16string FormatWithNumbers(std::u16string_view pattern, std::initializer_list<int> numbers) {
    std::u16string text;
    const int* next = numbers.begin();
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        if (next != numbers.end() && pattern.substr(at, 2) == u"%d") {
            text += Number(*next++);
            ++at;
        } else {
            text += pattern[at];
        }
    }
    return text;
}

}  // namespace korvel::editor
