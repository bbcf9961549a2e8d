// An old keyboard file (.kbd, .nkbd) merged into the keylock table.
#include "OldFileMergeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvel::fuzz::FuzzOldFileMerge(korvel::OldFilePart::Keylock, {data, size});
    return 0;
}
