/*
 * Ties a folder's life to an object: the constructor creates it, operator/ and Write work inside
 * it, and the destructor deletes the whole tree. Copying is off because two owners would delete
 * the same folder.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with its content.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace korvel::testing {

class TempFolder {
public:
    TempFolder() {
        // Separates folders created in one process at the same clock value.
        static int counter = 0;
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::filesystem::temp_directory_path() /
                ("korvel-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // The overload that takes an error_code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& Path() const { return path_; }

    std::filesystem::path Write(const std::string& name, std::span<const std::uint8_t> bytes) const {
        const auto file = path_ / name;
        // The stream is a temporary object, so the file is flushed and closed by the end of this
        // statement.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    // The names in the folder, to see that nothing was left behind.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::filesystem::path path_;
};

}  // namespace korvel::testing
