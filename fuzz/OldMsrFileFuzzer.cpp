// An old MSR file (.msr) merged into the MSR track settings.
#include "OldFileMergeFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    korvel::fuzz::FuzzOldFileMerge(korvel::OldFilePart::Msr, {data, size});
    return 0;
}
