/*
 * Checks that SIGTERM and SIGINT sent to this process reach the TerminationSignals callback only
 * once the event loop runs, and that a signal raised after Install but before any listener exists
 * is kept and handed to the first listener made.
 */
#include "WaitUntil.h"
#include "platform/TerminationSignals.h"

#include <csignal>
#include <gmock/gmock.h>
#include <unistd.h>

namespace {

// The signals arrive as calls on the event loop; the process lives on.
TEST(TerminationSignals, ComeThroughTheEventLoopNotTheHandler) {
    std::vector<int> heard;
    TerminationSignals listener([&](int signal) { heard.push_back(signal); });
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_EQ(::kill(::getpid(), SIGINT), 0);
    EXPECT_TRUE(heard.empty()) << "nothing happens before the event loop runs";
    EXPECT_TRUE(WaitUntil([&] { return heard.size() == 2; }));
    EXPECT_THAT(heard, ::testing::UnorderedElementsAre(SIGTERM, SIGINT));
}

TEST(TerminationSignals, ASignalBeforeAnyoneListensWaitsForTheListener) {
    // Install comes first, so SIGTERM is caught instead of ending the test process by its default
    // action.
    ASSERT_TRUE(TerminationSignals::Install());
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    std::vector<int> heard;
    TerminationSignals listener([&](int signal) { heard.push_back(signal); });
    EXPECT_TRUE(WaitUntil([&] { return !heard.empty(); }));
    EXPECT_THAT(heard, ::testing::ElementsAre(SIGTERM));
}

} // namespace
