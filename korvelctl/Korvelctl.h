#pragma once
// The korvelctl dispatcher, callable in process: args are the command line
// without the program name, in UTF-8.
#include <cstdio>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace korvel::ctl {

// Messages on `err` have their control characters escaped. The file "-" is
// `in` (standard input in the second form).
int RunKorvelctl(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
int RunKorvelctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The same with the output on a C stream (standard output), flushed and
// checked at the end: a command whose output could not all be written fails
// with exit code 2 and says why.
int RunKorvelctl(const std::vector<std::string>& args, std::FILE* out, std::ostream& err);

}  // namespace korvel::ctl
