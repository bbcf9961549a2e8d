#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "CPOSDevice.h"
#include "DeviceResult.h"
#include "ManualClock.h"
#include "PacketTrace.h"
#include "Ps2Answer.h"
#include "ScriptedLibrary.h"
#include "TestImages.h"

namespace korvel::test {
namespace {

using std::chrono::milliseconds;

// The channel is declared last because it is built from the library and the clock: members are
// constructed in declaration order and destroyed in reverse, so both outlive it.
class ChannelTest : public ::testing::Test {
protected:
    // Attaching the USB image also gives the channel its device type. Tests that need PS/2
    // overwrite channel.deviceType afterwards, and it stays until the next Attach.
    void SetUp() override {
        channel.Attach(image.get());
        channel.progressWindow = &progress;
    }

    ScriptedLibrary library;
    ManualClock clock;
    RecordingProgress progress;
    std::unique_ptr<CDevConfig> image = NewImage(MODEL_ROWAN_USB);
    CPOSDevice channel{library, clock};
};

TEST(Ps2AnswerTest, DecodesPairsLowHalfFirstUntilAZero) {
    struct Case {
        Bytes received;
        Bytes decoded;
    };
    const Case cases[] = {
        {{0x02, 0x0B}, {0x01}},
        {{0x0B, 0x02}, {0x10}},
        {{0x21, 0x1E, 0x0B, 0x0B}, {0xAF, 0x00}},
        {{0x02, 0x0B, 0x00, 0x02, 0x02, 0x02}, {0x01}},  // a pair with 0 ends the answer
        {{0x02, 0x0B, 0x02}, {0x01}},                    // an odd byte is dropped
        {{0x55, 0x02}, {0x10}},                          // no make code: digit 0
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.received));
        Bytes buffer = c.received;
        const int length = DecodePs2Answer(buffer.data(), static_cast<int>(buffer.size()));
        ASSERT_EQ(length, static_cast<int>(c.decoded.size()));
        EXPECT_TRUE(std::equal(c.decoded.begin(), c.decoded.end(), buffer.begin()));
        EXPECT_TRUE(std::all_of(buffer.begin() + length, buffer.end(), [](auto b) { return b == 0; }));
    }
    EXPECT_EQ(EncodePs2Answer({0x01, 0x10, 0xAF}), (Bytes{0x02, 0x0B, 0x0B, 0x02, 0x21, 0x1E}));
}

TEST(ResultMessageIdTest, EveryCodeHasItsMessage) {
    const std::pair<DeviceResult, int> cases[] = {{0, 219}, {1, 220}, {2, 213}, {3, 214},  {4, 215}, {5, 216},
                                                  {6, 221}, {7, 217}, {8, 218}, {-1, 218}, {99, 218}};
    for (const auto& [code, message] : cases) EXPECT_EQ(ResultMessageId(code), message) << code;
}

TEST_F(ChannelTest, DeviceTypeFollowsTheInterface) {
    EXPECT_EQ(CPOSDevice::DeviceTypeForInterface(1), DEVICE_TYPE_PS2);
    EXPECT_EQ(CPOSDevice::DeviceTypeForInterface(2), DEVICE_TYPE_USB);
    EXPECT_EQ(CPOSDevice::DeviceTypeForInterface(0), DEVICE_TYPE_NONE);
    EXPECT_EQ(channel.deviceType, DEVICE_TYPE_USB);
}

// A time-out of 0 asks for the default of the device type, 100 ms for USB and 1000 ms for PS/2.
// Any other value, here 3000, reaches the library unchanged.
TEST_F(ChannelTest, TransactUsesTheDefaultTimeOutOfTheDeviceType) {
    Bytes answer(10);
    int length = 10;
    const std::uint8_t command[] = {0xE4, 0x80, 0xF4, 0, 0, 0};
    ASSERT_EQ(channel.Transact(command, 6, answer.data(), &length, 0), DR_SUCCESS);
    channel.deviceType = DEVICE_TYPE_PS2;
    ASSERT_EQ(channel.Transact(command, 6, answer.data(), &length, 0), DR_SUCCESS);
    ASSERT_EQ(channel.Transact(command, 6, answer.data(), &length, 3000), DR_SUCCESS);
    ASSERT_EQ(library.sent.size(), 3u);
    EXPECT_EQ(library.sent[0].timeoutMs, 100);
    EXPECT_EQ(library.sent[1].timeoutMs, 1000);
    EXPECT_EQ(library.sent[2].timeoutMs, 3000);
    EXPECT_EQ(library.sent[1].deviceType, DEVICE_TYPE_PS2);
}

