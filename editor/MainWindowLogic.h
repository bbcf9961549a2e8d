// The main window's decisions, kept out of its window procedure: which tabs a
// model gets, which command buttons work, what a model change asks and does,
// how the key block of a device transfer behaves. Portable and plain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DevConfig.h"
#include "ModelCatalogue.h"

namespace korvel::editor {

enum class PageKind { None, Keyboard, Msr, Keylock, Tone };

// At most 50 lines stay in the status log; the newest is on top.
inline constexpr int kMaxLogLines = 50;

// The pages of an image's functions (FN_* bits) in their fixed tab order:
// Keyboard, MSR, Keylock, Tone Indicator.
std::vector<PageKind> PagesForFunctions(std::uint8_t functions);

// Whether a change of the image touches what the MSR page shows: the header
// (model, functions, key-name language) or the MSR part. The page has many
// controls, so an undo of a key edit leaves them as they are.
bool MsrPageChanged(const DevConfigData& before, const DevConfigData& after);

struct CommandButtonStates {
    bool newButton = false;
    bool open = false;
    bool save = false;
    bool saveAsBinary = false;  // the firmware export keeps its button off
    bool merge = false;
    bool read = false;
    bool info = false;
    bool write = false;
    int readIcon = 0;
    int writeIcon = 0;
};
// `msrLayout` is the image's; it matters only on the MSR page, where layout 1
// images can be neither merged nor read.
CommandButtonStates CommandButtonsFor(bool hasImage, PageKind currentPage, int msrLayout);

// What the image looks like when the model selection changes.
struct CurrentImage {
    int modelId = 0;
    int msrLayout = 0;
    bool modified = false;
};

enum class ModelChangeAction {
    Nothing,       // stop: no question, no change, no reload
    ClearImage,    // back to the placeholder
    CreateImage,   // no image yet: a blank one for the chosen model
    ReplaceImage,  // incompatible MSR layouts: clear, then a blank one
    ConvertImage,  // keep keys and settings, write the new model's header
};

struct ModelChangePlan {
    ModelChangeAction action = ModelChangeAction::Nothing;
    // String number to ask first (0: none); its buttons and what a refusal does.
    int question = 0;
    bool questionIsYesNo = false;        // else OK/Cancel
    bool questionIsInformation = false;  // else a question icon
    bool resyncSelectionOnRefusal = false;
    bool reloadAfterwards = false;  // post the page rebuild when it went ahead
};

// `selection` is the combo index (0 = the placeholder), `modelCount` the
// catalogue's size, `chosen` the catalogue record of the selection (null when
// its id is not in the catalogue), `image` the current image if any.
ModelChangePlan PlanModelChange(int selection, int modelCount, const ModelInfo* chosen,
                                const std::optional<CurrentImage>& image);

// The model combo index that shows `modelId` (0 = the placeholder when there
// is no image or its model is not in the catalogue).
int ComboIndexForModel(const std::vector<ModelInfo>& models, std::optional<int> modelId);

// The page of a transfer part (TransferPart) and the string naming it (0
// when the number names no part; its name is then "Unknown").
struct TransferPartPage {
    PageKind page = PageKind::None;
    int nameId = 0;
};
TransferPartPage PageOfTransferPart(int part);

// The folder a file dialog opens in: that of `file` (the open file, or the
// name proposed from it), else `documents`, never the folder the program
// happens to run in, where a standard user may not write.
std::u16string FileDialogFolder(std::u16string_view file, std::u16string_view documents);

// The flags of the key block around device transfers: while a transfer runs
// every key is swallowed; afterwards keys stay swallowed until 500 ms pass
// without one.
class KeyBlock {
public:
    struct Decision {
        bool swallow = false;
        bool restartTimer = false;
    };
    void TransferStarts() {
        blockKeys_ = true;
        rearm_ = false;
    }
    void TransferEnded() { rearm_ = true; }
    Decision OnKey() const { return {blockKeys_, blockKeys_ && rearm_}; }
    void QuietPeriodPassed() { blockKeys_ = false; }
    bool BlocksKeys() const { return blockKeys_; }

private:
    bool blockKeys_ = false;
    bool rearm_ = false;
};

}  // namespace korvel::editor
