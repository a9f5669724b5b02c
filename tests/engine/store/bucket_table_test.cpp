// The shared pool of a hash's buckets against one vector per bucket: the
// same rows in the same order after pushes that move runs, packings of the
// pool, removals by the last entry and emptying.
#include "engine/store/bucket_table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using tamrin::BucketTable;

TEST(BucketTable, KeepsEveryBucketsRowsInOrderThroughMovesAndPacking) {
  for (size_t buckets : {1u, 7u, 1003u}) {
    BucketTable table;
    table.Reset(buckets);
    std::vector<std::vector<int32_t>> expected(buckets);
    std::mt19937 random(static_cast<unsigned>(buckets));
    for (int32_t step = 0; step < 60000; ++step) {
      // Skewed towards a few buckets, so some runs grow long and move often.
      size_t b = random() % 4 == 0 ? random() % buckets : random() % std::min<size_t>(buckets, 3);
      if (random() % 3 == 0 && !expected[b].empty()) {
        size_t slot = random() % expected[b].size();
        table.Set(b, slot, expected[b].back());
        table.PopBack(b);
        expected[b][slot] = expected[b].back();
        expected[b].pop_back();
      } else {
        table.Push(b, step);
        expected[b].push_back(step);
      }
    }
    ASSERT_EQ(table.size(), buckets);
    size_t b = 0;
    for (BucketTable::View view : table) {
      EXPECT_EQ(view, expected[b]) << "bucket " << b << " of " << buckets;
      ++b;
    }
    table.EmptyAll();
    EXPECT_EQ(table.size(), buckets);
    for (BucketTable::View view : table) EXPECT_TRUE(view.empty());
    table.Push(0, 5);
    EXPECT_EQ(table[0], (std::vector<int32_t>{5}));
  }
}

}  // namespace
