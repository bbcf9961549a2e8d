// Load benchmark of QEMPCN.exe: 500 clients on loopback, broadcasts, clients
// that vanish without leaving, a burst of garbage, floods of 10 MB beside 100
// clients that keep asking, and the stop. Prints the times until every client
// has its notification or answer, and the server's memory.
// Exits non-zero when the server stops serving correctly. Run by hand, never
// as a test, with no other server on the port:
//   scripts/wine-run build/<tree>/bin/dcn_load_bench.exe
#include <winsock2.h>

#include <dbt.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DcnClient.h"
#include "ServerProcess.h"

namespace korvel::testing {
namespace {

constexpr std::size_t kClients = 500;
constexpr DWORD kWaitMs = 30000;
// Used only in the printed results, where it is subtracted from the measured time; nothing here
// waits for it.
constexpr double kDeviceChangeDelayMs = 2000;
constexpr std::size_t kGarbageBytes = 1024 * 1024;
constexpr std::size_t kGarbageChunk = 16 * 1024;
constexpr std::size_t kAskingClients = 100;
constexpr std::size_t kFloodBytes = 10 * 1000 * 1000;
constexpr std::size_t kFloodChunk = 64 * 1024;
// Slower answers are counted and printed, but they do not fail the run.
constexpr double kAnswerGoalMs = 100;

int g_failures = 0;

// Records a failure and carries on, so later checks still run; Run turns the count into the exit
// code.
void Check(bool ok, const char* what) {
    if (ok) return;
    std::printf("FAILED: %s\n", what);
    ++g_failures;
}

PROCESS_MEMORY_COUNTERS Memory(const ServerProcess& server) {
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(server.Process(), &counters, sizeof counters);
    return counters;
}

void PrintMemory(const ServerProcess& server, const char* when) {
    // PagefileUsage is the commit charge of the process, not space used in a page file, hence
    // "committed" in the output.
    const PROCESS_MEMORY_COUNTERS counters = Memory(server);
    std::printf("server memory %-30s working set %7.1f KiB (peak %7.1f KiB), committed %7.1f KiB\n", when,
                counters.WorkingSetSize / 1024.0, counters.PeakWorkingSetSize / 1024.0,
                counters.PagefileUsage / 1024.0);
}

// One round trip: command 1 must bring back exactly command 2. Anything else that is read counts
// as unanswered, so notifications have to be read before a client asks again.
bool Answered(DcnClient& client) {
    return client.Send("[DCN_COMMAND::1@0]") && client.ReceiveMessage(kWaitMs) == "[DCN_COMMAND::2@0]";
}

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Milliseconds from `start` until every client has read `expected`.
double TimeUntilAllReceive(std::vector<DcnClient>& clients, const std::string& expected, Clock::time_point start) {
    std::size_t received = 0;
    // Reading the clients in turn still measures the last arrival, because messages that come in
    // meanwhile wait in their sockets.
    for (DcnClient& client : clients) received += client.ReceiveMessage(kWaitMs) == expected;
    Check(received == clients.size(), ("every client receives " + expected).c_str());
    return MillisecondsSince(start);
}

// The same seed gives the same bytes on every run. `count` must be above 0, since the first byte
// is overwritten.
std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() % 256);
    bytes[0] = 'x';  // not a command
    return bytes;
}

// 10 MB of random bytes from a client that reads its echo as it goes.
bool FloodAndRead(std::size_t& sent) {
    DcnClient flooder;
    if (!flooder.Connect()) return false;
    const std::string chunk = RandomBytes(kFloodChunk, 1);
    // Works in lock step: a chunk goes out only after the previous one came back whole. The total
    // is rounded up to full chunks, 153 of 65536 bytes, so a complete flood sends 10027008 bytes.
    for (sent = 0; sent < kFloodBytes; sent += chunk.size())
        if (!flooder.Send(chunk) || flooder.ReceiveBytes(chunk.size(), kWaitMs) != chunk) return false;
    return true;
}

// 10 MB of random bytes from a client that never reads; the server is to drop it.
bool FloodWithoutReading(std::size_t& sent) {
    DcnClient flooder;
    if (!flooder.Connect("127.0.0.1", 4096)) return false;
    const std::string chunk = RandomBytes(kFloodChunk, 2);
    // Success is the reverse of FloodAndRead: a failing send ends the flood well, while getting
    // all the bytes out means the server kept the client. `sent` then holds the chunks accepted
    // before the failure.
    for (sent = 0; sent < kFloodBytes; sent += chunk.size())
        if (!flooder.Send(chunk)) return true;  // dropped
    return false;
}

