// The transfer dialog's decisions: progress, the parts a command sends, the
// controls of each state.
#include "DeviceIOLogic.h"

#include <gtest/gtest.h>

#include <optional>

namespace korvel::editor {
namespace {

// The percentage is held to 0 to 100 while the position is passed through: 12 of 9 gives 100 at
// position 12, and -5 gives 0 at -5. Only -1 moves the position, to the upper end 9.
TEST(TransferDialogLogic, ProgressPercentAndRange) {
    struct Case {
        int position, upper;
        std::optional<int> percent, shownPosition;
    };
    const Case cases[] = {
        {5, 0, std::nullopt, std::nullopt},  // no range yet
        {0, 9, 0, 0},
        {3, 9, 33, 3},
        {-1, 9, 100, 9},  // complete
        {12, 9, 100, 12},
        {-5, 9, 0, -5},
    };
    for (const Case& c : cases) {
        const auto shown = ProgressFor(c.position, c.upper);
        ASSERT_EQ(shown.has_value(), c.percent.has_value()) << c.position;
        if (!shown) continue;
        EXPECT_EQ(shown->percent, *c.percent) << c.position;
        EXPECT_EQ(shown->position, *c.shownPosition) << c.position;
    }
    // Without a positive upper end, 100 is added to the position: 5 + 100 is 105.
    EXPECT_EQ(ProgressUpperFor(5, 0), 105);
    EXPECT_EQ(ProgressUpperFor(5, -3), 105);
    EXPECT_EQ(ProgressUpperFor(0, 448), 448);
}

TEST(TransferDialogLogic, PartMaskOfTheCommands) {
    // Tone has no part of its own, yet true selects all parts: 1 | 2 | 4 is 7.
    EXPECT_EQ(TransferPartMask(true, PageKind::Tone), 7);
    EXPECT_EQ(TransferPartMask(false, PageKind::Keyboard), 1);
    EXPECT_EQ(TransferPartMask(false, PageKind::Msr), 2);
    EXPECT_EQ(TransferPartMask(false, PageKind::Keylock), 4);
    EXPECT_EQ(TransferPartMask(false, PageKind::Tone), 0);
    EXPECT_EQ(TransferPartMask(false, PageKind::None), 0);
}

TEST(TransferDialogLogic, EveryFailureButTheUsersOwnStopIsLogged) {
    const auto report = [](TransferOutcome outcome) {
        TransferReport r;
        r.outcome = outcome;
        return r;
    };
    for (const TransferOutcome outcome :
         {TransferOutcome::Succeeded, TransferOutcome::Declined, TransferOutcome::Cancelled}) {
        EXPECT_FALSE(PlanTransferFailureLog(report(outcome)).has_value()) << static_cast<int>(outcome);
    }

    TransferReport open = report(TransferOutcome::OpenFailed);
    open.open.lastResult = DR_NOT_FOUND;
    const auto openLog = PlanTransferFailureLog(open);
    ASSERT_TRUE(openLog.has_value());
    EXPECT_EQ(openLog->part, -1);
    EXPECT_EQ(openLog->result, DR_NOT_FOUND);

    EXPECT_TRUE(PlanTransferFailureLog(report(TransferOutcome::NoFirmwareVersion))->noFirmwareVersion);

    // The part's own transfer gives no device code; a refused property does.
    TransferReport part = report(TransferOutcome::PartFailed);
    part.failedPart = 2;
    part.failedStep = TransferStep::Part;
    const auto partLog = PlanTransferFailureLog(part);
    EXPECT_EQ(partLog->part, 2);
    EXPECT_TRUE(partLog->step.empty());
    EXPECT_EQ(partLog->result, DR_SUCCESS);
    part.failedStep = TransferStep::TransferProperty;
    part.deviceResult = DR_TIMEOUT;
    const auto propertyLog = PlanTransferFailureLog(part);
    EXPECT_EQ(propertyLog->step, "the transfer property");
    EXPECT_EQ(propertyLog->result, DR_TIMEOUT);

    TransferReport closing = report(TransferOutcome::ClosingFailed);
    closing.failedStep = TransferStep::FinishWrite;
    closing.deviceResult = DR_TIMEOUT;
    const auto closingLog = PlanTransferFailureLog(closing);
    EXPECT_EQ(closingLog->part, -1);
    EXPECT_EQ(closingLog->step, "the post-write commands");

    TransferReport verify = report(TransferOutcome::VerifyFailed);
    verify.differences = {"key 3 of layer 1", "key 4 of layer 1"};
    EXPECT_EQ(PlanTransferFailureLog(verify)->firstDifference, "key 3 of layer 1");
}

TEST(TransferDialogLogic, CancelRequestedChangesNoControl) {
    // An empty plan means the controls stay as they are.
    EXPECT_FALSE(PlanTransferControls(TransferState::CancelRequested, true, {}).has_value());
}

}  // namespace
}  // namespace korvel::editor
