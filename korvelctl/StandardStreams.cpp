#include "StandardStreams.h"

#include <algorithm>
#include <fstream>

#include "ConfigArguments.h"

namespace korvel::ctl {

namespace {

constexpr std::size_t kChunkBytes = 64 * 1024;

ReadResult ReadStream(std::istream& in, std::uintmax_t maxBytes) {
    ReadResult result;
    std::vector<char> chunk(kChunkBytes);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto count = static_cast<std::size_t>(in.gcount());
        result.bytes.insert(result.bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
        if (result.bytes.size() > maxBytes) {
            // An endless stream (/dev/zero) ends here, not with the memory.
            result.status = ReadStatus::TooLarge;
            result.error = std::make_error_code(std::errc::file_too_large);
            return result;
        }
    }
    if (in.bad()) {
        result.error = std::make_error_code(std::errc::io_error);
        return result;
    }
    result.size = result.bytes.size();
    result.status = ReadStatus::Ok;
    return result;
}

}  // namespace

ReadResult ReadCommandInput(const CommandContext& context, std::string_view path, std::uintmax_t maxBytes) {
    if (IsStandardStream(path)) return ReadStream(context.in, maxBytes);
    const std::filesystem::path file = PathFromArgument(path);
    std::error_code error;
    const auto type = std::filesystem::status(file, error).type();
    if (type == std::filesystem::file_type::fifo || type == std::filesystem::file_type::character) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            ReadResult result;
            result.error = std::make_error_code(std::errc::permission_denied);
            return result;
        }
        return ReadStream(in, maxBytes);
    }
    return ReadWholeFile(file, maxBytes);
}

bool OutputIsAFile(const CommandContext& context, std::string_view path) {
    if (!IsStandardStream(path)) return true;
    Fail(context, "this output goes to a file, not to standard output (-); ./- names a file called -");
    return false;
}

}  // namespace korvel::ctl
