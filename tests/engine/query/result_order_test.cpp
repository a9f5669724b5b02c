// DISTINCT and ORDER BY of a result: the fast paths against the plain
// quadratic steps, on random results full of equal keys.
#include "engine/query/result_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/query/text_ranks.h"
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

// The fast sort's and the literal exchange sort's orders of one result.
std::pair<std::vector<int32_t>, std::vector<int32_t>> BothOrders(const RESDATA& source,
                                                                 const OrderKeys& keys) {
  RESDATA copies[2];
  std::vector<int32_t> orders[2];
  for (int k = 0; k < 2; ++k) {
    RESDATA& r = copies[k];
    RESDATA_Init(r);
    for (int c = 0; c < source.column_count; ++c)
      RESDATA_Header_Data(r, source.names[c], source.types[c], source.sizes[c]);
    for (int row = 0; row < source.row_count; ++row)
      for (int c = 0; c < source.column_count; ++c)
        RESDATA_Fill_Binary(r, RESDATA_Value(source, row, c), source.sizes[c]);
    RESULT_IdentityOrder(r);
    if (k == 0)
      RESULT_Sort(r, keys);
    else
      RESULT_ExchangeSort(r, keys);
    orders[k].assign(r.row_order.begin(), r.row_order.begin() + r.row_count);
    RESDATA_Free(r);
  }
  return {orders[0], orders[1]};
}

// Rows of an INTEGER, a CHARACTER(9) and a FLOAT column.
struct Row {
  int32_t number;
  std::string text;
  double real;
};

RESDATA MakeResult(const std::vector<Row>& rows) {
  RESDATA r;
  RESDATA_Init(r);
  RESDATA_Header_Data(r, "NU", DBTK_INTEGER, 4);
  RESDATA_Header_Data(r, "TX", DBTK_CHARACTER, 10);
  RESDATA_Header_Data(r, "RE", DBTK_FLOAT, 8);
  for (const Row& row : rows) {
    RESDATA_Fill_Binary(r, &row.number, 4);
    char cell[10] = {};
    std::memcpy(cell, row.text.c_str(), std::min<size_t>(row.text.size(), 9));
    RESDATA_Fill_Binary(r, cell, 10);
    RESDATA_Fill_Binary(r, &row.real, 8);
  }
  return r;
}

TEST(ResultOrder, SortMatchesTheExchangeSortOnLargerInputs) {
  enum class Layout { Random, Descending, DescendingWithOnePair };
  struct Case {
    int rows = 0;
    int alphabet = 0;  // distinct numbers (and texts made from them)
    Layout layout = Layout::Random;
    const char* text_bytes = "";  // bytes of random texts; empty: texts follow the numbers
    bool padded = false;          // texts padded with blanks to the column's size, as stored
  };
  const Case cases[] = {
      {400, 2, Layout::Random, ""},
      {400, 7, Layout::Random, ""},
      {600, 50, Layout::Random, ""},
      {500, 100000, Layout::Random, ""},
      {500, 0, Layout::Descending, ""},
      {500, 0, Layout::DescendingWithOnePair, ""},
      // Names with umlauts but no trailing blanks; then texts whose blanks
      // and low bytes make the comparison inconsistent.
      {400, 30, Layout::Random, "ab\x84\x94"},
      {300, 30, Layout::Random, "a \x84\x01"},
      {300, 30, Layout::Random, "a \x01"},
      {300, 30, Layout::Random, "a \x84\x01", true},
      {300, 30, Layout::Random, "a\x84", true},
  };
  const std::vector<OrderKeys> key_sets = {
      {{0}, {1}}, {{0}, {-1}},       {{1}, {1}},        {{1}, {-1}},
      {{2}, {1}}, {{0, 1}, {1, -1}}, {{2, 0}, {-1, 1}}, {{1, 2, 0}, {1, 1, -1}},
  };
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      std::mt19937 rng(seed * 7919 + static_cast<unsigned>(c.rows));
      std::vector<Row> rows;
      for (int i = 0; i < c.rows; ++i) {
        int32_t n =
            c.layout == Layout::Random ? static_cast<int32_t>(rng() % c.alphabet) : c.rows - i;
        if (c.layout == Layout::DescendingWithOnePair && i == c.rows / 3) n = rows.back().number;
        std::string text;
        if (*c.text_bytes) {
          size_t length = rng() % 10;
          size_t kinds = std::strlen(c.text_bytes);
          for (size_t k = 0; k < length; ++k) text.push_back(c.text_bytes[rng() % kinds]);
          if (c.padded) text.resize(9, ' ');
        } else {
          text = "t" + std::to_string(n % 97);
        }
        rows.push_back({n, text, static_cast<double>(n % 13) / 4});
      }
      RESDATA result = MakeResult(rows);
      for (const OrderKeys& keys : key_sets) {
        auto [fast, literal] = BothOrders(result, keys);
        EXPECT_EQ(fast, literal) << "rows " << c.rows << " alphabet " << c.alphabet << " seed "
                                 << seed << " first key " << keys.columns[0];
      }
      RESDATA_Free(result);
    }
  }
}

