#pragma once
// Where a line of a legend may break: between character clusters, never
// inside one. A cluster is a character with the marks that sit on it
// (combining accents, vowel signs, enclosing marks), the joiner and the
// character it joins, emoji modifiers and tags; a break between them would
// leave an accent alone at the start of a line or cut "e" from its accent at
// an ellipsis. Regional indicator pairs and Hangul jamo sequences are not
// joined: the faces print such text as separate characters anyway.
#include <cstddef>
#include <string_view>

namespace korvel::legends {

// The end of the cluster that begins at `at` (at < text.size()).
std::size_t ClusterEnd(std::u16string_view text, std::size_t at);

// The start of the last cluster of `text`; 0 for an empty text.
std::size_t LastClusterStart(std::u16string_view text);

}  // namespace korvel::legends
