// Read, Write and Info of the main window, the transfer dialog and the
// firmware export dialog, end to end through QEMPMan.dll and its simulated
// device, and through a stand-in of the maker's library (the seven calls
// over the same simulated device); prompts and file dialogs are answered by
// script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "DeviceIOLogic.h"
#include "DeviceLibraryCheck.h"
#include "DeviceMessages.h"
#include "DeviceProtocol.h"
#include "DeviceWindowMessages.h"
#include "DlgDeviceIO.h"
#include "FileIO.h"
#include "ForwardingLibrary.h"
#include "KeyPageGrid.h"
#include "KorvelDlg.h"
#include "LibraryVersion.h"
#include "LosingDeviceClock.h"
#include "ManualClock.h"
#include "Messages.h"
#include "QEMPManLibrary.h"
#include "ResourceModule.h"
#include "ScriptedPrompts.h"
#include "TempFolder.h"
#include "TestImages.h"
#include "WideText.h"
#include "resource.h"

namespace korvel::editor {
namespace {

using test::ExpectedReadBack;
using test::FillCompletely;
using test::LosingDeviceClock;
using test::MODEL_ALDER_USB;
using test::MODEL_MAPLE_USB;
using test::MODEL_ROWAN_USB;
using win::CButton;
using win::CDialogBase;
using win::CWindow;
using win::testing::PumpMessages;
using win::testing::ScopedModalRunHook;
using win::testing::ScriptedFileDialogs;
using win::testing::ScriptedMessageBoxes;

std::wstring Text(UINT id) { return win::LoadStringOrEmpty(id); }

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Copies the whole DevConfigData, so the vector stays valid after the image is replaced. Tests
// that need the state before a transfer take this copy first.
std::vector<std::uint8_t> BytesOf(const CDevConfig& image) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&image.Data());
    return {bytes, bytes + sizeof(DevConfigData)};
}

// Gives an expected DevConfigData the same form as BytesOf, so that a plain vector comparison
// covers the complete structure.
std::vector<std::uint8_t> BytesOfData(const DevConfigData& data) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&data);
    return {bytes, bytes + sizeof(DevConfigData)};
}

// Sets an environment variable of the simulated device for one test.
class ScopedVariable {
public:
    // Sets the variable for the whole process, so it also reaches the code inside the device
    // library. The value holds until the object goes out of scope, which is why tests open an
    // inner block when the device should return to normal halfway.
    ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) { SetEnvironmentVariableW(name, value); }
    // Passing nullptr deletes the variable and does not bring back an earlier value, so two scopes
    // for the same name must not be nested.
    ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }
    // A copy would delete the variable at its own end, while the first object still counts on it.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const wchar_t* name_;
};

// The stand-in of the maker's library, in its folder beside the test: the
// seven calls and nothing of our simulator's own. Bound after our QEMPMan.dll
// (every test's window binds that first), so that the name finds ours.
std::wstring MakerLibraryPath() {
    // With a null module handle the call gives the path of the running test program, so the
    // library is found whatever the current directory is.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return (std::filesystem::path(self).parent_path() / "maker-library" / "QEMPMan.dll").wstring();
}

// The static is built on the first call and then lives until the process ends. The library is
// therefore loaded when a test first asks for it, not at program start.
QEMPManLibrary& MakerLibrary() {
    static QEMPManLibrary library(MakerLibraryPath().c_str());
    return library;
}

// Runs `action` once, on this thread, when the transfer dialog receives a
// progress position of at least `position` (sent by the worker): a user who
// clicks in the middle of a transfer.
class AtProgress {
public:
    // Position and action are static, so only one AtProgress may exist at a time. WH_CALLWNDPROC
    // sees sent messages before the window procedure does, and the hook is limited to the thread
    // that creates this object, which must be the one running the dialog.
    AtProgress(int position, std::function<void(HWND dialog)> action) {
        position_ = position;
        action_ = std::move(action);
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
    }
    // The hook goes first, so nothing can call the action any more. Clearing the action matters
    // when the position was never reached: its captures may refer to locals of a test that is
    // ending.
    ~AtProgress() {
        UnhookWindowsHookEx(hook_);
        action_ = nullptr;
    }
    AtProgress(const AtProgress&) = delete;
    AtProgress& operator=(const AtProgress&) = delete;

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lp);
        // The comparison is "at least" because progress may jump over the exact value: with
        // position 40 and the steps 35 and 45, the action runs at 45. The message is read only
        // after the check that code is not negative.
        if (code >= 0 && message->message == UM_PROGRESS_POS && message->lParam >= position_ && action_) {
            // The action is taken out before it runs, because it may send messages or open a
            // question and so enter this hook again. The explicit null is needed since a
            // moved-from std::function has no guaranteed state; the null is what makes the action
            // run once.
            auto action = std::move(action_);
            action_ = nullptr;
            action(message->hwnd);
        }
        // The message is passed on in either case, so the dialog still handles the progress
        // position that triggered the action.
        return CallNextHookEx(nullptr, code, wp, lp);
    }
    // A Windows hook procedure gets no user data pointer, so what it needs has to be static.
    static inline int position_ = 0;
    static inline std::function<void(HWND)> action_;
    HHOOK hook_ = nullptr;
};

// The real library, except that the device names no firmware version.
class NoVersionLibrary : public ForwardingLibrary {
public:
    NoVersionLibrary() : ForwardingLibrary(TheQEMPManLibrary()) {}
    int WriteEx(int type, const std::uint8_t* command, int length, std::uint8_t* answer, int* answerLength,
                int timeoutMs) override {
        // The real exchange takes place first and its result is returned unchanged. Only the
        // answer's length is set to zero for the version query, so the caller sees a call that
        // succeeded but brought nothing.
        const int result = ForwardingLibrary::WriteEx(type, command, length, answer, answerLength, timeoutMs);
        // The length is tested first, since shorter commands have no bytes at index 1 and 2 to
        // look at.
        if (length >= 3 && command[1] == protocol::GROUP_SYSTEM && command[2] == protocol::SYSTEM_VERSION) {
            *answerLength = 0;
        }
        return result;
    }
};

// The real library, except that closing a session fails (the simulated
// device could not save its state there).
class RefusingCloseLibrary : public ForwardingLibrary {
public:
    RefusingCloseLibrary() : ForwardingLibrary(TheQEMPManLibrary()) {}
    int Unload(int type, int code) override {
        // The real session is still closed, so the device is left free for what follows; only the
        // reported result is replaced by a failure code.
        ForwardingLibrary::Unload(type, code);
        return 1;
    }
};

// The real library, except that the device turns down the transfer property
// of the `refusedPart`-th part of a session (counted from 1).
class RefusingPartLibrary : public ForwardingLibrary {
public:
    explicit RefusingPartLibrary(int refusedPart) : ForwardingLibrary(TheQEMPManLibrary()), refusedPart_(refusedPart) {}
    int PropertySet(int property, int value) override {
        if (value == 1 && ++partsStarted_ == refusedPart_) return DR_BUSY;
        return ForwardingLibrary::PropertySet(property, value);
    }

private:
    int refusedPart_;
    int partsStarted_ = 0;
};

