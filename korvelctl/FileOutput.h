#pragma once
// korvelctl's output on a C stream (standard output). A full disk or a closed
// pipe must not pass as success, and a stream only remembers that a write
// failed; this one also keeps the system's reason of the first failure.
#include <cstdio>
#include <streambuf>
#include <string>

namespace korvel::ctl {

class FileOutput final : public std::streambuf {
public:
    explicit FileOutput(std::FILE* file) : file_(file) {}

    // Flushes what the C stream holds; the reason when any of the output was
    // not written, else empty.
    std::string Finish();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Keeps the reason of the first failure; `written` as it is.
    bool Note(bool written);

    std::FILE* file_;
    std::string failure_;
};

}  // namespace korvel::ctl
