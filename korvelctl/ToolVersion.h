#pragma once
// Which korvelctl this is: the product version and the build it came from,
// for --version and for the tool field of every JSON report, so that an
// estate can tell which korvelctl ran on a till.
#include <string>
#include <string_view>

namespace korvel::ctl {

inline constexpr std::string_view kToolName = "korvelctl";

// The product version, "1.0.1.0".
std::string_view ToolVersion();

// What --version prints: the name and version, then the commit, compiler and
// platform of the build.
std::string VersionText();

}  // namespace korvel::ctl