// Holds a main window over a simulated device whose state is in a file in the test's own temporary
// folder, so no test sees what another one wrote. Message boxes are answered from a queue, which a
// test has to fill before it clicks, because the click returns only after the box has closed.
class DeviceCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the window is made, so that its first contact with the device already uses
        // this test's file.
        SetEnvironmentVariableW(L"QEMPMAN_DEVICE_FILE", (folder_ / "device.bin").wstring().c_str());
        // The setting is static and outlives the dialogs, and some tests switch it off. Without
        // this line their choice would carry over into the next test.
        CDlgDeviceIO::VerifyAfterWriting() = true;
        MakeWindow(TheQEMPManLibrary());
    }
    void TearDown() override {
        // The window goes while the device file variable is still set. Pumping afterwards clears
        // messages left in the queue, so they do not reach the next test.
        window_.reset();
        PumpMessages();
        SetEnvironmentVariableW(L"QEMPMAN_DEVICE_FILE", nullptr);
    }
    // Replaces the window by one on another library. The old window is destroyed first, so two
    // main windows never exist side by side. The library is passed by address and must outlive the
    // window. A failing ASSERT leaves only this function, not the test that called it.
    void MakeWindow(DeviceLibrary& library) {
        window_.reset();
        window_ = std::make_unique<CKorvelDlg>(catalogue_.Models(), &library);
        window_->SetDeviceClock(clock_);
        ASSERT_TRUE(window_->Create(nullptr));
        window_->Show(true);
    }

    CKorvelDlg& Window() { return *window_; }
    CDevConfig& Image() { return *window_->Image(); }
    std::wstring ControlText(int id) { return CWindow(window_->Item(id)).Text(); }

    void NewImage(int modelId, bool allDevices = true) {
        ASSERT_TRUE(Window().CreateConfiguration(modelId));
        // The reload is posted, so the pages show the new image only after the pump below.
        Window().Post(UM_RELOAD_CONFIG, 0, -1);
        PumpMessages();
        // SetCheck alone does not notify the window, so the box has to be clicked for its handler
        // to run. For true: SetCheck gives on, the click turns it off, the comparison differs and
        // the second click turns it on again, this time with the handler called.
        CButton(Window().Item(IDC_ALL_DEVICES)).SetCheck(allDevices);
        CButton(Window().Item(IDC_ALL_DEVICES)).Click();
        if (CButton(Window().Item(IDC_ALL_DEVICES)).IsChecked() != allDevices) {
            CButton(Window().Item(IDC_ALL_DEVICES)).Click();
        }
    }

    // Clicks Read or Write; `drive` runs on the transfer dialog once it is
    // shown (the default: Start, then OK when the transfer has finished).
    void RunCommand(int command, std::function<void(CDlgDeviceIO&)> drive = {}) {
        // The lambda runs while the Read or Write click further down is still waiting for the
        // modal dialog. If the command opens no dialog it does not run at all, and lastState_ and
        // lastPrompt_ keep the values of the previous run.
        ScopedModalRunHook hook([&](CDialogBase& dialog) {
            auto& transfer = dynamic_cast<CDlgDeviceIO&>(dialog);
            if (drive) {
                drive(transfer);
            } else {
                // The click returns only when the transfer is over, so state and prompt can be
                // read directly after it.
                CButton(transfer.Item(IDC_START)).Click();
            }
            // Copied now because the dialog no longer exists once the command has returned.
            lastState_ = transfer.State();
            lastPrompt_ = CWindow(transfer.Item(IDC_TRANSFER_PROMPT)).Text();
            // OK closes a finished transfer. If the dialog still runs after that, for example
            // because the script never pressed Start, Cancel closes it, so the modal loop cannot
            // hang the test.
            if (transfer.IsModalRunning()) CButton(transfer.Item(IDC_TRANSFER_OK)).Click();
            if (transfer.IsModalRunning()) transfer.Send(WM_COMMAND, IDC_TRANSFER_CANCEL);
        });
        CButton(Window().Item(command)).Click();
        // Handles what the command posted to the main window, so the checks that follow see its
        // final state.
        PumpMessages();
    }

    std::vector<std::wstring> LogLines() {
        std::vector<std::wstring> lines;
        win::CListBox log(Window().Item(IDC_STATUS_LIST));
        for (int i = 0; i < log.GetCount(); ++i) lines.push_back(log.GetText(i));
        return lines;
    }
    // Counts lines that contain the text, not lines equal to it. The log begins anew with a new
    // image, so counts cover what happened since the last NewImage; several transfers on the same
    // image add up.
    int LogCount(const std::wstring& text) {
        const auto lines = LogLines();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::wstring& line) { return Contains(line, text); }));
    }

    // Members are destroyed in reverse order: the window goes before the clock and the catalogue
    // it was given, and the folder with the device file goes last.
    korvel::testing::TempFolder folder_;
    CModelCatalogue catalogue_{u"VANTOREL"};
    ManualClock clock_;
    ScriptedMessageBoxes boxes_;
    std::unique_ptr<CKorvelDlg> window_;
    TransferState lastState_ = TransferState::Idle;
    std::wstring lastPrompt_;
};

// The maker's library and our simulator serve every command alike; only ours
// is called simulated, in the caption, the transfer dialog, the presence text
// and the About box's library line.
struct LibraryCase {
    const char* name;
    // A function and not a reference, so that the maker's library is bound only when a test
    // reaches its row, after SetUp has bound our own.
    QEMPManLibrary& (*library)();
    UINT presentId;
    UINT absentId;
    std::wstring mark;
};
const LibraryCase kLibraries[] = {
    {"the maker's library", MakerLibrary, IDS_DEVICE_PRESENT, IDS_DEVICE_ABSENT, L""},
    {"our simulator", TheQEMPManLibrary, IDS_SIMULATED_PRESENT, IDS_SIMULATED_ABSENT, L" (simulated keyboard)"},
};

