// The application object: starts GDI+, chooses the language resources and the
// model catalogue, then runs the main window as the program's only loop.
#pragma once

#include "GdiplusSession.h"

namespace korvel {
class DeviceLibrary;
struct LibraryBinding;
}  // namespace korvel

namespace korvel::editor {

class CKorvelApp {
public:
    // `library` is the device library the program runs with; with `binding`
    // the program first checks that the library is really there.
    explicit CKorvelApp(DeviceLibrary* library, const LibraryBinding* binding = nullptr)
        : library_(library), binding_(binding) {}
    virtual ~CKorvelApp() = default;
    CKorvelApp(const CKorvelApp&) = delete;
    CKorvelApp& operator=(const CKorvelApp&) = delete;

    // Runs the whole program; always false (there is no loop after the dialog).
    virtual bool InitInstance();
    // The process's exit code: 1 when the program could not run.
    int ExitCode() const { return exitCode_; }

private:
    DeviceLibrary* library_;
    const LibraryBinding* binding_;
    int exitCode_ = 0;
    GdiplusSession gdiplus_;
};

}  // namespace korvel::editor
