// The application object: starts GDI+, chooses the language resources and the
// model catalogue, then runs the main window as the program's only loop.
#pragma once

#include "GdiplusSession.h"

namespace korvel {
class DeviceLibrary;
}

namespace korvel::editor {

class CKorvelApp {
public:
    // `library` is the device library binding the program runs with.
    explicit CKorvelApp(DeviceLibrary* library) : library_(library) {}
    virtual ~CKorvelApp() = default;
    CKorvelApp(const CKorvelApp&) = delete;
    CKorvelApp& operator=(const CKorvelApp&) = delete;

    // Runs the whole program; always false (there is no loop after the dialog).
    virtual bool InitInstance();

private:
    DeviceLibrary* library_;
    GdiplusSession gdiplus_;
};

}  // namespace korvel::editor
