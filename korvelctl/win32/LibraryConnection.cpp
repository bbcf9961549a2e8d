// korvelctl's "--device qempman": the seven calls of QEMPMan.dll, bound at
// run time as Korvel binds them, so that korvelctl.exe starts without any.
#include <string>

#include "ConfigArguments.h"
#include "DeviceConnection.h"
#include "QEMPManLibrary.h"
#include "TextUtf16.h"

namespace korvel::ctl {

namespace {

// Connects device commands to the device library, loaded at run time. ConnectLibrary creates the
// connection, whose member tries to bind the library, and then reads the binding to decide between
// an error, a note about simulation and plain success. The connection owns the library for as long
// as the command uses it.
class LibraryConnection final : public DeviceConnection {
public:
    explicit LibraryConnection(const std::wstring& file) : library_(file.c_str()) {}

    DeviceLibrary& Library() override { return library_; }
    std::string LastError() const override { return library_.SimulatorLastError(); }
    const LibraryBinding& Binding() const { return library_.Binding(); }

private:
    QEMPManLibrary library_;
};

// wchar_t is a 16-bit UTF-16 unit on Windows, so copying unit by unit keeps surrogate pairs whole.
std::string Utf8(const std::wstring& text) { return ToUtf8(std::u16string(text.begin(), text.end())); }

}  // namespace

std::unique_ptr<DeviceConnection> ConnectLibrary(const CommandContext& context, std::string_view path) {
    auto connection =
        std::make_unique<LibraryConnection>(path.empty() ? QEMPMAN_FILE_NAME : PathFromArgument(path).wstring());
    const LibraryBinding& binding = connection->Binding();
    const std::string file = Utf8(binding.fileName);
    // An empty missingCall means that the library did not load at all, so the system error is the
    // reason to show. The check below covers one that loaded but lacks a function.
    if (!binding.bound && binding.missingCall.empty()) {
        Fail(context, "cannot load the device library " + file + " (system error " +
                          std::to_string(binding.systemError) +
                          "); it comes with the keyboard maker's device software, which puts it into the Windows "
                          "system folder; or give its path with --library <path>");
        return nullptr;
    }
    if (!binding.bound) {
        Fail(context, "the device library " + file + " has no function " + Utf8(binding.missingCall) +
                          "; it is not the keyboard maker's QEMPMan.dll");
        return nullptr;
    }
    // A simulated keyboard is no failure: the note goes to the error stream and the connection is
    // still returned.
    if (binding.simulated) {
        context.err << "korvelctl: note: the keyboard is simulated: " << file
                    << " is Korvel's simulator, not the keyboard maker's library\n";
    }
    return connection;
}

}  // namespace korvel::ctl
