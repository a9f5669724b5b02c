// The placement of rows with equal keys against the literal exchange sort,
// on whole-number keys laid out to make the groups' queues join and turn
// in different ways, with each way of placing a group.
#include "engine/query/tie_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <vector>

namespace {

using namespace tamrin;

// The rows in the order the exchange sort leaves them: for each position
// i, every later row that sorts strictly before the row at i is swapped in.
std::vector<int32_t> LiteralOrder(const std::vector<int>& keys) {
  std::vector<int32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (keys[static_cast<size_t>(order[j])] < keys[static_cast<size_t>(order[i])])
        std::swap(order[i], order[j]);
  return order;
}

std::vector<int32_t> PlacedOrder(const std::vector<int>& keys, GroupPlacement placement) {
  std::vector<int32_t> sorted(keys.size());
  std::iota(sorted.begin(), sorted.end(), 0);
  std::stable_sort(sorted.begin(), sorted.end(), [&](int32_t a, int32_t b) {
    return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
  });
  std::vector<int> values(keys);
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::vector<int32_t> group_of(keys.size());
  for (size_t row = 0; row < keys.size(); ++row)
    group_of[row] = static_cast<int32_t>(std::lower_bound(values.begin(), values.end(), keys[row]) -
                                         values.begin());
  std::vector<int32_t> out(keys.size(), -1);
  ExchangeOrderOfGroups(sorted, group_of, static_cast<int32_t>(values.size()), out, placement);
  return out;
}

TEST(TieOrder, EveryPlacementGivesTheExchangeSortsOrder) {
  struct Layout {
    const char* name;
    std::function<std::vector<int>(std::mt19937&)> keys;
  };
  auto random = [](int rows, int values) {
    return [rows, values](std::mt19937& rng) {
      std::vector<int> keys;
      for (int i = 0; i < rows; ++i) keys.push_back(static_cast<int>(rng() % values));
      return keys;
    };
  };
  const Layout layouts[] = {
      {"two values", random(500, 2)},
      {"seven values", random(400, 7)},
      {"pairs among many values", random(600, 300)},
      {"fifty values in turn",
       [](std::mt19937&) {
         std::vector<int> keys;
         for (int i = 0; i < 1500; ++i) keys.push_back((i * 37) % 50);
         return keys;
       }},
      // Equal rows spread ever wider among smaller ones: their queue turns
      // by about half its length at every step.
      {"equal rows turning far",
       [](std::mt19937&) {
         std::vector<int> keys;
         for (int k = 0; k < 150; ++k) {
           keys.push_back(1);
           for (int i = 0; i < k / 2 + 1; ++i) keys.push_back(0);
         }
         return keys;
       }},
      {"falling, each value three times",
       [](std::mt19937&) {
         std::vector<int> keys;
         for (int i = 300; i > 0; --i)
           for (int r = 0; r < 3; ++r) keys.push_back(i);
         return keys;
       }},
      {"one value", [](std::mt19937&) { return std::vector<int>(200, 4); }},
      // The larger rows first, then the smaller: the group's queue fills up
      // and is turned at every step; and the other way round.
      {"larger first",
       [](std::mt19937&) {
         std::vector<int> keys(100, 1);
         keys.insert(keys.end(), 150, 0);
         return keys;
       }},
      {"smaller first",
       [](std::mt19937&) {
         std::vector<int> keys(100, 0);
         keys.insert(keys.end(), 150, 1);
         return keys;
       }},
  };
  for (const Layout& layout : layouts) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      std::mt19937 rng(seed);
      std::vector<int> keys = layout.keys(rng);
      std::vector<int32_t> expected = LiteralOrder(keys);
      for (GroupPlacement placement :
           {GroupPlacement::Cheaper, GroupPlacement::Ring, GroupPlacement::Joins})
        EXPECT_EQ(PlacedOrder(keys, placement), expected)
            << layout.name << " seed " << seed << " placement " << static_cast<int>(placement);
    }
  }
}

}  // namespace
