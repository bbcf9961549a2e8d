#pragma once
// The error stream of a command, remembered: a command that reports in JSON
// gives the same reason in its message that a person reads on the terminal.
#include <ostream>
#include <streambuf>
#include <string>

namespace korvel::ctl {

class MessageLog final : public std::streambuf {
public:
    explicit MessageLog(std::ostream& target) : target_(target) {}
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // The errors written so far, without "korvelctl: " and without the notes,
    // joined by "; "; empty when there were none.
    std::string Errors() const;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    std::ostream& target_;
    std::string text_;
};

}  // namespace korvel::ctl
