/*
 * Lines are stored fully formatted, and size_ follows every addition and removal, so Append can
 * check the limit without walking the deque. Passing the limit calls Trim, which creates the
 * notice once and then drops lines from the front.
 */
#include "LogTail.h"

namespace korvel {

std::wstring CLogTail::Line(std::wstring_view stamp, std::wstring_view message) {
    std::wstring line;
    line.reserve(stamp.size() + 1 + message.size() + 2);
    line.append(stamp).append(L" ").append(message).append(L"\r\n");
    return line;
}

bool CLogTail::Append(std::wstring_view stamp, std::wstring_view message) {
    lines_.push_back(Line(stamp, message));
    size_ += lines_.back().size();
    if (size_ <= maxChars_) return false;
    Trim(stamp);
    return true;
}

void CLogTail::Trim(std::wstring_view stamp) {
    if (notice_.empty()) {
        notice_ = Line(stamp, L"Older lines of this log are dropped; it keeps the last " + std::to_wstring(maxChars_) +
                                  L" characters.");
        size_ += notice_.size();
    }
    // The newest line always stays, however long it is.
    const std::size_t target = maxChars_ / 4 * 3;
    // With maxChars_ 1000 the target is 750, so about 250 characters can follow before the next
    // trim.
    while (lines_.size() > 1 && size_ > target) {
        size_ -= lines_.front().size();
        lines_.pop_front();
    }
}

std::wstring CLogTail::Text() const {
    std::wstring text;
    text.reserve(size_);
    text += notice_;
    for (const std::wstring& line : lines_) text += line;
    return text;
}

}  // namespace korvel
