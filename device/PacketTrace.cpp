/*
 * Appends each command to a growing text before passing it on, so a packet that then fails is
 * still listed; answers are not recorded.
 */
#include "PacketTrace.h"

namespace korvel {

int PacketTraceLibrary::WriteEx(int deviceType, const std::uint8_t* command, int commandLength, std::uint8_t* answer,
                                int* answerLength, int timeoutMs) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    text_ += '>';
    // A null command or a length of 0 leaves a line with only ">".
    for (int i = 0; command != nullptr && i < commandLength; ++i) {
        text_ += ' ';
        text_ += HEX[command[i] >> 4];
        text_ += HEX[command[i] & 0x0F];
    }
    text_ += '\n';
    return ForwardingLibrary::WriteEx(deviceType, command, commandLength, answer, answerLength, timeoutMs);
}

}  // namespace korvel
