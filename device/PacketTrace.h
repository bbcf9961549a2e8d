#pragma once
// Records every command packet sent through the library, one line each: "> "
// and the bytes in upper-case hexadecimal separated by blanks.
#include <string>

#include "ForwardingLibrary.h"

namespace korvel {

class PacketTraceLibrary final : public ForwardingLibrary {
public:
    using ForwardingLibrary::ForwardingLibrary;

    int WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer, int* answerLength,
                int timeoutMs) override;

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

}  // namespace korvel
