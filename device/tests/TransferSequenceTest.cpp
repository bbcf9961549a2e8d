#include <gtest/gtest.h>

#include "CPOSDevice.h"
#include "DeviceTransfer.h"
#include "ManualClock.h"
#include "ScriptedLibrary.h"
#include "TestImages.h"

namespace korvel::test {
namespace {

using std::chrono::milliseconds;

class RecordingObserver final : public TransferObserver {
public:
    void FirmwareVersionRead(std::u16string_view version) override { this->version = version; }
    void PartDone(int part, bool isRead) override { done.emplace_back(part, isRead); }
    void AllPartsDone() override { allDone = true; }
    bool RunTask(CPOSDevice& channel, int task) override {
        tasks.push_back(task);
        if (task == cancelTask) channel.cancelRequested = true;
        return task != failingTask && task != cancelTask && TransferObserver::RunTask(channel, task);
    }

    std::u16string version;
    std::vector<std::pair<int, bool>> done;
    std::vector<int> tasks;
    bool allDone = false;
    int failingTask = -1;
    int cancelTask = -1;
};

class TransferSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        channel.Attach(image.get());
        channel.progressWindow = &progress;
        library.reply = [](const Bytes& packet, int) {
            if (packet.size() == 6 && packet[1] == 0x70 && packet[2] == 0x02) {
                return ScriptedReply{DR_SUCCESS, {'Q', '=', 'v', '1', 0}};
            }
            return ScriptedReply{};
        };
    }

    TransferReport Run(bool isRead, int mask) { return RunDeviceTransfer(channel, clock, isRead, mask, observer); }

    std::vector<Bytes> PacketsAfterLastTask() const {
        std::vector<Bytes> closing;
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
    CPOSDevice channel{library, clock};
};

TEST_F(TransferSequenceTest, OpenTriesThreeTimesThreeHundredMillisecondsApart) {
    library.initResults = {DR_BUSY, DR_NOT_FOUND};
    OpenOutcome outcome = OpenDeviceForTransfer(channel, clock);
    EXPECT_TRUE(outcome.opened);
    EXPECT_EQ(outcome.firmwareVersion, u"F/W Version: V1 ");
    EXPECT_EQ(clock.Sleeps(), (std::vector<Clock::Duration>{milliseconds(300), milliseconds(300)}));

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
    EXPECT_EQ(PacketsAfterLastTask(), (std::vector<Bytes>{{0xE4, 0x80, 0xF4, 0, 0, 0},
                                                           {0xE4, 0x80, 0xF3, 0, 0, 0},
                                                           {0xE4, 0x80, 0xF4, 0, 0, 0}}));
    EXPECT_EQ(library.unloads.size(), 1u);
    EXPECT_EQ(library.properties, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 1}, {1, 0}}));
    EXPECT_EQ(library.CountSent({0xE4, 0x80, 0xFC}), 1);  // layout 2 of the catalogue model
}

TEST_F(TransferSequenceTest, ReadOfTheKeyboardOnlyClosesWithTheLayoutCommand) {
    image->Data().msrLayout = MSR_LAYOUT_1;
    EXPECT_EQ(Run(true, 1 << PART_KEYBOARD).outcome, TransferOutcome::Succeeded);
    EXPECT_EQ(observer.tasks, std::vector<int>{TASK_READ_KEYBOARD});
    EXPECT_EQ(observer.done, (std::vector<std::pair<int, bool>>{{0, true}}));
    EXPECT_EQ(library.sent.back().packet, (Bytes{0xE4, 0x70, 0xF4, 0, 0, 0}));
    EXPECT_EQ(library.CountSent({0xE4, 0x80, 0xF3}), 0);
}

TEST_F(TransferSequenceTest, MsrOfLayoutOneIsWrittenWithLayoutOne) {
    image->Data().msrLayout = MSR_LAYOUT_1;
    EXPECT_EQ(Run(false, 1 << PART_MSR).outcome, TransferOutcome::Succeeded);
    EXPECT_EQ(library.CountSent({0xE4, 0x70, 0x04, 0x01}), 1);
    EXPECT_EQ(library.CountSent({0xE4, 0x80, 0xFC}), 0);
}

TEST_F(TransferSequenceTest, FailedPartStopsTheRestWithoutClosingCommands) {
    observer.failingTask = TASK_WRITE_MSR;
    const TransferReport report = Run(false, PART_MASK_ALL);
    EXPECT_EQ(report.outcome, TransferOutcome::PartFailed);
    EXPECT_EQ(report.failedPart, PART_MSR);
    EXPECT_EQ(observer.tasks, (std::vector<int>{TASK_WRITE_KEYBOARD, TASK_WRITE_MSR}));
    EXPECT_EQ(observer.done.size(), 1u);
    EXPECT_FALSE(observer.allDone);
    EXPECT_EQ(library.CountSent({0xE4, 0x80, 0xF3}), 0);
    EXPECT_EQ(library.CountSent({0xE4, 0x80, 0xF4}), 0);
    EXPECT_EQ(library.unloads.size(), 1u);
}

TEST_F(TransferSequenceTest, CancelledPartEndsAsCancelled) {
    observer.cancelTask = TASK_READ_MSR;
    EXPECT_EQ(Run(true, PART_MASK_ALL).outcome, TransferOutcome::Cancelled);
    EXPECT_EQ(library.unloads.size(), 1u);
}

TEST_F(TransferSequenceTest, DeviceWithoutVersionTextIsNotUsed) {
    library.reply = {};
    const TransferReport report = Run(false, PART_MASK_ALL);
    EXPECT_EQ(report.outcome, TransferOutcome::NoFirmwareVersion);
    EXPECT_TRUE(observer.tasks.empty());
    EXPECT_EQ(library.unloads.size(), 1u);
}

TEST_F(TransferSequenceTest, OpenFailureStillCloses) {
    library.initResult = DR_NOT_FOUND;
    const TransferReport report = Run(false, PART_MASK_ALL);
    EXPECT_EQ(report.outcome, TransferOutcome::OpenFailed);
    EXPECT_EQ(report.open.lastResult, DR_NOT_FOUND);
    EXPECT_EQ(library.inits.size(), 3u);
    EXPECT_EQ(library.unloads.size(), 1u);
}

TEST_F(TransferSequenceTest, AvailablePartsFollowTheModel) {
    EXPECT_EQ(AvailablePartMask(*image), 7);
    EXPECT_EQ(AvailablePartMask(*NewImage(MODEL_ALDER_USB)), 1 << PART_MSR);
}

TEST_F(TransferSequenceTest, UnknownTaskFailsBetweenTheTransferProperty) {
    EXPECT_FALSE(RunTransferTask(channel, 6));
    EXPECT_EQ(library.properties, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
}

}  // namespace
}  // namespace korvel::test
