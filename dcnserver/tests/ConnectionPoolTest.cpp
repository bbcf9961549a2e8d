#include "ConnectionPool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DcnDispatch.h"
#include "FakeConnection.h"

namespace korvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// A pool with three clients a, b, c, accepted in that order.
class ConnectionPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a", "b", "c"}) clients_.push_back(AddClient(name));
    }

    FakeConnection* AddClient(const char* name) {
        // The downcast holds because Add returns the very object it was given. The pool owns it
        // from here on.
        return static_cast<FakeConnection*>(pool_.Add(std::make_unique<FakeConnection>(name, transcript_)));
    }

    // Declared before pool_ and so destroyed after it: deletions at teardown are still recorded in
    // a live transcript.
    Transcript transcript_;
    CConnectionPool pool_;
    // Not owning: an entry dangles once the pool has removed that client.
    std::vector<FakeConnection*> clients_;
};

TEST(ConnectionPool, EmptyPoolBroadcastsNothingAndRemovesNothing) {
    Transcript transcript;
    CConnectionPool pool;
    pool.Broadcast(DCN_DEVICE_ARRIVED);
    FakeConnection stranger("stranger", transcript);
    // `stranger` lives on the stack, so the pool must refuse it without trying to delete it.
    EXPECT_FALSE(pool.Remove(&stranger));
    EXPECT_FALSE(pool.Remove(nullptr));
    EXPECT_EQ(pool.Add(nullptr), nullptr);
    EXPECT_EQ(pool.Count(), 0u);
    EXPECT_THAT(transcript.sends, IsEmpty());
}

TEST_F(ConnectionPoolTest, BroadcastReachesEveryClientOnceInAcceptanceOrder) {
    pool_.Broadcast(DCN_DEVICE_ARRIVED);
    EXPECT_THAT(transcript_.sends, ElementsAre(Pair("a", "[DCN_COMMAND::5@3]"), Pair("b", "[DCN_COMMAND::5@3]"),
                                               Pair("c", "[DCN_COMMAND::5@3]")));
}

TEST_F(ConnectionPoolTest, BroadcastGoesOnPastAFailingSend) {
    clients_[0]->Break();
    pool_.Broadcast(DCN_SERVER_STOPPING);
    // The failed attempt is recorded as well, so three entries mean that no client was skipped.
    EXPECT_EQ(transcript_.sends.size(), 3u);
    EXPECT_THAT(transcript_.sends.back(), Pair("c", "[DCN_COMMAND::5@2]"));
}

TEST_F(ConnectionPoolTest, RemovingTheMiddleClientDeletesItAndKeepsTheOrder) {
    EXPECT_TRUE(pool_.Remove(clients_[1]));
    EXPECT_EQ(pool_.Count(), 2u);
    EXPECT_THAT(transcript_.deleted, ElementsAre("b"));

    pool_.Broadcast(DCN_DEVICE_REMOVED);
    EXPECT_THAT(transcript_.sends, ElementsAre(Pair("a", "[DCN_COMMAND::5@4]"), Pair("c", "[DCN_COMMAND::5@4]")));
}

TEST_F(ConnectionPoolTest, SweepRemovesOnlyBrokenClients) {
    clients_[0]->Break();
    clients_[2]->Break();
    pool_.Sweep();
    EXPECT_EQ(pool_.Count(), 1u);
    // std::list::remove_if does not promise the order in which elements are destroyed, so only the
    // set is compared.
    EXPECT_THAT(transcript_.deleted, UnorderedElementsAre("a", "c"));
    // The old pointer still finds b, which shows that the sweep left its entry alone.
    EXPECT_TRUE(pool_.Remove(clients_[1]));
}

TEST_F(ConnectionPoolTest, ClearAndDestructionDeleteEveryClient) {
    pool_.Clear();
    EXPECT_EQ(pool_.Count(), 0u);
    EXPECT_THAT(transcript_.deleted, ElementsAre("a", "b", "c"));

    {
        // The inner scope ends the pool without a call to Clear, so the deletion of d comes from
        // the destructor.
        CConnectionPool pool;
        pool.Add(std::make_unique<FakeConnection>("d", transcript_));
    }
    EXPECT_EQ(transcript_.deleted.back(), "d");
}

// One row: the command that b sends, the expected outcome, the exact sends in order, and how many
// of the three clients remain.
struct DispatchCase {
    DcnCommand command;
    DcnOutcome outcome;
    std::vector<std::pair<std::string, std::string>> sends;
    std::size_t clientsLeft;
};

// WithParamInterface adds the parameter to an existing fixture; TestWithParam would bring in a
// second Test base.
class DispatchDcnCommandTest : public ConnectionPoolTest, public ::testing::WithParamInterface<DispatchCase> {};

// Client b sends the command.
TEST_P(DispatchDcnCommandTest, AnswersOnlyTheSenderOrNotifiesAll) {
    const DispatchCase& expected = GetParam();
    // After a DCN_LEAVE row clients_[1] is deleted, so the checks below use only the transcript
    // and the count.
    EXPECT_EQ(DispatchDcnCommand(expected.command, *clients_[1], pool_), expected.outcome);
    EXPECT_EQ(transcript_.sends, expected.sends);
    EXPECT_EQ(pool_.Count(), expected.clientsLeft);
}

using Sends = std::vector<std::pair<std::string, std::string>>;

INSTANTIATE_TEST_SUITE_P(
    Commands, DispatchDcnCommandTest,
    ::testing::Values(DispatchCase{{DCN_REQUEST, 9}, DcnOutcome::Answered, Sends{{"b", "[DCN_COMMAND::2@0]"}}, 3},
                      DispatchCase{{DCN_LEAVE, 7}, DcnOutcome::Left, Sends{{"b", "[DCN_COMMAND::4@0]"}}, 2},
                      DispatchCase{
                          {DCN_STOP_SERVER, 0},
                          DcnOutcome::StopServer,
                          Sends{{"a", "[DCN_COMMAND::5@2]"}, {"b", "[DCN_COMMAND::5@2]"}, {"c", "[DCN_COMMAND::5@2]"}},
                          3},
                      DispatchCase{{DCN_REQUEST_ANSWER, 0}, DcnOutcome::Unsupported, Sends{}, 3},
                      DispatchCase{{DCN_LEAVE_ANSWER, 0}, DcnOutcome::Unsupported, Sends{}, 3},
                      DispatchCase{{DCN_NOTIFY, 1}, DcnOutcome::Unsupported, Sends{}, 3},
                      DispatchCase{{DCN_RESERVED, 0}, DcnOutcome::Unsupported, Sends{}, 3},
                      DispatchCase{{0, 0}, DcnOutcome::Unknown, Sends{}, 3},
                      DispatchCase{{9, 1}, DcnOutcome::Unknown, Sends{}, 3},
                      DispatchCase{{-1, 0}, DcnOutcome::Unknown, Sends{}, 3}));

TEST_F(ConnectionPoolTest, ALeavingClientGetsNoLaterNotification) {
    DispatchDcnCommand({DCN_LEAVE, 0}, *clients_[0], pool_);
    // a has had its answer and is gone, so only b and c may appear after it in the transcript.
    pool_.Broadcast(DCN_DEVNODES_CHANGED);
    EXPECT_THAT(transcript_.sends, ElementsAre(Pair("a", "[DCN_COMMAND::4@0]"), Pair("b", "[DCN_COMMAND::5@1]"),
                                               Pair("c", "[DCN_COMMAND::5@1]")));
}

}  // namespace
}  // namespace korvel
