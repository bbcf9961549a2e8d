/*
 * Copies a key to the Windows clipboard as a private record plus Unicode text, and reads the
 * private record back. Writing opens and empties the clipboard, then passes both forms through a
 * helper that copies the bytes into a global block and gives it to the system. Reading checks for
 * the private format before opening, then parses the locked block. Both directions hold the
 * clipboard through a scoped object, so early returns close it too.
 */
#include "KeyClipboardAccess.h"

#include <algorithm>
#include <span>
#include <vector>

#include "GlobalMemory.h"
#include "WideText.h"

namespace korvel::editor {

namespace {

UINT KeyFormat() {
    static const UINT format = ::RegisterClipboardFormatW(ToWide(kKeyClipboardFormatName).c_str());
    return format;
}

// Hands a copy of `bytes` to the clipboard, which then owns the block.
bool SetClipboardBytes(UINT format, const void* bytes, std::size_t size) {
    HGLOBAL block = win::CopyToMovableBlock(bytes, size);
    if (block == nullptr) return false;
    // Only a successful call transfers ownership, so the block is freed here on failure and must
    // not be freed after success.
    if (::SetClipboardData(format, block) == nullptr) {
        ::GlobalFree(block);
        return false;
    }
    return true;
}

// Closes the clipboard however the caller leaves.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner) : open_(::OpenClipboard(owner) != FALSE) {}
    ~OpenedClipboard() {
        if (open_) ::CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool IsOpen() const { return open_; }

private:
    bool open_;
};

}  // namespace

bool PutKeyOnClipboard(HWND owner, const ClipboardKey& key, const std::wstring& text) {
    const OpenedClipboard clipboard(owner);
    if (!clipboard.IsOpen() || !::EmptyClipboard()) return false;
    const std::vector<std::uint8_t> bytes = KeyClipboardBytes(key);
    if (!SetClipboardBytes(KeyFormat(), bytes.data(), bytes.size())) return false;
    // The count includes the terminating null that CF_UNICODETEXT requires: three characters take
    // (3 + 1) * 2 = 8 bytes.
    return SetClipboardBytes(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

std::optional<ClipboardKey> KeyOnClipboard(HWND owner) {
    if (!::IsClipboardFormatAvailable(KeyFormat())) return std::nullopt;
    const OpenedClipboard clipboard(owner);
    if (!clipboard.IsOpen()) return std::nullopt;
    HANDLE block = ::GetClipboardData(KeyFormat());
    if (block == nullptr) return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(::GlobalLock(block));
    if (bytes == nullptr) return std::nullopt;
    // The system may round the block up; the format's own size counts.
    const std::span whole(bytes, std::min<std::size_t>(::GlobalSize(block), kKeyClipboardMaxSize));
    std::optional<ClipboardKey> key = ParseKeyClipboardBytes(whole.first(KeyClipboardSizeIn(whole)));
    ::GlobalUnlock(block);
    return key;
}

}  // namespace korvel::editor
