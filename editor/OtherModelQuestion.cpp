/*
 * Builds the text that warns of a key count mismatch before a write. The firmware's count is
 * compared first; only on a mismatch is the catalogue searched for models with that count, and
 * their names go into the format together with the image's own name and count.
 */
#include "OtherModelQuestion.h"

#include <algorithm>
#include <string>

#include "ConnectedModel.h"
#include "DeviceMessages.h"
#include "TextUtf16.h"

namespace korvel::editor {

namespace {

// "Rowan (USB)" -> "Rowan": the interface is not part of what the firmware tells.
std::u16string_view WithoutInterface(std::u16string_view name) {
    if (name.empty() || name.back() != u')') return name;
    // Cuts at the last " (", so an earlier bracket stays: "Rowan (B) (USB)" gives "Rowan (B)".
    const std::size_t open = name.rfind(u" (");
    return open == std::u16string_view::npos ? name : TrimWhiteSpace(name.substr(0, open));
}

}  // namespace

std::u16string ModelsWithKeyCount(const std::vector<ModelInfo>& catalogue, int keyCount) {
    std::vector<std::u16string_view> names;
    for (const ModelInfo& model : catalogue) {
        if (model.keyCount != keyCount) continue;
        const std::u16string_view name = WithoutInterface(TrimWhiteSpace(model.name));
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    std::u16string joined;
    for (const std::u16string_view name : names) {
        if (!joined.empty()) joined += u", ";
        joined += name;
    }
    return joined;
}

std::optional<std::u16string> OtherModelQuestion(const DevConfigData& image, std::u16string_view firmwareVersion,
                                                 const std::vector<ModelInfo>& catalogue, std::u16string_view format,
                                                 std::u16string_view unlistedModel) {
    if (!ReportsAnotherModel(image, firmwareVersion)) return std::nullopt;
    // Dereferenced without a test: this relies on the check above having passed only for a version
    // that names a key count.
    const int reported = *FirmwareKeyCount(firmwareVersion);
    std::u16string models = ModelsWithKeyCount(catalogue, reported);
    if (models.empty()) models = unlistedModel;
    // Each pass fills one "%s", so the four calls must keep the order of the placeholders in the
    // format.
    std::u16string question = FormatWithText(format, FromUtf8(std::to_string(reported)));
    question = FormatWithText(question, models);
    question = FormatWithText(question, TrimWhiteSpace(image.ModelName()));
    return FormatWithText(question, FromUtf8(std::to_string(image.keyCount)));
}

}  // namespace korvel::editor
