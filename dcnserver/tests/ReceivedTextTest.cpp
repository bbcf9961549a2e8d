#include "ReceivedText.h"

#include <gtest/gtest.h>

#include <string>

namespace korvel {
namespace {

struct EscapeCase {
    const char* what;
    // A std::string rather than a C string, so a case can hold zero bytes.
    std::string received;
    std::string logged;
};

class DescribeReceivedTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(DescribeReceivedTest, ShowsPrintableAsciiAndEscapesEveryOtherByte) {
    EXPECT_EQ(DescribeReceived(GetParam().received), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, DescribeReceivedTest,
    ::testing::Values(EscapeCase{"empty", "", ""}, EscapeCase{"plain text", "abc", "abc"},
                      EscapeCase{"format directives stay text", "%s%n%d 100%", "%s%n%d 100%"},
                      EscapeCase{"printable edges", " ~", " ~"},
                      EscapeCase{"controls", "\x07\t\r\n\x1f", "\\x07\\x09\\x0d\\x0a\\x1f"},
                      EscapeCase{"zero bytes do not end the text", std::string("a\0b\0", 4), "a\\x00b\\x00"},
                      EscapeCase{"delete and the high half", "\x7f\x80\x98\xff", "\\x7f\\x80\\x98\\xff"},
                      EscapeCase{"backslash is escaped so escapes stay unambiguous", "\\x07", "\\\\x07"},
                      EscapeCase{"UTF-8 is bytes", "\xc3\xa9", "\\xc3\\xa9"}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(DescribeReceived, EveryByteValueComesOutAsPrintableAscii) {
    std::string all;
    for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
    const std::string logged = DescribeReceived(all, 10000);
    for (const char c : logged) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << static_cast<int>(c);
    // 95 printable bytes stay (the backslash doubles), 161 become four characters.
    EXPECT_EQ(logged.size(), 95u + 1u + 161u * 4u);
}

// Cuts keep the line within its bound and count exactly the bytes left out.
TEST(DescribeReceived, ALongReceiveIsCutWithTheCountOfBytesLeftOut) {
    const std::string printable(1000, 'a');
    // The 19 letters and the 21 characters of the cut note fill the 40 exactly.
    EXPECT_EQ(DescribeReceived(printable, 40), std::string(19, 'a') + " ... (981 more bytes)");

    const std::string binary(2047, '\x01');
    const std::string logged = DescribeReceived(binary);
    EXPECT_LE(logged.size(), kReceivedLineChars);
    // Each byte shows as four characters; if the note did not start at a multiple of four, the
    // comparison below would fail on the half escape.
    const std::size_t shown = logged.find(" ... (") / 4;
    EXPECT_EQ(logged.substr(shown * 4), " ... (" + std::to_string(2047 - shown) + " more bytes)");
}

TEST(DescribeReceived, TextThatFitsExactlyIsNotCut) {
    EXPECT_EQ(DescribeReceived(std::string(40, 'a'), 40), std::string(40, 'a'));
    EXPECT_EQ(DescribeReceived("\x01\x02", 8), "\\x01\\x02");
    // One more byte does not fit: a cut, never a half escape.
    EXPECT_EQ(DescribeReceived(std::string(41, 'a'), 40), std::string(20, 'a') + " ... (21 more bytes)");
    // Five escapes of four characters and a note of 20 make 40; a sixth escape would pass the
    // bound.
    EXPECT_EQ(DescribeReceived(std::string(30, '\x01'), 40), "\\x01\\x01\\x01\\x01\\x01 ... (25 more bytes)");
}

}  // namespace
}  // namespace korvel
