// Time of recording, undoing and redoing one step on the fullest image (every
// key of every layer with 29 codes), and the memory the steps keep. Run by hand:
//   edit_history_benchmark [rounds]   (default 1000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "EditHistory.h"
#include "FilledImages.h"
#include "KeyEdit.h"
#include "ModelCatalogue.h"

namespace {

using namespace korvel;
using namespace korvel::editor;
using Clock = std::chrono::steady_clock;

// Holds sums while the rounds run and means in the returned value; bytesKept is the last round's
// figure, not a mean.
struct StepTimes {
    double recordUs = 0;
    double undoUs = 0;
    double redoUs = 0;
    std::size_t bytesKept = 0;
};

template <typename Call>
double MicrosecondsOf(Call&& call) {
    // A steady clock cannot be set back, so an adjustment of the system time does not distort a
    // measurement.
    const auto start = Clock::now();
    call();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Compares raw bytes, so every part of the structure has to come back exactly, not just chosen
// fields.
bool Same(const DevConfigData& a, const DevConfigData& b) { return std::memcmp(&a, &b, sizeof(DevConfigData)) == 0; }

// Mean times over `rounds` of one step from `base` to `edited`; nothing when
// an undo or redo does not give the exact bytes back.
std::optional<StepTimes> TimeStep(const DevConfigData& base, const DevConfigData& edited, int rounds) {
    EditHistory history;
    KeyLabels labels;
    // The history must know the base image before the first Record, since each step is the change
    // from there.
    history.Reset(base, true);
    auto image = std::make_unique<DevConfigData>(base);
    StepTimes total;
    for (int round = 0; round < rounds; ++round) {
        *image = edited;
        // The copy of the edited image is made before the clock starts, so only the history's own
        // work is timed.
        total.recordUs += MicrosecondsOf([&] { history.Record(*image, {EditKind::Other, {}}); });
        // Read while the step is recorded and before the undo, so it shows what this one step
        // costs.
        total.bytesKept = history.StoredBytes();
        total.undoUs += MicrosecondsOf([&] { history.Undo(*image, labels); });
        if (!Same(*image, base)) return std::nullopt;
        total.redoUs += MicrosecondsOf([&] { history.Redo(*image, labels); });
        if (!Same(*image, edited)) return std::nullopt;
        // An extra undo, not timed, takes the image and history back to the base, so every round
        // records the same change.
        history.Undo(*image, labels);
    }
    return StepTimes{total.recordUs / rounds, total.undoUs / rounds, total.redoUs / rounds, total.bytesKept};
}

void FlipEveryByte(DevConfigData& image) {
    // Inverting leaves no byte equal to its old value, and a second call restores the image.
    for (std::uint8_t& byte : BytesOf(image)) byte = static_cast<std::uint8_t>(~byte);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    const CModelCatalogue catalogue(kDefaultEditionName);
    const auto fullest = std::make_unique<CDevConfig>(*catalogue.FindById(18));
    test::FillFullest(*fullest);
    const DevConfigData& base = fullest->Data();

    // A layer copied over another: every record of layer 2 changes.
    const auto layerCopied = std::make_unique<CDevConfig>(base);
    CopyKeyLayer(*layerCopied, 0, 2);
    const auto everyByte = std::make_unique<DevConfigData>(base);
    FlipEveryByte(*everyByte);

    std::printf("fullest image (model 18, 4 x 112 keys of 29 codes), %d rounds, mean microseconds per call\n", rounds);
    const struct {
        const char* name;
        const DevConfigData& edited;
    } steps[] = {{"a whole layer copied", layerCopied->Data()}, {"every byte changed", *everyByte}};
    for (const auto& step : steps) {
        const auto times = TimeStep(base, step.edited, rounds);
        if (!times) {
            std::fprintf(stderr, "%s: undo or redo did not give the exact bytes back\n", step.name);
            return 1;
        }
        std::printf("%-22s record %8.1f us, undo %8.1f us, redo %8.1f us; %zu bytes kept\n", step.name, times->recordUs,
                    times->undoUs, times->redoUs, times->bytesKept);
    }
    std::printf("goal: an undo under 16000 us (one frame at 60 Hz), the window's redraw measured apart\n");

    EditHistory history;
    history.Reset(base, true);
    auto image = std::make_unique<DevConfigData>(base);
    for (int step = 0; step < 100; ++step) {
        FlipEveryByte(*image);
        history.Record(*image, {EditKind::Other, {}});
    }
    std::printf("100 steps that each change every byte: %zu steps kept, %zu bytes (%.2f MiB) of changed runs\n",
                history.UndoCount(), history.StoredBytes(), static_cast<double>(history.StoredBytes()) / (1 << 20));
    return 0;
}
