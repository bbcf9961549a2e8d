#include "SimulatedDeviceLibrary.h"

#include <algorithm>
#include <vector>

#include "DeviceResult.h"
#include "DeviceStateFile.h"
#include "KeyEventScript.h"
#include "Ps2Answer.h"

namespace korvel::sim {

namespace {

// The stand-in's own version, as GetVersion reports it.
constexpr std::uint8_t LIBRARY_VERSION[4] = {1, 0, 0, 0};
constexpr int PROPERTY_TRANSFER = 1;

}  // namespace

SimulatedDeviceLibrary::SimulatedDeviceLibrary(SettingsSource settings, Clock& clock, std::uint32_t faultSeed)
    : settingsSource_(std::move(settings)), clock_(clock), faultRandom_(faultSeed) {}

SimulatedDeviceLibrary::~SimulatedDeviceLibrary() {
    // Covers a library destroyed with its session still open; after Unload device_ is empty and
    // nothing is written.
    std::lock_guard lock(mutex_);
    SaveIfModified();
}

int SimulatedDeviceLibrary::Init(int deviceType, int /*deviceCode*/) {
    std::lock_guard lock(mutex_);
    if (device_) return DR_ALREADY_DONE;
    settings_ = settingsSource_();
    lastError_.clear();
    if (!settings_.problem.empty()) {
        lastError_ = settings_.problem;
        return DR_INVALID_DATA;
    }
    if (deviceType != DEVICE_TYPE_USB && deviceType != DEVICE_TYPE_PS2) return DR_BAD_ARGUMENT;
    if (!settings_.connected) return DR_NOT_FOUND;
    if (settings_.deviceFile.empty()) {
        lastError_ = "no place for the device state: set QEMPMAN_DEVICE_FILE";
        return DR_FAILED;
    }
    if (const int locked = LockStateFile(); locked != DR_SUCCESS) return locked;
    SimulatedDevice device(settings_.firmwareVersion);
    const StateFileLoad load = LoadDeviceState(settings_.deviceFile, device.State());
    if (load.status == StateFileStatus::Damaged || load.status == StateFileStatus::Unreadable) {
        lastError_ = load.message;
        if (!lockAcrossSessions_) lock_.Release();
        return DR_INVALID_DATA;
    }
    device_.emplace(std::move(device));
    openDeviceType_ = deviceType;
    return DR_SUCCESS;
}

int SimulatedDeviceLibrary::Unload(int /*deviceType*/, int /*deviceCode*/) {
    std::lock_guard lock(mutex_);
    if (!device_) return DR_NOT_READY;
    const bool saved = SaveIfModified();
    device_.reset();
    openDeviceType_ = DEVICE_TYPE_NONE;
    if (!lockAcrossSessions_) lock_.Release();
    return saved ? DR_SUCCESS : DR_FAILED;
}

int SimulatedDeviceLibrary::LockStateFile() {
    if (lock_.Holds(settings_.deviceFile)) return DR_SUCCESS;
    switch (lock_.Acquire(settings_.deviceFile, settings_.lockWait, clock_, lastError_)) {
    case StateLockStatus::Locked: return DR_SUCCESS;
    case StateLockStatus::InUse: return DR_BUSY;
    case StateLockStatus::Failed: break;
    }
    return DR_FAILED;
}

void SimulatedDeviceLibrary::KeepLockAcrossSessions() {
    std::lock_guard lock(mutex_);
    lockAcrossSessions_ = true;
}

// The caller must already hold mutex_, which cannot be locked twice by one thread. True also
// covers having nothing to save. After a failure the modified flag stays set, so a later call
// tries again.
bool SimulatedDeviceLibrary::SaveIfModified() {
    if (!device_ || !device_->Modified()) return true;
    std::error_code error;
    if (!SaveDeviceState(settings_.deviceFile, device_->State(), error)) {
        lastError_ = "cannot save device state to " + settings_.deviceFile.string() + ": " + error.message();
        return false;
    }
    device_->ClearModified();
    return true;
}

int SimulatedDeviceLibrary::WriteEx(int deviceType, const std::uint8_t* command, int commandLength,
                                    std::uint8_t* answer, int* answerLength, int /*timeoutMs*/) {
    if (command == nullptr || commandLength <= 0 || answer == nullptr || answerLength == nullptr || *answerLength < 0) {
        return DR_BAD_ARGUMENT;
    }
    std::lock_guard lock(mutex_);
    if (!device_) return DR_NOT_READY;
    if (deviceType != openDeviceType_) return DR_BAD_ARGUMENT;
    if (settings_.latency.count() > 0) clock_.SleepFor(settings_.latency);
    if (settings_.faultRate > 0.0 &&
        std::uniform_real_distribution<double>(0.0, 1.0)(faultRandom_) < settings_.faultRate) {
        *answerLength = 0;
        return DR_TIMEOUT;  // the packet is lost on its way
    }
    std::vector<std::uint8_t> reply;
    const DeviceResult result = device_->Exchange({command, static_cast<std::size_t>(commandLength)}, reply);
    if (result != DR_SUCCESS) {
        *answerLength = 0;
        return result;
    }
    if (deviceType == DEVICE_TYPE_PS2) reply = EncodePs2Answer(reply);
    if (reply.size() > static_cast<std::size_t>(*answerLength)) {
        *answerLength = 0;
        return DR_BAD_ARGUMENT;
    }
    std::copy(reply.begin(), reply.end(), answer);
    *answerLength = static_cast<int>(reply.size());
    return DR_SUCCESS;
}

int SimulatedDeviceLibrary::PropertySet(int property, int value) {
    if (property != PROPERTY_TRANSFER) return DR_BAD_ARGUMENT;
    std::lock_guard lock(mutex_);
    // Value 0 ends a transfer. Other values are accepted without effect, and with no session open
    // there is nothing to save, so 0 succeeds as well.
    if (value == 0 && !SaveIfModified()) return DR_FAILED;
    return DR_SUCCESS;
}

int SimulatedDeviceLibrary::GetVersion(std::uint8_t* version) {
    if (version == nullptr) return DR_BAD_ARGUMENT;
    std::copy(std::begin(LIBRARY_VERSION), std::end(LIBRARY_VERSION), version);
    return DR_SUCCESS;
}

int SimulatedDeviceLibrary::HandlerSetKeyboard(KeyEventHandler callback, int /*mode*/, void* window) {
    if (callback == nullptr) return DR_BAD_ARGUMENT;
    std::string script;
    {
        std::lock_guard lock(mutex_);
        keyCallback_ = callback;
        keyWindow_ = window;
        // Taken from the source and not from settings_, so the script is found even before the
        // first Init.
        script = settingsSource_().keyEvents;
    }
    // Runs after the inner block has released the mutex, because PlayKeyEvents locks it again for
    // each event.
    if (!script.empty()) PlayKeyEvents(script);
    return DR_SUCCESS;
}

int SimulatedDeviceLibrary::HandlerRemoveKeyboard() {
    std::lock_guard lock(mutex_);
    keyCallback_ = nullptr;
    keyWindow_ = nullptr;
    return DR_SUCCESS;
}

int SimulatedDeviceLibrary::PlayKeyEvents(std::string_view script) {
    std::vector<KeyEvent> events;
    // The whole script is parsed before anything is played, so an error near its end still means
    // that no event reaches the handler.
    if (!ParseKeyEvents(script, events)) return -1;
    int played = 0;
    for (const KeyEvent& event : events) {
        KeyEventHandler callback;
        void* window;
        {
            // The handler may be removed between events; it is never called
            // with the lock held, so it may call back into the library.
            std::lock_guard lock(mutex_);
            // Both are copied under one lock, so the handler gets the window it was installed
            // with.
            callback = keyCallback_;
            window = keyWindow_;
        }
        if (callback == nullptr) break;
        callback(event.scanCode, 0, event.released ? 1 : 0, event.extended ? 1 : 0, 0, window);
        ++played;
    }
    return played;
}

std::string SimulatedDeviceLibrary::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

}  // namespace korvel::sim
