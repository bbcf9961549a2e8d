#include "DlgSaveBin.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "Controls.h"
#include "DevConfig.h"
#include "FirmwareExport.h"
#include "FirmwareFamily.h"
#include "LocalTime.h"
#include "Localize.h"
#include "Prompts.h"
#include "ResourceModule.h"
#include "SaveBinLogic.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {

namespace {

// The library's session check that every device dialog makes when it is built.
constexpr int kProbeDeviceCode = 0x2101;
// The code the failure message shows: "bad format".
constexpr int kBadFormatCode = 11;

// Ties a part's check box to its offset edit, so that UpdateEnabling can enable the edit exactly
// while the box is ticked.
struct PartControl {
    int check;
    int offset;
};
// The order is keyboard, MSR, keylock. The array `initial` in OnInitDialog is read with the same
// index, so a part added here needs its entry there at the same place.
constexpr PartControl kParts[] = {
    {IDC_DUMP_KEYBOARD, IDC_KEYBOARD_OFFSET},
    {IDC_DUMP_MSR, IDC_MSR_OFFSET},
    {IDC_DUMP_KEYLOCK, IDC_KEYLOCK_OFFSET},
};

struct FunctionControl {
    int check;
    std::uint8_t bit;
};
// Used in both directions: OnInitDialog turns bits into ticks and OnFunctionsChanged turns ticks
// back into bits. A function missing here would lose its bit at the first click on one of the
// boxes.
constexpr FunctionControl kFunctions[] = {
    {IDC_FUNCTION_KEYBOARD, FW_KEYBOARD},
    {IDC_FUNCTION_MSR, FW_MSR},
    {IDC_FUNCTION_KEYLOCK, FW_KEYLOCK},
    {IDC_FUNCTION_TONE, FW_TONE},
};

}  // namespace

CDlgSaveBin::CDlgSaveBin(CDevConfig* image, DeviceLibrary& library)
    : win::CDialogBase(IDD_SAVE_BIN), image_(image), channel_(library, SystemClock()) {
    library.Init(DEVICE_TYPE_USB, kProbeDeviceCode);
    library.Unload(DEVICE_TYPE_USB, 0);
    channel_.Attach(image);
}

BOOL CDlgSaveBin::OnInitDialog() {
    const std::uint8_t imageFunctions = image_ != nullptr ? image_->Data().functions : 0;
    functions_ = FirmwareFunctionsOf(imageFunctions);
    const FirmwareFamily family = FindFirmwareFamily(image_ != nullptr ? image_->Data().modelId : 0);
    deviceId_ = family.familyDeviceId;
    for (const FunctionControl& function : kFunctions) {
        win::CButton(Item(function.check)).SetCheck((functions_ & function.bit) != 0);
    }
    SetItemText(IDC_MODEL_TYPE, ToWide(family.label));
    const bool initial[] = {(imageFunctions & FN_KEYBOARD) != 0, (imageFunctions & FN_MSR) != 0,
                            (imageFunctions & FN_KEYLOCK) != 0};
    for (size_t k = 0; k < std::size(kParts); ++k) {
        win::CButton(Item(kParts[k].check)).SetCheck(initial[k]);
        SetItemText(kParts[k].offset, L"0");
    }
    ShowDeviceId();
    UpdateEnabling();
    LocalizeDialogControls(hwnd_);
    return TRUE;
}

bool CDlgSaveBin::IsChecked(int id) const { return win::CButton(Item(id)).IsChecked(); }

void CDlgSaveBin::UpdateEnabling() const {
    bool anyPart = false;
    for (const PartControl& part : kParts) {
        const bool checked = IsChecked(part.check);
        anyPart = anyPart || checked;
        EnableItem(part.offset, checked);
    }
    EnableItem(IDOK, CanExportFirmware(ToU16(ItemText(IDC_SOURCE_PATH)), ToU16(ItemText(IDC_TARGET_PATH)), anyPart));
}

void CDlgSaveBin::ShowDeviceId() const { SetItemText(IDC_DEVICE_ID, ToWide(DeviceIdText(functions_, deviceId_))); }

void CDlgSaveBin::OnFunctionsChanged() {
    // Rebuilt from zero, so that an unticked box drops its bit. With only keyboard and tone ticked
    // the result is FW_KEYBOARD | FW_TONE.
    functions_ = 0;
    for (const FunctionControl& function : kFunctions) {
        if (IsChecked(function.check)) functions_ |= function.bit;
    }
    ShowDeviceId();
}

