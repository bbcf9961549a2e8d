#pragma once
// The DCN wire form: one message is the ASCII text "[DCN_COMMAND::<id>@<parameter>]",
// written by one send, with no terminator, line end or length prefix.
#include <optional>
#include <string>
#include <string_view>

namespace korvel {

class DcnConnection;

inline constexpr unsigned short kDcnPort = 54680;

// A receive reads at most this many bytes, so that a terminating zero fits
// behind them in a 2048-byte buffer.
inline constexpr int kDcnMaxReceive = 2047;

// Command ids.
enum DcnCommandId : int {
    DCN_REQUEST = 1,  // client asks; the server answers DCN_REQUEST_ANSWER
    DCN_REQUEST_ANSWER = 2,
    DCN_LEAVE = 3,  // client leaves; the server answers DCN_LEAVE_ANSWER
    DCN_LEAVE_ANSWER = 4,
    DCN_NOTIFY = 5,  // server to every client, with a DcnNotification
    DCN_STOP_SERVER = 6,
    DCN_RESERVED = 7,  // known, not served
};

// Parameters of DCN_NOTIFY.
enum DcnNotification : int {
    DCN_DEVNODES_CHANGED = 1,
    DCN_SERVER_STOPPING = 2,
    DCN_DEVICE_ARRIVED = 3,
    DCN_DEVICE_REMOVED = 4,
};

struct DcnCommand {
    int id = 0;
    int parameter = 0;
    bool operator==(const DcnCommand&) const = default;
};

std::string FormatDcnCommand(int id, int parameter);

// Recognises a command at the start of a received text. The text ends at the
// first zero byte or after `received`. Only the first command counts; what
// follows its "]" is ignored. Not a command: no prefix at the start, no "@"
// behind it, no "]" behind that "@", or a number field longer than nine
// characters. Number fields convert like atoi (blanks and a sign accepted,
// conversion stops at the first non-digit, no digits give 0).
std::optional<DcnCommand> ParseDcnCommand(std::string_view received);

// Formats the command and sends it with one send; the result is the send's.
bool SendDcnCommand(DcnConnection& connection, int id, int parameter);

}  // namespace korvel
