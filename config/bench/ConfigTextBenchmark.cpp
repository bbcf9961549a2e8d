// Export and import times of the text form of the fullest image (every key of
// every layer with 29 codes), as processor time (what the code costs) and as
// wall time (what a busy machine adds); then the import of the largest text
// korvelctl accepts and of hostile texts up to that size. Run by hand:
//   config_text_benchmark [rounds]   (default 200)
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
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

// korvelctl reads configuration texts of up to 16 MiB.
constexpr std::size_t kLargestText = 16 * 1024 * 1024;

// `unit` repeated until the text nearly fills the largest size, between `open` and `close`.
std::string Filled(const std::string& open, const std::string& unit, const std::string& close) {
    std::string text = open;
    while (text.size() + unit.size() + close.size() <= kLargestText) text += unit;
    return text + close;
}

std::string ListOfOnes(int count) {
    std::string text = "[1";
    for (int i = 1; i < count; ++i) text += ",1";
    return text + "]";
}

// An object of numbered fields, "f0": 1 onwards, of nearly the largest size.
std::string ManyFields() {
    std::string text = "{";
    for (int i = 0; text.size() < kLargestText - 32; ++i) text += (i ? ",\"f" : "\"f") + std::to_string(i) + "\":1";
    return text + "}";
}

// Imports each text once and prints its time and the start of the refusal.
void LargeTexts(const std::string& fullest, const korvel::CModelCatalogue& catalogue) {
    // The fullest image's text padded with blanks to the largest size.
    std::string padded = fullest;
    padded.insert(padded.size() - 2, kLargestText - padded.size(), ' ');
    const std::pair<const char*, std::string> texts[] = {
        {"fullest image padded with blanks (accepted)", std::move(padded)},
        {"open lists \"[[[...\"", std::string(kLargestText, '[')},
        {"one object of numbered fields", ManyFields()},
        {"one list of numbers", Filled("{\"keyboard\": [", "1,", "1]}")},
        {"one field of one long text", Filled("{\"rest\": \"", "0", "\"}")},
        {"lists of 100 numbers", Filled("[", ListOfOnes(100) + ",", "[]]")},
    };
    std::printf("\nimport of texts of up to %zu bytes (goal: each well under a second):\n", kLargestText);
    for (const auto& [what, text] : texts) {
        const Lap lap;
        const auto imported = std::make_unique<korvel::ConfigTextImport>(korvel::ImportConfigText(text, catalogue));
        const auto [ms, wallMs] = lap.PerRound(1);
        std::printf("  %-45s %8zu bytes %8.1f ms processor %8.1f ms wall: %s\n", what, text.size(), ms, wallMs,
                    imported->ok ? "accepted" : imported->error.substr(0, 60).c_str());
    }
}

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

    std::printf("fullest image (model 18, 4 x 112 keys of 29 codes): text %zu bytes, %d rounds\n", exported.text.size(),
                rounds);
    std::printf("export %.3f ms, import %.3f ms of processor time (goal: each under 5 ms)\n", exportMs, importMs);
    std::printf("export %.3f ms, import %.3f ms of wall time\n", exportWallMs, importWallMs);
    LargeTexts(exported.text, catalogue);
    return 0;
}
