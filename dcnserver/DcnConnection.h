#pragma once
// One client connection as the pool sees it: the Win32 socket in the
// product, a recording fake in tests.
#include <string_view>

namespace korvel {

class DcnConnection {
public:
    virtual ~DcnConnection() = default;

    // Hands the bytes over to go out in order, without waiting for the
    // client; false once the connection is broken or its client takes no
    // data (the connection is then to be dropped).
    virtual bool Send(std::string_view bytes) = 0;

    // False once a send or receive found the connection broken.
    virtual bool IsOpen() const = 0;
};

}  // namespace korvel
