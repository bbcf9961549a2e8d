/*
 * Bytes go straight out while nothing waits; the rest is kept in buffer_ from head_ on, which
 * preserves their order. A negative send result sets broken_ for good, and later calls return
 * Broken without sending.
 */
#include "SendQueue.h"

namespace korvel {

bool CSendQueue::SendWhatFits(std::string_view& bytes, const SendFunction& send) {
    while (!bytes.empty()) {
        const long long taken = send(bytes);
        if (taken < 0) return false;
        if (taken == 0) break;
        bytes.remove_prefix(static_cast<std::size_t>(taken));
    }
    return true;
}

CSendQueue::Result CSendQueue::Verdict() const {
    if (broken_) return Result::Broken;
    if (Pending() == 0) return Result::AllSent;
    return Pending() > limit_ ? Result::OverLimit : Result::Waiting;
}

CSendQueue::Result CSendQueue::Send(std::string_view bytes, const SendFunction& send) {
    if (broken_) return Result::Broken;
    // Nothing waits: the bytes may go out at once, without a copy.
    if (Pending() == 0 && !SendWhatFits(bytes, send)) broken_ = true;
    // `bytes` is now only what was not taken, or the whole message when others already waited.
    if (!broken_) buffer_.append(bytes);
    return Verdict();
}

CSendQueue::Result CSendQueue::Flush(const SendFunction& send) {
    if (broken_) return Result::Broken;
    std::string_view waiting = std::string_view(buffer_).substr(head_);
    if (!SendWhatFits(waiting, send)) broken_ = true;
    // With 100 bytes buffered and 30 still unsent, head_ becomes 70.
    head_ = buffer_.size() - waiting.size();
    if (head_ == buffer_.size()) {
        buffer_.clear();
        buffer_.shrink_to_fit();  // a burst does not keep its memory
        head_ = 0;
    } else if (head_ > buffer_.size() / 2) {
        // Compacting only past the half means each erase moves fewer bytes than it drops.
        buffer_.erase(0, head_);
        head_ = 0;
    }
    return Verdict();
}

}  // namespace korvel
