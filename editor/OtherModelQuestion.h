// The question a write asks before it sends anything to a keyboard whose
// firmware names another key count than the image's model has. Portable:
// the transfer dialog only shows it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DevConfig.h"
#include "ModelCatalogue.h"

namespace korvel::editor {

// The models of the catalogue with `keyCount` keys, named without their
// leading blanks and interface ("  Rowan (USB)" is "Rowan"), each once, in
// catalogue order, joined by ", "; empty when the catalogue has none.
std::u16string ModelsWithKeyCount(const std::vector<ModelInfo>& catalogue, int keyCount);

// None when the write may go ahead without asking: the version names no key
// count, or the image's. Otherwise `format` with its four "%s" filled in:
// the reported key count, the catalogue's models of that count (or
// `unlistedModel`), the image's model name, the image's key count.
std::optional<std::u16string> OtherModelQuestion(const DevConfigData& image, std::u16string_view firmwareVersion,
                                                 const std::vector<ModelInfo>& catalogue, std::u16string_view format,
                                                 std::u16string_view unlistedModel);

}  // namespace korvel::editor