void CDlgSaveBin::ShowSourceSize() const {
    std::error_code error;
    const std::filesystem::path source(ItemText(IDC_SOURCE_PATH));
    const std::uintmax_t size = source.empty() ? 0 : std::filesystem::file_size(source, error);
    SetItemText(IDC_SOURCE_SIZE, source.empty() || error ? std::wstring() : ToWide(SourceSizeText(size)));
}

void CDlgSaveBin::Browse(bool source) {
    const int edit = source ? IDC_SOURCE_PATH : IDC_TARGET_PATH;
    std::u16string proposed = TrimmedPath(ToU16(ItemText(edit)));
    if (proposed.empty() && image_ != nullptr) {
        proposed = TrimmedPath(ProposedFirmwareName(image_->Data().ModelName(), LocalNow()));
    }
    win::FileDialogRequest request;
    request.owner = hwnd_;
    request.kind = source ? win::FileDialogKind::Open : win::FileDialogKind::Save;
    request.initialName = ToWide(proposed);
    request.filters = {FileFilterOf(IDS_FILTER_BINARY, L"*.bin"), AllFilesFilter()};
    std::u16string chosen = TrimmedPath(ToU16(win::ShowFileDialog(request)));
    if (chosen.empty()) return;
    if (!source) chosen = TargetWithExtension(chosen);
    SetItemText(edit, ToWide(chosen));
    if (source) ShowSourceSize();
    UpdateEnabling();
}

bool CDlgSaveBin::OnCommand(int id, int code, HWND control) {
    switch (id) {
    case IDC_BROWSE_SOURCE:
    case IDC_BROWSE_TARGET:
        if (code == BN_CLICKED) Browse(id == IDC_BROWSE_SOURCE);
        return true;
    case IDC_SOURCE_PATH:
    case IDC_TARGET_PATH:
        // Typing only updates the buttons. The file is looked up when the focus leaves the source
        // edit, not at each keystroke.
        if (code == EN_CHANGE) UpdateEnabling();
        if (id == IDC_SOURCE_PATH && code == EN_KILLFOCUS) ShowSourceSize();
        return true;
    case IDC_DUMP_KEYBOARD:
    case IDC_DUMP_MSR:
    case IDC_DUMP_KEYLOCK:
        if (code == BN_CLICKED) UpdateEnabling();
        return true;
    case IDC_FUNCTION_KEYBOARD:
    case IDC_FUNCTION_MSR:
    case IDC_FUNCTION_KEYLOCK:
    case IDC_FUNCTION_TONE:
        if (code == BN_CLICKED) OnFunctionsChanged();
        return true;
    default: return win::CDialogBase::OnCommand(id, code, control);
    }
}

void CDlgSaveBin::OnOK() {
    FirmwareExportRequest request;
    request.source = std::filesystem::path(ItemText(IDC_SOURCE_PATH));
    request.target = std::filesystem::path(ItemText(IDC_TARGET_PATH));
    request.parts = {IsChecked(IDC_DUMP_KEYBOARD), IsChecked(IDC_DUMP_MSR), IsChecked(IDC_DUMP_KEYLOCK)};
    request.functions = functions_;
    if (request.source.empty() || request.target.empty() ||
        !(request.parts.keyboard || request.parts.msr || request.parts.keylock)) {
        return;  // OK is disabled then; Enter must not bypass it
    }
    const FirmwareExportResult result = ExportFirmwareImage(channel_, request);
    if (result.succeeded) {
        win::ShowMessageBox(hwnd_, MessageTextOrNotFound(IDS_DUMP_SUCCEEDED),
                            win::LoadStringOrProgramText(IDS_EXPORT_CAPTION), MB_ICONINFORMATION | MB_OK);
        EndDialog(IDOK);
        return;
    }
    if (result.messageId != 0) {
        const std::wstring path = result.messagePath.wstring();
        const int code = result.messageId == IDS_CANNOT_OPEN_FILE ? result.systemError.value() : -1;
        MessageBoxById(path.c_str(), static_cast<UINT>(result.messageId), code);
    }
    MessageBoxById(win::LoadStringOrProgramText(IDS_EXPORT_CAPTION).c_str(), IDS_DUMP_FAILED, kBadFormatCode);
}

}  // namespace korvel::editor
