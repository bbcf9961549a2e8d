#include "ToolVersion.h"

#include "ProductVersion.h"

namespace korvel::ctl {

namespace {

constexpr std::string_view Compiler() {
#if defined(__clang__)
    return "clang " __clang_version__;
#elif defined(__GNUC__)
    return "GCC " __VERSION__;
#else
    return "an unknown compiler";
#endif
}

constexpr std::string_view Platform() {
#if defined(_WIN64)
    return "Windows x64";
#elif defined(_WIN32)
    return "Windows x86";
#elif defined(__linux__) && defined(__x86_64__)
    return "Linux x86-64";
#else
    return "this system";
#endif
}

}  // namespace

std::string_view ToolVersion() { return KORVEL_VERSION_STRING; }

std::string VersionText() {
    return std::string(kToolName) + " " + std::string(ToolVersion()) + "\nbuild " KORVEL_BUILD_COMMIT " (" +
           std::string(Compiler()) + ", " + std::string(Platform()) + ")\n";
}

}  // namespace korvel::ctl