TEST_F(DeviceCommands, WriteAllPartsThenReadThemIntoAFreshImageGivesTheSameBytes) {
    for (const LibraryCase& c : kLibraries) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.library().Binding().bound);
        ASSERT_EQ(c.library().IsSimulated(), !c.mark.empty());
        MakeWindow(c.library());
        NewImage(MODEL_ROWAN_USB);
        FillCompletely(Image());
        // Worked out from the filled image before the write, because the second NewImage below
        // replaces that image. The comparison uses this and not the image's own bytes, as
        // ExpectedReadBack decides what a read is expected to return.
        const DevConfigData expected = ExpectedReadBack(Image());
        std::wstring caption;
        RunCommand(IDC_WRITE, [&](CDlgDeviceIO& dialog) {
            // Read here because the dialog, and its caption with it, is gone when RunCommand
            // returns.
            caption = dialog.Text();
            CButton(dialog.Item(IDC_START)).Click();
        });
        EXPECT_EQ(caption, L"Write to device..." + c.mark);
        EXPECT_EQ(lastState_, TransferState::Finished);
        EXPECT_EQ(lastPrompt_, Text(IDS_CONFIG_STORED_TO_DEVICE));
        // Each part logs its own line, so a count of exactly one per part shows that none was
        // skipped or written twice.
        for (const wchar_t* part : {L"(Keyboard)", L"(MSR)", L"(Keylock)"}) {
            EXPECT_EQ(LogCount(Text(IDS_CONFIG_STORED_TO_DEVICE) + L" " + part), 1) << part;
        }
        EXPECT_EQ(LogCount(Text(IDS_CONFIG_VERIFIED)), 1);
        EXPECT_TRUE(boxes_.Shown().empty());

        // Starts from a fresh image, so the filled bytes compared below can only have come from
        // the device.
        NewImage(MODEL_ROWAN_USB);
        RunCommand(IDC_READ);
        EXPECT_EQ(lastPrompt_, Text(IDS_CONFIG_LOADED_FROM_DEVICE));
        EXPECT_EQ(LogCount(Text(IDS_CONFIG_LOADED_FROM_DEVICE)), 3);
        EXPECT_EQ(BytesOf(Image()), BytesOfData(expected));
        EXPECT_TRUE(Contains(ControlText(IDC_FW_VERSION), L"F/W Version: KBD V2.14"));
        EXPECT_EQ(ControlText(IDC_DEVICE_PRESENCE), Text(c.presentId));
        // The pages were reloaded only after the transfer: the keys stay blocked
        // until half a second passes without one.
        EXPECT_TRUE(Window().KeyBlocker().BlocksKeys());

        boxes_.Answer(IDOK);
        CButton(Window().Item(IDC_INFO)).Click();
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_TRUE(Contains(boxes_.Shown()[0].text, L"F/W Version: KBD V2.14")) << boxes_.Shown()[0].text;
        // Emptied for the next library in the loop, whose write expects that no box was shown.
        boxes_.Clear();
        EXPECT_EQ(Window().Text(), L"  Rowan (USB) - Korvel 1.0.1.0" + c.mark);
        EXPECT_EQ(BuildLibraryVersionText(&c.library()), L"(QEMP Manager Ver. 1.0.0.0)" + c.mark);
    }
}

// The simulated keyboard's firmware names 112 keys: a write of an 84-key
// model's image asks first, naming both models; No leaves the keyboard as
// it was and logs nothing, Yes writes.
TEST_F(DeviceCommands, WriteToAKeyboardOfAnotherKeyCountAsksFirst) {
    // Reads the file anew at each call. A missing file gives an empty vector, which is why the
    // starting state is asserted to be non-empty; otherwise two missing files would compare as
    // "unchanged".
    const auto deviceBytes = [&] {
        std::ifstream file(folder_ / "device.bin", std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    // A filled image is written first, so that the device has known contents which a blank Maple
    // image would visibly change.
    NewImage(MODEL_ROWAN_USB);
    FillCompletely(Image());
    RunCommand(IDC_WRITE);
    ASSERT_TRUE(boxes_.Shown().empty()) << "the image's own key count asks nothing";
    const std::vector<char> before = deviceBytes();
    ASSERT_FALSE(before.empty());

    struct Case {
        int answer;
        int storedLines;  // "stored to the device" lines in the log
        bool deviceChanged;
    };
    // The order matters: No comes first and must leave the bytes equal to the starting state.
    // After Yes they differ for good, so a No case placed later would fail the comparison.
    for (const Case& c : {Case{IDNO, 0, false}, Case{IDYES, 3, true}}) {
        SCOPED_TRACE(c.answer == IDYES ? "Yes" : "No");
        NewImage(MODEL_MAPLE_USB);
        boxes_.Clear();
        boxes_.Answer(c.answer);
        RunCommand(IDC_WRITE);
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        const std::wstring& question = boxes_.Shown()[0].text;
        EXPECT_TRUE(Contains(question, L"112 keys (Rowan, Spruce)")) << question;
        EXPECT_TRUE(Contains(question, L"Maple (USB) (84 keys)")) << question;
        // MB_DEFBUTTON2 makes No the default, so pressing Enter without reading does not overwrite
        // the keyboard.
        EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2));
        EXPECT_EQ(LogCount(Text(IDS_CONFIG_STORED_TO_DEVICE)), c.storedLines);
        // A write refused at the question has touched nothing, so it must not be reported as a
        // partial one either.
        EXPECT_EQ(LogCount(Text(IDS_PARTIAL_WRITE)), 0);
        EXPECT_EQ(deviceBytes() != before, c.deviceChanged);
    }
}

TEST_F(DeviceCommands, WithoutAllDevicesOnlyThePartOfThePageOnDisplayTravels) {
    // The MSR part of the device as it is before anything is written.
    const auto readMsr = [&] {
        // Reads with all parts offered and then clicks the other two off, so only the card tracks
        // come from the device. It replaces the current image, so a test must finish its checks on
        // that image before calling it.
        NewImage(MODEL_ROWAN_USB);
        RunCommand(IDC_READ, [](CDlgDeviceIO& dialog) {
            CButton(dialog.Item(IDC_KEYBOARD_PART)).Click();  // off
            CButton(dialog.Item(IDC_KEYLOCK_PART)).Click();   // off
            CButton(dialog.Item(IDC_START)).Click();
        });
        const auto bytes = BytesOf(Image());
        // Cuts the tracks member out of the raw bytes by its offset and size, so that differences
        // elsewhere in the image do not count.
        const auto start = bytes.begin() + static_cast<long>(offsetof(DevConfigData, tracks));
        return std::vector<std::uint8_t>(start, start + static_cast<long>(sizeof(DevConfigData::tracks)));
    };
    const auto msrBefore = readMsr();

    // With the all-devices box off, the page on display decides the part; after a new image that
    // is the keyboard page. FillCompletely also fills the tracks, so an MSR part sent by mistake
    // would show up in the comparison at the end.
    NewImage(MODEL_ROWAN_USB, false);
    FillCompletely(Image());
    RunCommand(IDC_WRITE);
    EXPECT_EQ(LogCount(Text(IDS_CONFIG_STORED_TO_DEVICE)), 1);
    EXPECT_EQ(LogCount(L"(Keyboard)"), 1);
    EXPECT_EQ(readMsr(), msrBefore);
}

TEST_F(DeviceCommands, AWriteDoesNotStartWhenTheMsrPageRefusesItsValues) {
    NewImage(MODEL_ROWAN_USB);
    CDlgTabMSR& page = Window().MsrPage();
    CButton(page.Item(IDC_CHANGE_FILTERING)).Click();
    // Zero lies below the lowest start position accepted, while 1 passes further down. The text
    // stays in the field until Write is clicked, and that is when the page is asked for its
    // values.
    CWindow(page.Item(IDC_TRACK1_START)).SetText(L"0");
    boxes_.Answer(IDOK);
    bool dialogShown = false;
    // The script only notes that a dialog appeared. The flag stays false when the page refuses,
    // because the dialog is then not opened.
    RunCommand(IDC_WRITE, [&](CDlgDeviceIO&) { dialogShown = true; });
    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, Text(IDS_START_POSITION_RANGE));
    EXPECT_EQ(LogCount(Text(IDS_CONFIG_STORED_TO_DEVICE)), 0);

    CWindow(page.Item(IDC_TRACK1_START)).SetText(L"1");
    RunCommand(IDC_WRITE);
    EXPECT_EQ(LogCount(Text(IDS_CONFIG_STORED_TO_DEVICE)), 3);
    // The value typed into the page must have reached the image as well, not just have passed the
    // range check.
    EXPECT_EQ(Image().Data().tracks[0].readStart, 1);
}

