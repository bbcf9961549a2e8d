#pragma once
// The arguments of one korvelctl command: positional arguments and options
// ("-o <file>", "--edition <name>" or "--edition=<name>"). "--" ends the
// options: every argument after it is positional, so that a file whose name
// begins with a dash needs no "./".
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::ctl {

inline constexpr std::string_view kEndOfOptions = "--";

struct OptionRule {
    std::string_view name;  // with its dashes: "-o", "--edition"
    bool required = false;
    bool takesValue = true;
};

class ParsedArguments {
public:
    std::vector<std::string> positional;

    std::optional<std::string_view> Value(std::string_view option) const;
    bool Has(std::string_view option) const { return options_.find(option) != options_.end(); }

    // False with the reason when an option is unknown, lacks its value or is given twice.
    bool Parse(std::span<const std::string> args, std::span<const OptionRule> rules, std::string& error);

    // Whether `option` (a flag such as "--help" or "--json") is among the
    // options of args, however wrong the rest of them may be: a value that
    // an option takes and whatever follows "--" do not count.
    static bool Gives(std::span<const std::string> args, std::span<const OptionRule> rules, std::string_view option);

private:
    std::map<std::string, std::string, std::less<>> options_;
};

}  // namespace korvel::ctl
