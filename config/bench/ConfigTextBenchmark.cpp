// Export and import times of the text form of the fullest image (every key of
// every layer with 29 codes), as processor time (what the code costs) and as
// wall time (what a busy machine adds). Run by hand:
//   config_text_benchmark [rounds]   (default 200)
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "ConfigText.h"
#include "FilledImages.h"
#include "ModelCatalogue.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Lap {
    Clock::time_point wall = Clock::now();
    std::clock_t processor = std::clock();

    // Milliseconds per round since the lap began: processor, wall.
    std::pair<double, double> PerRound(int rounds) const {
        const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - wall).count();
        const double processorMs = 1000.0 * static_cast<double>(std::clock() - processor) / CLOCKS_PER_SEC;
        return {processorMs / rounds, wallMs / rounds};
    }
};

}  // namespace

int main(int argc, char** argv) {
    using namespace korvel;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const CModelCatalogue catalogue(kDefaultEditionName);
    const auto image = std::make_unique<CDevConfig>(*catalogue.FindById(18));
    test::FillFullest(*image);

    ConfigTextExport exported;
    const Lap exportLap;
    for (int round = 0; round < rounds; ++round) exported = ExportConfigText(image->Data());
    const auto [exportMs, exportWallMs] = exportLap.PerRound(rounds);
    if (!exported.ok) {
        std::fprintf(stderr, "export failed: %s\n", exported.error.c_str());
        return 1;
    }

    auto imported = std::make_unique<ConfigTextImport>();
    const Lap importLap;
    for (int round = 0; round < rounds; ++round) *imported = ImportConfigText(exported.text, catalogue);
    const auto [importMs, importWallMs] = importLap.PerRound(rounds);
    if (!imported->ok || std::memcmp(&imported->data, &image->Data(), sizeof(DevConfigData)) != 0) {
        std::fprintf(stderr, "import failed or differs: %s\n", imported->error.c_str());
        return 1;
    }

    std::printf("fullest image (model 18, 4 x 112 keys of 29 codes): text %zu bytes, %d rounds\n",
                exported.text.size(), rounds);
    std::printf("export %.3f ms, import %.3f ms of processor time (goal: each under 5 ms)\n", exportMs, importMs);
    std::printf("export %.3f ms, import %.3f ms of wall time\n", exportWallMs, importWallMs);
    return 0;
}
