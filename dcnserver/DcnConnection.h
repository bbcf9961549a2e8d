#pragma once
// One client connection as the pool sees it: the Win32 socket in the
// product, a recording fake in tests.
#include <string_view>

namespace korvel {

class DcnConnection {
public:
    virtual ~DcnConnection() = default;

    // Sends all bytes; false when the connection did not take them.
    virtual bool Send(std::string_view bytes) = 0;

    // False once a send or receive found the connection broken.
    virtual bool IsOpen() const = 0;
};

}  // namespace korvel
