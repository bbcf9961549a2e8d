#include "MessageLog.h"

#include <string_view>

namespace korvel::ctl {

namespace {

constexpr std::string_view kPrefix = "korvelctl: ";
constexpr std::string_view kNote = "note: ";

}  // namespace

std::string MessageLog::Errors() const {
    std::string errors;
    std::string_view rest = text_;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.starts_with(kPrefix)) line.remove_prefix(kPrefix.size());
        if (line.empty() || line.starts_with(kNote)) continue;
        if (!errors.empty()) errors += "; ";
        errors += line;
    }
    return errors;
}

MessageLog::int_type MessageLog::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    text_ += traits_type::to_char_type(c);
    target_.put(traits_type::to_char_type(c));
    return c;
}

std::streamsize MessageLog::xsputn(const char* text, std::streamsize count) {
    text_.append(text, static_cast<std::size_t>(count));
    target_.write(text, count);
    return count;
}

int MessageLog::sync() {
    target_.flush();
    return 0;
}

}  // namespace korvel::ctl
