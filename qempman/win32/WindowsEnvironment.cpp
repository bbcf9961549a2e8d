#include "WindowsEnvironment.h"

#include <windows.h>

#include <string>

namespace korvel::sim {

namespace {

std::optional<std::string> ReadVariable(const char* name) {
    const std::wstring wideName(name, name + std::char_traits<char>::length(name));
    const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (needed <= 1) return std::nullopt;
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
    if (length == 0 || length >= needed) return std::nullopt;
    value.resize(length);
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(length), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

}  // namespace

EnvironmentReader WindowsEnvironment() { return ReadVariable; }

}  // namespace korvel::sim
