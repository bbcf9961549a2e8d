/*
 * Passes stream output to a C stream: each operation clears errno, makes the C call and hands the
 * outcome to Note, and Finish flushes before it returns what Note kept.
 */
#include "FileOutput.h"

#include <cerrno>
#include <cstring>

namespace korvel::ctl {

bool FileOutput::Note(bool written) {
    if (!written && failure_.empty()) failure_ = errno != 0 ? std::strerror(errno) : "write error";
    return written;
}

FileOutput::int_type FileOutput::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    // A successful call need not reset errno, so a stale value could otherwise be reported as the
    // reason.
    errno = 0;
    return Note(std::fputc(c, file_) != EOF) ? c : traits_type::eof();
}

std::streamsize FileOutput::xsputn(const char* text, std::streamsize count) {
    errno = 0;
    const std::size_t written = std::fwrite(text, 1, static_cast<std::size_t>(count), file_);
    Note(written == static_cast<std::size_t>(count));
    return static_cast<std::streamsize>(written);
}

int FileOutput::sync() {
    errno = 0;
    return Note(std::fflush(file_) == 0) ? 0 : -1;
}

std::string FileOutput::Finish() {
    sync();
    // A failure the C stream saw while this one was not looking.
    errno = 0;
    // With errno just cleared, a failure found here is recorded as "write error".
    Note(!std::ferror(file_));
    return failure_;
}

}  // namespace korvel::ctl
