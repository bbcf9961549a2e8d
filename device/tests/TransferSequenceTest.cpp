#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "CPOSDevice.h"
#include "DeviceTransfer.h"
#include "ManualClock.h"
#include "ScriptedLibrary.h"
#include "TestImages.h"

namespace korvel::test {
namespace {

using std::chrono::milliseconds;

// Notes what the transfer reports and can also steer it: decline the write, fail a task or cancel
// during one.
class RecordingObserver final : public TransferObserver {
public:
    void FirmwareVersionRead(std::u16string_view version) override { this->version = version; }
    void PartDone(int part, bool isRead) override {
        done.emplace_back(part, isRead);
        if (onPartDone) onPartDone(part);
    }
    void AllPartsDone() override { allDone = true; }
    bool WriteToDevice(std::u16string_view shownVersion) override {
        askedWith.emplace_back(shownVersion);
        return acceptWrite;
    }
    // Notes the task and the channel's image before anything runs, so a task that fails at once is
    // in the list too.
    TaskResult RunTask(CPOSDevice& channel, int task) override {
        tasks.push_back(task);
        taskImages.push_back(channel.config);
        // The flag is what makes the outcome Cancelled; without it the same empty result counts as
        // a failed part.
        if (task == cancelTask) channel.cancelRequested = true;
        // An empty result means not transferred. The base class is not called, so the task sends
        // no packets and does not touch the transfer property.
        if (task == failingTask || task == cancelTask) return {};
        return TransferObserver::RunTask(channel, task);
    }

    std::u16string version;
    std::vector<std::pair<int, bool>> done;
    std::vector<int> tasks;
    std::vector<const CDevConfig*> taskImages;  // the channel's image while each task ran
    std::function<void(int part)> onPartDone;
    bool allDone = false;
    int failingTask = -1;
    int cancelTask = -1;
    bool acceptWrite = true;
    std::vector<std::u16string> askedWith;  // the versions WriteToDevice was asked with
};

class TransferSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        channel.Attach(image.get());
        channel.progressWindow = &progress;
        library.reply = [](const Bytes& packet, int) {
            // Only the version request gets answer bytes. The text Q=v1 comes out as "F/W Version:
            // V1 " in the report.
            if (packet.size() == 6 && packet[1] == 0x70 && packet[2] == 0x02) {
                return ScriptedReply{DR_SUCCESS, {'Q', '=', 'v', '1', 0}};
            }
            return ScriptedReply{};
        };
    }

    TransferReport Run(bool isRead, int mask) { return RunDeviceTransfer(channel, clock, {isRead, mask}, observer); }

    std::vector<Bytes> PacketsAfterLastTask() const {
        std::vector<Bytes> closing;
        // Walks back from the last packet while its third byte is 0xF3 or above, and stops at the
        // first packet of a part. Inserting at the front restores the order of sending. Packets
        // must have at least three bytes.
        for (auto it = library.sent.rbegin(); it != library.sent.rend() && it->packet[2] >= 0xF3; ++it) {
            closing.insert(closing.begin(), it->packet);
        }
        return closing;
    }

    ScriptedLibrary library;
    ManualClock clock;
    RecordingProgress progress;
    RecordingObserver observer;
    std::unique_ptr<CDevConfig> image = NewImage(MODEL_ROWAN_USB);
    // Declared last because it is built from the library and the clock. It is also destroyed
    // first, before the image it points to.
    CPOSDevice channel{library, clock};
};

TEST_F(TransferSequenceTest, OpenTriesThreeTimesThreeHundredMillisecondsApart) {
    // Two failures are queued, so the third attempt falls back to initResult and succeeds after
    // two waits.
    library.initResults = {DR_BUSY, DR_NOT_FOUND};
    OpenOutcome outcome = OpenDeviceForTransfer(channel, clock);
    EXPECT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.firmwareVersion, u"F/W Version: V1 ");
    EXPECT_EQ(clock.Sleeps(), (std::vector<Clock::Duration>{milliseconds(300), milliseconds(300)}));

    // Now all three attempts fail and the last queued result is reported. The clock still holds
    // the two waits of the first opening, hence four below.
    library.initResults = {DR_BUSY, DR_BUSY, DR_NOT_FOUND};
    outcome = OpenDeviceForTransfer(channel, clock);
    EXPECT_FALSE(outcome.opened);
    EXPECT_EQ(outcome.lastResult, DR_NOT_FOUND);
    EXPECT_EQ(clock.Sleeps().size(), 4u);  // no wait after the third attempt
}

