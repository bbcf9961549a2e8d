#include "DlgSelectModel.h"

#include <algorithm>

#include "Dpi.h"
#include "Localize.h"
#include "ResourceModule.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {
constexpr wchar_t kPictureType[] = L"PNG";

// Moves a window without changing its size, its place in the z-order or the activation.
void PlaceAt(HWND window, int x, int y) {
    ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

CDlgSelectModel::CDlgSelectModel(const std::vector<ModelInfo>& models)
    : win::CDialogBase(IDD_SELECT_MODEL), models_(models) {}

CDlgSelectModel::~CDlgSelectModel() {
    // The window goes first, because its combo box still uses boldFont_.
    if (hwnd_ != nullptr && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
    if (boldFont_ != nullptr) ::DeleteObject(boldFont_);
}

void CDlgSelectModel::SetInitialSelection(int index) {
    // Works before and after the window exists: the index is stored in both cases, and
    // OnInitDialog shows it if there is no window yet.
    selectedIndex_ = std::max(index, 0);
    if (Exists()) ShowModel(selectedIndex_);
}

BOOL CDlgSelectModel::OnInitDialog() {
    modelCombo_ = win::CComboBox(Item(IDC_MODEL_COMBO));
    picture_.Attach(Item(IDC_MODEL_PICTURE));
    LayOut();

    boldFont_ = win::ScaledFont(Font(), -15, FW_BOLD, win::WindowDpi(hwnd_));
    modelCombo_.SetFont(boldFont_);

    FillModels();
    ShowModel(selectedIndex_);
    Invalidate();
    ::SetFocus(modelCombo_);
    LocalizeDialogControls(hwnd_);
    return FALSE;  // the focus is set
}

void CDlgSelectModel::LayOut() const {
    // 345 x 330 of client area at 96 DPI, scaled: the buttons at y = 290 stay
    // inside whatever the caption and frame of the system take.
    const UINT dpi = win::WindowDpi(hwnd_);
    const auto px = [dpi](int pixels) { return win::ScaleForDpi(pixels, dpi); };
    RECT frame{0, 0, px(345), px(330)};
    ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    ::SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    modelCombo_.Move(px(10), px(10), px(320), px(200));
    picture_.Move(px(10), px(40), px(320), px(240));
    // Open right over the main window's model selector.
    const HWND owner = ::GetWindow(hwnd_, GW_OWNER);
    const HWND ownerCombo = owner != nullptr ? ::GetDlgItem(owner, IDC_MODEL_COMBO) : nullptr;
    if (ownerCombo != nullptr) {
        const RECT anchor = win::CWindow(ownerCombo).WindowRect();
        PlaceAt(hwnd_, anchor.left - px(10), anchor.top - px(10));
    }
    PlaceAt(Item(IDC_SELECT_MODEL_OK), px(90), px(290));
    PlaceAt(Item(IDC_SELECT_MODEL_CANCEL), px(180), px(290));
}

void CDlgSelectModel::FillModels() {
    // Filled again from the start, one entry for each model, because ShowModel looks pictures up
    // by position.
    pictureOfModel_.clear();
    for (const ModelInfo& model : models_) {
        const int item = modelCombo_.AddString(ToWide(model.name));
        modelCombo_.SetItemData(item, model.id);
        const LPCWSTR name = MAKEINTRESOURCEW(model.pictureId);
        const bool loaded = picture_.AddPicture(model.pictureId, win::FindResourceModule(name, kPictureType));
        // The picture just added is the last in the frame. If the second of three pictures fails
        // and adds nothing, an initially empty frame gives 0, -1, 1.
        pictureOfModel_.push_back(loaded ? picture_.PictureCount() - 1 : -1);
    }
}

void CDlgSelectModel::ShowModel(int index) {
    // An index past the list would leave OK with no model behind it.
    selectedIndex_ = std::min(index, modelCombo_.GetCount() - 1);
    modelCombo_.SetCurSel(selectedIndex_);
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(pictureOfModel_.size())) return;
    picture_.SetCurrentIndex(pictureOfModel_[static_cast<size_t>(selectedIndex_)]);
    picture_.Invalidate();
}

bool CDlgSelectModel::OnCommand(int id, int code, HWND control) {
    if (id == IDC_MODEL_COMBO && code == CBN_SELCHANGE) {
        ShowModel(modelCombo_.GetCurSel());
        return true;
    }
    if (id == IDC_SELECT_MODEL_OK && code == BN_CLICKED) {
        EndDialog(IDOK);
        return true;
    }
    if (id == IDC_SELECT_MODEL_CANCEL && code == BN_CLICKED) {
        // Cancel does not put selectedIndex_ back, so the caller has to look at the dialog's
        // result before reading it.
        EndDialog(IDCANCEL);
        return true;
    }
    return win::CDialogBase::OnCommand(id, code, control);
}

}  // namespace korvel::editor