TEST_F(ChannelTest, TransactDecodesPs2AnswersAndPassesFailuresOn) {
    channel.deviceType = DEVICE_TYPE_PS2;
    library.reply = [](const Bytes&, int index) {
        // The index counts the packets: the first is answered with two encoded bytes, the second
        // fails as busy.
        return index == 0 ? ScriptedReply{DR_SUCCESS, EncodePs2Answer({0x12, 0x34})} : ScriptedReply{DR_BUSY, {}};
    };
    Bytes answer(100);
    int length = 100;
    const std::uint8_t command[] = {0xE4, 0x71, 0x03, 0, 0, 0};
    ASSERT_EQ(channel.Transact(command, 6, answer.data(), &length, 3000), DR_SUCCESS);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(answer[0], 0x12);
    EXPECT_EQ(answer[1], 0x34);
    // The answer travelled as four make codes and decoded to two bytes, so the third byte is zero
    // again.
    EXPECT_EQ(answer[2], 0);
    // The length goes in as the capacity and comes out as the answer length. After the first call
    // it is 2, so it must be set again before the buffer is reused.
    length = 100;
    EXPECT_EQ(channel.Transact(command, 6, answer.data(), &length, 3000), DR_BUSY);
}

// A library that claims more answer bytes than the buffer holds (or fewer
// than none) must not lead the channel past the buffer.
TEST_F(ChannelTest, TransactKeepsAClaimedAnswerLengthInsideTheBuffer) {
    struct Case {
        int deviceType;
        int claimed;
        int expected;
    };
    const Bytes plain = {0x12, 0x34};
    // A claim of 4196 bytes is cut to the capacity of 100. USB then reports all 100, since nothing
    // is decoded. PS/2 reports 2, because the zeros behind the four make codes end the decoding
    // after two pairs. A negative claim counts as an empty answer.
    const Case cases[] = {
        {DEVICE_TYPE_PS2, 100 + 4096, 2},
        {DEVICE_TYPE_PS2, -5, 0},
        {DEVICE_TYPE_USB, 100 + 4096, 100},
        {DEVICE_TYPE_USB, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceType);
        SCOPED_TRACE(c.claimed);
        channel.deviceType = c.deviceType;
        library.reply = [&](const Bytes&, int) {
            return ScriptedReply{DR_SUCCESS, c.deviceType == DEVICE_TYPE_PS2 ? EncodePs2Answer(plain) : plain};
        };
        library.claimedAnswerLength = c.claimed;
        Bytes answer(100);  // exactly the capacity, so AddressSanitizer sees a step past it
        int length = 100;
        const std::uint8_t command[] = {0xE4, 0x71, 0x03, 0, 0, 0};
        ASSERT_EQ(channel.Transact(command, 6, answer.data(), &length, 3000), DR_SUCCESS);
        EXPECT_EQ(length, c.expected);
        if (c.expected > 0) {
            EXPECT_EQ(answer[0], 0x12);
            EXPECT_EQ(answer[1], 0x34);
        }
    }
}

// Open first initialises the library with the device type and the device code of the image's
// model, then sends one identification packet. Close unloads with the same pair.
TEST_F(ChannelTest, OpenInitialisesByDeviceTypeAndIdentifies) {
    EXPECT_EQ(channel.Open(), DR_SUCCESS);
    EXPECT_EQ(library.inits.back(), std::make_pair(DEVICE_TYPE_USB, 0x2104));
    ASSERT_EQ(library.sent.size(), 1u);
    EXPECT_EQ(library.sent[0].packet, (Bytes{0xE4, 0x70, 0x11, 0, 0, 0}));
    EXPECT_EQ(library.sent[0].capacity, 100);
    EXPECT_EQ(library.sent[0].timeoutMs, 3000);
    EXPECT_EQ(channel.Close(), DR_SUCCESS);
    EXPECT_EQ(library.unloads.back(), std::make_pair(DEVICE_TYPE_USB, 0x2104));

    // The image is changed without a new Attach, which shows that Open looks up the model at the
    // time of the call.
    image->Data().modelId = 99;  // no catalogue model: device code 0
    channel.Open();
    EXPECT_EQ(library.inits.back(), std::make_pair(DEVICE_TYPE_USB, 0));

    channel.deviceType = DEVICE_TYPE_PS2;
    channel.Open();
    EXPECT_EQ(library.inits.back(), std::make_pair(DEVICE_TYPE_PS2, 0));
}

