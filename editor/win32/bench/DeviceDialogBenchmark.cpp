// Wall time of a full write (112 keys on four layers, MSR, keylock) through
// the transfer dialog and through korvelctl's write in the same process, both
// over QEMPMan.dll's simulated device, and how often the dialog's progress
// moves. Run by hand under Wine:
//   scripts/wine-run build/windows-x64/bin/korvel_device_dialog_benchmark.exe [latency-ms] [runs]   (1 ms, 5 runs)
// With "screens" instead, it shows the main window with a model, the transfer
// dialog in the middle of a write and the export dialog, each for five
// seconds after printing "SHOW <name>", for screenshots taken from outside.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Clock.h"
#include "ConfigFile.h"
#include "Controls.h"
#include "DeviceWindowMessages.h"
#include "DlgDeviceIO.h"
#include "DlgSaveBin.h"
#include "GdiplusSession.h"
#include "KorvelDlg.h"
#include "Messages.h"
#include "Korvelctl.h"
#include "Localize.h"
#include "QEMPManLibrary.h"
#include "ScriptedPrompts.h"
#include "TestImages.h"
#include "resource.h"

namespace {

using namespace korvel;
using Steady = std::chrono::steady_clock;

// Arrival times of the progress positions at the dialog, on its own thread.
std::vector<Steady::time_point> positions;
// Progress position at which WatchProgress stops for a screenshot; -1 means no stop, which is how
// the timed runs leave it.
int pauseAt = -1;

// Keeps the windows of this thread alive for a screenshot.
void Show(const char* name) {
    std::printf("SHOW %s\n", name);
    // Without the flush a piped line could stay in the buffer until the five seconds are over.
    std::fflush(stdout);
    const auto until = Steady::now() + std::chrono::seconds(5);
    while (Steady::now() < until) {
        // Pumping lets the windows repaint while they are on show; the short sleep keeps the wait
        // from using a whole processor.
        win::testing::PumpMessages();
        Sleep(20);
    }
}

// A WH_CALLWNDPROC hook sees messages that are sent, before the window gets them, and never those
// that are posted. The count in `positions` therefore depends on the progress being sent. A
// negative code must be passed on untouched.
LRESULT CALLBACK WatchProgress(int code, WPARAM wp, LPARAM lp) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lp);
    if (code >= 0 && message->message == UM_PROGRESS_POS) {
        positions.push_back(Steady::now());
        if (pauseAt >= 0 && message->lParam >= pauseAt) {
            // Cleared before Show, which pumps messages: another progress message could enter this
            // hook again and start a second pause inside the first.
            pauseAt = -1;
            Show("transfer");
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

double Seconds(Steady::duration duration) { return std::chrono::duration<double>(duration).count(); }

struct DialogRun {
    double seconds = 0;
    double longestStill = 0;    // between progress moves while the parts ran
    double closingSeconds = 0;  // from the last move to the end (closing commands)
    size_t moves = 0;
    bool succeeded = false;
};

// Times one write from the click on Start to the return of that click. This relies on the click
// returning only once the transfer has ended, since the end time and the state are read straight
// after it.
DialogRun WriteThroughDialog(CDevConfig& image) {
    DialogRun run;
    // The hook appends to this shared list, so moves of an earlier run must go first.
    positions.clear();
    Steady::time_point started;
    Steady::time_point ended;
    editor::TransferState state = editor::TransferState::Idle;
    win::testing::ScopedModalRunHook hook([&](win::CDialogBase& dialog) {
        started = Steady::now();
        win::CButton(dialog.Item(IDC_START)).Click();
        ended = Steady::now();
        state = dynamic_cast<editor::CDlgDeviceIO&>(dialog).State();
        win::CButton(dialog.Item(IDC_TRANSFER_OK)).Click();
    });
    // Only messages to windows of this thread are watched, so the dialog has to run here, between
    // setting and removing the hook.
    HHOOK watch = SetWindowsHookExW(WH_CALLWNDPROC, WatchProgress, nullptr, GetCurrentThreadId());
    editor::CDlgDeviceIO dialog(nullptr, &image, false, PART_MASK_ALL, TheQEMPManLibrary(), SystemClock());
    dialog.DoModal(nullptr);
    UnhookWindowsHookEx(watch);
    run.seconds = Seconds(ended - started);
    run.succeeded = state == editor::TransferState::Finished;
    run.moves = positions.size();
    // The first gap counts from the start. With moves at 0.10, 0.15 and 0.40 s and the end at 0.55
    // s, the gaps are 0.10, 0.05 and 0.25 s, so longestStill is 0.25 and closingSeconds 0.15. With
    // no moves, longestStill stays 0 and closingSeconds is the whole time.
    Steady::time_point previous = started;
    for (const auto& at : positions) {
        run.longestStill = std::max(run.longestStill, Seconds(at - previous));
        previous = at;
    }
    run.closingSeconds = Seconds(ended - previous);
    return run;
}

double WriteThroughKorvelctl(const std::filesystem::path& file, const std::filesystem::path& device) {
    std::ostringstream out;
    std::ostringstream err;
    const auto started = Steady::now();
    const int exitCode =
        ctl::RunKorvelctl({"write", file.string(), "--device", "sim:" + device.string(), "--no-verify"}, out, err);
    const double seconds = Seconds(Steady::now() - started);
    if (exitCode != 0) std::printf("korvelctl write failed (%d): %s\n", exitCode, err.str().c_str());
    return seconds;
}

// Sorts its own copy, leaving the caller's order alone. An even count gives the upper of the two
// middle values: 1, 2, 3, 4 gives 3. The list must not be empty; main sees to that with at least
// one run.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void ShowWindows(CModelCatalogue& catalogue) {
    editor::CKorvelDlg window(catalogue.Models(), &TheQEMPManLibrary());
    window.Create(nullptr);
    window.Show(true);
    window.CreateConfiguration(test::MODEL_ROWAN_USB);
    window.Send(UM_RELOAD_CONFIG, 0, -1);
    window.AddLogLine(L"Configuration data has been stored to the device. (Keyboard)");
    Show("main");

    test::FillCompletely(*window.Image());
    // Set before the hook is installed; the first position of 200 or more then holds the dialog
    // for its picture.
    pauseAt = 200;
    HHOOK watch = SetWindowsHookExW(WH_CALLWNDPROC, WatchProgress, nullptr, GetCurrentThreadId());
    // This hook lives until the function returns, together with the two set later, so the dialogs
    // below rely on the newest one being run.
    win::testing::ScopedModalRunHook transfer([](win::CDialogBase& dialog) {
        win::CButton(dialog.Item(IDC_START)).Click();
        dialog.EndDialog(IDOK);
    });
    editor::CDlgDeviceIO(window.Handle(), window.Image(), false, PART_MASK_ALL, TheQEMPManLibrary(), SystemClock())
        .DoModal(window.Handle());
    UnhookWindowsHookEx(watch);

    win::testing::ScopedModalRunHook exportDialog([](win::CDialogBase& dialog) {
        win::CWindow(dialog.Item(IDC_SOURCE_PATH)).SetText(L"C:\\firmware\\rowan-v214.bin");
        win::CWindow(dialog.Item(IDC_SOURCE_SIZE)).SetText(L"(65.54 KB)");
        win::CWindow(dialog.Item(IDC_TARGET_PATH)).SetText(L"C:\\firmware\\rowan-store-12.bin");
        Show("export");
        dialog.EndDialog(IDCANCEL);
    });
    editor::CDlgSaveBin(window.Image(), TheQEMPManLibrary()).DoModal(window.Handle());

    win::testing::ScopedModalRunHook about([](win::CDialogBase& dialog) {
        Show("about");
        dialog.EndDialog(IDOK);
    });
    // Takes the same way as a choice from the system menu.
    window.Send(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const bool screens = argc > 1 && std::string(argv[1]) == "screens";
    const std::string latency = argc > 1 && !screens ? argv[1] : "1";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

    win::testing::PrepareTestDisplay();
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    editor::GdiplusSession gdiplus;
    editor::LoadApplicationStrings();

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "korvel-dialog-benchmark";
    std::filesystem::create_directories(folder);
    const std::filesystem::path device = folder / "device.bin";
    const std::filesystem::path file = folder / "full.qkbd";
    SetEnvironmentVariableA("QEMPMAN_LATENCY_MS", latency.c_str());
    SetEnvironmentVariableW(L"QEMPMAN_DEVICE_FILE", device.wstring().c_str());

    auto image = test::NewImage(test::MODEL_ROWAN_USB);
    test::FillCompletely(*image);
    std::error_code error;
    if (!SaveConfigurationFile(*image, file, error)) {
        std::printf("cannot save %s: %s\n", file.string().c_str(), error.message().c_str());
        return 1;
    }
    if (screens) {
        CModelCatalogue catalogue(u"VANTOREL");
        ShowWindows(catalogue);
        return 0;
    }
    editor::CDlgDeviceIO::VerifyAfterWriting() = false;

    std::printf("Full write (112 keys x 4 layers, MSR, keylock), QEMPMAN_LATENCY_MS=%s, %d runs each\n",
                latency.c_str(), runs);
    std::vector<double> dialogTimes;
    std::vector<double> ctlTimes;
    double longestStill = 0;
    double closing = 0;
    size_t moves = 0;
    for (int run = 0; run < runs; ++run) {
        // Alternate which goes first, so that neither always meets a warm device.
        const bool dialogFirst = run % 2 == 0;
        if (!dialogFirst) ctlTimes.push_back(WriteThroughKorvelctl(file, device));
        SetEnvironmentVariableW(L"QEMPMAN_DEVICE_FILE", device.wstring().c_str());
        const DialogRun dialog = WriteThroughDialog(*image);
        if (!dialog.succeeded) std::printf("dialog write %d failed\n", run);
        dialogTimes.push_back(dialog.seconds);
        longestStill = std::max(longestStill, dialog.longestStill);
        closing = std::max(closing, dialog.closingSeconds);
        moves = dialog.moves;
        if (dialogFirst) ctlTimes.push_back(WriteThroughKorvelctl(file, device));
        // korvelctl names its device file through the same variable.
        SetEnvironmentVariableW(L"QEMPMAN_DEVICE_FILE", device.wstring().c_str());
        std::printf("  run %d: dialog %.3f s, korvelctl %.3f s\n", run + 1, dialogTimes.back(), ctlTimes.back());
    }
    const double dialogMedian = Median(dialogTimes);
    const double ctlMedian = Median(ctlTimes);
    std::printf("median wall time: dialog %.3f s, korvelctl write %.3f s, ratio %.3f (goal <= 1.10)\n", dialogMedian,
                ctlMedian, dialogMedian / ctlMedian);
    std::printf(
        "progress: %zu moves per write, longest still while the parts ran %.0f ms (goal <= 100 ms),\n"
        "          then %.0f ms of closing commands (their fixed device waits) without a move\n",
        moves, longestStill * 1000, closing * 1000);
    std::filesystem::remove_all(folder, error);
    return 0;
}