TEST_F(DeviceCommands, CancelAnsweredYesInTheMiddleOfAReadClosesTheDialogAndKeepsTheImage) {
    NewImage(MODEL_ROWAN_USB);
    FillCompletely(Image());
    // The device gets full contents while the image is blank again afterwards. If the cancelled
    // read copied even one part into the image, the bytes would differ from the copy taken below.
    RunCommand(IDC_WRITE);
    NewImage(MODEL_ROWAN_USB);
    const auto before = BytesOf(Image());
    boxes_.Clear();
    boxes_.Answer(IDYES);
    // Slow enough for the progress to arrive in steps.
    ScopedVariable latency(L"QEMPMAN_LATENCY_MS", L"1");
    INT_PTR result = 0;
    {
        // The Cancel is posted, not sent: the hook runs inside a message the worker is waiting on,
        // and posting lets that message return before the question opens.
        AtProgress cancel(40, [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDC_TRANSFER_CANCEL, 0); });
        // RunCommand is not used here because it would close the dialog itself. This script first
        // records whether the dialog had already ended when Start returned, and uses EndDialog
        // only to keep a failing test from hanging.
        ScopedModalRunHook hook([&](CDialogBase& dialog) {
            CButton(dialog.Item(IDC_START)).Click();
            result = dialog.IsModalRunning() ? 0 : 1;
            lastState_ = dynamic_cast<CDlgDeviceIO&>(dialog).State();
            if (dialog.IsModalRunning()) dialog.EndDialog(IDOK);
        });
        CButton(Window().Item(IDC_READ)).Click();
        PumpMessages();
    }
    EXPECT_EQ(result, 1) << "the dialog ends by itself";
    EXPECT_EQ(lastState_, TransferState::CancelRequested);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, Text(IDS_CANCEL_TRANSFER_QUESTION));
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
    EXPECT_EQ(LogCount(Text(IDS_CONFIG_LOADED_FROM_DEVICE)), 0);
    EXPECT_EQ(BytesOf(Image()), before);
}

// The counterpart of the test before: the same Cancel at the same position, but after No the
// worker carries on, all three parts are stored and the question is not asked again.
TEST_F(DeviceCommands, CancelAnsweredNoLetsTheTransferFinish) {
    NewImage(MODEL_ROWAN_USB);
    FillCompletely(Image());
    boxes_.Answer(IDNO);
    ScopedVariable latency(L"QEMPMAN_LATENCY_MS", L"1");
    {
        AtProgress cancel(40, [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDC_TRANSFER_CANCEL, 0); });
        RunCommand(IDC_WRITE);
    }
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(lastState_, TransferState::Finished);
    EXPECT_EQ(LogCount(Text(IDS_CONFIG_STORED_TO_DEVICE)), 3);
}

TEST_F(DeviceCommands, CancelConfirmedAfterAPartFinishedStopsBeforeTheNextPart) {
    NewImage(MODEL_ROWAN_USB);
    FillCompletely(Image());
    boxes_.Answer(IDYES);
    int result = 0;
    ScopedModalRunHook hook([&](CDialogBase& dialog) {
        // The question is answered while the first part is already done: the
        // request must reach the next part, which does not start.
        dialog.Post(WM_COMMAND, IDC_TRANSFER_CANCEL, 0);
        // The posted Cancel waits in the queue until Start's handler processes messages, when the
        // transfer is already running. Had it been sent directly, it would have met an idle
        // dialog, which closes at once without a question.
        CButton(dialog.Item(IDC_START)).Click();
        result = dialog.IsModalRunning() ? 0 : 1;
        if (dialog.IsModalRunning()) dialog.EndDialog(IDOK);
    });
    CButton(Window().Item(IDC_WRITE)).Click();
    PumpMessages();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(LogCount(Text(IDS_CONFIG_STORED_TO_DEVICE)), 0);
    // The keyboard part was erased and written, the rest not: say so.
    EXPECT_EQ(LogCount(Text(IDS_PARTIAL_WRITE)), 1);
}

TEST_F(DeviceCommands, VerifyAfterWritingNamesWhatTheDeviceLost) {
    NewImage(MODEL_ROWAN_USB);
    FillCompletely(Image());
    LosingDeviceClock losing(folder_ / "device.bin");
    Window().SetDeviceClock(losing);
    boxes_.Answer(IDOK);
    RunCommand(IDC_WRITE);
    // Guards the test itself: unless the clock really altered the device file, the failure checked
    // below would have another cause.
    EXPECT_TRUE(losing.changed);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_TRUE(Contains(boxes_.Shown()[0].text, L"Verification failed")) << boxes_.Shown()[0].text;
    EXPECT_TRUE(Contains(boxes_.Shown()[0].text, L"key on layer 1, row 2, column 1 differs at byte 2"))
        << boxes_.Shown()[0].text;
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
    // Finished says only that the transfer has come to its end, not that it went well; the prompt
    // carries the outcome.
    EXPECT_EQ(lastState_, TransferState::Finished);
    EXPECT_EQ(lastPrompt_, Text(IDS_WRITE_ERROR));
    EXPECT_EQ(LogCount(Text(IDS_CONFIG_VERIFIED)), 0);
    EXPECT_EQ(LogCount(Text(IDS_PARTIAL_WRITE)), 1);

    // Without the verify the same loss goes unseen: the write is reported.
    LosingDeviceClock unseen(folder_ / "device.bin");
    Window().SetDeviceClock(unseen);
    RunCommand(IDC_WRITE, [](CDlgDeviceIO& dialog) {
        // Verification is on from SetUp, so one click turns it off. No answer is queued for this
        // run, because no box is expected.
        CButton(dialog.Item(IDC_VERIFY_AFTER_WRITE)).Click();
        CButton(dialog.Item(IDC_START)).Click();
    });
    EXPECT_EQ(lastPrompt_, Text(IDS_CONFIG_STORED_TO_DEVICE));
    EXPECT_EQ(LogCount(Text(IDS_CONFIG_VERIFIED)), 0);
    // Both writes used the same image and so the same log; the one line counted here is still that
    // of the first write.
    EXPECT_EQ(LogCount(Text(IDS_PARTIAL_WRITE)), 1) << "a write that went through adds no warning";
    // The two local clocks end with this function but the window lives until TearDown, so it is
    // given the fixture's clock again.
    Window().SetDeviceClock(clock_);
}

// A failed write is in the log as a part that went through is: which part
// and what the device answered.
TEST_F(DeviceCommands, AFailedWriteLeavesALineWithThePartAndTheDevicesAnswer) {
    const std::wstring failed = Text(IDS_LOG_WRITE_FAILED);
    NewImage(MODEL_ROWAN_USB);
    {
        ScopedVariable absent(L"QEMPMAN_CONNECTED", L"0");
        boxes_.Answer(IDOK);
        RunCommand(IDC_WRITE);
    }
    EXPECT_EQ(LogCount(failed + L": " + Text(IDS_DEVICE_NOT_FOUND)), 1);

    RefusingPartLibrary refusingKeylock(3);  // keyboard, MSR, then the keylock
    MakeWindow(refusingKeylock);
    NewImage(MODEL_ROWAN_USB);
    RunCommand(IDC_WRITE);
    EXPECT_EQ(LogCount(failed + L" (" + Text(IDS_KEYLOCK) + L"): the transfer property: " +
                       Text(static_cast<UINT>(ResultMessageId(DR_BUSY)))),
              1)
        << ::testing::PrintToString(LogLines());
    EXPECT_EQ(LogCount(Text(IDS_CONFIG_STORED_TO_DEVICE) + L" (" + Text(IDS_KEYBOARD) + L")"), 1);

    RefusingCloseLibrary refusingClose;
    MakeWindow(refusingClose);
    NewImage(MODEL_ROWAN_USB);
    RunCommand(IDC_WRITE);
    EXPECT_EQ(LogCount(failed + L": closing the device: " + Text(IDS_OPERATION_FAILED)), 1);
    EXPECT_EQ(LogCount(Text(IDS_LOG_READ_FAILED)), 0);
}

