#include "DcnCommand.h"

#include <cstdio>

#include "DcnConnection.h"

namespace korvel {
namespace {

constexpr std::string_view kPrefix = "[DCN_COMMAND::";
// Nine digits give at most 999999999, which fits a 32-bit int; ten could pass 2147483647.
constexpr std::size_t kMaxNumberField = 9;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// atoi on a field of at most nine characters, so it cannot overflow.
int FieldToInt(std::string_view field) {
    std::size_t at = 0;
    while (at < field.size() && IsBlank(field[at])) ++at;
    bool negative = false;
    // At most one sign is taken: "+-5" stops at the minus and gives 0.
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) negative = field[at++] == '-';
    int value = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at) value = value * 10 + (field[at] - '0');
    return negative ? -value : value;
}

}  // namespace

std::string FormatDcnCommand(int id, int parameter) {
    // The longest text is 14 characters of prefix, two numbers of up to 11 and two separators, 38
    // in all, plus the terminator.
    char text[40];
    const int length = std::snprintf(text, sizeof text, "[DCN_COMMAND::%d@%d]", id, parameter);
    return std::string(text, static_cast<std::size_t>(length));
}

std::optional<DcnCommand> ParseDcnCommand(std::string_view received) {
    const std::string_view text = received.substr(0, received.find('\0'));
    if (!text.starts_with(kPrefix)) return std::nullopt;
    const std::size_t at = text.find('@', kPrefix.size());
    const std::size_t close = text.find(']');
    // The first "]" of the whole text counts, so in "[DCN_COMMAND::5]@3]" it stands at 15, before
    // the "@" at 16, and the text is refused.
    if (at == std::string_view::npos || close == std::string_view::npos || close < at) return std::nullopt;
    const std::string_view idField = text.substr(kPrefix.size(), at - kPrefix.size());
    const std::string_view parameterField = text.substr(at + 1, close - at - 1);
    if (idField.size() > kMaxNumberField || parameterField.size() > kMaxNumberField) return std::nullopt;
    return DcnCommand{FieldToInt(idField), FieldToInt(parameterField)};
}

bool SendDcnCommand(DcnConnection& connection, int id, int parameter) {
    return connection.Send(FormatDcnCommand(id, parameter));
}

}  // namespace korvel
