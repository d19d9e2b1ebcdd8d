/*
 * Two generators given the same seed yield the same thousand numbers, each between zero and
 * IRandom::kMax inclusive.
 */
#include "platform/Random.h"

#include <gmock/gmock.h>

namespace {

TEST(Random, ASeedGivesTheSameNumbersInRange) {
    CRandom a, b;
    a.Seed(1714564800);
    b.Seed(1714564800);
    for (int i = 0; i < 1000; ++i) {
        const int n = a.Next();
        EXPECT_EQ(n, b.Next());
        EXPECT_GE(n, 0);
        EXPECT_LE(n, IRandom::kMax);
    }
}

} // namespace
