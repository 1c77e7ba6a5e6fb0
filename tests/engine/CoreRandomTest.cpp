/*
 * Checks the shared random generator: replay from a seed, whole numbers over half-open ranges, and
 * fractions between two ends. Random is used through static calls on one shared sequence, so each
 * test seeds it before drawing and its result does not depend on the tests that ran earlier.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

using engine::Random;

TEST(Random, TheSameSeedReplaysTheSameDrawsAndAnotherSeedDoesNot) {
    auto draws = [](std::uint64_t seed) {
        Random::seed(seed);
        std::vector<long long> out;
        for (int i = 0; i < 50; ++i)
            out.push_back(Random::range(0, 1000));
        // Scaled to a whole number, the fraction fits in the same vector and takes part in the
        // exact comparison.
        out.push_back(static_cast<long long>(Random::value() * 1e6f));
        return out;
    };
    const auto a = draws(42);
    EXPECT_EQ(Random::seedValue(), 42u);
    EXPECT_EQ(draws(42), a);
    EXPECT_NE(draws(43), a);
}

TEST(Random, WholeNumbersStayInsideTheirRangeAndReachEveryValue) {
    struct Case {
        int lo, hi;
    };
    const Case cases[] = {{0, 2}, {0, 3}, {4, 5}, {-3, 3}, {10, 17}, {0, 1}};
    Random::seed(7);
    for (const Case& c : cases) {
        std::vector<int> seen(static_cast<size_t>(c.hi - c.lo), 0);
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::range(c.lo, c.hi);
            ASSERT_GE(v, c.lo) << c.lo << ".." << c.hi;
            ASSERT_LT(v, c.hi) << c.lo << ".." << c.hi;
            ++seen[static_cast<size_t>(v - c.lo)];
        }
        // Each value must turn up more than half as often as an even spread would give. For -3..3
        // there are six values: 2000 / 6 = 333, halved 166, so 167 hits are enough.
        for (size_t k = 0; k < seen.size(); ++k)
            EXPECT_GT(seen[k], 2000 / static_cast<int>(seen.size()) / 2)
                << "value " << c.lo + static_cast<int>(k);
    }
}

TEST(Random, AnEmptyRangeGivesItsLowerEndWithoutDrawing) {
    Random::seed(9);
    const int lo[] = {5, 0, -2};
    const int hi[] = {5, -1, -7};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Random::range(lo[i], hi[i]), lo[i]);
    // Nothing was drawn: the sequence is where seeding left it.
    const std::uint64_t after = Random::next();
    // Seeding again rewinds the sequence. Had an empty range used up a draw, this first number
    // would differ from the one above.
    Random::seed(9);
    EXPECT_EQ(Random::next(), after);
}

TEST(Random, FractionsStayBetweenTheirEnds) {
    Random::seed(11);
    for (int i = 0; i < 1000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const float r = Random::range(2.0f, 3.5f);
        ASSERT_GE(r, 2.0f);
        ASSERT_LE(r, 3.5f);
    }
}
