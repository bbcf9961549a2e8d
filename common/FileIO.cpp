#include "FileIO.h"

#include <atomic>
#include <chrono>
#include <fstream>

namespace korvel {

ReadResult ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    ReadResult result;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        result.error = error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = std::make_error_code(std::errc::permission_denied);
        return result;
    }
    result.size = std::filesystem::file_size(path, error);
    if (error) {
        result.error = error;
        return result;
    }
    if (result.size > maxBytes) {
        result.status = ReadStatus::TooLarge;
        result.error = std::make_error_code(std::errc::file_too_large);
        return result;
    }
    result.bytes.resize(static_cast<std::size_t>(result.size));
    in.read(reinterpret_cast<char*>(result.bytes.data()), static_cast<std::streamsize>(result.bytes.size()));
    if (static_cast<std::uintmax_t>(in.gcount()) != result.size) {
        result.bytes.resize(static_cast<std::size_t>(in.gcount()));
        result.status = ReadStatus::ShortRead;
        result.error = std::make_error_code(std::errc::io_error);
        return result;
    }
    result.status = ReadStatus::Ok;
    return result;
}

namespace {

std::filesystem::path TemporaryNameBeside(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    auto name = path.filename();
    name += ".tmp-" + std::to_string(stamp) + "-" + std::to_string(counter++);
    return path.parent_path() / name;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                         std::error_code& error) {
    error.clear();
    const auto temporary = TemporaryNameBeside(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = std::make_error_code(std::errc::permission_denied);
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            error = std::make_error_code(std::errc::io_error);
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

}  // namespace korvel
