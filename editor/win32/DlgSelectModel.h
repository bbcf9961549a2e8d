// Model selection: the catalogue's models by name, with the picture of the
// one selected.
#pragma once

#include <windows.h>

#include <vector>

#include "Controls.h"
#include "Dialog.h"
#include "ImageFrame.h"
#include "ModelCatalogue.h"

namespace korvel::editor {

class CDlgSelectModel : public win::CDialogBase {
public:
    // `models` (the catalogue of the running edition) must outlive the dialog.
    explicit CDlgSelectModel(const std::vector<ModelInfo>& models = ModelCatalogue());
    ~CDlgSelectModel() override;

    // Catalogue position to start on; a negative one starts on the first model.
    void SetInitialSelection(int index);
    // Catalogue position of the model chosen (read after OK).
    int SelectedIndex() const { return selectedIndex_; }
    const CImageFrame& PictureFrame() const { return picture_; }

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(int id, int code, HWND control) override;

private:
    void LayOut() const;
    void FillModels();
    // Selects catalogue position `index` in the combo box and shows its picture.
    void ShowModel(int index);

    const std::vector<ModelInfo>& models_;
    int selectedIndex_ = 0;
    HFONT boldFont_ = nullptr;
    CImageFrame picture_;
    win::CComboBox modelCombo_;
    // Picture of each catalogue position in the frame's list, -1 when it did
    // not load: the lists stay aligned when a picture is missing.
    std::vector<int> pictureOfModel_;
};

}  // namespace korvel::editor
