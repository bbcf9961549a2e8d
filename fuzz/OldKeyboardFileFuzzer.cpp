// An old keyboard file (.kbd, .nkbd) merged into the key table.
#include "OldFileMergeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvel::fuzz::FuzzOldFileMerge(korvel::OldFilePart::Keyboard, {data, size});
    return 0;
}
