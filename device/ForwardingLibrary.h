#pragma once
// A device library that hands every call to another one, for wrappers that
// watch one call (a packet trace, a packet count).
#include "DeviceLibrary.h"

namespace korvel {

class ForwardingLibrary : public DeviceLibrary {
public:
    explicit ForwardingLibrary(DeviceLibrary& inner) : inner_(inner) {}

    int Init(int deviceType, int deviceCode) override { return inner_.Init(deviceType, deviceCode); }
    int Unload(int deviceType, int deviceCode) override { return inner_.Unload(deviceType, deviceCode); }
    int WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer, int* answerLength,
                int timeoutMs) override {
        return inner_.WriteEx(deviceType, command, commandLength, answer, answerLength, timeoutMs);
    }
    int PropertySet(int property, int value) override { return inner_.PropertySet(property, value); }
    int GetVersion(std::uint8_t* version) override { return inner_.GetVersion(version); }
    int HandlerSetKeyboard(KeyEventHandler handler, int mode, void* window) override {
        return inner_.HandlerSetKeyboard(handler, mode, window);
    }
    int HandlerRemoveKeyboard() override { return inner_.HandlerRemoveKeyboard(); }
    bool IsSimulated() const override { return inner_.IsSimulated(); }

private:
    DeviceLibrary& inner_;
};

}  // namespace korvel