// A library that is already initialised is no obstacle, and the identification packet still goes
// out. After any other initialisation failure no packet is sent, so the count stays at 1.
TEST_F(ChannelTest, OpenTakesAlreadyDoneAsSuccessAndReturnsOtherFailures) {
    library.initResult = DR_ALREADY_DONE;
    EXPECT_EQ(channel.Open(), DR_SUCCESS);
    EXPECT_EQ(library.sent.size(), 1u);

    library.initResult = DR_NOT_FOUND;
    EXPECT_EQ(channel.Open(), DR_NOT_FOUND);
    EXPECT_EQ(library.sent.size(), 1u);

    // Here the initialisation works but the identification times out, and Open returns that result
    // as its own.
    library.initResult = DR_SUCCESS;
    library.reply = [](const Bytes&, int) { return ScriptedReply{DR_TIMEOUT, {}}; };
    EXPECT_EQ(channel.Open(), DR_TIMEOUT);
}

TEST_F(ChannelTest, OpenAndCloseNeedAnImageAndAKnownInterface) {
    image->Data().interfaceType = 0;
    // The changed interface takes effect through Attach, which sets the device type again.
    // Interface 0 gives no device type, and Open and Close then refuse before they reach the
    // library.
    channel.Attach(image.get());
    EXPECT_EQ(channel.Open(), DR_INVALID_DATA);
    EXPECT_EQ(channel.Close(), DR_INVALID_DATA);
    channel.Attach(nullptr);
    EXPECT_EQ(channel.Open(), DR_INVALID_DATA);
    EXPECT_TRUE(library.inits.empty());
    EXPECT_TRUE(library.unloads.empty());
}

// The last byte is the sum of the data bytes modulo 256, without header or address: 0x80 + 0x90 +
// 0xA0 is 0x1B0, so 0xB0 is sent.
TEST_F(ChannelTest, WriteBlockPacketCarriesTheDataAndItsSum) {
    const Bytes data{0x80, 0x90, 0xA0};
    ASSERT_EQ(channel.WriteBlock(data.data(), 3, 0xA1, 0x20), DR_SUCCESS);
    EXPECT_EQ(library.sent[0].packet, (Bytes{0xE4, 0x81, 0x01, 0xA1, 0x20, 3, 0x80, 0x90, 0xA0, 0xB0}));
    EXPECT_EQ(library.sent[0].capacity, 100);
    EXPECT_EQ(library.sent[0].timeoutMs, 100);

    // The largest block gives 6 header bytes, 32 data bytes and the sum, 39 in all. The sum 32 *
    // 0xFF is 0x1FE0 and is cut to 0xE0.
    const Bytes full(32, 0xFF);
    ASSERT_EQ(channel.WriteBlock(full.data(), 32, 0, 0), DR_SUCCESS);
    EXPECT_EQ(library.sent[1].packet.size(), 39u);
    EXPECT_EQ(library.sent[1].packet.back(), static_cast<std::uint8_t>(32 * 0xFF));
}

TEST_F(ChannelTest, ArgumentLimitsRefuseWithoutAPacket) {
    // The data really has 33 bytes, so a length of 33 is refused for the packet limit of 32 and
    // not for want of data.
    const Bytes data(33, 1);
    AnswerBuffer answer{};
    EXPECT_EQ(channel.WriteBlock(data.data(), 0, 0xA0, 0), DR_BAD_ARGUMENT);
    EXPECT_EQ(channel.WriteBlock(data.data(), 33, 0xA0, 0), DR_BAD_ARGUMENT);
    EXPECT_EQ(channel.WriteBlock(nullptr, 3, 0xA0, 0), DR_BAD_ARGUMENT);
    EXPECT_EQ(channel.WriteBlock(data.data(), 3, 256, 0), DR_INVALID_DATA);
    EXPECT_EQ(channel.WriteBlock(data.data(), 3, 0, 256), DR_INVALID_DATA);
    EXPECT_EQ(channel.SetKeyboardLanguage(13), DR_INVALID_DATA);
    EXPECT_EQ(channel.QueryRecordLengths(128, &answer), DR_INVALID_DATA);
    EXPECT_EQ(channel.QueryRecordLengths(0, nullptr), DR_BAD_ARGUMENT);
    EXPECT_TRUE(library.sent.empty());

    // The highest accepted values, language 12 and slot 127, pin the other side of the limits
    // refused above.
    EXPECT_EQ(channel.SetKeyboardLanguage(12), DR_SUCCESS);
    EXPECT_EQ(library.sent.back().packet, (Bytes{0xE4, 0xA0, 0x01, 12, 0, 0}));
    EXPECT_EQ(channel.QueryRecordLengths(127, &answer), DR_SUCCESS);
    EXPECT_EQ(library.sent.back().packet, (Bytes{0xE4, 0x80, 0x82, 127, 0, 0}));
    EXPECT_EQ(library.sent.back().capacity, 1024);
}