// Runs `flood` on its own thread while the asking clients send requests in
// rounds; prints how long the answers took, and the server's memory growth.
template <typename Flood>
void MeasureFlood(const ServerProcess& server, std::vector<DcnClient>& asking, const char* what, Flood flood) {
    const SIZE_T before = Memory(server).PagefileUsage;
    std::atomic<bool> done = false;
    bool floodOk = false;
    std::size_t sent = 0;
    const Clock::time_point start = Clock::now();
    std::thread flooder([&] {
        floodOk = flood(sent);
        done = true;
    });
    std::vector<double> answerMs;
    std::size_t unanswered = 0;
    // At least one round: every asking client is heard during the flood.
    do {
        for (DcnClient& client : asking) {
            const Clock::time_point asked = Clock::now();
            if (Answered(client))
                answerMs.push_back(MillisecondsSince(asked));
            else
                ++unanswered;
        }
    } while (!done);
    flooder.join();
    const double floodMs = MillisecondsSince(start);
    Check(floodOk, what);
    Check(unanswered == 0, "every asking client is answered during the flood");
    std::sort(answerMs.begin(), answerMs.end());
    const auto late = std::count_if(answerMs.begin(), answerMs.end(), [](double ms) { return ms > kAnswerGoalMs; });
    std::printf("%s: %zu KiB in %.0f ms; %zu answers to %zu clients, median %.1f ms, max %.1f ms, %d over %.0f ms\n",
                what, sent / 1024, floodMs, answerMs.size(), asking.size(),
                answerMs.empty() ? 0.0 : answerMs[answerMs.size() / 2], answerMs.empty() ? 0.0 : answerMs.back(),
                static_cast<int>(late), kAnswerGoalMs);
    PrintMemory(server, "after the flood:");
    std::printf("committed memory grew by %.1f KiB\n",
                (static_cast<double>(Memory(server).PagefileUsage) - static_cast<double>(before)) / 1024.0);
}

int Run() {
    WSADATA winsock;
    if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0) return 2;
    ServerProcess server;
    if (!server.Start() || !server.WaitUntilServing(kWaitMs)) {
        std::printf("FAILED: the server did not start\n");
        return 1;
    }
    PrintMemory(server, "serving, no clients:");

    std::vector<DcnClient> clients(kClients);
    Clock::time_point start = Clock::now();
    std::size_t connected = 0;
    for (DcnClient& client : clients) connected += client.Connect() && Answered(client);
    std::printf("%zu clients connected and answered in %.0f ms\n", connected, MillisecondsSince(start));
    Check(connected == kClients, "every client is accepted and answered");
    PrintMemory(server, "with 500 clients:");

    start = Clock::now();
    server.SendDeviceChange(DBT_DEVICEARRIVAL);
    const double arrivalMs = TimeUntilAllReceive(clients, "[DCN_COMMAND::5@3]", start);
    std::printf("arrival to all %zu clients: %.0f ms after the event (%.0f ms after the %.0f ms delay)\n",
                clients.size(), arrivalMs, arrivalMs - kDeviceChangeDelayMs, kDeviceChangeDelayMs);

    // Half of the clients vanish without leaving: resets and orderly closes.
    for (std::size_t i = 0; i < kClients / 2; ++i) {
        if (i % 2 == 0)
            clients[i].Abort();
        else
            clients[i].Close();
    }
    clients.erase(clients.begin(), clients.begin() + kClients / 2);

    const std::string garbage = RandomBytes(kGarbageBytes, 54680);
    DcnClient& noisy = clients.front();
    std::string echoed;
    start = Clock::now();
    for (std::size_t at = 0; at < garbage.size(); at += kGarbageChunk) {
        const std::string_view chunk = std::string_view(garbage).substr(at, kGarbageChunk);
        Check(noisy.Send(chunk), "the garbage is taken");
        echoed += noisy.ReceiveBytes(chunk.size(), kWaitMs);
    }
    std::printf("%zu KiB of garbage echoed in %.0f ms\n", kGarbageBytes / 1024, MillisecondsSince(start));
    Check(echoed == garbage, "the garbage comes back unchanged");

    DcnClient late;
    Check(late.Connect() && Answered(late), "a new client is served after the vanishing and the garbage");
    clients.push_back(std::move(late));
    Check(Answered(noisy), "the noisy client is still served");

    start = Clock::now();
    server.SendDeviceChange(DBT_DEVICEREMOVECOMPLETE);
    const double removalMs = TimeUntilAllReceive(clients, "[DCN_COMMAND::5@4]", start);
    std::printf("removal to the %zu remaining clients: %.0f ms after the event (%.0f ms after the delay)\n",
                clients.size(), removalMs, removalMs - kDeviceChangeDelayMs);
    PrintMemory(server, "after vanishing and garbage:");

    std::vector<DcnClient> asking(kAskingClients);
    for (DcnClient& client : asking) Check(client.Connect() && Answered(client), "an asking client is served");
    PrintMemory(server, "before the floods:");
    MeasureFlood(server, asking, "flood from a client that reads", FloodAndRead);
    MeasureFlood(server, asking, "flood from a client that never reads, dropped", FloodWithoutReading);
    for (DcnClient& client : asking) clients.push_back(std::move(client));

    start = Clock::now();
    Check(clients.back().Send("[DCN_COMMAND::6@0]"), "the stop is sent");
    const double stopMs = TimeUntilAllReceive(clients, "[DCN_COMMAND::5@2]", start);
    std::printf("stop notice to all %zu clients: %.0f ms after the stop command\n", clients.size(), stopMs);
    Check(server.WaitForExit(kWaitMs), "the server ends after the stop");

    WSACleanup();
    std::printf(g_failures == 0 ? "all checks passed\n" : "%d checks failed\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}

}  // namespace
}  // namespace korvel::testing

int main() { return korvel::testing::Run(); }