// The write marks every keylock record it sent: that is the write's own step
// in the history, and a dialog cancelled later adds none.
TEST_F(DeviceCommands, AWriteIsAStepOfItsOwnAndACancelledVolumeDialogAddsNone) {
    NewImage(MODEL_ROWAN_USB);
    ASSERT_FALSE(Window().History().CanUndo());
    RunCommand(IDC_WRITE);
    ASSERT_NE(Image().GetKeylockRecord(0, nullptr, 0)->options & protocol::KEYLOCK_RECORD_MARK, 0);
    EXPECT_TRUE(Image().modified);
    EXPECT_EQ(Window().History().UndoCount(), 1u);
    {
        ScopedModalRunHook hook([](CDialogBase& volume) { CButton(volume.Item(IDCANCEL)).Click(); });
        CButton(Window().KeylockPage().Item(IDC_VOLUME_BUTTON)).Click();
        PumpMessages();
    }
    EXPECT_EQ(Window().History().UndoCount(), 1u);
    Window().Undo();
    const std::wstring undone = ToWide(FormatWithText(ToU16(Text(IDS_UNDONE)), ToU16(Text(IDS_EDIT_DEVICE_WRITE))));
    EXPECT_EQ(LogCount(undone), 1) << ::testing::PrintToString(LogLines());
    EXPECT_EQ(Window().History().UndoCount(), 0u);
}

TEST_F(DeviceCommands, AbsentDeviceIsTriedThreeTimesAndNothingChanges) {
    NewImage(MODEL_ROWAN_USB);
    FillCompletely(Image());
    const auto before = BytesOf(Image());
    ScopedVariable absent(L"QEMPMAN_CONNECTED", L"0");
    boxes_.Answer(IDOK);
    RunCommand(IDC_READ);
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, Text(IDS_FAILED_TO_OPEN_DEVICE) + L" : " + Text(IDS_DEVICE_NOT_FOUND));
    EXPECT_EQ(boxes_.Shown()[0].caption, L"Error");
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
    EXPECT_EQ(lastPrompt_, Text(IDS_READ_ERROR));
    // Three attempts have two pauses between them, and there is none after the last. The pauses
    // are read from the manual clock, which records them.
    EXPECT_EQ(clock_.Sleeps(), (std::vector<Clock::Duration>{Clock::Duration(300), Clock::Duration(300)}));
    EXPECT_EQ(BytesOf(Image()), before);
    EXPECT_EQ(LogCount(Text(IDS_CONFIG_LOADED_FROM_DEVICE)), 0);
    EXPECT_EQ(ControlText(IDC_DEVICE_PRESENCE), Text(IDS_SIMULATED_ABSENT));
}

TEST_F(DeviceCommands, AReadStartsANewHistoryAndAFailedOneKeepsIt) {
    NewImage(MODEL_ROWAN_USB);
    RunCommand(IDC_WRITE);
    Image().GetKeyRecord(0, 0)->codes[0] = 4;
    Window().Session().Record({EditKind::PasteKey, {PageKind::Keyboard, 0}});
    {
        ScopedVariable absent(L"QEMPMAN_CONNECTED", L"0");
        boxes_.Answer(IDOK);
        RunCommand(IDC_READ);
    }
    EXPECT_TRUE(Window().History().CanUndo());
    RunCommand(IDC_READ);
    EXPECT_EQ(Image().GetKeyRecord(0, 0)->codes[0], 0);
    EXPECT_FALSE(Window().History().CanUndo());
    Window().Undo();
    EXPECT_EQ(Image().GetKeyRecord(0, 0)->codes[0], 0);
}

// The device holds no labels: a read brings the functions and keeps what
// each key means at the till, on the buttons too.
TEST_F(DeviceCommands, AReadKeepsTheKeyLabels) {
    NewImage(MODEL_ROWAN_USB);
    FillCompletely(Image());
    const DevConfigData expected = ExpectedReadBack(Image());
    RunCommand(IDC_WRITE);

    // Labels are addressed by place in the key table, while the grid counts buttons; KeyTableIndex
    // turns button 0 of this model into its table place.
    const int slot = KeyTableIndex(GridModelOf(Image()), 0);
    KeyLabels labels;
    labels.Set({RecordKind::Key, 0, slot}, "TOTAL");
    for (int set = 0; set < kKeylockSetCount; ++set) labels.Set({RecordKind::Keylock, set, 1}, "Manager");
    // The new configuration has blank data together with the labels. The functions found after the
    // read must therefore come from the device, and the labels must have survived it.
    ASSERT_TRUE(Window().CreateConfiguration(korvel::test::NewImage(MODEL_ROWAN_USB)->Data(), labels));
    Window().Post(UM_RELOAD_CONFIG, 0, -1);
    PumpMessages();
    // Checks that the label is on the button before the read; without this the same check
    // afterwards could not show that it was kept.
    ASSERT_EQ(Window().KeyboardPage().KeyGrid().Caption(0), L"TOTAL");

    RunCommand(IDC_READ);
    EXPECT_EQ(lastPrompt_, Text(IDS_CONFIG_LOADED_FROM_DEVICE));
    EXPECT_EQ(BytesOf(Image()), BytesOfData(expected));
    EXPECT_EQ(Window().Labels(), labels);
    EXPECT_EQ(Window().KeyboardPage().KeyGrid().Caption(0), L"TOTAL");
    EXPECT_FALSE(Window().History().CanUndo());
}

// Faults strike at random, so either outcome is accepted for each transfer. What must not happen
// is a reported success with wrong bytes, or an ending with neither the success nor the error
// text.
TEST_F(DeviceCommands, AtATwentyPercentFaultRateATransferSucceedsExactlyOrSaysItFailed) {
    NewImage(MODEL_ROWAN_USB);
    FillCompletely(Image());
    const DevConfigData expected = ExpectedReadBack(Image());
    ScopedVariable faults(L"QEMPMAN_FAULT_RATE", L"0.2");
    RunCommand(IDC_WRITE);
    const bool written = lastPrompt_ == Text(IDS_CONFIG_STORED_TO_DEVICE);
    EXPECT_TRUE(written || lastPrompt_ == Text(IDS_WRITE_ERROR)) << lastPrompt_;

    NewImage(MODEL_ROWAN_USB);
    const auto blank = BytesOf(Image());
    RunCommand(IDC_READ);
    if (lastPrompt_ == Text(IDS_CONFIG_LOADED_FROM_DEVICE)) {
        // After a failed write the device may hold a mixture, so a good read can be compared with
        // the expected bytes only if the write succeeded too.
        if (written) {
            EXPECT_EQ(BytesOf(Image()), BytesOfData(expected));
        }
    } else {
        EXPECT_EQ(lastPrompt_, Text(IDS_READ_ERROR));
        // A failed part leaves its area of the image as it was.
        const int loaded = LogCount(Text(IDS_CONFIG_LOADED_FROM_DEVICE));
        // With no part loaded the image must equal the blank one exactly. If one or two parts
        // arrived before the failure, the image has rightly changed and is not compared.
        if (loaded == 0) {
            EXPECT_EQ(BytesOf(Image()), blank);
        }
    }
}