TEST_F(ChannelTest, EraseKeyTableSendsTwentyEightUnitsWithPositions) {
    ASSERT_EQ(channel.EraseKeyTable(), DR_SUCCESS);
    ASSERT_EQ(library.sent.size(), 28u);
    EXPECT_EQ(library.sent[0].packet, (Bytes{0xE4, 0x80, 0xFE, 0xA0, 0, 0}));
    EXPECT_EQ(library.sent[6].packet[3], 0xAC);
    EXPECT_EQ(library.sent[7].packet[3], 0xB0);
    EXPECT_EQ(library.sent[27].packet[3], 0xDC);
    std::vector<int> expected(28);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(progress.Positions(), expected);
    EXPECT_EQ(progress.Ranges(), std::vector<int>{28});
    EXPECT_EQ(progress.Texts(),
              std::vector<std::u16string>{u"Erasing Keyboard Table...\r\nPlease, wait for a while..."});
}

// A failure ends its layer but not the whole erase, and the result is that of the last command
// sent, so an earlier failure doesn't show in it.
TEST_F(ChannelTest, EraseKeyTableGoesOnWithTheNextLayerAfterAFailure) {
    library.reply = [](const Bytes& packet, int) {
        return ScriptedReply{packet[3] == 0xB2 ? DR_TIMEOUT : DR_SUCCESS, {}};
    };
    EXPECT_EQ(channel.EraseKeyTable(), DR_SUCCESS);  // the last command succeeded
    // Address 0xB2 is the second unit of the second layer: 7 packets, then 2, then 7 and 7 make
    // 23. The failed unit doesn't advance the progress, which therefore ends at 22.
    EXPECT_EQ(library.sent.size(), 7u + 2u + 7u + 7u);
    EXPECT_EQ(progress.Positions().back(), 22);

    library.sent.clear();
    library.reply = [](const Bytes& packet, int) {
        return ScriptedReply{packet[3] == 0xDC ? DR_TIMEOUT : DR_SUCCESS, {}};
    };
    EXPECT_EQ(channel.EraseKeyTable(), DR_TIMEOUT);
    EXPECT_EQ(library.sent.size(), 28u);
}

// The key table erase needs a living progress window. One that is gone and one that was never set
// are refused alike, before the first packet.
TEST_F(ChannelTest, EraseKeyTableWithoutWindowSendsNothing) {
    progress.alive = false;
    EXPECT_EQ(channel.EraseKeyTable(), DR_FAILED);
    channel.progressWindow = nullptr;
    EXPECT_EQ(channel.EraseKeyTable(), DR_FAILED);
    EXPECT_TRUE(library.sent.empty());
}

TEST_F(ChannelTest, EraseKeylockTableStopsAtTheFirstFailure) {
    ASSERT_EQ(channel.EraseKeylockTable(), DR_SUCCESS);
    EXPECT_EQ(library.sent.size(), 4u);
    EXPECT_EQ(library.sent[3].packet, (Bytes{0xE4, 0x80, 0xFE, 0xDE, 0, 0}));
    library.sent.clear();
    library.reply = [](const Bytes& packet, int) {
        return ScriptedReply{packet[3] == 0xBE ? DR_BUSY : DR_SUCCESS, {}};
    };
    EXPECT_EQ(channel.EraseKeylockTable(), DR_BUSY);
    EXPECT_EQ(library.sent.size(), 2u);
    EXPECT_TRUE(progress.events.empty());
}

