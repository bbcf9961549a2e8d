// A separate process for the cross-process test: writes a completely filled
// image to the device of a state file through QEMPMan.dll, or reads the device
// into a fresh image and saves its 23858 bytes.
//   device_roundtrip_helper write <model-id> <state-file>
//   device_roundtrip_helper read <model-id> <state-file> <image-out>
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <span>
#include <string>

#include "CPOSDevice.h"
#include "DeviceTransfer.h"
#include "FileIO.h"
#include "ManualClock.h"
#include "QEMPManLibrary.h"
#include "TestImages.h"
#include "WindowProgressSink.h"

int wmain(int argc, wchar_t** argv) {
    using namespace korvel;
    if (argc < 4) return 2;
    const std::wstring mode = argv[1];
    const bool isRead = mode == L"read";
    if ((!isRead && mode != L"write") || (isRead && argc < 5)) return 2;
    SetEnvironmentVariableW(L"QEMPMAN_DEVICE_FILE", argv[3]);

    auto image = test::NewImage(static_cast<int>(std::wcstol(argv[2], nullptr, 10)));
    if (!image) return 2;
    if (!isRead) test::FillCompletely(*image);

    const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    WindowProgressSink progress(window);
    // The device's fixed waits pass at once; the library is the real one.
    ManualClock clock;
    CPOSDevice channel(TheQEMPManLibrary(), clock);
    channel.Attach(image.get());
    channel.progressWindow = &progress;
    TransferObserver observer;
    const TransferReport report = RunDeviceTransfer(channel, clock, {isRead, PART_MASK_ALL}, observer);
    DestroyWindow(window);
    if (report.outcome != TransferOutcome::Succeeded) {
        std::fprintf(stderr, "transfer failed: outcome %d, open result %d\n", static_cast<int>(report.outcome),
                     report.open.lastResult);
        return 1;
    }
    if (isRead) {
        std::error_code error;
        if (!WriteFileAtomically(argv[4], BytesOf(image->Data()), error)) return 1;
    }
    return 0;
}
