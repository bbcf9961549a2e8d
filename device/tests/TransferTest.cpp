// The seven transfers against a scripted device that fails on chosen packets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>

#include "CPOSDevice.h"
#include "ManualClock.h"
#include "ScriptedLibrary.h"
#include "TestImages.h"

namespace korvel::test {
namespace {

// Checks how the device channel moves keyboard, keylock and MSR settings between a configuration
// image and a device that answers from a script. A test sets library.reply, starts a transfer on
// the channel, then compares the sent packets, the recorded progress and the image with what it
// expects. The small predicates sort packets by their command bytes, so a script can answer, fail
// or count one chosen kind. FailPackets wraps whatever script is current, so it has to come after
// the script it is meant to disturb. Tests that run several transfers clear the sent packets or
// the progress events wherever they count them afresh.
bool IsLengthQuery(const Bytes& p) { return p.size() == 6 && p[1] == 0x80 && p[2] == 0x82; }
// A read request is six bytes: the command in bytes 1 and 2, the address in bytes 3 and 4, and the
// number of bytes wanted in byte 5.
bool IsRead(const Bytes& p) { return p.size() == 6 && p[1] == 0x80 && p[2] == 0x81; }
// A write keeps address and length where a read has them, then adds the data and one trailing
// byte, so it is longer than six. The size test also keeps out the bare six-byte data packets of
// MSR layout 1, such as 0x80 0x81 0x82 and on, whose second byte happens to be 0x81.
bool IsWrite(const Bytes& p) { return p.size() > 6 && p[1] == 0x81; }
// The address travels high byte first. Key records lie 32 bytes apart from 0xA000, with 0x1000
// between layers, so 0xA0 0xA0 gives 0xA0A0, which is slot 5 of the first layer (0xA000 + 32 * 5).
int AddressOf(const Bytes& p) { return p[3] << 8 | p[4]; }

// The members are open to the tests, which script the library, hook the progress window and edit
// the image directly. googletest builds a new fixture for each test, so a script or a cancellation
// left behind by one test cannot reach the next.
class TransferTest : public ::testing::Test {
protected:
    // The channel works on the fixture's own image and window through plain pointers; the fixture
    // keeps ownership of both.
    void SetUp() override {
        channel.Attach(image.get());
        channel.progressWindow = &progress;
    }

    // A device whose directory says `lengths(slot)` and whose reads answer
    // bytes 1, 2, 3, ...
    void ScriptKeyTable(std::function<Bytes(int slot)> lengths) {
        // The callback is captured by value because the script runs long after ScriptKeyTable has
        // returned.
        library.reply = [lengths](const Bytes& packet, int) {
            // One length query covers a slot on four layers: the answer holds one byte per layer,
            // and zero means that there is nothing to read there.
            if (IsLengthQuery(packet)) return ScriptedReply{DR_SUCCESS, lengths(packet[3])};
            if (IsRead(packet)) {
                // The parentheses matter: they make a vector of packet[5] bytes, while braces
                // would make a vector holding that one value.
                Bytes answer(packet[5]);
                std::iota(answer.begin(), answer.end(), std::uint8_t{1});
                return ScriptedReply{DR_SUCCESS, answer};
            }
            // Other packets get a default reply, which the transfers take as success, so erases
            // and writes pass unless a test fails them.
            return ScriptedReply{};
        };
    }

    // Wraps the current script so that packets matching `which` fail `times` times.
    void FailPackets(std::function<bool(const Bytes&)> which, int times, DeviceResult code = DR_TIMEOUT) {
        // The old script is copied before library.reply is replaced; calling library.reply from
        // inside the new script would make it call itself without end.
        auto inner = library.reply;
        // The counter sits behind a shared pointer because the script's call operator is const and
        // std::function may be copied; the copies then count down the same number.
        auto remaining = std::make_shared<int>(times);
        library.reply = [=](const Bytes& packet, int index) {
            // The packet is matched first, so packets of another kind do not use up failures. Once
            // the count reaches zero, matching packets go through to the wrapped script as well.
            if (which(packet) && *remaining > 0) {
                --*remaining;
                return ScriptedReply{code, {}};
            }
            return inner ? inner(packet, index) : ScriptedReply{};
        };
    }

    // Counts everything recorded since library.sent was last cleared, failed attempts included,
    // which is what lets the retry tests count attempts.
    int CountPackets(std::function<bool(const Bytes&)> which) const {
        return static_cast<int>(
            std::count_if(library.sent.begin(), library.sent.end(), [&](const auto& s) { return which(s.packet); }));
    }

