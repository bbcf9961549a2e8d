#pragma once
// The keyboard models the tool offers. Three editions are built in; the
// resources name one of them and exactly that table becomes the catalogue.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace korvel {

struct ModelInfo {
    std::int32_t id = 0;       // 1..28, stored as modelId
    std::u16string_view name;  // at most 29 units; leading spaces are part of it
    bool hasMsr = false;
    bool hasKeyboard = false;
    bool hasKeylock = false;
    bool hasTone = false;
    std::int32_t interfaceType = 0;  // 1 PS/2, 2 USB
    std::int32_t keyCount = 0;
    std::int32_t keyRows = 0;
    std::int32_t keyColumns = 0;
    std::int32_t msrLayout = 0;
    std::int32_t keylockCount = 0;
    std::int32_t deviceCode = 0;  // handed to the device library when a channel opens
    std::int32_t pictureId = 0;   // PNG resource of the model's picture
};

// The edition the program uses when its resources do not name one.
inline constexpr std::u16string_view kDefaultEditionName = u"VANTOREL";

class CModelCatalogue {
public:
    CModelCatalogue() = default;
    explicit CModelCatalogue(std::u16string_view edition) { Load(edition); }
    // A catalogue of the given models (a window that was handed its models).
    explicit CModelCatalogue(std::vector<ModelInfo> models) : models_(std::move(models)) {}

    // Appends the table of the edition: "ORL" or "DUV" (exactly, case-sensitive)
    // select those; anything else the default table.
    void Load(std::u16string_view edition);

    const ModelInfo* FindById(int id) const;
    // Exact comparison: same length, same units, spaces included.
    const ModelInfo* FindByName(std::u16string_view name) const;
    const std::vector<ModelInfo>& Models() const { return models_; }

private:
    std::vector<ModelInfo> models_;
};

// The process-wide catalogue the program builds once at start-up.
CModelCatalogue& TheModelCatalogue();
void LoadModelCatalogue(std::u16string_view edition);
const ModelInfo* FindModelById(int id);
const ModelInfo* FindModelByName(std::u16string_view name);
const std::vector<ModelInfo>& ModelCatalogue();

}  // namespace korvel
