#include "platform/BootClock.h"
#include "platform/ElapsedTicks.h"

#include <gmock/gmock.h>

namespace {

// A boot clock that stands still until the test moves it.
struct FakeBootClock : IBootClock {
    int64_t NowMs() const override { return now; }
    int64_t now = 5'000'000;
};

struct TickCase {
    const char* name;
    // Before each timer message, the real time that passed (ms); a negative
    // value restarts the timer instead.
    std::vector<int64_t> steps;
    std::vector<int> seconds; // what each message stands for
};

class Ticks : public ::testing::TestWithParam<TickCase> {};

TEST_P(Ticks, StandForTheRealTimeThatPassed) {
    FakeBootClock clock;
    ElapsedTicks ticks(clock);
    std::vector<int> seconds;
    for (const int64_t step : GetParam().steps) {
        if (step < 0) {
            clock.now += -step;
            ticks.Restart();
            continue;
        }
        clock.now += step;
        seconds.push_back(ticks.Tick());
    }
    EXPECT_EQ(seconds, GetParam().seconds);
}

const TickCase kTicks[] = {
    {"OnTimeOneEach", {1000, 1000, 1000, 1000}, {1, 1, 1, 1}},
    // Every second shown in turn, whatever the timer's jitter.
    {"JitterNeverSkipsASecond", {1040, 960, 1090, 910, 1100, 900, 1000}, {1, 1, 1, 1, 1, 1, 1}},
    {"ASleepOfAnHourIsMadeUpAtOnce", {1000, 1000, 3'600'000, 1000, 1000}, {1, 1, 3600, 1, 1}},
    {"ABusyMachineCatchesUpOnceTwoSecondsBehind", {1000, 1800, 1800, 1800, 1000}, {1, 1, 1, 3, 1}},
    // A pass stops the timer: its time is not counted.
    {"TimeBeforeARestartDoesNotCount", {1000, -45'000, 1000, 1000}, {1, 1, 1}},
    {"ASleepRightAfterARestart", {-1000, 7'200'500}, {7200}},
};

INSTANTIATE_TEST_SUITE_P(ElapsedTicks, Ticks, ::testing::ValuesIn(kTicks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ElapsedTicks, TheBootClockCountsOnAndTheTicksAreNeverLessThanOne) {
    SystemBootClock clock;
    const int64_t before = clock.NowMs();
    EXPECT_GT(before, 0);
    EXPECT_GE(clock.NowMs(), before);
    ElapsedTicks ticks(clock);
    EXPECT_EQ(ticks.Tick(), 1); // at once: still one second shown
}

} // namespace
