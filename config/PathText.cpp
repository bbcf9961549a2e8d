#include "PathText.h"

#include "EscapedText.h"
#include "TextUtf16.h"

namespace korvel {

std::string PathText(const std::filesystem::path& path) {
    const std::filesystem::path::string_type& native = path.native();
#ifdef _WIN32
    return EscapeControlCharacters(ToUtf8(std::u16string(native.begin(), native.end())));
#else
    return EscapeControlCharacters(native);
#endif
}

std::u16string PathText16(const std::filesystem::path& path) { return FromUtf8(PathText(path)); }

}  // namespace korvel
