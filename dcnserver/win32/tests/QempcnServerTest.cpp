// The real QEMPCN.exe, driven over loopback TCP and through its hidden window.
#include <winsock2.h>

#include <dbt.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "DcnClient.h"
#include "DcnCommand.h"
#include "QEMPCNResource.h"
#include "ReceivedText.h"
#include "SendQueue.h"
#include "ServerProcess.h"

namespace korvel::testing {
namespace {

// Bounds of the polls; a healthy server answers in milliseconds.
constexpr DWORD kStartMs = 30000;
// Must stay well above kDeviceChangeDelayMs, since the delayed notifications are awaited with it
// too.
constexpr DWORD kReplyMs = 10000;
// The device-change delay is the behaviour under test, so its real timer runs.
constexpr ULONGLONG kDeviceChangeDelayMs = 2000;
// Must stay below kDeviceChangeDelayMs: the burst test waits this long between two events and
// expects that the delay has not run out.
constexpr DWORD kQuietCheckMs = 300;

const std::string kAnswer = "[DCN_COMMAND::2@0]";

class WinsockEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data_), 0); }
    void TearDown() override { WSACleanup(); }

private:
    WSADATA data_{};
};
// The initializer runs before main, so the environment is registered before googletest starts the
// first test. googletest takes ownership of the object, which is why nothing here deletes it.
const auto* const kWinsock = ::testing::AddGlobalTestEnvironment(new WinsockEnvironment);

// Listens on 127.0.0.1 at the server's port; INVALID_SOCKET when the port is taken.
SOCKET ListenOnServerPort() {
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kDcnPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Both steps must succeed: a bind alone would not make the port answer, and the retry test
    // needs a real listener that keeps the server off the port.
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && listen(listener, 1) == 0)
        return listener;
    closesocket(listener);
    return INVALID_SOCKET;
}

bool PortIsFree() {
    // The probe takes the port for a moment and gives it back at once, so the server started
    // afterwards can bind it.
    const SOCKET probe = ListenOnServerPort();
    if (probe == INVALID_SOCKET) return false;
    closesocket(probe);
    return true;
}

// Converts character by character without a code page, which is enough for ASCII log text in
// failure messages.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Every byte value once, in the order the generator gives.
template <typename Order>
std::string AllBytes(Order order) {
    // The cast keeps the low eight bits, so an order may run past 255: with i * 7, index 37 gives
    // 259 and thus byte 3. The order must still reach each of the 256 values once.
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(order(i));
    return bytes;
}

// "[YYYY-MM-DD HH:MM:SS] " in front of every log line.
constexpr std::size_t kStampChars = 22;

