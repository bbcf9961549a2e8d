#include "FileIO.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>

#include "FileWriteError.h"
#include "FileWriteParts.h"

namespace korvel {

ReadResult ReadWholeFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    ReadResult result;
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() != std::filesystem::file_type::regular) {
        if (std::filesystem::is_directory(status)) {
            result.error = make_error_code(FileWriteError::TargetIsFolder);
        } else if (std::filesystem::exists(status)) {
            result.error = make_error_code(FileWriteError::NotAFile);
        } else {
            result.error = error ? error : std::make_error_code(std::errc::no_such_file_or_directory);
        }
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

namespace detail {

std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    auto name = target.filename();
    name += ".tmp-" + std::to_string(stamp) + "-" + std::to_string(counter++);
    return target.parent_path() / name;
}

namespace {

std::mutex injectionMutex;
std::optional<InjectedWriteFailure> injection;

}  // namespace

std::error_code InjectedErrorAfter(std::uintmax_t written) {
    std::lock_guard lock(injectionMutex);
    if (injection && written >= injection->afterBytes) return injection->error;
    return {};
}

}  // namespace detail

void InjectWriteFailure(const InjectedWriteFailure& failure) {
    std::lock_guard lock(detail::injectionMutex);
    detail::injection = failure;
}

void StopInjectingWriteFailures() {
    std::lock_guard lock(detail::injectionMutex);
    detail::injection.reset();
}

}  // namespace korvel
