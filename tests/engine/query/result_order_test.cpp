// DISTINCT and ORDER BY of a result: the fast paths against the plain
// quadratic steps, on random results full of equal keys.
#include "engine/query/result_order.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/store/compare.h"
#include "wire/resdata.h"
#include "wire/values.h"

namespace {

using namespace tamrin;

// A result of one CHARACTER(6), one INTEGER and one FLOAT column.
struct RandomResult {
  RESDATA r;
  explicit RandomResult(std::mt19937& rng, int rows, bool odd_texts, bool close_floats) {
    RESDATA_Init(r);
    RESDATA_Header_Data(r, "TX", DBTK_CHARACTER, 7);
    RESDATA_Header_Data(r, "IN", DBTK_INTEGER, 4);
    RESDATA_Header_Data(r, "FL", DBTK_FLOAT, 8);
    const char* texts[] = {"a", "a  ", "ab", "b", "", "  ", "\x84x", "a\x01"};
    int text_count = odd_texts ? 8 : 4;
    for (int i = 0; i < rows; ++i) {
      std::string t = texts[rng() % static_cast<unsigned>(text_count)];
      char cell[7] = {};
      std::memcpy(cell, t.c_str(), t.size());
      RESDATA_Fill_Binary(r, cell, 7);
      int32_t n = static_cast<int32_t>(rng() % 4);
      RESDATA_Fill_Binary(r, &n, 4);
      double f = static_cast<double>(rng() % 3);
      if (close_floats && rng() % 2) f += 4e-15;
      RESDATA_Fill_Binary(r, &f, 8);
    }
    RESULT_IdentityOrder(r);
  }
  ~RandomResult() { RESDATA_Free(r); }
  std::vector<int32_t> Order() const {
    return std::vector<int32_t>(r.row_order.begin(), r.row_order.begin() + r.row_count);
  }
};

TEST(ResultOrder, SortMatchesTheExchangeSort) {
  const std::vector<OrderKeys> key_sets = {
      {{0}, {1}},
      {{1}, {-1}},
      {{2}, {1}},
      {{1, 0}, {1, -1}},
      {{2, 1, 0}, {-1, 1, 1}},
      {{0, 1, 2}, {1, 1, 1}},
  };
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    int rows = 1 + static_cast<int>(rng() % 120);
    bool odd_texts = seed % 3 == 0;
    bool close_floats = seed % 4 == 0;
    for (const OrderKeys& keys : key_sets) {
      RandomResult fast(rng, rows, odd_texts, close_floats);
      RESDATA& copy_source = fast.r;
      // Build the same rows a second time for the reference.
      RESDATA reference;
      RESDATA_Init(reference);
      for (int c = 0; c < copy_source.column_count; ++c)
        RESDATA_Header_Data(reference, copy_source.names[c], copy_source.types[c],
                            copy_source.sizes[c]);
      for (int row = 0; row < copy_source.row_count; ++row)
        for (int c = 0; c < copy_source.column_count; ++c)
          RESDATA_Fill_Binary(reference, RESDATA_Value(copy_source, row, c), copy_source.sizes[c]);
      RESULT_IdentityOrder(reference);
      RESULT_Sort(fast.r, keys);
      RESULT_ExchangeSort(reference, keys);
      std::vector<int32_t> expected(reference.row_order.begin(),
                                    reference.row_order.begin() + reference.row_count);
      EXPECT_EQ(fast.Order(), expected) << "seed " << seed << " rows " << rows;
      RESDATA_Free(reference);
    }
  }
}

TEST(ResultOrder, ExchangeSortOfEqualKeysIsNotStable) {
  // Keys 2a, 2b, 1: the 1 swaps into position 0 and takes 2a to position 2.
  RESDATA r;
  RESDATA_Init(r);
  RESDATA_Header_Data(r, "KK", DBTK_INTEGER, 4);
  for (int32_t v : {2, 2, 1}) RESDATA_Fill_Binary(r, &v, 4);
  RESULT_IdentityOrder(r);
  RESULT_Sort(r, OrderKeys{{0}, {1}});
  EXPECT_EQ(std::vector<int32_t>(r.row_order.begin(), r.row_order.begin() + 3),
            (std::vector<int32_t>{2, 1, 0}));
  RESDATA_Free(r);
}

// The cells of a row as their bytes.
std::vector<std::string> RowCells(const RESDATA& r, int row) {
  std::vector<std::string> cells;
  for (int c = 0; c < r.column_count; ++c) {
    RESDATA_Cell cell = RESDATA_CellAt(r, row, c);
    cells.emplace_back(reinterpret_cast<const char*>(cell.bytes), static_cast<size_t>(cell.length));
  }
  return cells;
}

// Row i goes when some later row equals it in every column.
std::vector<std::vector<std::string>> BruteDistinct(const RESDATA& r) {
  std::vector<std::vector<std::string>> out;
  for (int i = 0; i < r.row_count; ++i) {
    bool later_equal = false;
    for (int j = i + 1; j < r.row_count && !later_equal; ++j) {
      bool all = true;
      for (int c = 0; c < r.column_count && all; ++c)
        all = CmpData(r.types[c], RESDATA_Value(r, i, c), RESDATA_Value(r, j, c)) == 0;
      later_equal = all;
    }
    if (!later_equal) out.push_back(RowCells(r, i));
  }
  return out;
}

std::vector<std::vector<std::string>> Rows(const RESDATA& r) {
  std::vector<std::vector<std::string>> out;
  for (int i = 0; i < r.row_count; ++i) out.push_back(RowCells(r, i));
  return out;
}

TEST(ResultOrder, DistinctKeepsTheSameSurvivorsAsPairwiseComparison) {
  for (unsigned seed = 1; seed <= 80; ++seed) {
    std::mt19937 rng(seed);
    RandomResult result(rng, 1 + static_cast<int>(rng() % 150), seed % 2 == 0, seed % 3 == 0);
    auto expected = BruteDistinct(result.r);
    int64_t memory = result.r.memory_total;
    int32_t before = result.r.row_count;
    RESULT_Distinct(result.r);
    EXPECT_EQ(Rows(result.r), expected) << "seed " << seed;
    // The accounting follows the row deletions.
    EXPECT_EQ(result.r.memory_total, memory - int64_t{4} * 3 * (before - result.r.row_count));
  }
}

}  // namespace
