// Kelvane as its clients meet it: loaded by name, its exports found by their
// decorated names. The product DLL runs without a keyboard interface; the
// test build over the scripted driver carries bytes through the callbacks.
#include <windows.h>

#include <setupapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CalleeStackCleanup.h"
#include "CallbackLog.h"
#include "Eventually.h"
#include "KbdPacket.h"
#include "Kelvane.h"

namespace korvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A name the module does not export gives a null pointer of the requested type, so callers must
// test the result before calling through it. Function has to match the export's signature and
// calling convention, because the casts check neither.
template <class Function>
Function Resolve(HMODULE module, const char* name) {
    // Through void(*)(): the one function type that converts to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Holds one load reference on a DLL for a scope. A failed load leaves a null module, which the
// destructor skips. Pointers resolved from the module are valid only while it stays loaded, so a
// Library has to be declared before the KelvaneApi that uses it and outlive it.
class Library {
public:
    explicit Library(const wchar_t* name) : module_(LoadLibraryW(name)) {}
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

struct KelvaneApi {
    explicit KelvaneApi(HMODULE module)
        : blockKbdInput(Resolve<decltype(blockKbdInput)>(module, "_BlockKBDInput@4")),
          loadDriver(Resolve<decltype(loadDriver)>(module, "_LoadDriver@4")),
          loadDriverEx(Resolve<decltype(loadDriverEx)>(module, "_LoadDriverEx@8")),
          monitorKbdInput(Resolve<decltype(monitorKbdInput)>(module, "_MonitorKBDInput@4")),
          printDebugMsg(Resolve<decltype(printDebugMsg)>(module, "_PrintDebugMsg@4")),
          resetDevice(Resolve<decltype(resetDevice)>(module, "_ResetDevice@0")),
          sendDataBytes(Resolve<decltype(sendDataBytes)>(module, "_SendDataBytes@8")),
          unloadDriver(Resolve<decltype(unloadDriver)>(module, "_UnloadDriver@0")) {}

    // Tests assert this before the first call, since a single unresolved export would mean a call
    // through null.
    bool Complete() const {
        return blockKbdInput && loadDriver && loadDriverEx && monitorKbdInput && printDebugMsg && resetDevice &&
               sendDataBytes && unloadDriver;
    }

    // The header's types: a client that loads the library itself uses them.
    KelvanePfnBlockKBDInput blockKbdInput;
    KelvanePfnLoadDriver loadDriver;
    KelvanePfnLoadDriverEx loadDriverEx;
    KelvanePfnMonitorKBDInput monitorKbdInput;
    KelvanePfnPrintDebugMsg printDebugMsg;
    KelvanePfnResetDevice resetDevice;
    KelvanePfnSendDataBytes sendDataBytes;
    KelvanePfnUnloadDriver unloadDriver;
};

// The logs are globals shared by the tests of this process. A test that counts deliveries calls
// this before it loads the driver, or entries of an earlier test would be counted too.
void ClearCallbackLogs() {
    for (auto& log : gInputLogs) log.Clear(std::this_thread::get_id());
    gExLog.Clear(std::this_thread::get_id());
}

// The returned length leaves out the terminating null, so pointer and length give exactly the
// path. A failed call returns 0 and so yields an empty string.
std::wstring ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return {path, length};
}

TEST(KelvaneDll, ExportsAnswerWithoutAnOpenDevice) {
    Library kelvane(L"Kelvane.dll");
    ASSERT_NE(kelvane.get(), nullptr);
    const KelvaneApi api(kelvane.get());
    ASSERT_TRUE(api.Complete());
    EXPECT_EQ(GetProcAddress(kelvane.get(), "LoadDriver"), nullptr);

    const Bytes data(kKbdMaxDataBytes + 1, 1);
    EXPECT_EQ(api.printDebugMsg(7), 0);
    EXPECT_EQ(api.unloadDriver(), 0);
    EXPECT_EQ(api.resetDevice(), 0);
    EXPECT_EQ(api.blockKbdInput(1), 0);
    EXPECT_EQ(api.monitorKbdInput(0), 0);
    EXPECT_EQ(api.sendDataBytes(data.data(), 3), 0);
    EXPECT_EQ(api.sendDataBytes(data.data(), static_cast<std::int32_t>(data.size())), 0);
}

#if defined(__i386__)
// The decorations promise stdcall: "@n" is the bytes of arguments that the
// export takes off the stack itself. A 32-bit client calls the export with
// that promise, so a cdecl function behind the name would shift its stack.

TEST(KelvaneDll, EveryExportTakesBackTheArgumentBytesItsNameGives) {
    using testing::AsArgument;
    Library kelvane(L"Kelvane.dll");
    ASSERT_NE(kelvane.get(), nullptr);
    const Bytes data{0x01, 0x02, 0x03};
    const struct {
        const char* name;
        std::vector<std::int32_t> arguments;
    } calls[] = {
        {"_PrintDebugMsg@4", {7}},
        {"_BlockKBDInput@4", {1}},
        {"_MonitorKBDInput@4", {0}},
        {"_SendDataBytes@8", {AsArgument(data.data()), 3}},
        {"_ResetDevice@0", {}},
        {"_LoadDriverEx@8", {AsArgument(&RecordInput<0>), AsArgument(&RecordEx)}},
        {"_LoadDriver@4", {AsArgument(&RecordInput<0>)}},
        {"_UnloadDriver@0", {}},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        const std::string name = call.name;
        const int promised = std::stoi(name.substr(name.find('@') + 1));
        ASSERT_EQ(promised, static_cast<int>(4 * call.arguments.size()));
        const auto function = reinterpret_cast<const void*>(GetProcAddress(kelvane.get(), call.name));
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(testing::ArgumentBytesTakenByCallee(function, call.arguments), promised);
    }
    ClearCallbackLogs();
}

// The library calls its clients' callbacks as stdcall functions: ours take
// their arguments back, as the driver's callers expect.
TEST(KelvaneDll, TheCallbacksItCallsTakeBackTheirArguments) {
    using testing::AsArgument;
    Bytes block(kKbdExtendedReplySize, 0);
    const std::int32_t input[] = {0x41, 0};
    const std::int32_t extended[] = {AsArgument(block.data()), 0};
    EXPECT_EQ(testing::ArgumentBytesTakenByCallee(reinterpret_cast<const void*>(&RecordInput<0>), input), 8);
    EXPECT_EQ(testing::ArgumentBytesTakenByCallee(reinterpret_cast<const void*>(&RecordEx), extended), 8);
    ClearCallbackLogs();
}
#endif

// Counts the interfaces through SetupAPI, independently of the library, so that the load test
// knows which result to expect. A list that cannot be made counts as no interfaces.
int PresentKeyboardInterfaces() {
    static constexpr GUID kKeyboardInterfaceClass = {
        0x884B96C3, 0x56EF, 0x11D1, {0xBC, 0x8C, 0x00, 0xA0, 0xC9, 0x14, 0x05, 0xDD}};
    const HDEVINFO list =
        SetupDiGetClassDevsW(&kKeyboardInterfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list == INVALID_HANDLE_VALUE) return 0;
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    // SetupAPI rejects the structure unless its size is filled in before the call.
    interfaceData.cbSize = sizeof interfaceData;
    // The count is also the index asked for next. With two interfaces, indexes 0 and 1 succeed,
    // index 2 fails and the count stays 2.
    DWORD count = 0;
    while (SetupDiEnumDeviceInterfaces(list, nullptr, &kKeyboardInterfaceClass, count, &interfaceData)) ++count;
    SetupDiDestroyDeviceInfoList(list);
    return static_cast<int>(count);
}

// Wine offers a virtual HID keyboard; without the filter driver behind it,
// it refuses the library's requests.
TEST(KelvaneDll, LoadOpensThePresentKeyboardInterface) {
    Library kelvane(L"Kelvane.dll");
    ASSERT_NE(kelvane.get(), nullptr);
    const KelvaneApi api(kelvane.get());
    ASSERT_TRUE(api.Complete());
    ClearCallbackLogs();

    // The outcome depends on the machine. Without an interface the load has to fail, and the
    // unload after it has nothing to close.
    if (PresentKeyboardInterfaces() == 0) {
        EXPECT_EQ(api.loadDriverEx(&RecordInput<0>, &RecordEx), 0);
        EXPECT_EQ(api.unloadDriver(), 0);
        return;
    }
    ASSERT_EQ(api.loadDriverEx(&RecordInput<0>, &RecordEx), 1);
    // A second load is refused while the device is open, also through the other load export.
    EXPECT_EQ(api.loadDriver(&RecordInput<0>), 0);
    EXPECT_EQ(api.resetDevice(), 0);
    EXPECT_EQ(api.blockKbdInput(0), 0);
    EXPECT_EQ(api.unloadDriver(), 1);
    // The first unload closed the device, so the second finds none and answers 0.
    EXPECT_EQ(api.unloadDriver(), 0);
    EXPECT_EQ(gInputLogs[0].Count(), 0u);
    EXPECT_EQ(gExLog.Count(), 0u);
}

TEST(KelvaneDll, VersionIs1501) {
    Library kelvane(L"Kelvane.dll");
    ASSERT_NE(kelvane.get(), nullptr);
    const std::wstring path = ModulePath(kelvane.get());
    DWORD ignored = 0;
    // The size is 0 when the DLL has no version resource, which leaves the vector empty for the
    // next assertion to catch.
    std::vector<std::uint8_t> info(GetFileVersionInfoSizeW(path.c_str(), &ignored));
    ASSERT_FALSE(info.empty());
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The root block is returned as a pointer into info, so info must stay alive and unchanged
    // while fixed is read.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    // Each value packs two 16-bit numbers, and MAKELONG takes the low one first: MAKELONG(5, 1) is
    // 1.5 and MAKELONG(1, 0) is 0.1, together 1.5.0.1.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(5, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(1, 0));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(5, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(1, 0));
}

TEST(KelvaneDll, PollsDeliverThroughTheDllBoundary) {
    Library fake(L"KelvaneFake.dll");
    ASSERT_NE(fake.get(), nullptr);
    const KelvaneApi api(fake.get());
    ASSERT_TRUE(api.Complete());
    const auto setInterfaceCount = Resolve<void (*)(int)>(fake.get(), "KelvaneFake_SetInterfaceCount");
    const auto queueReply =
        Resolve<void (*)(int, int, std::uint32_t, const std::uint8_t*, int)>(fake.get(), "KelvaneFake_QueueReply");
    const auto lastRequest = Resolve<int (*)(int, std::uint8_t*, int)>(fake.get(), "KelvaneFake_LastRequest");
    const auto requestsOnClosedDevice = Resolve<int (*)()>(fake.get(), "KelvaneFake_RequestsOnClosedDevice");
    const auto unloadTimeouts = Resolve<int (*)()>(fake.get(), "KelvaneFake_UnloadTimeouts");
    ASSERT_TRUE(setInterfaceCount && queueReply && lastRequest && requestsOnClosedDevice && unloadTimeouts);

    ClearCallbackLogs();
    setInterfaceCount(2);
    const Bytes input{0x10, 0x20, 0x30};
    const Bytes extended{0x77};
    // The replies are queued before the load, so they are waiting when polling starts.
    queueReply(KBD_CMD_READ_INPUT, 1, 0, input.data(), static_cast<int>(input.size()));
    // This reply reports failure with system error 121 but carries a byte, which must reach the
    // extended callback all the same.
    queueReply(KBD_CMD_READ_EX, 0, 121, extended.data(), static_cast<int>(extended.size()));
    ASSERT_EQ(api.loadDriverEx(&RecordInput<0>, &RecordEx), 1);

    // Deliveries come from the poll threads, so the test has to wait for them. The three input
    // bytes count as three entries, the extended reply as one block.
    ASSERT_TRUE(Eventually([] { return gInputLogs[0].Count() == 3 && gExLog.Count() == 1; }));
    EXPECT_EQ(gInputLogs[0].Bytes(), input);
    // The extended callback gets a block of full size, with the one byte received at its start and
    // zeros after it.
    Bytes expectedBlock(kKbdExtendedReplySize, 0);
    expectedBlock[0] = 0x77;
    EXPECT_EQ(gExLog.Deliveries().front(), expectedBlock);

    const Bytes data{0xAA, 0xBB};
    EXPECT_EQ(api.sendDataBytes(data.data(), 2), 1);
    Bytes packet(kKbdPacketSize);
    // The request is copied into the full-size buffer first; only then is the buffer cut to the
    // length returned.
    packet.resize(static_cast<std::size_t>(lastRequest(KBD_CMD_SEND_DATA, packet.data(), kKbdPacketSize)));
    // Two data bytes make a six-byte request, because four header bytes go before them.
    EXPECT_EQ(packet, (Bytes{0xFF, 0xFF, KBD_CMD_SEND_DATA, 0, 0xAA, 0xBB}));

    EXPECT_EQ(api.unloadDriver(), 1);
    EXPECT_EQ(unloadTimeouts(), 0);
    // Read after the unload, so that a poll still sending on the closed handle would show up here.
    EXPECT_EQ(requestsOnClosedDevice(), 0);
    EXPECT_EQ(gInputLogs[0].Misplaced(), 0);
    EXPECT_EQ(gExLog.Misplaced(), 0);
}

}  // namespace
}  // namespace korvel
