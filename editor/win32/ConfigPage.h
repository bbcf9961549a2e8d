// What the main window asks of each page of its tab control. The main window
// knows its pages only through this: its page table holds them in tab order,
// and it attaches, stores, reloads and names them without asking which page
// it has. A page's own controls and messages stay its own business.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "Dialog.h"
#include "EditingSession.h"
#include "MainWindowLogic.h"
#include "Messages.h"
#include "OldFormatImport.h"

namespace korvel {
class CDevConfig;
}

namespace korvel::editor {

class CConfigPage : public win::CDialogBase {
public:
    using win::CDialogBase::CDialogBase;

    virtual PageKind Kind() const = 0;
    // The text of the page's tab.
    virtual std::wstring TabText() const = 0;
    // Attaches `image` (null: detaches the current one); the page shows it.
    virtual void SetPageImage(CDevConfig* image) = 0;
    // Writes what the page's controls hold into the image. False when the
    // page refused its values: it has told the user why.
    virtual bool StoreIntoImage() = 0;
    // The part of the image that an old-format file of this page fills, if
    // the page takes one.
    virtual std::optional<OldFilePart> OldFormatPart() const { return std::nullopt; }

    // The main window's editing session: a page's edits go through it (and
    // its key pages show the labels it keeps).
    void SetSession(EditingSession& session) { session_ = &session; }

    // The page shows the image anew after an undo or redo step.
    void ReloadFromImage() const {
        if (Exists()) Send(UM_RELOAD_CONFIG, 0, 0);
    }
    // The same after its part of the image came from a device or an old
    // file; posted, with what the page wants told then.
    void PostReloadOfNewData() const {
        if (Exists()) Post(UM_RELOAD_CONFIG, 0, NewDataReloadParam());
    }

protected:
    // The lparam of UM_RELOAD_CONFIG after new data.
    virtual LPARAM NewDataReloadParam() const { return 0; }
    // The session when it edits `image` (the page's own), else null: the
    // page then edits nothing.
    EditingSession* SessionFor(const CDevConfig* image) const {
        return session_ != nullptr && image != nullptr && session_->Image() == image ? session_ : nullptr;
    }

private:
    EditingSession* session_ = nullptr;
};

}  // namespace korvel::editor
