#pragma once
// The error stream of korvelctl. Messages quote names, texts and paths from
// files and from the command line; each line reaches the stream with its
// control characters escaped (EscapedText.h), so that an escape sequence in a
// field name shows as "\x1b[..." instead of acting on the terminal.
#include <ostream>
#include <streambuf>
#include <string>

namespace korvel::ctl {

class EscapedMessages final : public std::streambuf {
public:
    explicit EscapedMessages(std::ostream& target) : target_(target) {}
    ~EscapedMessages() override { sync(); }
    EscapedMessages(const EscapedMessages&) = delete;
    EscapedMessages& operator=(const EscapedMessages&) = delete;

protected:
    int_type overflow(int_type c) override;
    // Writes a line that has not ended yet.
    int sync() override;

private:
    std::ostream& target_;
    std::string line_;  // so far, unescaped: a character's bytes may come one by one
};

}  // namespace korvel::ctl
