#pragma once
// The device library as Korvel and korvelctl use it: QEMPMan.dll, bound when
// the program starts. The binding is looked up by name (not by the loader), so
// that a program without the library can still tell the user what is missing,
// and only the seven calls are required: on a terminal it is the maker's.
#include <windows.h>

#include <string>

#include "DeviceLibrary.h"

namespace korvel {

inline constexpr wchar_t QEMPMAN_FILE_NAME[] = L"QEMPMan.dll";

// What binding the library found.
struct LibraryBinding {
    bool bound = false;
    // Our simulated keyboard rather than the maker's library: it has the
    // simulator's own call.
    bool simulated = false;
    // The name asked for; once loaded, the path of the file the system found.
    std::wstring fileName;
    // Empty when the library itself could not be loaded; else the first call
    // it lacks.
    std::wstring missingCall;
    DWORD systemError = ERROR_SUCCESS;
};

class QEMPManLibrary final : public DeviceLibrary {
public:
    // Loads `fileName` (a name alone by the system's search order, the
    // program's folder first; a path as it stands) and looks up the seven
    // calls; an unbound library answers every call with DR_FAILED.
    explicit QEMPManLibrary(const wchar_t* fileName = QEMPMAN_FILE_NAME);
    ~QEMPManLibrary() override;
    QEMPManLibrary(const QEMPManLibrary&) = delete;
    QEMPManLibrary& operator=(const QEMPManLibrary&) = delete;

    const LibraryBinding& Binding() const { return binding_; }
    // Why the simulator's last Init, Unload or transfer failed; empty for
    // any other library.
    std::string SimulatorLastError() const;

    int Init(int deviceType, int deviceCode) override;
    int Unload(int deviceType, int deviceCode) override;
    int WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer, int* answerLength,
                int timeoutMs) override;
    int PropertySet(int property, int value) override;
    int GetVersion(std::uint8_t* version) override;
    int HandlerSetKeyboard(KeyEventHandler callback, int mode, void* window) override;
    int HandlerRemoveKeyboard() override;
    bool IsSimulated() const override { return binding_.simulated; }

private:
    using InitCall = int(QEMPMAN_CALL*)(int, int);
    using WriteExCall = int(QEMPMAN_CALL*)(int, const std::uint8_t*, int, std::uint8_t*, int*, int);
    using PropertySetCall = int(QEMPMAN_CALL*)(int, int);
    using GetVersionCall = int(QEMPMAN_CALL*)(std::uint8_t*);
    using HandlerSetCall = int(QEMPMAN_CALL*)(KeyEventHandler, int, void*);
    using HandlerRemoveCall = int(QEMPMAN_CALL*)();
    using LastErrorCall = int(QEMPMAN_CALL*)(char* text, int capacity);

    HMODULE module_ = nullptr;
    LibraryBinding binding_;
    InitCall init_ = nullptr;
    InitCall unload_ = nullptr;
    WriteExCall writeEx_ = nullptr;
    PropertySetCall propertySet_ = nullptr;
    GetVersionCall getVersion_ = nullptr;
    HandlerSetCall handlerSet_ = nullptr;
    HandlerRemoveCall handlerRemove_ = nullptr;
    LastErrorCall lastError_ = nullptr;
};

// The one binding of the process, to QEMPMan.dll by the system's search order.
QEMPManLibrary& TheQEMPManLibrary();

}  // namespace korvel