// Equal rows spread ever wider among smaller ones: their queue turns by
// about half its length at every step, far more than in random inputs.
TEST(ResultOrder, SortMatchesTheExchangeSortWhenEqualRowsTurnFar) {
  std::vector<Row> rows;
  for (int k = 0; k < 150; ++k) {
    rows.push_back({1, "a", 0});
    for (int i = 0; i < k / 2 + 1; ++i) rows.push_back({0, "b", 0});
  }
  RESDATA result = MakeResult(rows);
  for (const OrderKeys& keys : {OrderKeys{{0}, {1}}, OrderKeys{{1}, {-1}}}) {
    auto [fast, literal] = BothOrders(result, keys);
    EXPECT_EQ(fast, literal) << "first key " << keys.columns[0];
  }
  RESDATA_Free(result);
}

// A text followed by blanks equals the text, yet the blank sorts after a
// low byte (a control byte, or 0x80 up) that another text has there, so the
// comparison is no order; wherever that byte lies, the result is still the
// exchange sort's.
TEST(ResultOrder, TextsWhoseComparisonIsNoOrder) {
  const std::vector<std::vector<std::string>> cases = {
      {"a\x01", "a ", "a"},
      {"abcdefg\x01x", "abcdefg ", "abcdefg"},
      {"abcdefgh\x01", "abcdefgh ", "abcdefgh"},
      {"abcdef\x84z", "abcdef  ", "abcdef"},
      // Only the blank against the low byte: the comparison is the order of
      // the texts padded with blanks.
      {"ab\x84", "ab ", "abc", "a\x84", "ab ", "ab\x84", "abc", "ab  ", "a\x84z"},
  };
  for (const auto& texts : cases) {
    std::vector<Row> rows;
    for (const std::string& text : texts) rows.push_back({0, text, 0});
    RESDATA result = MakeResult(rows);
    for (int direction : {1, -1}) {
      auto [fast, literal] = BothOrders(result, OrderKeys{{1}, {direction}});
      EXPECT_EQ(fast, literal) << texts[0] << " direction " << direction;
    }
    RESDATA_Free(result);
  }
}

// FLOAT values within the comparison's tolerance are equal: runs of such
// values sort as one; a chain whose ends are not equal is no order.
TEST(ResultOrder, FloatsWithinTheTolerance) {
  const std::vector<std::vector<double>> cases = {
      {0, 4e-15, 1, 1 + 4e-15, -2, -2 - 4e-15, 1e300, -0.0},
      {0, 4e-15, 8e-15, 1.5, 1.5 + 4e-15},
      {-1e-300, 1e-300, 3, 3 + 4e-15, 3 - 4e-15},
  };
  for (const auto& values : cases) {
    std::mt19937 rng(static_cast<unsigned>(values.size()));
    std::vector<Row> rows;
    for (int i = 0; i < 200; ++i) rows.push_back({i, "", values[rng() % values.size()]});
    RESDATA result = MakeResult(rows);
    for (int direction : {1, -1}) {
      auto [fast, literal] = BothOrders(result, OrderKeys{{2}, {direction}});
      EXPECT_EQ(fast, literal) << values[1] << " direction " << direction;
    }
    RESDATA_Free(result);
  }
}

