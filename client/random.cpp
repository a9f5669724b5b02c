/*
 * One static generator serves all callers: seeding fills its 624 words, rand_next hands them out
 * one at a time after scrambling their bits, and irand folds such a word into a range. The words
 * are renewed as a block when the position reaches the end. irand also counts its draws and
 * reseeds from the clock, which replaces a sequence begun with rand_seed.
 */
#include "client/random.h"

#include "common/error_reporter.h"
#include "platform/clock.h"

RandomGenerator& TheRandomGenerator() {
  static RandomGenerator generator;
  return generator;
}

namespace {

constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperBit = 0x80000000u;
constexpr uint32_t kLowerBits = 0x7FFFFFFFu;

void Regenerate(std::array<uint32_t, kMtWords>& mt) {
  for (int k = 0; k < kMtWords; ++k) {
    // Renewal is in place and ascending, so wrapped indices read words already renewed in this
    // pass: at k = 227 the word mixed in is the new word 0.
    const uint32_t y = (mt[k] & kUpperBit) | (mt[(k + 1) % kMtWords] & kLowerBits);
    mt[k] = mt[(k + kShift) % kMtWords] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
  }
}

void ReseedFromClock(RandomGenerator& generator) {
  rand_seed(static_cast<uint32_t>(host::MonotonicNanos()));
  generator.draw_counter = 0;
}

}  // namespace

void rand_seed(uint32_t seed) {
  RandomGenerator& generator = TheRandomGenerator();
  for (uint32_t& word : generator.state) {
    // The upper halves of two successive steps of the congruential generator.
    word = seed & 0xFFFF0000u;
    // Unsigned wraparound is the generator's modulus. With seed 1 the step gives 69070, whose
    // upper half is 1, so the first word becomes 1.
    seed = 69069u * seed + 1u;
    word |= seed >> 16;
    seed = 69069u * seed + 1u;
  }
  generator.position = kMtWords;
}

uint32_t rand_next() {
  RandomGenerator& generator = TheRandomGenerator();
  if (generator.position >= kMtWords) {
    // Only a generator never seeded stands beyond kMtWords; seeding must come before the renewal,
    // which would otherwise work on zeros.
    if (generator.position > kMtWords) rand_seed(4357u);
    Regenerate(generator.state);
    generator.position = 0;
  }
  uint32_t y = generator.state[static_cast<size_t>(generator.position++)];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

void irand_init(int reseed_interval) {
  RandomGenerator& generator = TheRandomGenerator();
  ReseedFromClock(generator);
  generator.reseed_interval = reseed_interval < 1 ? 50 : reseed_interval;
}

int irand(int lo, int hi) {
  if (lo >= hi) {
    DB_Error("(irand) Value-range (%d - %d) not valid!\n", lo, hi);
    lo = hi;
  }
  const uint32_t x = rand_next();
  // Unsigned arithmetic avoids signed overflow on wide ranges. For -3..3 the span is 7, so a word
  // of 10 gives offset 3 and result 0.
  const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo) + 1u;
  // A span of 0 means the whole 32-bit range: every word is a result.
  const uint32_t offset = span == 0 ? x : x % span;
  const int result = static_cast<int>(static_cast<uint32_t>(lo) + offset);
  RandomGenerator& generator = TheRandomGenerator();
  // The result is already fixed here, so a reseed affects only later draws.
  if (++generator.draw_counter > generator.reseed_interval) ReseedFromClock(generator);
  return result;
}
