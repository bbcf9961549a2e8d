#include "KeyEventScript.h"

#include <gtest/gtest.h>

namespace korvel::sim {
namespace {

TEST(KeyEventScriptTest, ReadsMakeBreakAndExtendedEvents) {
    std::vector<KeyEvent> events;
    ASSERT_TRUE(ParseKeyEvents(" 1E,-1e  E048 -e048 ", events));
    EXPECT_EQ(events, (std::vector<KeyEvent>{
                          {0x1E, false, false}, {0x1E, true, false}, {0x48, false, true}, {0x48, true, true}}));
    ASSERT_TRUE(ParseKeyEvents("", events));
    EXPECT_TRUE(events.empty());
}

TEST(KeyEventScriptTest, RefusesAnythingElseAndKeepsTheList) {
    // Starts with one event, so a refusal that emptied the list or added to it would change the
    // size. "1E -" matters most here: its valid first event must not be kept.
    std::vector<KeyEvent> events{{0x02, false, false}};
    for (const char* bad : {"1", "123", "G1", "--1E", "E01", "1E -", "0x1E"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseKeyEvents(bad, events));
        EXPECT_EQ(events.size(), 1u);
    }
}

}  // namespace
}  // namespace korvel::sim
