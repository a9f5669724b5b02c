// The key map of unique indexes against a multimap: the same rows under
// every key through inserts, removals (whose shifts wrap around the end of
// the slots), growth, clearing and batches.
#include "engine/store/key_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

using tamrin::KeyMap;

std::vector<int32_t> RowsOf(const KeyMap& map, uint64_t key) {
  std::vector<int32_t> rows;
  map.ForEachRow(key, [&](int32_t r) {
    rows.push_back(r);
    return true;
  });
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<int32_t> RowsOf(const std::multimap<uint64_t, int32_t>& map, uint64_t key) {
  std::vector<int32_t> rows;
  for (auto [it, end] = map.equal_range(key); it != end; ++it) rows.push_back(it->second);
  std::sort(rows.begin(), rows.end());
  return rows;
}

TEST(KeyMap, FindsWhatAMultimapHoldsThroughChanges) {
  std::mt19937_64 random(5);
  KeyMap map;
  std::multimap<uint64_t, int32_t> expected;
  std::vector<std::pair<uint64_t, int32_t>> entered;
  // Few keys, so that equal keys and long runs of slots are common.
  auto key = [&] { return random() % 700; };
  for (int32_t step = 0; step < 20000; ++step) {
    if (step == 5000) map.BeginBatch();
    if (step == 9000) map.EndBatch();
    const bool batching = step >= 5000 && step < 9000;
    if (!batching && !entered.empty() && random() % 3 == 0) {
      size_t i = random() % entered.size();
      const uint64_t k = entered[i].first;
      const int32_t r = entered[i].second;
      ASSERT_TRUE(map.Erase(k, r));
      EXPECT_FALSE(map.Erase(k, r));
      auto [first, last] = expected.equal_range(k);
      expected.erase(std::find_if(first, last, [&](const auto& e) { return e.second == r; }));
      entered[i] = entered.back();
      entered.pop_back();
    } else {
      uint64_t k = key();
      map.Insert(k, step);
      expected.emplace(k, step);
      entered.emplace_back(k, step);
    }
    ASSERT_EQ(map.size(), expected.size());
    if (!batching && step % 97 == 0) {
      for (uint64_t k = 0; k < 700; k += 7) ASSERT_EQ(RowsOf(map, k), RowsOf(expected, k)) << step;
    }
  }
  for (uint64_t k = 0; k < 700; ++k) EXPECT_EQ(RowsOf(map, k), RowsOf(expected, k)) << k;
  map.Clear();
  EXPECT_EQ(map.size(), 0u);
  EXPECT_TRUE(RowsOf(map, 1).empty());
}

}  // namespace
