// Bytes a PS/2 device answered, decoded pair by pair into answer bytes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "DeviceProtocol.h"
#include "FuzzCheck.h"
#include "Ps2Answer.h"

namespace {

using korvel::fuzz::Require;

// Only pairs of these codes have a byte value the harness can predict; it skips the value check
// for others.
bool IsHexMakeCode(std::uint8_t code) {
    const auto& codes = korvel::protocol::PS2_HEX_MAKE_CODES;
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

// Checks DecodePs2Answer on arbitrary bytes, then on the encoder's output. Decoding overwrites its
// buffer, so received keeps the original for comparison.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> received(data, data + size);
    // Exactly the received length, so that a byte touched behind it is an
    // AddressSanitizer report.
    std::vector<std::uint8_t> answer = received;
    const int length = static_cast<int>(answer.size());
    const int decoded = korvel::DecodePs2Answer(answer.data(), length);

    // An odd last byte has no partner: three bytes give at most one.
    Require(decoded >= 0 && decoded <= length / 2, "an answer decodes to at most half its bytes");
    Require(std::all_of(answer.begin() + decoded, answer.end(), [](std::uint8_t b) { return b == 0; }),
            "the bytes behind the decoded ones are cleared");
    // True when no whole pair is left. With length 5 and decoded 2 only a lone byte remains; with
    // length 6 the pair at 4 and 5 remains and must hold a zero. Tested first below, it also keeps
    // the indexes inside received.
    const bool endOfPairs = 2 * decoded + 1 >= length;
    Require(endOfPairs || received[2 * decoded] == 0 || received[2 * decoded + 1] == 0,
            "decoding stops only at the end or at a zero byte");
    for (int i = 0; i < decoded; ++i) {
        const std::uint8_t low = received[2 * i];
        const std::uint8_t high = received[2 * i + 1];
        if (!IsHexMakeCode(low) || !IsHexMakeCode(high)) continue;
        const auto pair = korvel::EncodePs2Answer({answer[i]});
        Require(pair[0] == low && pair[1] == high, "a pair of hexadecimal make codes gives its byte");
    }

    // Any plain answer survives the encoding a device applies.
    std::vector<std::uint8_t> encoded = korvel::EncodePs2Answer(received);
    // The length must match too, so a zero in the plain answer may not end the decoding early.
    const int roundTrip = korvel::DecodePs2Answer(encoded.data(), static_cast<int>(encoded.size()));
    Require(roundTrip == length && std::equal(received.begin(), received.end(), encoded.begin()),
            "an encoded answer decodes to itself");
    return 0;
}
