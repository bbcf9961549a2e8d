// The Windows side of device communication, with the real QEMPMan.dll.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CalleeStackCleanup.h"
#include "DeviceWindowMessages.h"
#include "FileIO.h"
#include "KeyEventCallback.h"
#include "QEMPManLibrary.h"
#include "SimulatorCalls.h"
#include "TempFolder.h"
#include "TestImages.h"
#include "WindowProgressSink.h"

namespace korvel::test {
namespace {

// One progress message as the window got it. The text is a copy because the pointer in lparam is
// good only while the message is handled.
struct Received {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    std::wstring text;
};
// Global because the window procedure has no access to the fixture; SetUp empties it so that no
// test sees the messages of an earlier one.
std::vector<Received> received;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message >= UM_PROGRESS_POS && message <= UM_PROGRESS_TEXT) {
        received.push_back(
            {message, wparam, lparam, message == UM_PROGRESS_TEXT ? reinterpret_cast<const wchar_t*>(lparam) : L""});
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

class Win32DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.lpszClassName = L"KorvelDeviceTestWindow";
        windowClass.hInstance = GetModuleHandleW(nullptr);
        // The class stays registered after the first test, so later calls fail and the window is
        // created from the existing class. That is why the result is not checked.
        RegisterClassW(&windowClass);
        // A message-only window is never shown but still takes both sent and posted messages.
        window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 windowClass.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        received.clear();
        SetEnvironmentVariableW(L"QEMPMAN_DEVICE_FILE", (folder / "device.bin").wstring().c_str());
    }
    void TearDown() override {
        DestroyWindow(window);
        // The flag is shared by the whole process, so a test that leaves it on would break the
        // next one's check that capture starts off.
        captureEnabled = false;
        SetEnvironmentVariableW(L"QEMPMAN_DEVICE_FILE", nullptr);
        SetEnvironmentVariableW(L"QEMPMAN_CONNECTED", nullptr);
    }

    // Takes the waiting key messages off the queue in posting order, without dispatching them, and
    // returns at once when none is left.
    std::vector<LPARAM> PostedKeys() {
        std::vector<LPARAM> keys;
        MSG message;
        while (PeekMessageW(&message, window, UM_KEY_CAPTURED, UM_KEY_CAPTURED, PM_REMOVE)) {
            keys.push_back(message.lParam);
        }
        return keys;
    }

    // Runs the helper that lies beside the test program and returns its exit code: 0 for success,
    // 1 for a failed transfer or save, 2 for unusable arguments, and -1 when it could not be
    // started.
    static int RunHelper(const std::wstring& arguments) {
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::filesystem::path helper = std::filesystem::path(self).parent_path() / "device_roundtrip_helper.exe";
        std::wstring commandLine = L"\"" + helper.wstring() + L"\" " + arguments;
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        // CreateProcessW may write into the command line, hence the modifiable string.
        if (!CreateProcessW(helper.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process)) {
            return -1;
        }
        // The exit code is final only once the process has ended; before that Windows reports it
        // as still active.
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return static_cast<int>(exitCode);
    }

    HWND window = nullptr;
    korvel::testing::TempFolder folder;
};

// The window belongs to this thread, so each send runs RecordingProc directly and no message loop
// is needed. The -1 follows a range and is not positive, so it is never held back.
TEST_F(Win32DeviceTest, ProgressArrivesAsSynchronousMessages) {
    WindowProgressSink sink(window);
    EXPECT_TRUE(sink.IsAlive());
    sink.SetProgressText(u"Writing MSR");
    sink.SetProgressRange(0, 9);
    sink.SetProgressPos(-1);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].message, 4036u);
    EXPECT_EQ(received[0].text, L"Writing MSR");
    EXPECT_EQ(received[1].message, 4035u);
    EXPECT_EQ(received[1].lparam, 9);
    EXPECT_EQ(received[2].message, 4034u);
    EXPECT_EQ(received[2].lparam, -1);
    EXPECT_FALSE(WindowProgressSink(nullptr).IsAlive());
}

TEST_F(Win32DeviceTest, KeyEventCallbackPostsOnlyWhileCaptureIsOn) {
    EXPECT_EQ(KeyEventCallback(0x1E, 0, 0, 0, 0, window), 0);
    captureEnabled = true;
    EXPECT_EQ(KeyEventCallback(0x48, 0x02, 5, 1, 77, window), 1);
    EXPECT_EQ(KeyEventCallback(0x1E, 0, 0, 0, 0, nullptr), 0);
    // Only the second call posts, giving 0x01010248: the break flag 5 becomes a single bit 16, the
    // extended flag bit 24, and the ignored 77 leaves no trace.
    EXPECT_EQ(PostedKeys(), std::vector<LPARAM>{0x48 | 0x02 << 8 | 1 << 16 | 1 << 24});
}

TEST_F(Win32DeviceTest, DeviceKeyEventsReachTheEditorWindowThroughTheLibrary) {
    captureEnabled = true;
    ASSERT_EQ(TheQEMPManLibrary().HandlerSetKeyboard(KeyEventCallback, 1, window), 0);
    EXPECT_EQ(PlaySimulatedKeyEvents("1E -1E E048"), 3);
    TheQEMPManLibrary().HandlerRemoveKeyboard();
    EXPECT_EQ(PlaySimulatedKeyEvents("1E"), 0);
    EXPECT_EQ(PostedKeys(), (std::vector<LPARAM>{0x1E, 0x1E | 1 << 16, 0x48 | 1 << 24}));
}

