/*
 * Collects characters until a newline, then sends the line escaped to the target; a flush sends
 * the unfinished rest.
 */
#include "EscapedMessages.h"

#include "EscapedText.h"

namespace korvel::ctl {

EscapedMessages::int_type EscapedMessages::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    if (character != '\n') {
        line_ += character;
        return c;
    }
    // The newline is added after escaping, so it still ends the line.
    target_ << EscapeControlCharacters(line_) << '\n';
    line_.clear();
    return c;
}

int EscapedMessages::sync() {
    target_ << EscapeControlCharacters(line_);
    line_.clear();
    target_.flush();
    return 0;
}

}  // namespace korvel::ctl
