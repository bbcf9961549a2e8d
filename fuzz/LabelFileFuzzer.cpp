// The labels file beside a binary configuration, as Korvel and korvelctl
// read it when the configuration opens. It runs on a stack of 1 MiB, half of
// what the Windows programs reserve, however it is started (ctest,
// scripts/fuzz, by hand), so that a reader that recurses with its input fails
// here with a margin.
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "DevConfig.h"
#include "FuzzCheck.h"
#include "LabelFile.h"
#include "ModelCatalogue.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // As `ulimit -s 1024`: the main thread, which runs the inputs, grows its
    // stack only up to the limit.
    constexpr rlim_t kStackBytes = 1024 * 1024;
    const rlimit limit{kStackBytes, kStackBytes};
    if (setrlimit(RLIMIT_STACK, &limit) != 0) {
        std::perror("label_file_fuzzer: cannot limit the stack");
        return 1;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using korvel::fuzz::Require;
    static const korvel::CModelCatalogue catalogue(korvel::kDefaultEditionName);
    // The seeds are written for a fresh image of model 18.
    static const korvel::CDevConfig image(*catalogue.FindById(18));

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const korvel::LabelFileRead read = korvel::ParseLabelFile(text, image.Data());
    if (read.status != korvel::LabelFileStatus::Read) {
        Require(read.labels.Empty(), "an ignored labels file gives no labels");
        Require(!read.note.empty(), "an ignored labels file says why");
        return 0;
    }
    for (const auto& [place, label] : read.labels.All()) {
        Require(korvel::IsLabelPlace(place), "every label read has a place of the configuration");
        Require(korvel::CheckLabel(label).empty(), "every label read is one the editor would accept");
    }
    const korvel::LabelFileRead again =
        korvel::ParseLabelFile(korvel::LabelFileText(image.Data(), read.labels), image.Data());
    Require(again.status == korvel::LabelFileStatus::Read && again.labels == read.labels,
            "labels read and written again read back the same");
    return 0;
}