// Lines of the log that hold anything but printable ASCII, or that are longer
// than a stamp and the longest line of received data.
std::vector<std::wstring> UnreadableLogLines(const std::wstring& log) {
    std::vector<std::wstring> unreadable;
    std::size_t start = 0;
    // Each round takes the text up to the next line break and starts again two characters later,
    // behind the "\r\n". Text after the last break is handled below the loop.
    for (std::size_t end; (end = log.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
        const std::wstring line = log.substr(start, end - start);
        const bool printable = std::all_of(line.begin(), line.end(), [](wchar_t c) { return c >= 0x20 && c <= 0x7E; });
        if (!printable || line.size() > kStampChars + kReceivedLineChars) unreadable.push_back(line);
    }
    if (start != log.size()) unreadable.push_back(log.substr(start));  // an unfinished line
    return unreadable;
}

class QempcnServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The port is the machine's: a server of another build tree must finish first.
        ASSERT_TRUE(PollUntil(kStartMs, PortIsFree)) << "port " << kDcnPort << " stays in use by another program";
        ASSERT_TRUE(server_.Start());
        ASSERT_TRUE(server_.WaitUntilServing(kStartMs)) << "window " << (server_.Window() ? "found" : "not found")
                                                        << ", exit code " << server_.ExitCode() << ", log so far:\n"
                                                        << Narrow(server_.LogText());
    }

    // A client the server has accepted: its request has been answered.
    DcnClient Connected(const char* address = "127.0.0.1") {
        // A successful connect alone proves little, because the system completes it from the
        // listen backlog before the server accepts. The answered request shows that the server has
        // taken the client on.
        DcnClient client;
        EXPECT_TRUE(client.Connect(address)) << address;
        ExpectOnlyAnswer(client);
        return client;
    }

    // The request is answered, and nothing else was waiting for this client.
    static void ExpectOnlyAnswer(DcnClient& client) {
        // Messages are read in order of arrival, so an earlier unexpected message would be
        // returned in place of the answer and fail the comparison. Tests therefore end with this
        // call to show that nothing unwanted came before.
        ASSERT_TRUE(client.Send("[DCN_COMMAND::1@0]"));
        EXPECT_EQ(client.ReceiveMessage(kReplyMs), kAnswer);
    }

    void ExpectStopped() {
        // The exit must come first: until the process has ended, the exit code reads STILL_ACTIVE
        // and the port may still be held.
        EXPECT_TRUE(server_.WaitForExit(kReplyMs));
        EXPECT_EQ(server_.ExitCode(), 0u);
        EXPECT_TRUE(PortIsFree());
    }

    ServerProcess server_;
};

TEST_F(QempcnServerTest, RunsHiddenAndAnswersARequestOnlyToItsSender) {
    EXPECT_FALSE(IsWindowVisible(server_.Window()));
    DcnClient first = Connected();
    DcnClient second = Connected();
    EXPECT_TRUE(server_.WaitForLogLine(L"Command: 1", kReplyMs));
    EXPECT_TRUE(server_.WaitForLogLine(L"Listening socket successfully created.", kReplyMs));
    EXPECT_TRUE(server_.WaitForLogPattern(
        L"Connection request accepted and assigned to the \\[Socket:0x[0-9A-F]{8}\\]\\.", kReplyMs));
    // The clients ask in the reverse order of connecting. Were an answer to go to the other client
    // instead, the wait of the sender would time out.
    ExpectOnlyAnswer(second);
    ExpectOnlyAnswer(first);
}

TEST_F(QempcnServerTest, ALeavingClientIsAnsweredThenClosedAndHearsNoMore) {
    DcnClient leaving = Connected();
    DcnClient staying = Connected();
    ASSERT_TRUE(leaving.Send("[DCN_COMMAND::3@7]"));
    EXPECT_EQ(leaving.ReceiveMessage(kReplyMs), "[DCN_COMMAND::4@0]");
    // The wait also fails if bytes follow the reply, so this covers both the close and the silence
    // after the answer.
    EXPECT_TRUE(leaving.WaitForClose(kReplyMs));
    EXPECT_TRUE(server_.WaitForLogLine(L"Command: 3", kReplyMs));
    ExpectOnlyAnswer(staying);
}

TEST_F(QempcnServerTest, ATextThatIsNoCommandIsEchoedAndLoggedVerbatim) {
    DcnClient client = Connected();
    // The second text is full of percent signs: it must come back and be logged character by
    // character, with none of them taken as a format specifier.
    for (const std::string text : {"abc", "%s%n%d 100%"}) {
        ASSERT_TRUE(client.Send(text));
        EXPECT_EQ(client.ReceiveBytes(text.size(), kReplyMs), text);
        EXPECT_TRUE(server_.WaitForLogLine(std::wstring(text.begin(), text.end()), kReplyMs)) << text;
    }
    ExpectOnlyAnswer(client);
}

