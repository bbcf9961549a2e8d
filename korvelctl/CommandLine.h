#pragma once
// The arguments of one korvelctl command: positional arguments and options
// ("-o <file>", "--edition <name>" or "--edition=<name>").
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::ctl {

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

private:
    std::map<std::string, std::string, std::less<>> options_;
};

}  // namespace korvel::ctl
