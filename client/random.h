#pragma once
// The process-wide random generator: MT19937 (32-bit Mersenne Twister) with
// its authors' original 1998 seeding, and bounded draws that reseed
// themselves from the clock after a number of draws.

#include <array>
#include <cstdint>

inline constexpr int kMtWords = 624;

struct RandomGenerator {
  std::array<uint32_t, kMtWords> state{};
  // Next word to hand out; kMtWords after seeding (regenerate first),
  // kMtWords + 1 while never seeded.
  int position = kMtWords + 1;
  int draw_counter = 50;     // draws since the last reseed
  int reseed_interval = 50;  // draws after which irand reseeds
};
RandomGenerator& TheRandomGenerator();

void rand_seed(uint32_t seed);
// The next tempered word; a generator never seeded seeds itself with 4357.
uint32_t rand_next();
// Seeds from the low 32 bits of the monotonic clock; the generator reseeds
// itself after every interval + 1 draws (50 when interval is below 1).
void irand_init(int reseed_interval);
// A number in lo..hi; an empty or reversed range is reported and answered
// with hi.
int irand(int lo, int hi);