TEST_F(TransferSequenceTest, WriteOfAllPartsRunsInOrderAndFinishes) {
    const TransferReport report = Run(false, PART_MASK_ALL);
    EXPECT_EQ(report.outcome, TransferOutcome::Succeeded);
    EXPECT_EQ(observer.version, u"F/W Version: V1 ");
    EXPECT_EQ(observer.tasks, (std::vector<int>{TASK_WRITE_KEYBOARD, TASK_WRITE_MSR, TASK_WRITE_KEYLOCK}));
    EXPECT_EQ(observer.done, (std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {2, false}}));
    EXPECT_TRUE(observer.allDone);
    EXPECT_EQ(
        PacketsAfterLastTask(),
        (std::vector<Bytes>{{0xE4, 0x80, 0xF4, 0, 0, 0}, {0xE4, 0x80, 0xF3, 0, 0, 0}, {0xE4, 0x80, 0xF4, 0, 0, 0}}));
    EXPECT_EQ(library.unloads.size(), 1u);
    EXPECT_EQ(library.properties, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 1}, {1, 0}}));
    EXPECT_EQ(library.CountSent({0xE4, 0x80, 0xFC}), 1);  // layout 2 of the catalogue model
}

TEST_F(TransferSequenceTest, ReadOfTheKeyboardOnlyClosesWithTheLayoutCommand) {
    image->Data().msrLayout = MSR_LAYOUT_1;
    EXPECT_EQ(Run(true, 1 << PART_KEYBOARD).outcome, TransferOutcome::Succeeded);
    EXPECT_EQ(observer.tasks, std::vector<int>{TASK_READ_KEYBOARD});
    EXPECT_EQ(observer.done, (std::vector<std::pair<int, bool>>{{0, true}}));
    // With layout 1 the second byte is 0x70; the write of all parts above, with layout 2, closes
    // with 0x80.
    EXPECT_EQ(library.sent.back().packet, (Bytes{0xE4, 0x70, 0xF4, 0, 0, 0}));
    EXPECT_EQ(library.CountSent({0xE4, 0x80, 0xF3}), 0);
}

TEST_F(TransferSequenceTest, MsrOfLayoutOneIsWrittenWithLayoutOne) {
    image->Data().msrLayout = MSR_LAYOUT_1;
    EXPECT_EQ(Run(false, 1 << PART_MSR).outcome, TransferOutcome::Succeeded);
    // Layout 1 has its own command, and the 0xFC packet seen with layout 2 must not be sent as
    // well.
    EXPECT_EQ(library.CountSent({0xE4, 0x70, 0x04, 0x01}), 1);
    EXPECT_EQ(library.CountSent({0xE4, 0x80, 0xFC}), 0);
}

TEST_F(TransferSequenceTest, FailedPartStopsTheRestWithoutClosingCommands) {
    // The keyboard part is done by then, so exactly one part is reported and the keylock task is
    // never started.
    observer.failingTask = TASK_WRITE_MSR;
    const TransferReport report = Run(false, PART_MASK_ALL);
    EXPECT_EQ(report.outcome, TransferOutcome::PartFailed);
    EXPECT_EQ(report.failedPart, PART_MSR);
    EXPECT_EQ(observer.tasks, (std::vector<int>{TASK_WRITE_KEYBOARD, TASK_WRITE_MSR}));
    EXPECT_EQ(observer.done.size(), 1u);
    EXPECT_FALSE(observer.allDone);
    EXPECT_EQ(library.CountSent({0xE4, 0x80, 0xF3}), 0);
    EXPECT_EQ(library.CountSent({0xE4, 0x80, 0xF4}), 0);
    // The closing commands are skipped, but the library is still unloaded once.
    EXPECT_EQ(library.unloads.size(), 1u);
}

