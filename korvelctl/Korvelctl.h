#pragma once
// The korvelctl dispatcher, callable in process: args are the command line
// without the program name, in UTF-8.
#include <ostream>
#include <string>
#include <vector>

namespace korvel::ctl {

int RunKorvelctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace korvel::ctl