TEST_F(DeviceCommands, InfoShowsTheVersionOrSaysWhatFailed) {
    NewImage(MODEL_ROWAN_USB);
    boxes_.Answer(IDOK);
    CButton(Window().Item(IDC_INFO)).Click();
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_TRUE(Contains(boxes_.Shown()[0].text, L"F/W Version: KBD V2.14")) << boxes_.Shown()[0].text;
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONINFORMATION | MB_OK));
    EXPECT_EQ(boxes_.Shown()[0].caption, L"Korvel");
    EXPECT_EQ(ControlText(IDC_FW_VERSION), boxes_.Shown()[0].text);

    {
        ScopedVariable absent(L"QEMPMAN_CONNECTED", L"0");
        boxes_.Clear();
        boxes_.Answer(IDOK);
        CButton(Window().Item(IDC_INFO)).Click();
        ASSERT_EQ(boxes_.Shown().size(), 1u);
        EXPECT_EQ(boxes_.Shown()[0].text, Text(IDS_FAILED_TO_OPEN_DEVICE) + L"\r\n" + Text(IDS_DEVICE_NOT_FOUND));
        EXPECT_EQ(ControlText(IDC_FW_VERSION), L"");
    }

    // Declared before the window that uses it. The library ends with this function, before
    // TearDown runs, so the window is destroyed by hand in the last line.
    NoVersionLibrary noVersion;
    MakeWindow(noVersion);
    NewImage(MODEL_ROWAN_USB);
    boxes_.Clear();
    boxes_.Answer(IDOK);
    CButton(Window().Item(IDC_INFO)).Click();
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text,
              Text(IDS_FAILED_TO_OPEN_DEVICE) + L"\r\n(Failure on reading device version.) (Error Code: 219)");
    EXPECT_EQ(boxes_.Shown()[0].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
    window_.reset();
}

TEST_F(DeviceCommands, PresenceFollowsDevicesArrivingAndLeaving) {
    for (const LibraryCase& c : kLibraries) {
        SCOPED_TRACE(c.name);
        MakeWindow(c.library());
        // Without an image there is no presence text on display; it appears with the first
        // configuration.
        EXPECT_FALSE(IsWindowVisible(Window().Item(IDC_DEVICE_PRESENCE)));
        NewImage(MODEL_ROWAN_USB);
        EXPECT_TRUE(IsWindowVisible(Window().Item(IDC_DEVICE_PRESENCE)));
        EXPECT_EQ(ControlText(IDC_DEVICE_PRESENCE), Text(c.presentId));
        {
            ScopedVariable absent(L"QEMPMAN_CONNECTED", L"0");
            // Sent and not posted, so the window has dealt with the message when the call returns
            // and the text can be checked at once.
            Window().Send(WM_DEVICECHANGE, 0x0007 /* DBT_DEVNODES_CHANGED */, 0);
            EXPECT_EQ(ControlText(IDC_DEVICE_PRESENCE), Text(c.absentId));
        }
        // The device is back, but no device message announces it. The timer message is sent by
        // hand, so the periodic check is tested without waiting for it.
        Window().Send(WM_TIMER, 1001, 0);
        EXPECT_EQ(ControlText(IDC_DEVICE_PRESENCE), Text(c.presentId));
    }
}

// ---- The transfer dialog on its own, through the maker's library -------------------------

class TransferDialog : public DeviceCommands {
protected:
    // Runs the dialog for an image of `modelId` with `mask`; `drive` acts on it.
    void Run(int modelId, bool isRead, int mask, const std::function<void(CDlgDeviceIO&)>& drive) {
        // Kept in a member because the dialog receives a bare pointer; the image must live until
        // DoModal has returned.
        image_ = test::NewImage(modelId);
        ScopedModalRunHook hook([&](CDialogBase& dialog) {
            drive(dynamic_cast<CDlgDeviceIO&>(dialog));
            // A dialog that the script left open is cancelled, which in the idle state closes it
            // with IDCANCEL. Tests that only look at the controls rely on this.
            if (dialog.IsModalRunning()) dialog.Send(WM_COMMAND, IDC_TRANSFER_CANCEL);
        });
        CDlgDeviceIO dialog(nullptr, image_.get(), isRead, mask, MakerLibrary(), clock_);
        result_ = dialog.DoModal(nullptr);
    }
    // IsWindowVisible is also false when a parent is hidden, so the answer means something only
    // while the dialog is on screen, that is, inside a drive script.
    static bool Visible(const CDlgDeviceIO& dialog, int id) { return IsWindowVisible(dialog.Item(id)) != FALSE; }
    static bool Enabled(const CDlgDeviceIO& dialog, int id) { return IsWindowEnabled(dialog.Item(id)) != FALSE; }

    std::unique_ptr<CDevConfig> image_;
    INT_PTR result_ = 0;
};

TEST_F(TransferDialog, AnMsrOnlyModelShowsOnlyItsPartAndStartNeedsAPart) {
    Run(MODEL_ALDER_USB, false, PART_MASK_ALL, [](CDlgDeviceIO& dialog) {
        EXPECT_EQ(dialog.Text(), L"Write to device...");
        for (int id : {IDC_KEYBOARD_PART, IDC_KEYBOARD_PART_LABEL, IDC_KEYLOCK_PART, IDC_KEYLOCK_PART_LABEL}) {
            EXPECT_FALSE(Visible(dialog, id)) << id;
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        }
        EXPECT_TRUE(Visible(dialog, IDC_MSR_PART));
        EXPECT_TRUE(Enabled(dialog, IDC_START));
        EXPECT_FALSE(Visible(dialog, IDC_PROGRESS));
        EXPECT_FALSE(Visible(dialog, IDC_TRANSFER_OK));
        EXPECT_TRUE(Visible(dialog, IDC_VERIFY_AFTER_WRITE));
        // The model has this one part only, so clearing it leaves nothing to transfer and Start
        // must be disabled.
        CButton(dialog.Item(IDC_MSR_PART)).Click();
        EXPECT_FALSE(Enabled(dialog, IDC_START));
        EXPECT_EQ(CWindow(dialog.Item(IDC_TRANSFER_PROMPT)).Text(), Text(IDS_START_WRITE_PROMPT));
    });
    EXPECT_EQ(result_, IDCANCEL) << "Cancel in the idle state closes at once";
}

