#pragma once
// The server's log: stamped lines, of which only a bounded tail is kept, so a
// server that runs for months or is flooded does not grow. Once the first old
// line has to go, a notice at the top says that older lines are dropped.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace korvel {

class CLogTail {
public:
    // `maxChars` bounds the whole text, notice included; a trim drops the
    // oldest lines until three quarters of it are left, so trims are rare.
    explicit CLogTail(std::size_t maxChars) : maxChars_(maxChars) {}

    // Appends "<stamp> <message>\r\n". Returns false when the line simply went
    // at the end (LastLine() is it), true when older lines were dropped and
    // the whole text must be shown anew (Text()).
    bool Append(std::wstring_view stamp, std::wstring_view message);

    const std::wstring& LastLine() const { return lines_.back(); }
    std::wstring Text() const;
    std::size_t Size() const { return size_; }

private:
    static std::wstring Line(std::wstring_view stamp, std::wstring_view message);
    void Trim(std::wstring_view stamp);

    std::size_t maxChars_;
    std::wstring notice_;  // empty until the first trim
    std::deque<std::wstring> lines_;
    std::size_t size_ = 0;  // characters of the notice and the lines
};

}  // namespace korvel
