#include "WindowProgressSink.h"

#include <string>

#include "DeviceWindowMessages.h"

namespace korvel {

bool WindowProgressSink::IsAlive() const { return window_ != nullptr && IsWindow(window_); }

void WindowProgressSink::SetProgressText(std::u16string_view text) {
    const std::wstring terminated(text.begin(), text.end());
    SendMessageW(window_, UM_PROGRESS_TEXT, 0, reinterpret_cast<LPARAM>(terminated.c_str()));
}

void WindowProgressSink::SetProgressRange(int lower, int upper) {
    SendMessageW(window_, UM_PROGRESS_RANGE, static_cast<WPARAM>(lower), upper);
}

void WindowProgressSink::SetProgressPos(int position) { SendMessageW(window_, UM_PROGRESS_POS, 0, position); }

}  // namespace korvel