TEST_F(QempcnServerTest, UnknownAndUnsupportedCommandsAreOnlyLogged) {
    DcnClient client = Connected();
    ASSERT_TRUE(client.Send("[DCN_COMMAND::9@1]"));
    EXPECT_TRUE(server_.WaitForLogLine(L"Unknown DCN command has been received. (Command ID: 9, Param: 1)", kReplyMs));
    ASSERT_TRUE(client.Send("[DCN_COMMAND::5@1]"));
    EXPECT_TRUE(
        server_.WaitForLogLine(L"Unsupported by the server command received. (Command ID: 5, Param: 1)", kReplyMs));
    EXPECT_TRUE(server_.WaitForLogLine(L"Command: 5", kReplyMs));
    ExpectOnlyAnswer(client);
}

TEST_F(QempcnServerTest, StopCommandNotifiesEveryClientEndsAndFreesThePort) {
    std::vector<DcnClient> clients;
    clients.push_back(Connected());
    // The IPv6 client joins only where ::1 can be bound. It shows that a stop reaches clients of
    // both address families.
    if (Ipv6LoopbackAvailable()) clients.push_back(Connected("::1"));
    clients.push_back(Connected());
    // The sender is also in the list, so it too must receive the stop notification and not a reply
    // of its own.
    ASSERT_TRUE(clients.back().Send("[DCN_COMMAND::6@0]"));
    for (DcnClient& client : clients) {
        EXPECT_EQ(client.ReceiveMessage(kReplyMs), "[DCN_COMMAND::5@2]");
        EXPECT_TRUE(client.WaitForClose(kReplyMs));
    }
    ExpectStopped();
}

TEST_F(QempcnServerTest, TheRegisteredTerminateMessageStopsTheServerAfterNotifying) {
    DcnClient client = Connected();
    // RegisterWindowMessageW returns the same number for the same name in every process of the
    // session, so the test needs no constant shared with the server. The message is posted, so the
    // test does not wait for the window to handle it.
    PostMessageW(server_.Window(), RegisterWindowMessageW(L"UM_TERMINATE_SERVER"), 0, 0);
    EXPECT_EQ(client.ReceiveMessage(kReplyMs), "[DCN_COMMAND::5@2]");
    EXPECT_TRUE(client.WaitForClose(kReplyMs));
    ExpectStopped();
}

TEST_F(QempcnServerTest, ASecondCopyEndsAtOnceAndTheFirstKeepsItsClients) {
    DcnClient client = Connected();
    // Started directly and not through the fixture, since this copy is expected to end without
    // ever serving. Its exit code of 0 marks this as a normal end.
    ServerProcess second;
    ASSERT_TRUE(second.Start());
    EXPECT_TRUE(second.WaitForExit(kStartMs));
    EXPECT_EQ(second.ExitCode(), 0u);
    ExpectOnlyAnswer(client);
    DcnClient late = Connected();
}

TEST_F(QempcnServerTest, ABurstOfArrivalsGivesOneNotificationPerClientAfterTheLast) {
    std::vector<DcnClient> clients;
    clients.push_back(Connected());
    clients.push_back(Connected());
    // The call returns only after the window has handled the message, so the quiet check that
    // follows starts with the delay already running.
    server_.SendDeviceChange(DBT_DEVICEARRIVAL);
    // Nothing may come between the events: each restarts the delay.
    EXPECT_EQ(clients[0].ReceiveMessage(kQuietCheckMs), "");
    server_.SendDeviceChange(DBT_DEVICEARRIVAL);
    EXPECT_EQ(clients[0].ReceiveMessage(kQuietCheckMs), "");
    server_.SendDeviceChange(DBT_DEVICEARRIVAL);
    // Taken after the last event was handled. The two quiet checks have used about 600 ms by then,
    // so a delay counted from the first event would end too early and fail the check below.
    const ULONGLONG last = GetTickCount64();

    for (DcnClient& client : clients) EXPECT_EQ(client.ReceiveMessage(kReplyMs), "[DCN_COMMAND::5@3]");
    EXPECT_GE(GetTickCount64() - last, kDeviceChangeDelayMs - 20);  // timer granularity
    // A second notification, one per event instead of one per burst, would show up here if it had
    // arrived before the answer.
    for (DcnClient& client : clients) ExpectOnlyAnswer(client);
}