// Texts that the ranking sorts by their bytes, eight at a time: long
// shared prefixes, texts that differ only after byte 8, 16 or 24 or past
// the words kept per row, blank-padded as stored or not, bytes from 0x80
// up and control bytes, under both directions and a second key. Each case
// names the order its texts are in, so that it is known to reach the
// ranking rather than the exchange sort.
TEST(ResultOrder, TextsRankedByTheirBytes) {
  struct Case {
    const char* label;
    std::vector<std::string> stems;
    const char* tail_bytes;  // of a random tail after a stem
    size_t longest_tail;
    int32_t size;  // CHARACTER(size)
    bool padded;   // with blanks up to the size, as stored
    TextOrder order;
  };
  const std::string long_stem(70, 'm');
  const std::string longer_stem(300, 'm');
  const Case cases[] = {
      {"differ after byte 8",
       {"Zimmerma", "Zimmermann", "Zimmermb"},
       "ab ",
       4,
       20,
       true,
       TextOrder::Trimmed},
      {"differ after byte 16",
       {"Zimmermann Peter", "Zimmermann Petra"},
       "0123 ",
       6,
       35,
       false,
       TextOrder::Trimmed},
      {"differ after byte 24", {"Zimmermann Peter 1234567"}, "09", 5, 35, true, TextOrder::Trimmed},
      {"past the kept words",
       {long_stem, long_stem + "n", long_stem.substr(1) + "n"},
       "ab",
       4,
       80,
       true,
       TextOrder::Trimmed},
      {"umlauts, padded",
       {"M\x81ller ", "M\x94ller ", "Meier "},
       "a\x81\x84 ",
       5,
       35,
       true,
       TextOrder::Padded},
      {"umlauts past the kept words",
       {long_stem, long_stem + "\x81"},
       "\x81"
       "a",
       3,
       80,
       true,
       TextOrder::Padded},
      {"far past the kept words",
       {longer_stem, longer_stem + "n", longer_stem.substr(9) + "n", longer_stem + "\x80"},
       "\x80n",
       3,
       320,
       false,
       TextOrder::Trimmed},
      {"far past the kept words, padded",
       {longer_stem, longer_stem + "\x94"},
       "\x94n ",
       3,
       320,
       true,
       TextOrder::Padded},
      {"control bytes, padded", {"ab", "ab\x01"}, "\x01\x1f a", 6, 12, true, TextOrder::Padded},
      {"0x80 at a word's end",
       {"abcdefg", "abcdefgh", "abcdefgh\x80", "abcdefghabcdefgh"},
       "\x80"
       "a",
       4,
       24,
       false,
       TextOrder::Trimmed},
      {"trailing blanks of several lengths",
       {"a", "a b", "abcdefgh"},
       " b",
       10,
       20,
       false,
       TextOrder::Trimmed},
      {"empty and blank texts", {"", " "}, " ", 3, 8, false, TextOrder::Trimmed},
  };
  const std::vector<OrderKeys> key_sets = {
      {{1}, {1}}, {{1}, {-1}}, {{1, 0}, {1, -1}}, {{0, 1}, {1, -1}}};
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 2; ++seed) {
      std::mt19937 rng(seed);
      RESDATA result;
      RESDATA_Init(result);
      RESDATA_Header_Data(result, "NU", DBTK_INTEGER, 4);
      RESDATA_Header_Data(result, "TX", DBTK_CHARACTER, c.size + 1);
      const size_t kinds = std::strlen(c.tail_bytes);
      for (int i = 0; i < 500; ++i) {
        int32_t number = static_cast<int32_t>(rng() % 3);
        std::string text = c.stems[rng() % c.stems.size()];
        for (size_t n = rng() % (c.longest_tail + 1); n > 0; --n)
          text.push_back(c.tail_bytes[rng() % kinds]);
        text.resize(c.padded ? static_cast<size_t>(c.size)
                             : std::min(text.size(), static_cast<size_t>(c.size)),
                    ' ');
        RESDATA_Fill_Binary(result, &number, 4);
        RESDATA_Fill_Binary(result, text.c_str(), static_cast<int32_t>(text.size()) + 1);
      }
      TextColumn texts;
      EXPECT_EQ(texts.Order(texts.Read(result, 1)), c.order) << c.label;
      for (const OrderKeys& keys : key_sets) {
        auto [fast, literal] = BothOrders(result, keys);
        EXPECT_EQ(fast, literal) << c.label << " seed " << seed << " first key " << keys.columns[0]
                                 << " direction " << keys.directions[0];
      }
      RESDATA_Free(result);
    }
  }
}

