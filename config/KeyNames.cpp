#include "KeyNames.h"

#include <array>
#include <unordered_map>

#include "KeyCodes.h"

namespace korvel {

namespace {

constexpr char16_t kCodePrefix = u'#';
constexpr int kLongestNameWords = 3;  // "Euro2 < >"

// "#<decimal>" with a value 1..255, or -1.
int CodeOfToken(std::u16string_view name) {
    if (name.size() < 2 || name.size() > 4 || name[0] != kCodePrefix) return -1;
    int value = 0;
    for (const char16_t unit : name.substr(1)) {
        if (unit < u'0' || unit > u'9') return -1;
        value = value * 10 + (unit - u'0');
    }
    return value >= 1 && value <= 255 && name[1] != u'0' ? value : -1;
}

bool IsBlank(char16_t unit) { return unit == u' '; }

// The names of one language both ways. Texts of a whole image name thousands
// of keys; the tables themselves are only scanned linearly.
struct LanguageNames {
    std::array<std::u16string, 256> tokens;
    std::unordered_map<std::u16string_view, std::uint8_t> codes;
};

// Languages 0..10, and one more for every other id (base names only).
constexpr int kNameTableCount = kKeyNameLanguageCount + 1;

LanguageNames BuildNames(int languageId) {
    LanguageNames names;
    for (int code = 0; code <= 255; ++code) {
        const std::u16string_view name = KeyName(code, languageId);
        if (name.empty()) {
            const std::string digits = std::to_string(code);
            names.tokens[code] = kCodePrefix + std::u16string(digits.begin(), digits.end());
        } else {
            names.tokens[code] = std::u16string(name);
        }
    }
    // As shown in the language first (the lowest code wins), then the base
    // names that no code shows in this language.
    for (int code = 1; code <= 255; ++code) {
        const std::u16string_view name = KeyName(code, languageId);
        if (!name.empty()) names.codes.emplace(name, static_cast<std::uint8_t>(code));
    }
    for (const KeyCodeInfo& info : KeyCodeTable()) {
        names.codes.emplace(info.name, static_cast<std::uint8_t>(info.keyCode));
    }
    return names;
}

const LanguageNames& NamesOf(int languageId) {
    static const std::array<LanguageNames, kNameTableCount> tables = [] {
        std::array<LanguageNames, kNameTableCount> built;
        for (int id = 0; id < kNameTableCount; ++id) built[id] = BuildNames(id);
        return built;
    }();
    return tables[languageId >= 0 && languageId < kKeyNameLanguageCount ? languageId : kKeyNameLanguageCount];
}

}  // namespace

std::u16string KeyNameToken(std::uint8_t code, int languageId) { return NamesOf(languageId).tokens[code]; }

int FindKeyByName(std::u16string_view name, int languageId) {
    const LanguageNames& names = NamesOf(languageId);
    if (const auto found = names.codes.find(name); found != names.codes.end()) return found->second;
    return CodeOfToken(name);
}

KeyNameParse ParseKeyNames(std::u16string_view text, int languageId) {
    KeyNameParse parse;
    std::vector<std::u16string_view> words;
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && IsBlank(text[at])) ++at;
        std::size_t end = at;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        if (end > at) words.push_back(text.substr(at, end - at));
        at = end;
    }
    for (std::size_t first = 0; first < words.size();) {
        int code = -1;
        std::size_t taken = 0;
        for (int count = kLongestNameWords; count >= 1 && code < 0; --count) {
            if (first + count > words.size()) continue;
            // The words lie in `text` in order, separated by single blanks when they form a name.
            const auto begin = words[first].data() - text.data();
            const auto last = words[first + count - 1];
            const std::u16string_view candidate = text.substr(begin, last.data() + last.size() - words[first].data());
            code = FindKeyByName(candidate, languageId);
            taken = count;
        }
        if (code < 0) {
            parse.unknownName = std::u16string(words[first]);
            parse.codes.clear();
            return parse;
        }
        parse.codes.push_back(static_cast<std::uint8_t>(code));
        first += taken;
    }
    return parse;
}

}  // namespace korvel