TEST_F(QempcnServerTest, EachKindOfDeviceChangeIsDelayedOnItsOwn) {
    DcnClient client = Connected();
    server_.SendDeviceChange(DBT_DEVICEARRIVAL);
    server_.SendDeviceChange(DBT_DEVICEREMOVECOMPLETE);
    server_.SendDeviceChange(DBT_DEVNODES_CHANGED);
    server_.SendDeviceChange(DBT_DEVICEQUERYREMOVE);  // other kinds are not announced
    std::vector<std::string> received;
    for (int i = 0; i < 3; ++i) received.push_back(client.ReceiveMessage(kReplyMs));
    // The three delays run separately and their order of arrival is not part of the test, so the
    // messages are sorted before they are compared.
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, (std::vector<std::string>{"[DCN_COMMAND::5@1]", "[DCN_COMMAND::5@3]", "[DCN_COMMAND::5@4]"}));
    // The query-remove event must not have added a fourth message, which would be read here
    // instead of the answer.
    ExpectOnlyAnswer(client);
    // The lines of socket and device-change events are quiet: they never reach the log.
    EXPECT_EQ(server_.LogText().find(L"[On"), std::wstring::npos) << Narrow(server_.LogText());
}

TEST_F(QempcnServerTest, ClientsThatVanishWithoutLeavingAreDroppedAtOnce) {
    DcnClient staying = Connected();
    std::vector<DcnClient> halfClosed;
    {
        std::vector<DcnClient> vanishing;
        for (int i = 0; i < 10; ++i) {
            // The two kinds are connected alternately, so the server has to drop clients from
            // between others and not just a block at one end.
            halfClosed.push_back(Connected());
            vanishing.push_back(Connected());
        }
        // Abort sends a reset, so the server learns of these clients through an error and not
        // through an orderly end of data.
        for (DcnClient& client : vanishing) client.Abort();
    }
    // A client that only shuts its sending side still reads, so it sees the server drop it.
    for (DcnClient& client : halfClosed) client.ShutdownSending();
    for (DcnClient& client : halfClosed) EXPECT_TRUE(client.WaitForClose(kReplyMs));
    // A notification to all clients, sent right after the drops, shows that the server still
    // reaches the remaining one.
    server_.SendDeviceChange(DBT_DEVNODES_CHANGED);
    EXPECT_EQ(staying.ReceiveMessage(kReplyMs), "[DCN_COMMAND::5@1]");
    ExpectOnlyAnswer(staying);
}

TEST_F(QempcnServerTest, ABurstOfGarbageIsEchoedWholeAndServingGoesOn) {
    DcnClient noisy = Connected();
    // The fixed seed gives the same garbage on every run, so a failure can be repeated.
    std::mt19937 random(54680);
    std::string garbage(256 * 1024, '\0');
    for (char& byte : garbage) byte = static_cast<char>(random() % 256);
    garbage[0] = 'x';  // not a command
    constexpr std::size_t kChunk = 8192;
    std::string echoed;
    for (std::size_t at = 0; at < garbage.size(); at += kChunk) {
        ASSERT_TRUE(noisy.Send(std::string_view(garbage).substr(at, kChunk)));
        // Reading each echo before the next send keeps at most 8192 bytes under way. The 256 KiB
        // thus pass in 32 rounds without filling the server's send queue.
        echoed += noisy.ReceiveBytes(std::min(kChunk, garbage.size() - at), kReplyMs);
    }
    EXPECT_EQ(echoed.size(), garbage.size());
    // Compared as a plain truth value so that a failure does not print 256 KiB of binary data.
    EXPECT_TRUE(echoed == garbage);
    ExpectOnlyAnswer(noisy);
    DcnClient other = Connected();
}

