#include "MainWindowLogic.h"

#include "DeviceTransfer.h"

#include <cstddef>
#include <cstring>

#include "DevConfig.h"
#include "resource.h"

namespace korvel::editor {

std::vector<PageKind> PagesForFunctions(std::uint8_t functions) {
    std::vector<PageKind> pages;
    if (functions & FN_KEYBOARD) pages.push_back(PageKind::Keyboard);
    if (functions & FN_MSR) pages.push_back(PageKind::Msr);
    if (functions & FN_KEYLOCK) pages.push_back(PageKind::Keylock);
    if (functions & FN_TONE) pages.push_back(PageKind::Tone);
    return pages;
}

bool MsrPageChanged(const DevConfigData& before, const DevConfigData& after) {
    // Compares the bytes from `from` up to but not including `to`, so the two ranges below rest on
    // the field order of DevConfigData. A field moved across keyCount, msrLayout or keylockCount
    // changes what counts as an MSR page change.
    const auto differ = [&](std::size_t from, std::size_t to) {
        return std::memcmp(reinterpret_cast<const std::uint8_t*>(&before) + from,
                           reinterpret_cast<const std::uint8_t*>(&after) + from, to - from) != 0;
    };
    return differ(0, offsetof(DevConfigData, keyCount)) ||
           differ(offsetof(DevConfigData, msrLayout), offsetof(DevConfigData, keylockCount));
}

CommandButtonStates CommandButtonsFor(bool hasImage, PageKind currentPage, int msrLayout) {
    CommandButtonStates states;
    switch (currentPage) {
    case PageKind::Msr:
        states.readIcon = IDI_READ_MSR;
        states.writeIcon = IDI_WRITE_MSR;
        break;
    case PageKind::Keylock:
        states.readIcon = IDI_READ_KEYLOCK;
        states.writeIcon = IDI_WRITE_KEYLOCK;
        break;
    default:
        states.readIcon = IDI_READ;
        states.writeIcon = IDI_WRITE;
        break;
    }
    // The icons follow the page even without an image; the buttons then all stay off.
    if (!hasImage) return states;
    states.newButton = states.open = states.save = states.merge = states.read = states.info = states.write = true;
    if (currentPage == PageKind::Msr && msrLayout == MSR_LAYOUT_1) states.merge = states.read = false;
    return states;
}

ModelChangePlan PlanModelChange(int selection, int modelCount, const ModelInfo* chosen,
                                const std::optional<CurrentImage>& image) {
    ModelChangePlan plan;
    // The index modelCount itself is valid because index 0 is the placeholder: with 12 models the
    // combo runs from 0 to 12.
    if (selection < 0 || selection > modelCount) return plan;
    if (selection == 0) {
        plan.reloadAfterwards = true;
        if (!image) return plan;
        plan.action = ModelChangeAction::ClearImage;
        if (image->modified) plan.question = IDS_MODIFIED_NOT_SAVED;
        return plan;
    }
    if (!image) {
        plan.action = ModelChangeAction::CreateImage;
        plan.reloadAfterwards = true;
        return plan;
    }
    if (chosen == nullptr || image->modelId == chosen->id) return plan;
    plan.reloadAfterwards = true;
    plan.resyncSelectionOnRefusal = true;
    if (image->msrLayout != chosen->msrLayout) {
        plan.action = ModelChangeAction::ReplaceImage;
        plan.question = IDS_MODEL_CHANGE_INCOMPATIBLE;
        plan.questionIsYesNo = true;
        plan.questionIsInformation = true;
    } else {
        plan.action = ModelChangeAction::ConvertImage;
        plan.question = IDS_MODEL_CHANGE_DATA_LOSS;
    }
    return plan;
}

int ComboIndexForModel(const std::vector<ModelInfo>& models, std::optional<int> modelId) {
    if (!modelId) return 0;
    for (size_t k = 0; k < models.size(); ++k) {
        // The placeholder takes index 0, so the model at position 1 of the catalogue is combo
        // index 2.
        if (models[k].id == *modelId) return static_cast<int>(k) + 1;
    }
    return 0;
}

TransferPartPage PageOfTransferPart(int part) {
    switch (part) {
    case PART_KEYBOARD: return {PageKind::Keyboard, IDS_KEYBOARD};
    case PART_MSR: return {PageKind::Msr, IDS_MSR};
    case PART_KEYLOCK: return {PageKind::Keylock, IDS_KEYLOCK};
    default: return {};
    }
}

std::u16string FileDialogFolder(std::u16string_view file, std::u16string_view documents) {
    const std::size_t separator = file.find_last_of(u"\\/");
    if (separator == std::u16string_view::npos) return std::u16string(documents);
    // "C:\name" keeps its separator: "C:" alone is the drive's current folder.
    const std::u16string_view folder = file.substr(0, separator);
    return std::u16string(folder.empty() || folder.back() == u':' ? file.substr(0, separator + 1) : folder);
}

}  // namespace korvel::editor