#if defined(__i386__)
using korvel::testing::AsArgument;

// The binding calls the seven calls as stdcall functions, so a 32-bit library
// must take back the bytes of the arguments the binding pushes: 4 for each.
TEST_F(Win32DeviceTest, TheSevenCallsOfThe32BitLibraryTakeBackTheirArguments) {
    const HMODULE module = ::GetModuleHandleW(TheQEMPManLibrary().Binding().fileName.c_str());
    ASSERT_NE(module, nullptr);
    std::uint8_t command[1] = {0};
    std::uint8_t answer[8] = {};
    int answerLength = sizeof answer;
    std::uint8_t version[4] = {};
    const struct {
        const char* name;
        std::vector<std::int32_t> arguments;
    } calls[] = {
        {"QEMPMan_Init", {DEVICE_TYPE_NONE, 0}},
        {"QEMPMan_WriteEx",
         {DEVICE_TYPE_NONE, AsArgument(command), 1, AsArgument(answer), AsArgument(&answerLength), 0}},
        {"QEMPMan_Property_Set", {-1, 0}},
        {"QEMPMan_GetVersion", {AsArgument(version)}},
        {"QEMPMan_Handler_Set_Keyboard", {AsArgument(&KeyEventCallback), 1, AsArgument(window)}},
        {"QEMPMan_Handler_Remove_Keyboard", {}},
        {"QEMPMan_Unload", {DEVICE_TYPE_NONE, 0}},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        const auto function = reinterpret_cast<const void*>(::GetProcAddress(module, call.name));
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(korvel::testing::ArgumentBytesTakenByCallee(function, call.arguments),
                  static_cast<int>(4 * call.arguments.size()));
    }
}

// The library calls the key-event handler with six 32-bit arguments as a
// stdcall function (the convention of its other calls); ours takes them back.
TEST_F(Win32DeviceTest, TheKeyEventHandlerTakesBackItsSixArguments) {
    captureEnabled = true;
    const std::int32_t arguments[] = {0x48, 0x02, 1, 1, 77, AsArgument(window)};
    EXPECT_EQ(korvel::testing::ArgumentBytesTakenByCallee(reinterpret_cast<const void*>(&KeyEventCallback), arguments),
              24);
    EXPECT_EQ(PostedKeys(), std::vector<LPARAM>{0x48 | 0x02 << 8 | 1 << 16 | 1 << 24});
}
#endif

TEST_F(Win32DeviceTest, LibraryHonoursTheEnvironmentOfTheProgram) {
    SetEnvironmentVariableW(L"QEMPMAN_CONNECTED", L"0");
    EXPECT_EQ(TheQEMPManLibrary().Init(0, 0x2104), 3);
    // Cleared first so that the next Init is judged by the damaged state file and not by the
    // connection setting.
    SetEnvironmentVariableW(L"QEMPMAN_CONNECTED", nullptr);
    std::FILE* damaged = _wfopen((folder / "device.bin").wstring().c_str(), L"wb");
    ASSERT_NE(damaged, nullptr);
    std::fputs("damaged", damaged);
    std::fclose(damaged);
    EXPECT_EQ(TheQEMPManLibrary().Init(0, 0x2104), 2);
    EXPECT_NE(TheQEMPManLibrary().SimulatorLastError().find("device.bin"), std::string::npos);
    std::uint8_t version[4] = {};
    TheQEMPManLibrary().GetVersion(version);
    EXPECT_EQ(version[0], 1);
}

TEST_F(Win32DeviceTest, WriteAndReadInSeparateProcessesMeetTheSameDevice) {
    for (const int model : {MODEL_ROWAN_USB, MODEL_ROWAN_PS2}) {
        SCOPED_TRACE(model);
        const std::filesystem::path state = folder / ("device-" + std::to_string(model) + ".bin");
        const std::filesystem::path out = folder / ("read-" + std::to_string(model) + ".qkbd");
        const std::wstring modelText = std::to_wstring(model);
        ASSERT_EQ(RunHelper(L"write " + modelText + L" \"" + state.wstring() + L"\""), 0);
        ASSERT_EQ(RunHelper(L"read " + modelText + L" \"" + state.wstring() + L"\" \"" + out.wstring() + L"\""), 0);

        auto written = NewImage(model);
        FillCompletely(*written);
        const DevConfigData expected = ExpectedReadBack(*written);
        const ReadResult read = ReadWholeFile(out, 1 << 20);
        ASSERT_EQ(read.bytes.size(), sizeof(expected));
        const auto* expectedBytes = reinterpret_cast<const std::uint8_t*>(&expected);
        const auto mismatch = std::mismatch(read.bytes.begin(), read.bytes.end(), expectedBytes);
        EXPECT_EQ(mismatch.first, read.bytes.end())
            << "first difference at offset " << (mismatch.first - read.bytes.begin());
    }
}

}  // namespace
}  // namespace korvel::test