TEST_F(TransferSequenceTest, CancelledPartEndsAsCancelled) {
    // The task both requests the cancellation and returns a failure; the request decides the
    // outcome.
    observer.cancelTask = TASK_READ_MSR;
    EXPECT_EQ(Run(true, PART_MASK_ALL).outcome, TransferOutcome::Cancelled);
    EXPECT_EQ(library.unloads.size(), 1u);
}

// Only a write asks, once, after the version came and before any packet
// of a part; turned down, it sends nothing more and still closes.
TEST_F(TransferSequenceTest, WriteTurnedDownAfterTheVersionSendsNothing) {
    struct Case {
        const char* name;
        bool isRead;
        bool verify;
        bool accept;
        TransferOutcome outcome;
        std::size_t asked;
    };
    const Case cases[] = {
        {"write declined", false, false, false, TransferOutcome::Declined, 1},
        // The scripted keyboard keeps nothing, so the read-back differs; its
        // session does not ask again.
        {"write accepted, verified", false, true, true, TransferOutcome::VerifyFailed, 1},
        {"read", true, false, false, TransferOutcome::Succeeded, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture. Without clearing, the unload count and the list of
        // questions would include the earlier cases.
        library.sent.clear();
        library.unloads.clear();
        observer.tasks.clear();
        observer.askedWith.clear();
        observer.acceptWrite = c.accept;
        const TransferReport report = RunDeviceTransfer(channel, clock, {c.isRead, PART_MASK_ALL, c.verify}, observer);
        EXPECT_EQ(report.outcome, c.outcome);
        ASSERT_EQ(observer.askedWith.size(), c.asked);
        if (c.asked != 0) {
            EXPECT_EQ(observer.askedWith[0], u"F/W Version: V1 ");
        }
        // The checks below hold only for a declined write; the other two cases run their tasks.
        if (c.outcome != TransferOutcome::Declined) continue;
        EXPECT_TRUE(observer.tasks.empty());
        ASSERT_FALSE(library.sent.empty());
        EXPECT_EQ(library.sent.back().packet[1], 0x70);  // the version request was the last packet
        EXPECT_EQ(library.sent.back().packet[2], 0x02);
        EXPECT_EQ(library.unloads.size(), 1u);
    }
}

TEST_F(TransferSequenceTest, DeviceWithoutVersionTextIsNotUsed) {
    // With no reply function each packet succeeds with no answer bytes: the device opens but gives
    // no version text.
    library.reply = {};
    const TransferReport report = Run(false, PART_MASK_ALL);
    EXPECT_EQ(report.outcome, TransferOutcome::NoFirmwareVersion);
    EXPECT_TRUE(observer.tasks.empty());
    EXPECT_EQ(library.unloads.size(), 1u);
}

TEST_F(TransferSequenceTest, OpenFailureStillCloses) {
    // This is the lasting result, not the queue, so all three attempts fail. The unload is
    // expected even though no opening succeeded.
    library.initResult = DR_NOT_FOUND;
    const TransferReport report = Run(false, PART_MASK_ALL);
    EXPECT_EQ(report.outcome, TransferOutcome::OpenFailed);
    EXPECT_EQ(report.open.lastResult, DR_NOT_FOUND);
    EXPECT_EQ(library.inits.size(), 3u);
    EXPECT_EQ(library.unloads.size(), 1u);
}

TEST_F(TransferSequenceTest, AvailablePartsFollowTheModel) {
    // Bits 0, 1 and 2 stand for keyboard, MSR and keylock, so a model with all three gives 1 + 2 +
    // 4 = 7.
    EXPECT_EQ(AvailablePartMask(*image), 7);
    EXPECT_EQ(AvailablePartMask(*NewImage(MODEL_ALDER_USB)), 1 << PART_MSR);
}

// The device must confirm every closing step; the first refusal fails the
// transfer with its result, and the device is still closed once.
TEST_F(TransferSequenceTest, RefusedClosingStepFailsTheTransfer) {
    struct Case {
        const char* name;
        bool isRead;
        int failingCloseCommand;  // which 80 F3/80 F4 of the closing fails (1-based), 0 none
        DeviceResult unloadResult;
        TransferStep step;
        DeviceResult result;
    };
    const Case cases[] = {
        {"closing command of a write", false, 1, DR_SUCCESS, TransferStep::FinishSession, DR_TIMEOUT},
        {"post-write command", false, 2, DR_SUCCESS, TransferStep::FinishWrite, DR_TIMEOUT},
        {"close after the post-write command", false, 3, DR_SUCCESS, TransferStep::FinishWrite, DR_TIMEOUT},
        {"closing command of a read", true, 1, DR_SUCCESS, TransferStep::FinishSession, DR_TIMEOUT},
        {"library close of a write", false, 0, DR_FAILED, TransferStep::Close, DR_FAILED},
        {"library close of a read", true, 0, DR_NOT_READY, TransferStep::Close, DR_NOT_READY},
        {"closing command wins over the library close", false, 1, DR_FAILED, TransferStep::FinishSession, DR_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.sent.clear();
        library.unloads.clear();
        library.unloadResult = c.unloadResult;
        auto closingCommands = std::make_shared<int>(0);
        library.reply = [c, closingCommands](const Bytes& packet, int) {
            if (packet.size() == 6 && packet[1] == 0x70 && packet[2] == 0x02) {
                return ScriptedReply{DR_SUCCESS, {'Q', '=', 'v', '1', 0}};
            }
            if (packet.size() == 6 && (packet[2] == 0xF3 || packet[2] == 0xF4) &&
                ++*closingCommands == c.failingCloseCommand) {
                return ScriptedReply{DR_TIMEOUT, {}};
            }
            return ScriptedReply{};
        };
        const TransferReport report = Run(c.isRead, 1 << PART_MSR);
        EXPECT_EQ(report.outcome, TransferOutcome::ClosingFailed);
        EXPECT_EQ(report.failedStep, c.step);
        EXPECT_EQ(report.deviceResult, c.result);
        EXPECT_EQ(library.unloads.size(), 1u);
    }
}

TEST_F(TransferSequenceTest, RefusedTransferPropertyFailsThePart) {
    struct Case {
        const char* name;
        int refusedValue;
        std::vector<int> tasks;
        std::vector<std::pair<int, int>> properties;
    };
    // The keyboard task is listed even when setting the property is refused, because the observer
    // notes it before the base class runs it. A refused set is not followed by a clear, so only
    // one property call is recorded.
    const Case cases[] = {
        // The simulated device saves its state when the property is cleared.
        {"clearing", 0, {TASK_WRITE_KEYBOARD}, {{1, 1}, {1, 0}}},
        // No transfer starts without the property.
        {"setting", 1, {TASK_WRITE_KEYBOARD}, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library.properties.clear();
        library.sent.clear();
        // Refuses one of the two values: 0 fails the clearing after the packets, 1 fails the
        // setting before them.
        library.propertyReply = [&](int, int value) { return value == c.refusedValue ? DR_FAILED : DR_SUCCESS; };
        observer.tasks.clear();
        const TransferReport report = Run(false, PART_MASK_ALL);
        EXPECT_EQ(report.outcome, TransferOutcome::PartFailed);
        EXPECT_EQ(report.failedPart, PART_KEYBOARD);
        EXPECT_EQ(report.failedStep, TransferStep::TransferProperty);
        EXPECT_EQ(report.deviceResult, DR_FAILED);
        EXPECT_EQ(observer.tasks, c.tasks);
        EXPECT_EQ(library.properties, c.properties);
        EXPECT_EQ(library.CountSent({0xE4, 0x80, 0xF3}), 0);
    }
    // The list is not cleared between the cases, so this covers both.
    EXPECT_TRUE(observer.done.empty());
}

// A read fills a scratch copy; a part reaches the image only whole, before
// the caller hears of it, and a failed part leaves the image's part as it was.
TEST_F(TransferSequenceTest, ReadCommitsOnlyThePartsThatArrivedWhole) {
    // Plants one value in the keyboard part and two in the MSR part, to show which part the read
    // replaced. The modified flag is reset so that only the read can set it.
    image->Data().keys[0][5].record.codes[0] = 0x41;
    image->Data().tracks[1].prefixBlock[3] = 0x77;
    image->Data().tracks[2].readLength = 40;
    image->modified = false;
    library.reply = [](const Bytes& packet, int) {
        if (packet.size() == 6 && packet[1] == 0x70 && packet[2] == 0x02) {
            return ScriptedReply{DR_SUCCESS, {'Q', '=', 'v', '1', 0}};
        }
        // The prefix of track 3 cannot be read.
        if (packet.size() == 6 && packet[1] == 0x80 && packet[2] == 0x81 && packet[3] == 0x9E && packet[4] == 0xC0) {
            return ScriptedReply{DR_TIMEOUT, {}};
        }
        return ScriptedReply{};
    };
    std::vector<std::uint8_t> keyCodeAtPartDone;
    // Looks at the image at the moment the part is reported. A commit made after the callback
    // would still show 0x41 here.
    observer.onPartDone = [&](int) { keyCodeAtPartDone.push_back(image->Data().keys[0][5].record.codes[0]); };

    const TransferReport report = Run(true, PART_MASK_ALL);
    EXPECT_EQ(report.outcome, TransferOutcome::PartFailed);
    EXPECT_EQ(report.failedPart, PART_MSR);
    EXPECT_EQ(observer.tasks, (std::vector<int>{TASK_READ_KEYBOARD, TASK_READ_MSR}));
    // The tasks worked on another image than the caller's, and the channel must be given the
    // caller's back even after a failure.
    for (const CDevConfig* seen : observer.taskImages) EXPECT_NE(seen, image.get());
    EXPECT_EQ(channel.config, image.get());
    // The keyboard part came whole from an erased device: the image has it.
    EXPECT_EQ(keyCodeAtPartDone, std::vector<std::uint8_t>{0});
    EXPECT_EQ(image->Data().keys[0][5].record.codes[0], 0);
    EXPECT_TRUE(image->modified);
    // The MSR part is as it was.
    EXPECT_EQ(image->Data().tracks[1].prefixBlock[3], 0x77);
    // Track index 2 is the one whose prefix failed, while index 1 is another track. Checking both
    // shows that no track was committed by itself.
    EXPECT_EQ(image->Data().tracks[2].readLength, 40);
}

TEST_F(TransferSequenceTest, CancelledReadLeavesThePartAsItWas) {
    // A value the read would replace with 0 if the cancelled part were committed, as the scripted
    // device answers without data.
    image->Data().keylocks[1][2].record.codes[0] = 0x33;
    // The read has cleared its part (of the scratch copy) before it sees the request.
    progress.onPosition = [this](int position) {
        // Requests the cancellation in the middle of the part, from inside the progress call.
        if (position == 3) channel.cancelRequested = true;
    };
    EXPECT_EQ(Run(true, 1 << PART_KEYLOCK).outcome, TransferOutcome::Cancelled);
    EXPECT_EQ(image->Data().keylocks[1][2].record.codes[0], 0x33);
    EXPECT_TRUE(observer.done.empty());
}

// A write of no part that must still set the key-name language: the
// language command between the transfer property, then the closing command
// without the post-write commands, as no memory was written.
TEST_F(TransferSequenceTest, LanguageAloneIsOneTaskBeforeTheClosingCommands) {
    image->Data().keyNameLanguage = 3;
    TransferRequest request{false, 0};
    request.sendLanguage = true;
    const TransferReport report = RunDeviceTransfer(channel, clock, request, observer);
    EXPECT_EQ(report.outcome, TransferOutcome::Succeeded);
    EXPECT_EQ(observer.tasks, std::vector<int>{TASK_WRITE_LANGUAGE});
    EXPECT_EQ(library.properties, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
    EXPECT_EQ(library.CountSent({0xE4, 0xA0, 0x01, 0x03}), 1);
    EXPECT_EQ(PacketsAfterLastTask(), (std::vector<Bytes>{{0xE4, 0x80, 0xF4, 0, 0, 0}}));

    observer.tasks.clear();
    observer.failingTask = TASK_WRITE_LANGUAGE;
    const TransferReport failed = RunDeviceTransfer(channel, clock, request, observer);
    EXPECT_EQ(failed.outcome, TransferOutcome::PartFailed);
    EXPECT_EQ(failed.failedPart, -1);
    EXPECT_EQ(failed.failedStep, TransferStep::Language);
}

TEST_F(TransferSequenceTest, UnknownTaskFailsBetweenTheTransferProperty) {
    EXPECT_FALSE(RunTransferTask(channel, 7).transferred);
    EXPECT_EQ(library.properties, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
}

}  // namespace
}  // namespace korvel::test