TEST_F(TransferDialog, AFinishedTransferShowsItsPartsDoneAndOnlyOk) {
    // Mask 1 selects the keyboard part alone. That part ends with its done icon in place of the
    // checkbox, while the MSR checkbox stays visible but disabled and gets no icon.
    Run(MODEL_ROWAN_USB, true, 1, [](CDlgDeviceIO& dialog) {
        EXPECT_EQ(dialog.Text(), L"Read from device...");
        EXPECT_FALSE(Visible(dialog, IDC_VERIFY_AFTER_WRITE));
        CButton(dialog.Item(IDC_START)).Click();
        EXPECT_EQ(dialog.State(), TransferState::Finished);
        EXPECT_TRUE(Visible(dialog, IDC_KEYBOARD_DONE_ICON));
        EXPECT_FALSE(Visible(dialog, IDC_KEYBOARD_PART));
        EXPECT_TRUE(Visible(dialog, IDC_MSR_PART));
        EXPECT_FALSE(Enabled(dialog, IDC_MSR_PART));
        EXPECT_FALSE(Visible(dialog, IDC_MSR_DONE_ICON));
        EXPECT_FALSE(Visible(dialog, IDC_START));
        EXPECT_FALSE(Visible(dialog, IDC_TRANSFER_CANCEL));
        EXPECT_TRUE(Visible(dialog, IDC_TRANSFER_OK));
        EXPECT_EQ(CWindow(dialog.Item(IDC_PERCENT)).Text(), L" 100% Completed");
        // With FALSE, PBM_GETRANGE returns the upper limit of the bar, so the check holds whatever
        // range the dialog has set.
        EXPECT_EQ(win::CProgressCtrl(dialog.Item(IDC_PROGRESS)).GetPos(),
                  static_cast<int>(SendMessageW(dialog.Item(IDC_PROGRESS), PBM_GETRANGE, FALSE, 0)));
        CButton(dialog.Item(IDC_TRANSFER_OK)).Click();
    });
    EXPECT_EQ(result_, IDOK);
}

TEST_F(TransferDialog, CloseBoxWhileRunningAsksOnceAndNeverEndsTheDialogBeforeTheWorker) {
    boxes_.Answer(IDYES);
    ScopedVariable latency(L"QEMPMAN_LATENCY_MS", L"1");
    bool endedEarly = false;
    Run(MODEL_ROWAN_USB, true, PART_MASK_ALL, [&](CDlgDeviceIO& dialog) {
        // Both messages are sent from inside one progress message, while the worker waits for it
        // to return. The first raises the question and is answered Yes; the dialog must still be
        // running after that, because the worker has not ended yet.
        AtProgress twice(10, [&](HWND window) {
            SendMessageW(window, WM_CLOSE, 0, 0);
            endedEarly = !dialog.IsModalRunning();
            SendMessageW(window, WM_COMMAND, IDC_TRANSFER_CANCEL, 0);  // already requested: no question
        });
        CButton(dialog.Item(IDC_START)).Click();
    });
    EXPECT_FALSE(endedEarly);
    EXPECT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(result_, IDCANCEL);
}

TEST_F(TransferDialog, ARefusedCloseFailsTheWriteAndNamesTheStep) {
    // Run always uses the maker's library, so this test builds the dialog itself to pass in the
    // refusing one.
    RefusingCloseLibrary refusing;
    auto image = test::NewImage(MODEL_ROWAN_USB);
    std::wstring prompt;
    ScopedModalRunHook hook([&](CDialogBase& dialog) {
        CButton(dialog.Item(IDC_START)).Click();
        prompt = CWindow(dialog.Item(IDC_TRANSFER_PROMPT)).Text();
        EXPECT_TRUE(IsWindowVisible(dialog.Item(IDC_TRANSFER_OK)));
        dialog.EndDialog(IDOK);
    });
    CDlgDeviceIO(nullptr, image.get(), false, 1, refusing, clock_).DoModal(nullptr);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the prompt begins with the error text.
    EXPECT_EQ(prompt.rfind(Text(IDS_WRITE_ERROR), 0), 0u) << prompt;
    EXPECT_NE(prompt.find(Text(IDS_OPERATION_FAILED)), std::wstring::npos) << prompt;
    EXPECT_EQ(prompt.find(Text(IDS_CONFIG_STORED_TO_DEVICE)), std::wstring::npos);
}

TEST_F(TransferDialog, VerifyAfterWritingIsRememberedForTheSession) {
    Run(MODEL_ROWAN_USB, false, 1, [](CDlgDeviceIO& dialog) {
        EXPECT_TRUE(CButton(dialog.Item(IDC_VERIFY_AFTER_WRITE)).IsChecked());
        CButton(dialog.Item(IDC_VERIFY_AFTER_WRITE)).Click();
    });
    EXPECT_FALSE(CDlgDeviceIO::VerifyAfterWriting());
    Run(MODEL_ROWAN_USB, false, 1,
        [](CDlgDeviceIO& dialog) { EXPECT_FALSE(CButton(dialog.Item(IDC_VERIFY_AFTER_WRITE)).IsChecked()); });
}

// ---- Device library binding ------------------------------------------------------------------

TEST(DeviceLibraryBinding, AMissingLibraryOrCallIsExplainedByName) {
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(CheckDeviceLibrary(TheQEMPManLibrary().Binding()));
    EXPECT_TRUE(CheckDeviceLibrary(MakerLibrary().Binding()));
    EXPECT_TRUE(boxes.Shown().empty());

    QEMPManLibrary missing(L"QEMPManMissing.dll");
    EXPECT_EQ(missing.Init(0, 0), 1);
    EXPECT_FALSE(CheckDeviceLibrary(missing.Binding()));
    QEMPManLibrary incomplete(L"kernel32.dll");
    EXPECT_FALSE(CheckDeviceLibrary(incomplete.Binding()));
    ASSERT_EQ(boxes.Shown().size(), 2u);
    const std::wstring& missingText = boxes.Shown()[0].text;
    EXPECT_TRUE(Contains(missingText, L"QEMPManMissing.dll could not be loaded")) << missingText;
    // Where the maker's library belongs, which kind, and how to do without one.
    for (const wchar_t* part :
         {L"keyboard maker's library", L"Windows system folder", L"Korvel's folder (",
          sizeof(void*) == 8 ? L"the 64-bit library" : L"the 32-bit library", L"\"Korvel (simulated keyboard)\""}) {
        EXPECT_TRUE(Contains(missingText, part)) << part << L" in " << missingText;
    }
    // The file found is named by its path.
    EXPECT_TRUE(Contains(boxes.Shown()[1].text, L".dll has no function QEMPMan_Init")) << boxes.Shown()[1].text;
    EXPECT_TRUE(Contains(boxes.Shown()[1].text, L":\\")) << boxes.Shown()[1].text;
    EXPECT_EQ(boxes.Shown()[1].style, static_cast<UINT>(MB_ICONERROR | MB_OK));
}

// ---- Firmware export dialog -------------------------------------------------------------------