TEST_F(ChannelTest, ClosingCommandsAndTheirWaits) {
    library.reply = [](const Bytes& packet, int) {
        return ScriptedReply{packet[2] == 0xF3 ? DR_TIMEOUT : DR_SUCCESS, {}};
    };
    EXPECT_EQ(channel.FinishSession(1), DR_SUCCESS);
    EXPECT_EQ(channel.FinishSession(2), DR_SUCCESS);
    EXPECT_EQ(channel.FinishWrite(), DR_TIMEOUT);
    ASSERT_EQ(library.sent.size(), 4u);
    EXPECT_EQ(library.sent[0].packet, (Bytes{0xE4, 0x70, 0xF4, 0, 0, 0}));
    EXPECT_EQ(library.sent[1].packet, (Bytes{0xE4, 0x80, 0xF4, 0, 0, 0}));
    EXPECT_EQ(library.sent[2].packet, (Bytes{0xE4, 0x80, 0xF3, 0, 0, 0}));
    EXPECT_EQ(library.sent[3].packet, (Bytes{0xE4, 0x80, 0xF4, 0, 0, 0}));
    EXPECT_EQ(clock.Sleeps(), (std::vector<Clock::Duration>{milliseconds(500), milliseconds(800), milliseconds(1500),
                                                            milliseconds(800)}));
}

// An empty answer and a failed query both give an empty text, so a caller can't tell them apart by
// the text alone.
TEST_F(ChannelTest, FirmwareVersionIsTheTextUpToItsFirstZero) {
    library.reply = [](const Bytes&, int index) {
        if (index == 0) return ScriptedReply{DR_SUCCESS, {'V', '=', '1', 0, 'X'}};
        if (index == 1) return ScriptedReply{DR_SUCCESS, {}};
        return ScriptedReply{DR_TIMEOUT, {}};
    };
    EXPECT_EQ(channel.GetFirmwareVersion(), u"V=1");
    EXPECT_EQ(library.sent[0].packet, (Bytes{0xE4, 0x70, 0x02, 0, 0, 0}));
    EXPECT_EQ(library.sent[0].capacity, 1024);
    EXPECT_EQ(channel.GetFirmwareVersion(), u"");
    EXPECT_EQ(channel.GetFirmwareVersion(), u"");
}

// With 1024 characters the answer fills the buffer and leaves no room for a zero, so the text must
// end at the answer's capacity.
TEST_F(ChannelTest, FirmwareVersionFillingTheWholeBufferStaysInside) {
    library.reply = [](const Bytes&, int) { return ScriptedReply{DR_SUCCESS, Bytes(1024, 'A')}; };
    EXPECT_EQ(channel.GetFirmwareVersion(), std::u16string(1024, u'A'));
}

TEST(FormatFirmwareVersionTest, KeepsTokensTwoToSevenUpperCased) {
    struct Case {
        std::u16string text;
        bool result;
        std::u16string formatted;
    };
    // Spaces and equals signs both separate, and runs of them count once. The first token is
    // dropped and those after the seventh are ignored, so t1 and t8 vanish. In the third case
    // "lead" is the first token despite the separators before it. An empty text returns false.
    const Case cases[] = {
        {u"t1=t2 t3==t4  t5 t6=t7 t8", true, u"F/W Version: T2 T3 T4 T5 T6 T7 "},
        {u"QEMP=kbd v2.14", true, u"F/W Version: KBD V2.14 "},
        {u"  =lead=a", true, u"F/W Version: A "},
        {u"single", true, u"F/W Version: "},
        {u"", false, u""},
    };
    for (const Case& c : cases) {
        // The text is formatted in place, so the case keeps its own copy.
        std::u16string text = c.text;
        EXPECT_EQ(CPOSDevice::FormatFirmwareVersion(text), c.result);
        EXPECT_EQ(text, c.formatted);
    }
}

TEST(PacketTraceTest, ListsEveryPacketInUpperCaseHex) {
    ScriptedLibrary library;
    PacketTraceLibrary trace(library);
    ManualClock clock;
    CPOSDevice channel(trace, clock);
    // No image is attached here. These two commands need just a device type, which is set by hand.
    channel.deviceType = DEVICE_TYPE_USB;
    const Bytes data{0xAB, 0x0C};
    channel.SetKeyboardLanguage(3);
    channel.WriteBlock(data.data(), 2, 0xA0, 0x20);
    // The trace shows the packets as sent, with the sum at the end: 0xAB + 0x0C is 0xB7. The count
    // below checks that they were also passed on.
    EXPECT_EQ(trace.Text(), "> E4 A0 01 03 00 00\n> E4 81 01 A0 20 02 AB 0C B7\n");
    EXPECT_EQ(library.sent.size(), 2u);
}

}  // namespace
}  // namespace korvel::test