    // A new image already has used keys, so tests that count keyboard writes start from here. A
    // record of zeros has no used length and is not sent.
    void ClearKeyTable() { std::memset(image->Data().keys, 0, sizeof(image->Data().keys)); }

    ScriptedLibrary library;
    ManualClock clock;
    RecordingProgress progress;
    std::unique_ptr<CDevConfig> image = NewImage(MODEL_ROWAN_USB);
    // Declared last so that the library and the clock exist before they are handed to the
    // constructor, and so that the channel is destroyed before the objects it was given.
    CPOSDevice channel{library, clock};
};

// --- ReadKeyboard ---------------------------------------------------------

TEST_F(TransferTest, ReadKeyboardStoresRecordsUpToThirtyTwoBytes) {
    ScriptKeyTable([](int slot) {
        if (slot == 0) return Bytes{3, 0, 0, 0};    // 5 bytes, stored
        if (slot == 1) return Bytes{30, 31, 0, 0};  // 32 stored; 33 read but not stored
        if (slot == 2) return Bytes{0, 126, 0, 0};  // 128 read but not stored
        return Bytes{0, 0, 0, 0};
    });
    image->Data().keys[0][1].record.codes[0] = 0x55;  // cleared before the read
    image->modified = false;

    ASSERT_TRUE(channel.ReadKeyboard());
    const Bytes expected5{1, 2, 3, 4, 5};
    EXPECT_TRUE(std::equal(expected5.begin(), expected5.end(), BytesOf(image->Data().keys[0][0].record).begin()));
    EXPECT_EQ(image->Data().keys[0][0].record.codes[3], 0);
    EXPECT_EQ(image->Data().keys[0][1].record.codes[29], 32);
    EXPECT_EQ(image->Data().keys[1][1].record.options, 0);
    EXPECT_EQ(image->Data().keys[1][2].record.options, 0);
    EXPECT_TRUE(image->modified);
    EXPECT_FALSE(channel.cancelRequested);

    EXPECT_EQ(CountPackets(IsLengthQuery), 128);
    std::vector<int> readLengths;
    for (const auto& s : library.sent) {
        if (IsRead(s.packet)) readLengths.push_back(s.packet[5]);
    }
    EXPECT_EQ(readLengths, (std::vector<int>{5, 32, 33, 128}));
    EXPECT_EQ(progress.Ranges(), (std::vector<int>{127, 4}));
    const std::vector<int> positions = progress.Positions();
    EXPECT_EQ(positions[127], 128);
    EXPECT_EQ(std::vector<int>(positions.begin() + 128, positions.end()), (std::vector<int>{0, 1, 2, 3, 4, -1}));
    EXPECT_EQ(progress.Texts(),
              (std::vector<std::u16string>{
                  u"Reading Keyboard Table configuration from the device. \r\nPlease, wait for a while...",
                  u"Reading Keyboard configuration from the device. \r\nPlease, wait for a while..."}));
}

TEST_F(TransferTest, ReadKeyboardFailsOnALengthAbove126WithoutAPacket) {
    // The fourth byte stands for the fourth layer. A length of 127 would mean a block of 129
    // bytes, one more than the longest that is read, so the transfer fails after the directory
    // queries and before the first read.
    ScriptKeyTable([](int slot) { return slot == 5 ? Bytes{0, 0, 0, 127} : Bytes{0, 0, 0, 0}; });
    EXPECT_FALSE(channel.ReadKeyboard());
    EXPECT_EQ(CountPackets(IsRead), 0);
    EXPECT_EQ(progress.Positions().back(), 0);
}

TEST_F(TransferTest, ReadKeyboardRetriesTenTimesPerSlotAndBlock) {
    struct Case {
        const char* name;
        std::function<bool(const Bytes&)> which;
        int failures;
        bool succeeds;
    };
    // Ten is the number of attempts, not of retries after the first: nine failures leave the tenth
    // attempt to succeed, and ten use them up.
    const Case cases[] = {
        {"directory slot, 9 failures", [](const Bytes& p) { return IsLengthQuery(p) && p[3] == 7; }, 9, true},
        {"directory slot, 10 failures", [](const Bytes& p) { return IsLengthQuery(p) && p[3] == 7; }, 10, false},
        {"block, 9 failures", IsRead, 9, true},
        {"block, 10 failures", IsRead, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.sent.clear();
        progress.events.clear();
        // Setting the script anew in each pass drops the failure wrapper of the pass before, along
        // with its counter. Slot 9 has one short record, so there is exactly one block to fail.
        ScriptKeyTable([](int slot) { return slot == 9 ? Bytes{1, 0, 0, 0} : Bytes{0, 0, 0, 0}; });
        FailPackets(c.which, c.failures);
        EXPECT_EQ(channel.ReadKeyboard(), c.succeeds);
        EXPECT_EQ(progress.Positions().back(), c.succeeds ? -1 : 0);
        if (!c.succeeds) {
            // The tenth failure ends the transfer, so no eleventh packet goes out.
            EXPECT_EQ(CountPackets(c.which), 10);
        }
    }
}

TEST_F(TransferTest, ReadKeyboardStopsAtCancellationBetweenBlocks) {
    ScriptKeyTable([](int) { return Bytes{1, 1, 0, 0}; });
    progress.onPosition = [&](int position) {
        // The directory phase reports position 3 too, so the test waits until a block has been
        // read; otherwise it would cancel in the wrong phase.
        if (position == 3 && CountPackets(IsRead) > 0) channel.cancelRequested = true;
    };
    EXPECT_FALSE(channel.ReadKeyboard());
    EXPECT_EQ(CountPackets(IsRead), 3);
    EXPECT_EQ(progress.Positions().back(), 3);  // no failure position on cancellation
    // The flag stays set after the transfer, which lets a caller tell a cancelled read from a
    // failed one, since both return false.
    EXPECT_TRUE(channel.cancelRequested);
}

TEST_F(TransferTest, ReadKeyboardStopsAtCancellationInTheDirectory) {
    ScriptKeyTable([](int) { return Bytes{0, 0, 0, 0}; });
    progress.onPosition = [&](int position) {
        // Position 2 is reported after the second slot, and the request is seen before a third
        // query is sent.
        if (position == 2) channel.cancelRequested = true;
    };
    EXPECT_FALSE(channel.ReadKeyboard());
    EXPECT_EQ(library.sent.size(), 2u);
}

// --- ReadMsr ---------------------------------------------------------------

TEST_F(TransferTest, ReadMsrReadsSixBlocksAndTheLimits) {
    library.reply = [](const Bytes& packet, int) {
        // Each block is filled with the low byte of its own address, so a block stored in the
        // wrong place shows at once. The prefix of a track lies at 0x9E00 + 0x60 * track and its
        // suffix 0x20 further on.
        if (IsRead(packet)) return ScriptedReply{DR_SUCCESS, Bytes(32, static_cast<std::uint8_t>(packet[4]))};
        // The limits come as start and length pairs in track order: 1 and 79, 2 and 40, 3 and 107.
        if (packet[1] == 0x71 && packet[2] == 0x03) return ScriptedReply{DR_SUCCESS, {1, 79, 2, 40, 3, 107}};
        return ScriptedReply{};
    };
    image->Data().tracks[1].trackEnable = 1;
    image->modified = false;
    ASSERT_TRUE(channel.ReadMsr());
    const DevConfigData& data = image->Data();
    EXPECT_EQ(data.tracks[0].prefixBlock[31], 0x00);
    EXPECT_EQ(data.tracks[0].suffixBlock[0], 0x20);
    EXPECT_EQ(data.tracks[1].prefixBlock[0], 0x60);
    EXPECT_EQ(data.tracks[2].suffixBlock[0], 0xE0);
    EXPECT_EQ(data.tracks[1].trackEnable, 0);  // the whole record was cleared
    EXPECT_EQ(data.tracks[0].readStart, 1);
    EXPECT_EQ(data.tracks[2].readLength, 107);
    EXPECT_EQ(CountPackets(IsRead), 6);
    EXPECT_EQ(progress.Positions(), (std::vector<int>{1, 2, 3, 4, 5, 6, -1}));
    EXPECT_EQ(progress.Ranges(), std::vector<int>{6});
    // Unlike a keyboard read, an MSR read leaves the modified flag as it was.
    EXPECT_FALSE(image->modified);
}

// A block or the limits that cannot be read fail the read: zeros in their
// place would pass for the device's settings.
TEST_F(TransferTest, ReadMsrFailsOnAnyBlockOrLimitsThatCannotBeRead) {
    struct Case {
        const char* name;
        std::function<bool(const Bytes&)> failing;
        int reads;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {"suffix of track 2", [](const Bytes& p) { return IsRead(p) && AddressOf(p) == 0x9E80; }, 4, {1, 2, 3, 0}},
        {"prefix of track 1", [](const Bytes& p) { return IsRead(p) && AddressOf(p) == 0x9E00; }, 1, {0}},
        {"limits", [](const Bytes& p) { return p[1] == 0x71; }, 6, {1, 2, 3, 4, 5, 6, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.sent.clear();
        progress.events.clear();
        // The failing packet fails however often it is sent, so the read counts below also show
        // that a block gets one attempt: the fourth block fails on the fourth read packet.
        library.reply = [&c](const Bytes& packet, int) {
            if (c.failing(packet)) return ScriptedReply{DR_TIMEOUT, {}};
            return ScriptedReply{DR_SUCCESS, IsRead(packet) ? Bytes(32, 9) : Bytes(6, 1)};
        };
        // The positions show how far the read came: one step per block that arrived, then 0 for
        // the failure. With the limits failing, the six blocks are in and the 0 follows 6.
        EXPECT_FALSE(channel.ReadMsr());
        EXPECT_EQ(CountPackets(IsRead), c.reads);
        EXPECT_EQ(progress.Positions(), c.positions);
    }
}

// --- ReadKeylock -------------------------------------------------------------

// Of the settings record the read keeps the four bytes a write sends, where
// the device says one was written (set 1 here); the others stay zero.
TEST_F(TransferTest, ReadKeylockAlwaysReadsPositionSevenAndKeepsWhatAWriteSent) {
    library.reply = [](const Bytes& packet, int) {
        if (IsLengthQuery(packet)) {
            if (packet[3] == 119) return ScriptedReply{DR_SUCCESS, Bytes{2, 0, 0, 0}};
            return ScriptedReply{DR_SUCCESS, packet[3] == 112 ? Bytes{1, 0, 0, 2} : Bytes{0, 0, 0, 0}};
        }
        if (IsRead(packet)) return ScriptedReply{DR_SUCCESS, Bytes(packet[5], 0x81)};
        return ScriptedReply{};
    };
    ASSERT_TRUE(channel.ReadKeylock());
    std::vector<std::pair<int, int>> reads;  // address, length
    for (const auto& s : library.sent) {
        if (IsRead(s.packet)) reads.emplace_back(AddressOf(s.packet), s.packet[5]);
    }
    EXPECT_EQ(reads, (std::vector<std::pair<int, int>>{
                         {0xAE00, 3}, {0xAEE0, 32}, {0xBEE0, 32}, {0xCEE0, 32}, {0xDE00, 4}, {0xDEE0, 32}}));
    const DevConfigData& data = image->Data();
    EXPECT_EQ(data.keylocks[0][0].record.options, 0x81);
    EXPECT_EQ(data.keylocks[0][0].record.codes[0], 0x81);
    EXPECT_EQ(data.keylocks[0][0].record.codes[1], 0);
    EXPECT_EQ(data.keylocks[3][0].record.codes[1], 0x81);
    const KeyRecord& settings = data.keylocks[0][7].record;
    EXPECT_EQ(settings.options, 0x81);
    EXPECT_EQ(settings.codes[1], 0x81);
    EXPECT_EQ(settings.codes[2], 0);
    for (int set = 1; set < 4; ++set) EXPECT_EQ(data.keylocks[set][7].record.options, 0);
    EXPECT_EQ(progress.Ranges(), (std::vector<int>{7, 3}));
}

TEST_F(TransferTest, ReadKeylockHasASingleAttempt) {
    // The empty script gives no lengths, yet position 7 is read anyway, so the second pass still
    // has a read packet to fail.
    for (auto which : {IsLengthQuery, IsRead}) {
        library.sent.clear();
        library.reply = {};
        FailPackets(which, 1);
        EXPECT_FALSE(channel.ReadKeylock());
        EXPECT_EQ(CountPackets(which), 1);
        EXPECT_EQ(progress.Positions().back(), 0);
    }
}

// --- WriteKeyboard -------------------------------------------------------------

TEST_F(TransferTest, WriteKeyboardOfAnEmptyTableSendsLanguageAndErasesOnly) {
    ClearKeyTable();
    image->Data().keyNameLanguage = 4;
    ASSERT_TRUE(channel.WriteKeyboard());
    // One language packet and 28 erases: four layers of seven units, each unit being 16 slots, for
    // slots 0 to 111.
    ASSERT_EQ(library.sent.size(), 29u);
    EXPECT_EQ(library.sent[0].packet, (Bytes{0xE4, 0xA0, 0x01, 4, 0, 0}));
    EXPECT_EQ(library.CountSent({0xE4, 0x80, 0xFE}), 28);
    // The second range is the number of records to write, here none.
    EXPECT_EQ(progress.Ranges(), (std::vector<int>{28, 0}));
    EXPECT_EQ(progress.Positions().back(), -1);
}

TEST_F(TransferTest, WriteKeyboardSendsUsedLengthsOfSlotsBelow112) {
    ClearKeyTable();
    SetCodes(image->Data().keys[2][111].record, 4, 10);  // used length 7
    image->Data().keys[0][5].record.options = 1;         // used length 3
    SetCodes(image->Data().keys[0][112].record, 4, 10);  // never written
    ASSERT_TRUE(channel.WriteKeyboard());
    std::vector<Bytes> writes;
    for (const auto& s : library.sent) {
        if (IsWrite(s.packet)) writes.push_back(s.packet);
    }
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0], (Bytes{0xE4, 0x81, 0x01, 0xA0, 0xA0, 3, 1, 0, 0, 1}));
    EXPECT_EQ(AddressOf(writes[1]), 0xC000 + 32 * 111);
    EXPECT_EQ(writes[1][5], 7);
    const std::vector<int> positions = progress.Positions();
    EXPECT_EQ(std::vector<int>(positions.end() - 4, positions.end()), (std::vector<int>{0, 1, 2, -1}));
}

// A keyboard transfer limited to two units (layer 2 slots 32..47, layer 4
// slots 96..111) erases, writes, asks about and reads those slots only, and
// a read leaves the image's other keys as they were.
TEST_F(TransferTest, KeyboardTransfersOfSomeUnitsTouchOnlyTheirSlots) {
    ClearKeyTable();
    for (const auto& [layer, slot] : {std::pair{0, 31}, std::pair{1, 31}, std::pair{1, 32}, std::pair{1, 47},
                                      std::pair{1, 48}, std::pair{3, 111}, std::pair{3, 112}}) {
        SetCodes(image->Data().keys[layer][slot].record, 2, static_cast<std::uint8_t>(slot));
    }
    channel.keyUnits = KeyUnitBit(1, 40) | KeyUnitBit(3, 100);
    ASSERT_TRUE(channel.WriteKeyboard());
    std::vector<int> erased;
    std::vector<int> written;
    for (const auto& s : library.sent) {
        if (s.packet[1] == 0x80 && s.packet[2] == 0xFE) erased.push_back(s.packet[3]);
        if (IsWrite(s.packet)) written.push_back(AddressOf(s.packet));
    }
    EXPECT_EQ(erased, (std::vector<int>{0xB4, 0xDC}));
    EXPECT_EQ(written, (std::vector<int>{0xB000 + 32 * 32, 0xB000 + 32 * 47, 0xD000 + 32 * 111}));
    EXPECT_EQ(progress.Ranges(), (std::vector<int>{2, 3}));

    library.sent.clear();
    ScriptKeyTable([](int) { return Bytes{1, 1, 1, 1}; });
    ASSERT_TRUE(channel.ReadKeyboard());
    std::vector<int> asked;
    std::vector<int> read;
    for (const auto& s : library.sent) {
        if (IsLengthQuery(s.packet)) asked.push_back(s.packet[3]);
        if (IsRead(s.packet)) read.push_back(AddressOf(s.packet));
    }
    std::vector<int> expectedAsked(16);
    std::iota(expectedAsked.begin(), expectedAsked.end(), 32);
    for (int slot = 96; slot < 112; ++slot) expectedAsked.push_back(slot);
    EXPECT_EQ(asked, expectedAsked);
    ASSERT_EQ(read.size(), 32u);
    EXPECT_EQ(read.front(), 0xB000 + 32 * 32);
    EXPECT_EQ(read.back(), 0xD000 + 32 * 111);
    const DevConfigData& data = image->Data();
    EXPECT_EQ(data.keys[1][33].record.options, 1);    // read: bytes 1, 2, 3
    EXPECT_EQ(data.keys[1][48].record.codes[0], 48);  // outside the units: kept
    EXPECT_EQ(data.keys[0][31].record.codes[0], 31);
    EXPECT_EQ(data.keys[3][112].record.codes[0], 112);
}

TEST_F(TransferTest, WriteKeyboardFailsOnARecordWithoutTerminator) {
    ClearKeyTable();
    // Thirty codes fill the record to its last byte and leave no room for the terminator: 2 + 30 +
    // 1 = 33, over the limit of 32.
    SetCodes(image->Data().keys[0][0].record, 30, 4);  // used length 33
    EXPECT_FALSE(channel.WriteKeyboard());
    EXPECT_EQ(CountPackets(IsWrite), 0);
    EXPECT_EQ(progress.Positions().back(), 0);
}

TEST_F(TransferTest, WriteKeyboardRetriesABlockTenTimes) {
    for (const auto& [failures, succeeds] : {std::pair{9, true}, std::pair{10, false}}) {
        SCOPED_TRACE(failures);
        ClearKeyTable();
        image->Data().keys[1][0].record.options = 1;
        image->Data().keys[1][1].record.options = 1;
        library.sent.clear();
        library.reply = {};
        FailPackets([](const Bytes& p) { return IsWrite(p) && AddressOf(p) == 0xB020; }, failures);
        EXPECT_EQ(channel.WriteKeyboard(), succeeds);
        // The block at 0xB000 takes one packet, the failing one its failures plus a last good
        // attempt if it gets one. Both cases come to 11, so it is the return value that tells them
        // apart.
        EXPECT_EQ(CountPackets(IsWrite), 1 + std::min(failures, 10) + (succeeds ? 1 : 0));
    }
}

TEST_F(TransferTest, WriteKeyboardStopsAtCancellationAfterABlock) {
    progress.onPosition = [&](int position) {
        // The erase phase reports position 1 as well; the count of writes picks out the one that
        // follows the first record.
        if (position == 1 && CountPackets(IsWrite) == 1) channel.cancelRequested = true;
    };
    EXPECT_FALSE(channel.WriteKeyboard());
    EXPECT_EQ(CountPackets(IsWrite), 1);
}

TEST_F(TransferTest, WriteKeyboardFailsWhenTheLastEraseLayerFails) {
    library.reply = [](const Bytes& p, int) {
        return ScriptedReply{p[2] == 0xFE && p[3] == 0xDC ? DR_BUSY : DR_SUCCESS, {}};
    };
    EXPECT_FALSE(channel.WriteKeyboard());
    EXPECT_EQ(CountPackets(IsWrite), 0);
}

// --- WriteKeylock -------------------------------------------------------------

TEST_F(TransferTest, WriteKeylockSendsAllThirtyTwoRecordsAndMarksThem) {
    ASSERT_TRUE(channel.WriteKeylock());
    EXPECT_EQ(library.CountSent({0xE4, 0x80, 0xFE}), 4);
    std::vector<Bytes> writes;
    for (const auto& s : library.sent) {
        if (IsWrite(s.packet)) writes.push_back(s.packet);
    }
    ASSERT_EQ(writes.size(), 32u);
    EXPECT_EQ(AddressOf(writes[0]), 0xAE00);
    EXPECT_EQ(writes[0][5], 3);
    EXPECT_EQ(writes[0][6], 0x81);  // sound level Low and the keylock mark
    EXPECT_EQ(AddressOf(writes[7]), 0xAEE0);
    EXPECT_EQ(writes[7][5], 4);  // the settings record
    EXPECT_EQ(AddressOf(writes[31]), 0xDEE0);
    for (int set = 0; set < 4; ++set) {
        for (int position = 0; position < 8; ++position) {
            EXPECT_EQ(image->Data().keylocks[set][position].record.options & 0x80, 0x80);
        }
    }
    EXPECT_EQ(progress.Ranges().back(), 32);
}

TEST_F(TransferTest, WriteKeylockHasASingleAttemptPerBlock) {
    FailPackets([](const Bytes& p) { return IsWrite(p) && AddressOf(p) == 0xBE20; }, 1);
    EXPECT_FALSE(channel.WriteKeylock());
    // 0xBE20 is position 1 of the second set, so the failing packet is the tenth: eight records of
    // the first set and two of the second.
    EXPECT_EQ(CountPackets(IsWrite), 10);
    EXPECT_EQ(progress.Positions().back(), 0);
}

// --- WriteMsrLayout1 and 2 -------------------------------------------------------

TEST_F(TransferTest, WriteMsrLayout1SendsReaderSettingsAndSixItems) {
    DevConfigData& data = image->Data();
    data.tracks[0].readerSettings = 0xB7;
    data.tracks[0].trackEnable = 0x07;
    for (int t = 0; t < 3; ++t) {
        for (int i = 0; i < 6; ++i) {
            // Each block gets values of its own, so a swapped track or a prefix sent as a suffix
            // would show in the packets.
            data.tracks[t].prefixBlock[i] = static_cast<std::uint8_t>(0x10 * (t + 1) + i);
            data.tracks[t].suffixBlock[i] = static_cast<std::uint8_t>(0x80 + 0x10 * t + i);
        }
    }
    ASSERT_TRUE(channel.WriteMsrLayout1());
    // Language, reader settings, then two packets for each of six items: 2 + 6 * 2 = 14. The data
    // packets have no command bytes, so the test goes by index here and not by the predicates.
    ASSERT_EQ(library.sent.size(), 14u);
    EXPECT_EQ(library.sent[1].packet, (Bytes{0xE4, 0x70, 0x04, 0x01, 0xB7, 0x07}));
    // The header names the item, 1 for the prefix of the first track and 4 for its suffix; the
    // next packet is its first six codes and nothing else.
    EXPECT_EQ(library.sent[2].packet, (Bytes{0xE4, 0x71, 0x81, 1, 0, 0}));
    EXPECT_EQ(library.sent[3].packet, (Bytes{0x10, 0x11, 0x12, 0x13, 0x14, 0x15}));
    EXPECT_EQ(library.sent[4].packet, (Bytes{0xE4, 0x71, 0x81, 4, 0, 0}));
    EXPECT_EQ(library.sent[5].packet, (Bytes{0x80, 0x81, 0x82, 0x83, 0x84, 0x85}));
    EXPECT_EQ(library.sent[12].packet, (Bytes{0xE4, 0x71, 0x81, 6, 0, 0}));
    for (const auto& s : library.sent) EXPECT_EQ(s.timeoutMs, 3000);
    EXPECT_EQ(progress.Positions(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, -1}));
}

TEST_F(TransferTest, WriteMsrLayout1FailsOnAnyPacket) {
    for (int failing = 0; failing < 14; ++failing) {
        SCOPED_TRACE(failing);
        library.sent.clear();
        library.reply = [failing](const Bytes&, int index) {
            // The index starts again at 0 because library.sent was cleared. Just one packet fails,
            // so a retry would succeed and be noticed.
            return ScriptedReply{index == failing ? DR_TIMEOUT : DR_SUCCESS, {}};
        };
        EXPECT_FALSE(channel.WriteMsrLayout1());
        EXPECT_EQ(library.sent.size(), static_cast<std::size_t>(failing + 1));
        EXPECT_EQ(progress.Positions().back(), 0);
    }
}

TEST_F(TransferTest, WriteMsrLayout2ReplacesErasedBlocksOnCopiesOnly) {
    MsrTrackSettings& first = image->Data().tracks[0];
    std::memset(first.prefixBlock, 0xFF, 32);
    std::memset(first.suffixBlock, 0xFF, 32);
    MsrTrackSettings& second = image->Data().tracks[1];
    std::memset(second.prefixBlock, 0, 32);
    second.prefixBlock[1] = 0xFF;
    second.prefixBlock[2] = 7;
    second.suffixBlock[0] = 0x28;
    second.suffixBlock[1] = 0xFF;
    ASSERT_TRUE(channel.WriteMsrLayout2());

    std::vector<Bytes> writes;
    for (const auto& s : library.sent) {
        if (IsWrite(s.packet)) writes.push_back(Bytes(s.packet.begin() + 6, s.packet.end() - 1));
    }
    ASSERT_EQ(writes.size(), 6u);
    Bytes defaultPrefix(32, 0);
    defaultPrefix[0] = 0xC8;
    defaultPrefix[1] = 0xC0;
    EXPECT_EQ(writes[0], defaultPrefix);
    EXPECT_EQ(writes[1], Bytes(32, 0));
    EXPECT_EQ(writes[2][0], 0xC8);
    EXPECT_EQ(writes[2][2], 7);
    EXPECT_EQ(writes[3][1], 0xFF);
    EXPECT_EQ(first.prefixBlock[5], 0xFF);  // the image keeps its bytes
    EXPECT_EQ(library.sent[1].packet, (Bytes{0xE4, 0x80, 0xFC, 0, 0, 0}));
    EXPECT_EQ(library.sent.back().packet, (Bytes{0xE4, 0x71, 0x02, 0, 0, 0, 1, 79, 1, 40, 1, 107}));
    EXPECT_EQ(progress.Positions(), (std::vector<int>{1, 2, 3, 4, 5, 6, -1}));
    EXPECT_EQ(progress.Ranges(), std::vector<int>{9});
}

// A block the device never took, or limits it refused, fail the write.
TEST_F(TransferTest, WriteMsrLayout2FailsOnABlockOrTheLimitsTheDeviceRefused) {
    // Three attempts are allowed per block, so three failures are just enough to end the write.
    FailPackets([](const Bytes& p) { return IsWrite(p) && AddressOf(p) == 0x9E60; }, 3);
    EXPECT_FALSE(channel.WriteMsrLayout2());
    std::vector<int> addresses;
    for (const auto& s : library.sent) {
        if (IsWrite(s.packet)) addresses.push_back(AddressOf(s.packet));
    }
    EXPECT_EQ(addresses, (std::vector<int>{0x9E00, 0x9E20, 0x9E60, 0x9E60, 0x9E60}));
    EXPECT_EQ(CountPackets([](const Bytes& p) { return p[1] == 0x71; }), 0);
    EXPECT_EQ(progress.Positions(), (std::vector<int>{1, 2, 0}));

    // Resetting the script removes the first wrapper before the second is added. One failure is
    // enough here, as the limits are sent once without a retry.
    library.reply = {};
    progress.events.clear();
    FailPackets([](const Bytes& p) { return p[1] == 0x71; }, 1);
    EXPECT_FALSE(channel.WriteMsrLayout2());
    EXPECT_EQ(progress.Positions(), (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
}

TEST_F(TransferTest, WriteMsrLayout2RidesOverTwoFailuresOfABlock) {
    FailPackets([](const Bytes& p) { return IsWrite(p) && AddressOf(p) == 0x9E60; }, 2);
    ASSERT_TRUE(channel.WriteMsrLayout2());
    EXPECT_EQ(CountPackets([](const Bytes& p) { return IsWrite(p) && AddressOf(p) == 0x9E60; }), 3);
    EXPECT_EQ(progress.Positions(), (std::vector<int>{1, 2, 3, 4, 5, 6, -1}));
}

TEST_F(TransferTest, WriteMsrLayout2FailsAtPositionOneBeforeTheBlocks) {
    for (const std::uint8_t failingGroup : {0xA0, 0x80}) {
        library.sent.clear();
        library.reply = {};
        // The two groups are the language packet and the erase, which come before the blocks and
        // get a single attempt.
        FailPackets([=](const Bytes& p) { return p[1] == failingGroup; }, 1);
        EXPECT_FALSE(channel.WriteMsrLayout2());
        EXPECT_EQ(CountPackets(IsWrite), 0);
        // At this stage the last position stays at 1; the 0 of a failed block is not reported.
        EXPECT_EQ(progress.Positions().back(), 1);
    }
}

// --- Rules shared by all transfers -----------------------------------------------

TEST_F(TransferTest, LanguageOutsideTheTableFailsEveryWriteWithoutAPacket) {
    image->Data().keyNameLanguage = 13;
    const std::pair<const char*, bool (CPOSDevice::*)()> writes[] = {
        {"keyboard", &CPOSDevice::WriteKeyboard},
        {"keylock", &CPOSDevice::WriteKeylock},
        {"msr 1", &CPOSDevice::WriteMsrLayout1},
        {"msr 2", &CPOSDevice::WriteMsrLayout2},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        EXPECT_FALSE((channel.*write)());
    }
    // The language is checked before the first packet, so a refused write leaves the device as it
    // was.
    EXPECT_TRUE(library.sent.empty());
}

TEST_F(TransferTest, EveryTransferNeedsAnImageAndALiveWindow) {
    using Transfer = bool (CPOSDevice::*)();
    const Transfer transfers[] = {&CPOSDevice::ReadKeyboard,    &CPOSDevice::ReadMsr,
                                  &CPOSDevice::ReadKeylock,     &CPOSDevice::WriteKeyboard,
                                  &CPOSDevice::WriteMsrLayout1, &CPOSDevice::WriteMsrLayout2,
                                  &CPOSDevice::WriteKeylock};
    progress.alive = false;
    for (auto transfer : transfers) EXPECT_FALSE((channel.*transfer)());
    channel.progressWindow = nullptr;
    for (auto transfer : transfers) EXPECT_FALSE((channel.*transfer)());
    progress.alive = true;
    channel.progressWindow = &progress;
    channel.config = nullptr;
    for (auto transfer : transfers) EXPECT_FALSE((channel.*transfer)());
    EXPECT_TRUE(library.sent.empty());
}

TEST_F(TransferTest, TransfersClearAnEarlierCancellationWhenTheyStart) {
    ClearKeyTable();
    channel.cancelRequested = true;
    EXPECT_TRUE(channel.WriteKeyboard());
    // Because the start clears the flag, a cancellation counts only when it is asked for during
    // the transfer, which is why the tests above set it from the position hook.
    EXPECT_FALSE(channel.cancelRequested);
}

}  // namespace
}  // namespace korvel::test
