#include "client/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "client_test_support.h"

namespace {

class Random : public ::testing::Test {
 protected:
  void SetUp() override { ResetClientState(); }
  test_support::CapturedErrors messages_;
};

// Outputs for the seed 4357 under the seeding used here (each state word the
// upper halves of two successive steps of s := 69069 s + 1). They were
// obtained once from a separate, plain Python transcription of that seeding
// and the standard MT19937 recurrence and tempering, not from this code.
// Words 624 and 625 straddle the first regeneration of the state.
constexpr uint32_t kFirstFive[] = {0xaae64ac3u, 0x5e7c47dau, 0xb98e8121u, 0xb010f327u, 0x92da86b4u};
constexpr uint32_t kWord624 = 0x23219742u;
constexpr uint32_t kWord625 = 0x3e44719du;
constexpr uint32_t kWord1300 = 0x4d76db12u;

TEST_F(Random, SeedingGivesTheKnownSequence) {
  rand_seed(4357u);
  uint32_t words[1300];
  for (uint32_t& w : words) w = rand_next();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(words[i], kFirstFive[i]) << "word " << i + 1;
  EXPECT_EQ(words[623], kWord624);
  EXPECT_EQ(words[624], kWord625);
  EXPECT_EQ(words[1299], kWord1300);
}

TEST_F(Random, NeverSeededGeneratorSeedsItselfWith4357) {
  EXPECT_EQ(rand_next(), kFirstFive[0]);
  EXPECT_EQ(rand_next(), kFirstFive[1]);
}

TEST_F(Random, DrawsStayInTheirRange) {
  irand_init(20);
  bool low_seen = false, high_seen = false;
  for (int i = 0; i < 3000; ++i) {
    const int x = irand(32, 127);
    ASSERT_GE(x, 32);
    ASSERT_LE(x, 127);
    low_seen |= x == 32;
    high_seen |= x == 127;
  }
  EXPECT_TRUE(low_seen && high_seen);
  irand(INT_MIN, INT_MAX);  // the whole range has no divisor to take
  EXPECT_EQ(messages_.Take(), "");
}

TEST_F(Random, EmptyOrReversedRangeGivesTheUpperBound) {
  EXPECT_EQ(irand(5, 5), 5);
  EXPECT_EQ(messages_.Take(), "(irand) Value-range (5 - 5) not valid!\n");
  EXPECT_EQ(irand(9, 3), 3);
  EXPECT_EQ(messages_.Take(), "(irand) Value-range (9 - 3) not valid!\n");
}

TEST_F(Random, ReseedsFromTheClockAfterEachInterval) {
  RandomGenerator& generator = TheRandomGenerator();
  irand_init(20);
  EXPECT_EQ(generator.draw_counter, 0);
  EXPECT_EQ(generator.position, kMtWords) << "freshly seeded";
  for (int i = 0; i < 20; ++i) irand(0, 9);
  EXPECT_EQ(generator.draw_counter, 20);
  EXPECT_EQ(generator.position, 20);
  irand(0, 9);  // the 21st draw
  EXPECT_EQ(generator.draw_counter, 0);
  EXPECT_EQ(generator.position, kMtWords) << "reseeded after the 21st draw";
  EXPECT_EQ(generator.reseed_interval, 20) << "the interval is kept";

  irand_init(0);
  EXPECT_EQ(generator.reseed_interval, 50);
}

TEST_F(Random, UninitialisedDrawsReseedAfterTheFirst) {
  // Before any irand_init the counter already stands at the interval.
  irand(0, 9);
  EXPECT_EQ(TheRandomGenerator().draw_counter, 0);
  EXPECT_EQ(TheRandomGenerator().position, kMtWords);
}

}  // namespace
