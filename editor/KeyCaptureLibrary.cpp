/*
 * Keeps one process-wide pointer, null at first, which it does not own.
 */
#include "KeyCaptureLibrary.h"

namespace korvel::editor {

namespace {
DeviceLibrary* captureLibrary = nullptr;
}

DeviceLibrary* KeyCaptureLibrary() { return captureLibrary; }

void SetKeyCaptureLibrary(DeviceLibrary* library) { captureLibrary = library; }

}  // namespace korvel::editor