// Binary data once crashed the server while its log box drew the bytes as text.
TEST_F(QempcnServerTest, EveryByteValueIsEchoedExactlyAndLoggedReadably) {
    DcnClient client = Connected();
    // Each byte alone: its log line is known exactly.
    std::vector<std::wstring> missingLines;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string alone(1, static_cast<char>(byte));
        ASSERT_TRUE(client.Send(alone));
        // Waiting for each echo before the next send keeps the bytes apart; sent back to back, TCP
        // could deliver several in one receive and they would share a log line.
        ASSERT_EQ(client.ReceiveBytes(1, kReplyMs), alone) << byte;
    }
    // The line of byte 255 is the last one, so once it is there the log is ready to be read as a
    // whole.
    ASSERT_TRUE(server_.WaitForLogLine(L"\\xff", kReplyMs));
    const std::wstring singles = server_.LogText();
    for (int byte = 0; byte < 256; ++byte) {
        // The "] " of the stamp and the line break enclose the text, so the line for "a" is not
        // found inside a longer one.
        const std::wstring line = L"] " + Widen(DescribeReceived(std::string(1, static_cast<char>(byte)))) + L"\r\n";
        if (singles.find(line) == std::wstring::npos) missingLines.push_back(line);
    }
    EXPECT_EQ(missingLines, std::vector<std::wstring>{});
    // 0x98 behind a digit: the sequence that crashed it.
    std::vector<std::string> sends = {"0\x98", "\r\n\x98\x98\x98"};
    std::mt19937 random(256);
    std::string shuffled = AllBytes([](int i) { return i; });
    sends.push_back(shuffled);
    sends.push_back(AllBytes([](int i) { return 255 - i; }));
    sends.push_back(AllBytes([](int i) { return i * 7; }));  // 7 is odd: every value once
    std::string large;
    for (int round = 0; round < 64; ++round) {  // 16 KiB: several receives
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        large += shuffled;
    }
    // One send of exactly the largest receive and one of the full 16 KiB test the limit itself and
    // data that must be split.
    sends.push_back(large.substr(0, kDcnMaxReceive));
    sends.push_back(large);
    for (const std::string& bytes : sends) {
        // A leading bracket could start a command, so an "x" goes in front. The expected echo is
        // this changed text.
        const std::string text = bytes[0] == '[' ? "x" + bytes : bytes;  // never a command
        ASSERT_TRUE(client.Send(text));
        EXPECT_TRUE(client.ReceiveBytes(text.size(), kReplyMs) == text) << text.size() << " bytes";
    }
    EXPECT_TRUE(server_.WaitForLogLine(L"0\\x98", kReplyMs));
    ExpectOnlyAnswer(client);
    DcnClient other = Connected();
    const std::wstring log = server_.LogText();
    EXPECT_EQ(UnreadableLogLines(log), std::vector<std::wstring>{});
}

TEST_F(QempcnServerTest, TheLogKeepsABoundedTailAndSaysSoOnce) {
    DcnClient client = Connected();
    // 200 lines of 300 characters make 60000 even without stamps, well past the 40000 that the log
    // may hold below.
    const std::string line(300, 'a');
    for (int i = 0; i < 200; ++i) {  // 60 KB of lines
        ASSERT_TRUE(client.Send(line));
        ASSERT_EQ(client.ReceiveBytes(line.size(), kReplyMs), line);
    }
    ExpectOnlyAnswer(client);
    const std::wstring log = server_.LogText();
    EXPECT_LT(log.size(), 40000u);
    EXPECT_TRUE(server_.WaitForLogPattern(L"Older lines of this log are dropped; it keeps the last \\d+ characters\\.",
                                          kReplyMs));
    // The first and the last occurrence are at the same place only if the word does not appear
    // twice.
    EXPECT_EQ(log.find(L"dropped"), log.rfind(L"dropped")) << "the notice comes once";
    EXPECT_EQ(log.find(L"Listening socket"), std::wstring::npos) << "the oldest lines went first";
}

