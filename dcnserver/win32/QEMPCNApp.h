#pragma once
// The program: one copy per logon, guarded by a named mutex; it runs the
// server window until that ends.
namespace korvel {

class CQEMPCNApp {
public:
    virtual ~CQEMPCNApp() = default;
    // Returns the process exit code.
    int Run();
};

}  // namespace korvel
