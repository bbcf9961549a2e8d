/*
 * Turns transfer progress into window messages, thinning out positions by the time since the last
 * one sent.
 */
#include "WindowProgressSink.h"

#include <string>

#include "DeviceWindowMessages.h"

namespace korvel {

namespace {

constexpr std::chrono::milliseconds POSITION_INTERVAL{40};

}  // namespace

bool WindowProgressSink::IsAlive() const { return window_ != nullptr && IsWindow(window_); }

void WindowProgressSink::SetProgressText(std::u16string_view text) {
    // The view need not end in a zero, so a terminated copy is sent; it outlives the synchronous
    // call.
    const std::wstring terminated(text.begin(), text.end());
    SendMessageW(window_, UM_PROGRESS_TEXT, 0, reinterpret_cast<LPARAM>(terminated.c_str()));
}

void WindowProgressSink::SetProgressRange(int lower, int upper) {
    rangeStarted_ = true;
    SendMessageW(window_, UM_PROGRESS_RANGE, static_cast<WPARAM>(lower), upper);
}

void WindowProgressSink::SetProgressPos(int position) {
    const auto now = std::chrono::steady_clock::now();
    // After a range, position 1 goes at once; position 2 ten milliseconds later is dropped.
    if (position > 0 && !rangeStarted_ && now - lastPosition_ < POSITION_INTERVAL) return;
    rangeStarted_ = false;
    lastPosition_ = now;
    SendMessageW(window_, UM_PROGRESS_POS, 0, position);
}

}  // namespace korvel
