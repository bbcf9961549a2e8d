#include "CommandLine.h"

#include <algorithm>

namespace korvel::ctl {

namespace {

// "-" alone names standard input or output: a positional argument.
bool LooksLikeOption(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

const OptionRule* FindRule(std::span<const OptionRule> rules, std::string_view name) {
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& s) { return s.name == name; });
    return rule == rules.end() ? nullptr : &*rule;
}

}  // namespace

bool ParsedArguments::Gives(std::span<const std::string> args, std::span<const OptionRule> rules,
                            std::string_view option) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == kEndOfOptions) return false;
        if (arg == option) return true;
        if (!LooksLikeOption(arg) || arg.find('=') != std::string_view::npos) continue;
        const OptionRule* rule = FindRule(rules, arg);
        if (rule && rule->takesValue) ++i;
    }
    return false;
}

// The view points into the stored text and must not outlive this object. A flag that was given
// yields an empty text, an absent option yields nullopt.
std::optional<std::string_view> ParsedArguments::Value(std::string_view option) const {
    const auto found = options_.find(option);
    if (found == options_.end()) return std::nullopt;
    return found->second;
}

bool ParsedArguments::Parse(std::span<const std::string> args, std::span<const OptionRule> rules, std::string& error) {
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && arg == kEndOfOptions) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !LooksLikeOption(arg)) {
            positional.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
        const std::string_view name = std::string_view(arg).substr(0, equals);
        const OptionRule* rule = FindRule(rules, name);
        if (!rule) {
            error = "unknown option " + std::string(name);
            return false;
        }
        if (Has(name)) {
            error = "option " + std::string(name) + " given twice";
            return false;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (rule->takesValue) {
            if (i + 1 >= args.size()) {
                error = "option " + std::string(name) + " needs a value";
                return false;
            }
            value = args[++i];
        }
        if (!rule->takesValue && equals != std::string::npos) {
            error = "option " + std::string(name) + " takes no value";
            return false;
        }
        options_.emplace(std::string(name), std::move(value));
    }
    for (const auto& rule : rules) {
        if (rule.required && !Has(rule.name)) {
            error = "option " + std::string(rule.name) + " is required";
            return false;
        }
    }
    return true;
}

}  // namespace korvel::ctl