class SaveBinDialog : public DeviceCommands {
protected:
    // Opens the export through the hidden command; `drive` acts on the dialog.
    void Open(const std::function<void(CDialogBase&)>& drive) {
        ScopedModalRunHook hook([&](CDialogBase& dialog) {
            // The script runs while the command sent below is still waiting for the modal dialog.
            // Anything it leaves open is closed with Cancel, so the send can return.
            drive(dialog);
            if (dialog.IsModalRunning()) CButton(dialog.Item(IDCANCEL)).Click();
        });
        Window().Send(WM_COMMAND, MAKEWPARAM(IDC_SAVE_AS_BINARY, BN_CLICKED), 0);
        PumpMessages();
    }
    static bool Enabled(CDialogBase& dialog, int id) { return IsWindowEnabled(dialog.Item(id)) != FALSE; }
    static void SetPath(CDialogBase& dialog, int id, const std::wstring& path) {
        CWindow(dialog.Item(id)).SetText(path);  // EN_CHANGE follows
    }
};

TEST_F(SaveBinDialog, WithoutAnImageTheCommandSaysInvalidData) {
    boxes_.Answer(IDOK);
    // The script fails the test if it runs at all: the command has to stop at the message box
    // before a dialog is opened.
    Open([](CDialogBase&) { ADD_FAILURE() << "no dialog without an image"; });
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, Text(IDS_INVALID_DATA));
    EXPECT_EQ(boxes_.Shown()[0].caption, L"Error");
}

TEST_F(SaveBinDialog, OkNeedsBothPathsAndAPartAndTheDeviceIdFollowsTheFunctions) {
    NewImage(MODEL_MAPLE_USB);
    Open([](CDialogBase& dialog) {
        EXPECT_EQ(dialog.Text(), L"Save as binary...");
        EXPECT_EQ(CWindow(dialog.Item(IDC_DEVICE_ID)).Text(), L"0x0702");
        EXPECT_EQ(CWindow(dialog.Item(IDC_MODEL_TYPE)).Text(), L"Maple/Willow");
        EXPECT_FALSE(Enabled(dialog, IDOK));
        // Neither file exists. OK depends only on both fields being filled; the files themselves
        // matter when the export starts.
        SetPath(dialog, IDC_SOURCE_PATH, L"a.bin");
        EXPECT_FALSE(Enabled(dialog, IDOK));
        SetPath(dialog, IDC_TARGET_PATH, L"b.bin");
        EXPECT_TRUE(Enabled(dialog, IDOK));
        // All three parts start out selected, so one click on each clears them all. OK must then
        // be disabled although both paths are still filled in.
        for (int id : {IDC_DUMP_KEYBOARD, IDC_DUMP_MSR, IDC_DUMP_KEYLOCK}) {
            EXPECT_TRUE(CButton(dialog.Item(id)).IsChecked()) << id;
            CButton(dialog.Item(id)).Click();
        }
        EXPECT_FALSE(Enabled(dialog, IDOK));
        EXPECT_FALSE(Enabled(dialog, IDC_KEYBOARD_OFFSET));
        CButton(dialog.Item(IDC_DUMP_MSR)).Click();
        EXPECT_TRUE(Enabled(dialog, IDOK));
        EXPECT_TRUE(Enabled(dialog, IDC_MSR_OFFSET));
        EXPECT_FALSE(Enabled(dialog, IDC_KEYLOCK_OFFSET));
        // Dropping the function takes 0x0200 out of the id: 0x0702 becomes 0x0502.
        CButton(dialog.Item(IDC_FUNCTION_MSR)).Click();
        EXPECT_EQ(CWindow(dialog.Item(IDC_DEVICE_ID)).Text(), L"0x0502");
    });
}

TEST_F(SaveBinDialog, ExportsThroughTheFileDialogsAndStampsTheFunctions) {
    NewImage(MODEL_MAPLE_USB);
    // The size is 56832 + 224 = 57056 bytes. The dialog shows it as 57.06 KB, so it counts 1000
    // bytes to the KB; with 1024 it would be 55.72. The fill value 0xEE differs from both stamped
    // bytes, so the stamp is recognisable.
    const std::vector<std::uint8_t> source(0xDE00 + 32 * 7, 0xEE);
    const auto sourcePath = folder_.Write("firmware.bin", source);
    ScriptedFileDialogs files;
    // The spaces around the path must be trimmed, or the file would not be found. Answers are used
    // in the order they were queued, so the source has to be browsed for before the target.
    files.Answer(L"  " + sourcePath.wstring() + L" ");
    // Given without an extension; the export adds it, as the result is read from patched.bin
    // below.
    files.Answer((folder_ / "patched").wstring());
    boxes_.Answer(IDOK);
    Open([&](CDialogBase& dialog) {
        CButton(dialog.Item(IDC_BROWSE_SOURCE)).Click();
        CButton(dialog.Item(IDC_BROWSE_TARGET)).Click();
        EXPECT_EQ(CWindow(dialog.Item(IDC_SOURCE_SIZE)).Text(), L"(57.06 KB)");
        CButton(dialog.Item(IDC_FUNCTION_MSR)).Click();
        CButton(dialog.Item(IDOK)).Click();
        EXPECT_FALSE(dialog.IsModalRunning());
    });
    ASSERT_EQ(files.Shown().size(), 2u);
    EXPECT_EQ(files.Shown()[0].kind, win::FileDialogKind::Open);
    EXPECT_TRUE(Contains(files.Shown()[0].initialName, L"_")) << "a proposed name";
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_EQ(boxes_.Shown()[0].text, Text(IDS_DUMP_SUCCEEDED));
    EXPECT_EQ(boxes_.Shown()[0].caption, L"Binay Update");
    const ReadResult target = ReadWholeFile(folder_ / "patched.bin", 1 << 20);
    // The target is as long as the source: the export changes bytes in place and neither cuts nor
    // extends the file.
    ASSERT_EQ(target.bytes.size(), source.size());
    // The id 0x0502, left after the MSR function was cleared, is stored with its high byte first.
    EXPECT_EQ(target.bytes[0x1000], 0x05);
    EXPECT_EQ(target.bytes[0x1001], 0x02);
}

TEST_F(SaveBinDialog, ASourceTooSmallIsRefusedAndTheDialogStays) {
    NewImage(MODEL_MAPLE_USB);
    // At 0xDE00 - 1 = 56831 bytes the file is one byte short of the limit, so the test meets the
    // exact border.
    const auto sourcePath = folder_.Write("small.bin", std::vector<std::uint8_t>(0xDE00 - 1, 0));
    boxes_.Answer(IDOK);
    Open([&](CDialogBase& dialog) {
        SetPath(dialog, IDC_SOURCE_PATH, sourcePath.wstring());
        SetPath(dialog, IDC_TARGET_PATH, (folder_ / "out.bin").wstring());
        // Switches off the MSR and keylock parts, so the size is refused even for the keyboard
        // part alone.
        CButton(dialog.Item(IDC_DUMP_MSR)).Click();
        CButton(dialog.Item(IDC_DUMP_KEYLOCK)).Click();
        CButton(dialog.Item(IDOK)).Click();
        EXPECT_TRUE(dialog.IsModalRunning());
    });
    ASSERT_EQ(boxes_.Shown().size(), 1u);
    EXPECT_TRUE(Contains(boxes_.Shown()[0].text, Text(IDS_DUMP_FAILED)));
    EXPECT_TRUE(Contains(boxes_.Shown()[0].text, L"Binay Update (Error Code: 11)"));
    // A refused source must not leave an empty or half-written target behind.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "out.bin"));
}

}  // namespace
}  // namespace korvel::editor
