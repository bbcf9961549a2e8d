#include "QEMPManLibrary.h"

#include "DeviceResult.h"

namespace korvel {

namespace {

// Looks up one call; the first one missing is remembered.
template <typename Call>
void BindCall(HMODULE module, const char* name, Call& call, LibraryBinding& binding) {
    call = reinterpret_cast<Call>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    if (call == nullptr && binding.missingCall.empty()) {
        binding.missingCall.assign(name, name + std::char_traits<char>::length(name));
        binding.systemError = ::GetLastError();
    }
}

}  // namespace

QEMPManLibrary::QEMPManLibrary(const wchar_t* fileName) {
    binding_.fileName = fileName;
    module_ = ::LoadLibraryW(fileName);
    if (module_ == nullptr) {
        binding_.systemError = ::GetLastError();
        return;
    }
    BindCall(module_, "QEMPMan_Init", init_, binding_);
    BindCall(module_, "QEMPMan_Unload", unload_, binding_);
    BindCall(module_, "QEMPMan_WriteEx", writeEx_, binding_);
    BindCall(module_, "QEMPMan_Property_Set", propertySet_, binding_);
    BindCall(module_, "QEMPMan_GetVersion", getVersion_, binding_);
    BindCall(module_, "QEMPMan_Handler_Set_Keyboard", handlerSet_, binding_);
    BindCall(module_, "QEMPMan_Handler_Remove_Keyboard", handlerRemove_, binding_);
    binding_.bound = binding_.missingCall.empty();
}

QEMPManLibrary::~QEMPManLibrary() {
    // The process-wide binding stays until the process ends: the library's
    // own clean-up (saving an open session) runs at its unload then.
    if (module_ != nullptr && !binding_.bound) ::FreeLibrary(module_);
}

int QEMPManLibrary::Init(int deviceType, int deviceCode) {
    return binding_.bound ? init_(deviceType, deviceCode) : DR_FAILED;
}

int QEMPManLibrary::Unload(int deviceType, int deviceCode) {
    return binding_.bound ? unload_(deviceType, deviceCode) : DR_FAILED;
}

int QEMPManLibrary::WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer,
                            int* answerLength, int timeoutMs) {
    return binding_.bound ? writeEx_(deviceType, command, commandLength, answer, answerLength, timeoutMs)
                          : DR_FAILED;
}

int QEMPManLibrary::PropertySet(int property, int value) {
    return binding_.bound ? propertySet_(property, value) : DR_FAILED;
}

int QEMPManLibrary::GetVersion(std::uint8_t* version) { return binding_.bound ? getVersion_(version) : DR_FAILED; }

int QEMPManLibrary::HandlerSetKeyboard(KeyEventHandler callback, int mode, void* window) {
    return binding_.bound ? handlerSet_(callback, mode, window) : DR_FAILED;
}

int QEMPManLibrary::HandlerRemoveKeyboard() { return binding_.bound ? handlerRemove_() : DR_FAILED; }

QEMPManLibrary& TheQEMPManLibrary() {
    static QEMPManLibrary library;
    return library;
}

}  // namespace korvel
