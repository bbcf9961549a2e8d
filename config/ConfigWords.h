#pragma once
// The English words of settings that every readable form of an image uses
// (korvelctl show, the text form, diffs).
#include <array>
#include <string>
#include <string_view>

namespace korvel {

// Sound levels 0..3 of keys and of the MSR reader.
inline constexpr std::array<std::string_view, 4> kSoundLevelNames = {"Mute", "Low", "Middle", "High"};
// MSR reading sequences 0..3 (layout 2).
inline constexpr std::array<std::string_view, 4> kReadingSequenceNames = {"1-2-3", "3-2-1", "2-1-3", "2-3-1"};

// The name of a key-name language without its leading blank ("USA"); empty
// for an id outside the language table.
std::string KeyNameLanguageName(int languageId);

}  // namespace korvel
