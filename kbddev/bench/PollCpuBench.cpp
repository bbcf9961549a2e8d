// CPU time that the two poll threads cost while the driver has nothing to
// say: the channel is loaded with both polls over an idle fake driver, the
// main thread sleeps, and the process CPU time over the run is theirs.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "FakeKbdDriver.h"
#include "KbdDeviceChannel.h"

int main() {
    using namespace std::chrono;
    constexpr seconds kRun{10};

    korvel::FakeKbdDriver driver;
    korvel::KbdDeviceChannel channel(driver, korvel::SystemClock(), [] { std::puts("unload wait timed out"); });

    const std::clock_t cpuStart = std::clock();  // process CPU time on this platform
    const auto wallStart = steady_clock::now();
    if (channel.LoadDriverEx(nullptr, nullptr) != 1) {
        std::puts("load failed");
        return 1;
    }
    std::this_thread::sleep_for(kRun);
    channel.UnloadDriver();
    const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double wallMs = duration<double, std::milli>(steady_clock::now() - wallStart).count();

    const auto inputPolls = driver.CountOf(korvel::KBD_CMD_READ_INPUT);
    const auto extendedPolls = driver.CountOf(korvel::KBD_CMD_READ_EX);
    std::printf("wall time:            %.0f ms\n", wallMs);
    std::printf("poll threads CPU:     %.1f ms (%.3f %% of one core)\n", cpuMs, 100.0 * cpuMs / wallMs);
    std::printf("input polls:          %zu (every %.2f ms)\n", inputPolls, wallMs / static_cast<double>(inputPolls));
    std::printf("extended polls:       %zu (every %.2f ms)\n", extendedPolls,
                wallMs / static_cast<double>(extendedPolls));
    std::printf("CPU per poll:         %.1f us\n", 1000.0 * cpuMs / static_cast<double>(inputPolls + extendedPolls));
    return 0;
}