// Whole numbers are counted out when they span few values and sorted by
// their bytes otherwise: negative ones, the extremes of the type, SMALLINT
// as well as INTEGER, under both directions and before a second key.
TEST(ResultOrder, WholeNumbersRankedByCountingOrByTheirBytes) {
  struct Case {
    const char* label;
    Token type;
    std::vector<int32_t> chosen;  // values drawn from, else any in [low, high]
    int32_t low;
    int32_t high;
  };
  const Case cases[] = {
      {"narrow span around zero", DBTK_INTEGER, {}, -20, 20},
      {"wide span, mostly distinct", DBTK_INTEGER, {}, -2000000000, 2000000000},
      {"the extremes",
       DBTK_INTEGER,
       {INT32_MIN, INT32_MIN + 1, -256, -1, 0, 255, 256, INT32_MAX},
       0,
       0},
      {"SMALLINT, whole range", DBTK_SMALLINT, {}, -32768, 32767},
      {"SMALLINT extremes", DBTK_SMALLINT, {-32768, -1, 0, 1, 32767}, 0, 0},
  };
  const std::vector<OrderKeys> key_sets = {{{0}, {1}}, {{0}, {-1}}, {{1, 0}, {-1, 1}}};
  for (const Case& c : cases) {
    std::mt19937 rng(7);
    RESDATA result;
    RESDATA_Init(result);
    const int32_t size = c.type == DBTK_SMALLINT ? 2 : 4;
    RESDATA_Header_Data(result, "NU", c.type, size);
    RESDATA_Header_Data(result, "SE", DBTK_INTEGER, 4);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 400; ++i) {
      int32_t v = c.chosen.empty()
                      ? static_cast<int32_t>(
                            c.low + static_cast<int64_t>(rng() % (int64_t{c.high} - c.low + 1)))
                      : c.chosen[rng() % c.chosen.size()];
      // Every tenth row repeats an earlier value, so wide spans hold ties too.
      if (i % 10 == 9) v = drawn[rng() % drawn.size()];
      drawn.push_back(v);
      int16_t small = static_cast<int16_t>(v);
      int32_t second = static_cast<int32_t>(rng() % 3);
      if (c.type == DBTK_SMALLINT) {
        RESDATA_Fill_Binary(result, &small, 2);
      } else {
        RESDATA_Fill_Binary(result, &v, 4);
      }
      RESDATA_Fill_Binary(result, &second, 4);
    }
    for (const OrderKeys& keys : key_sets) {
      auto [fast, literal] = BothOrders(result, keys);
      EXPECT_EQ(fast, literal) << c.label << " first key " << keys.columns[0] << " direction "
                               << keys.directions[0];
    }
    RESDATA_Free(result);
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
