// LIKE on long values with patterns full of '%': the matcher's work stays
// bounded by value length times pattern length, so none of these may take
// more than a fraction of a millisecond for a 10,000-byte value.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/store/compare.h"

namespace {

using tamrin::StrgLike;

constexpr size_t kValueBytes = 10000;

// A value of 'a's with a 'b' every `period` bytes (0: none).
std::string LongValue(size_t period) {
  std::string value(kValueBytes, 'a');
  if (period > 0)
    for (size_t k = period - 1; k < value.size(); k += period) value[k] = 'b';
  return value;
}

// "%x%x%...%x" plus a tail, with `pieces` copies of piece.
std::string Wildcards(int pieces, const std::string& piece, const std::string& tail) {
  std::string pattern;
  for (int k = 0; k < pieces; ++k) pattern += "%" + piece;
  return pattern + tail;
}

void RunLike(benchmark::State& state, const std::string& value, const std::string& pattern,
             int expected) {
  for (auto _ : state) {
    int match = StrgLike(value.c_str(), pattern.c_str());
    benchmark::DoNotOptimize(match);
    if (match != expected) state.SkipWithError("wrong answer");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(value.size()));
}

// Only '%': matches at once.
void BM_Like_AllPercent(benchmark::State& state) {
  RunLike(state, LongValue(0), std::string(static_cast<size_t>(state.range(0)), '%'), 1);
}
BENCHMARK(BM_Like_AllPercent)->Arg(100)->Arg(10000);

// Many '%' and a last byte the value never has: every start of the last
// run is tried once before the answer is no.
void BM_Like_PercentsThenMissingByte(benchmark::State& state) {
  RunLike(state, LongValue(0), std::string(static_cast<size_t>(state.range(0)), '%') + "b", 0);
}
BENCHMARK(BM_Like_PercentsThenMissingByte)->Arg(100)->Arg(10000);

// "%a%a...%a%b" against a value without 'b': the case that is exponential
// for a matcher that retries every '%'.
void BM_Like_AlternatingNoMatch(benchmark::State& state) {
  RunLike(state, LongValue(0), Wildcards(static_cast<int>(state.range(0)), "a", "%b"), 0);
}
BENCHMARK(BM_Like_AlternatingNoMatch)->Arg(10)->Arg(100)->Arg(1000);

// "%ab%ab...%" against a value with a 'b' every 7 bytes: each piece is
// found after some false starts on the 'a's.
void BM_Like_PiecesFound(benchmark::State& state) {
  RunLike(state, LongValue(7), Wildcards(static_cast<int>(state.range(0)), "ab", "%"), 1);
}
BENCHMARK(BM_Like_PiecesFound)->Arg(10)->Arg(100)->Arg(1000);

// Many '%' around a piece that needs the last '%' to give back bytes:
// "%...%aab" against "aaa...ab".
void BM_Like_GiveBackAtTheEnd(benchmark::State& state) {
  std::string value = LongValue(0);
  value.back() = 'b';
  RunLike(state, value, std::string(static_cast<size_t>(state.range(0)), '%') + "aab", 1);
}
BENCHMARK(BM_Like_GiveBackAtTheEnd)->Arg(100)->Arg(10000);

}  // namespace