// Its echoes pile up on the server until the queue passes its limit; the
// server never waits for it, so the others are answered meanwhile.
TEST_F(QempcnServerTest, AClientThatSendsButNeverReadsIsDroppedAndTheOthersAreServed) {
    DcnClient flooder;
    // The small receive buffer fills quickly, so the echoes soon stay on the server's side and its
    // queue starts to grow.
    ASSERT_TRUE(flooder.Connect("127.0.0.1", 4096));
    DcnClient reader = Connected();
    const std::string chunk(64 * 1024, 'f');
    int sent = 0;
    // A send fails once the server has dropped the flooder (reset).
    for (; sent < 256 && flooder.Send(chunk); ++sent) {
        // Every 16 chunks, that is after each further MiB, the other client must still be answered
        // while the flood goes on.
        if (sent % 16 == 0) ExpectOnlyAnswer(reader);
    }
    EXPECT_TRUE(server_.WaitForLogPattern(
        L"The client of the \\[Socket:0x[0-9A-F]{8}\\] reads nothing; \\d+ bytes wait for it\\. Dropped\\.", kReplyMs))
        << sent << " chunks of 64 KiB sent";
    // The loop would end by itself after 256 chunks, or 16 MiB; this check ties the end to the
    // queue limit. Some excess is normal, because the socket buffers of both sides hold data
    // besides the queue.
    EXPECT_LT(static_cast<std::size_t>(sent) * chunk.size(), 16u * kSendQueueLimit) << "dropped in time";
    ExpectOnlyAnswer(reader);
    DcnClient late = Connected();
}

TEST_F(QempcnServerTest, TheAboutBoxOpensFromTheSystemMenuCommand) {
    // Posted, not sent: a modal box would keep a sent message from returning until someone closed
    // it.
    PostMessageW(server_.Window(), WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    HWND about = nullptr;
    ASSERT_TRUE(PollUntil(kReplyMs, [&] { return (about = server_.FindTopLevelWindow(L"About QEMPCN")) != nullptr; }));
    EXPECT_EQ(WindowText(GetDlgItem(about, IDC_ABOUT_TEXT)), L"QEMPCN, Version 1.0");
    PostMessageW(about, WM_COMMAND, IDOK, 0);
    // The box must be gone before the last step, which shows that the server goes on serving
    // afterwards.
    EXPECT_TRUE(PollUntil(kReplyMs, [&] { return !IsWindow(about); }));
    DcnClient client = Connected();
}

// Stands outside the fixture because SetUp needs a free port and a listening server, while this
// test starts the server with the port taken.
TEST(QempcnServerStart, ATakenPortIsTriedAgainUntilItIsFree) {
    SOCKET blocker = INVALID_SOCKET;
    // The port may still belong to a server that is just ending, so taking it is tried repeatedly.
    ASSERT_TRUE(PollUntil(kStartMs, [&] { return (blocker = ListenOnServerPort()) != INVALID_SOCKET; }));
    ServerProcess server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.WaitForWindow(kStartMs));
    // 10048 is WSAEADDRINUSE, the Winsock error for an address already in use.
    EXPECT_TRUE(server.WaitForLogLine(L"Listening socket creation error(10048). Now retrying...", kStartMs))
        << Narrow(server.LogText());
    closesocket(blocker);
    DcnClient client;
    // The server notices the free port only at its next try. Connect resets the client each time,
    // so one object can be used for all attempts.
    EXPECT_TRUE(PollUntil(kStartMs, [&] { return client.Connect(); }));
    ASSERT_TRUE(client.Send("[DCN_COMMAND::1@0]"));
    EXPECT_EQ(client.ReceiveMessage(kReplyMs), kAnswer);
}

}  // namespace
}  // namespace korvel::testing
