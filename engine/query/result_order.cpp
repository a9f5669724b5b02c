#include "engine/query/result_order.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/query/sort_scratch.h"
#include "engine/query/text_ranks.h"
#include "engine/query/tie_order.h"
#include "engine/store/compare.h"
#include "wire/values.h"

namespace tamrin {

namespace {

const uint8_t* Cell(const RESDATA& result, int32_t row, int32_t column) {
  static const uint8_t kZero[16] = {};
  const uint8_t* value = RESDATA_Value(result, row, column);
  return value ? value : kZero;
}

Token ColumnType(const RESDATA& result, int32_t column) {
  return result.types[static_cast<size_t>(column)];
}

// The three-way comparison of a FLOAT column is an order of its values (and
// its equality exact) when no two different values lie within the
// comparison's tolerance of each other and no value is NaN. Of numerically
// sorted values it is enough to look at neighbours: two different values
// within tolerance always have a pair of neighbours within tolerance
// between them.
bool FloatColumnIsExact(const RESDATA& result, int32_t column) {
  std::vector<double> values;
  values.reserve(static_cast<size_t>(result.row_count));
  for (int32_t row = 0; row < result.row_count; ++row) {
    double v = LoadDouble(Cell(result, row, column));
    if (std::isnan(v)) return false;
    values.push_back(v);
  }
  std::sort(values.begin(), values.end());
  for (size_t i = 1; i < values.size(); ++i)
    if (values[i] != values[i - 1] && CmpDouble(values[i - 1], values[i]) == 0) return false;
  return true;
}

// The FLOAT comparison holds values within a tolerance equal, so it is an
// order of a column's values (a total preorder) when those equal to each
// other form runs in numeric order in which every two values are equal.
// The tolerance is below 1e-13 of the larger magnitude (or of 1), so only
// values that close need a look, and runs longer than a few dozen values
// are not taken for one.
bool FloatColumnIsOrdered(const RESDATA& result, int32_t column) {
  std::vector<double> values;
  values.reserve(static_cast<size_t>(result.row_count));
  for (int32_t row = 0; row < result.row_count; ++row) {
    double v = LoadDouble(Cell(result, row, column));
    if (std::isnan(v)) return false;
    values.push_back(v == 0 ? 0 : v);
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  // run[i]: the run of equal values that values[i] belongs to, linked by
  // neighbours.
  std::vector<size_t> run(values.size(), 0);
  for (size_t i = 1; i < values.size(); ++i)
    run[i] = CmpDouble(values[i - 1], values[i]) == 0 ? run[i - 1] : i;
  constexpr size_t kMostLooked = 64;
  for (size_t i = 0; i < values.size(); ++i) {
    for (size_t j = i + 1; j < values.size(); ++j) {
      double scale = std::max({1.0, std::fabs(values[i]), std::fabs(values[j])});
      bool close = std::isfinite(scale) && values[j] - values[i] <= 1e-13 * scale;
      if (!close && run[j] != run[i]) break;
      if (j - i > kMostLooked) return false;
      if ((CmpDouble(values[i], values[j]) == 0) != (run[j] == run[i])) return false;
    }
  }
  return true;
}

// Appends the part of a value that decides equality under the column's
// comparison: a text without its trailing blanks, a timestamp without its
// padding byte, a float as a number (so 0 and -0 are one), a binary value
// up to its length.
void AppendKey(std::string& key, Token type, const uint8_t* value, int32_t size) {
  switch (type) {
    case DBTK_CHARACTER: {
      size_t n = std::strlen(reinterpret_cast<const char*>(value));
      while (n > 0 && value[n - 1] == ' ') --n;
      key.append(reinterpret_cast<const char*>(value), n);
      key.push_back('\0');
      break;
    }
    case DBTK_FLOAT: {
      double v = LoadDouble(value);
      if (v == 0) v = 0;
      key.append(reinterpret_cast<const char*>(&v), sizeof v);
      break;
    }
    case DBTK_TIMESTAMP:
      key.append(reinterpret_cast<const char*>(value), 7);
      key.append(reinterpret_cast<const char*>(value) + 8, 4);
      break;
    case DBTK_BINARY: {
      int16_t n = LoadInt16(value);
      key.append(reinterpret_cast<const char*>(value), 2 + static_cast<size_t>(n > 0 ? n : 0));
      break;
    }
    default:
      key.append(reinterpret_cast<const char*>(value), static_cast<size_t>(size));
      break;
  }
}

// Removes the rows not kept, as one-by-one deletion would.
void KeepRows(RESDATA& result, const std::vector<uint8_t>& keep) {
  RESDATA_KeepRows(result, keep);
}

}  // namespace

void RESULT_Distinct(RESDATA& result) {
  const int32_t rows = result.row_count;
  const int32_t columns = result.column_count;
  if (rows < 2) return;
  // Columns whose equality is not an equivalence (FLOAT values within the
  // tolerance of several others) are compared pairwise inside the groups
  // that the other columns form.
  std::vector<int32_t> fuzzy;
  std::vector<int32_t> exact;
  for (int32_t c = 0; c < columns; ++c) {
    if (ColumnType(result, c) == DBTK_FLOAT && !FloatColumnIsExact(result, c))
      fuzzy.push_back(c);
    else
      exact.push_back(c);
  }
  // A row survives when no later row equals it: walk from the end, grouping
  // the rows seen so far by their exact columns.
  std::unordered_map<std::string, std::vector<int32_t>> later;
  later.reserve(static_cast<size_t>(rows));
  std::vector<uint8_t> keep(static_cast<size_t>(rows), 1);
  std::string key;
  for (int32_t row = rows - 1; row >= 0; --row) {
    key.clear();
    for (int32_t c : exact)
      AppendKey(key, ColumnType(result, c), Cell(result, row, c),
                result.sizes[static_cast<size_t>(c)]);
    std::vector<int32_t>& group = later[key];
    bool equal_later = false;
    if (fuzzy.empty()) {
      equal_later = !group.empty();
    } else {
      for (int32_t other : group) {
        bool all = true;
        for (int32_t c : fuzzy)
          if (CmpData(DBTK_FLOAT, Cell(result, row, c), Cell(result, other, c)) != 0) {
            all = false;
            break;
          }
        if (all) {
          equal_later = true;
          break;
        }
      }
    }
    if (equal_later) keep[static_cast<size_t>(row)] = 0;
    if (fuzzy.empty()) {
      if (group.empty()) group.push_back(row);
    } else {
      group.push_back(row);
    }
  }
  KeepRows(result, keep);
}

void RESULT_IdentityOrder(RESDATA& result) {
  if (result.row_order.size() < static_cast<size_t>(result.row_count))
    result.row_order.resize(static_cast<size_t>(result.row_count));
  for (int32_t i = 0; i < result.row_count; ++i) result.row_order[static_cast<size_t>(i)] = i;
}

namespace {

// Compares two rows by the keys: negative when row a comes before row b.
class KeyOrder {
 public:
  KeyOrder(const RESDATA& result, const OrderKeys& keys) : keys_(keys) {
    types_.reserve(keys.columns.size());
    for (int32_t column : keys.columns) types_.push_back(ColumnType(result, column));
    cells_.resize(keys.columns.size());
    for (size_t k = 0; k < keys.columns.size(); ++k) {
      cells_[k].reserve(static_cast<size_t>(result.row_count));
      for (int32_t row = 0; row < result.row_count; ++row)
        cells_[k].push_back(Cell(result, row, keys.columns[k]));
    }
  }

  int operator()(int32_t a, int32_t b) const {
    for (size_t k = 0; k < types_.size(); ++k) {
      int r =
          CmpData(types_[k], cells_[k][static_cast<size_t>(a)], cells_[k][static_cast<size_t>(b)]);
      if (r != 0) return r * keys_.directions[k];
    }
    return 0;
  }

 private:
  const OrderKeys& keys_;
  std::vector<Token> types_;
  std::vector<std::vector<const uint8_t*>> cells_;
};

std::vector<int32_t> IdentityOrder(int32_t rows) {
  std::vector<int32_t> order(static_cast<size_t>(rows));
  for (int32_t i = 0; i < rows; ++i) order[static_cast<size_t>(i)] = i;
  return order;
}

// One row of a column other than text being ranked: a key whose order
// agrees with the column's comparison wherever two keys differ.
struct RankItem {
  uint64_t key;
  int32_t row;
};

// The arrays of a sort, kept between sorts; per key the texts and ranks.
struct KeyScratch {
  TextColumn texts;
  ScratchArray<int32_t> rank;
};
struct SortScratch {
  std::vector<KeyScratch> keys;
  ScratchArray<uint32_t> numbers;
  ScratchArray<uint64_t> packed;
  ScratchArray<uint64_t> packed_buffer;
  ScratchArray<const uint8_t*> cells;
  ScratchArray<RankItem> items;
  ScratchArray<RankItem> items_buffer;
  ScratchArray<int32_t> order;
  ScratchArray<int32_t> next;
  ScratchArray<int32_t> sorted;
  ScratchArray<int32_t> group_of;
  ScratchArray<int32_t> counts;
};

SortScratch& TheSortScratch() {
  static SortScratch scratch;
  return scratch;
}

// FLOAT values as keys in their own order.
uint64_t DoubleKey(double v) {
  if (v == 0) v = 0;  // -0 and 0 are one value
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

// Sorts by key alone, keeping the order of equal keys: a least significant
// digit radix sort by bytes, leaving out the bytes in which all keys agree.
void SortByKey(std::span<RankItem> items, std::span<RankItem> buffer) {
  if (items.size() < 2) return;
  uint64_t differ = 0;
  for (const RankItem& item : items) differ |= item.key ^ items[0].key;
  std::span<RankItem> from = items;
  std::span<RankItem> to = buffer;
  std::array<uint32_t, 256> count{};
  for (size_t b = 0; b < 8; ++b) {
    const int shift = static_cast<int>(8 * b);
    if (((differ >> shift) & 0xff) == 0) continue;
    count.fill(0);
    for (const RankItem& item : from) ++count[(item.key >> shift) & 0xff];
    uint32_t sum = 0;
    for (uint32_t& c : count) {
      uint32_t n = c;
      c = sum;
      sum += n;
    }
    for (const RankItem& item : from) to[count[(item.key >> shift) & 0xff]++] = item;
    std::swap(from, to);
  }
  if (from.data() != items.data()) std::copy(from.begin(), from.end(), items.begin());
}

// Dense ranks of the rows by a FLOAT, DATE, TIME, TIMESTAMP or BINARY
// column (rows equal by the column's comparison share a rank, 0 the
// first). Returns the number of ranks. REQUIRES: the column's comparison
// is a consistent order (FloatColumnIsOrdered for a FLOAT column).
int32_t ColumnRanks(const RESDATA& result, int32_t column, std::span<int32_t> rank) {
  SortScratch& scratch = TheSortScratch();
  const Token type = ColumnType(result, column);
  const size_t rows = static_cast<size_t>(result.row_count);
  std::span<const uint8_t*> cells = scratch.cells.Get(rows);
  std::span<RankItem> items = scratch.items.Get(rows);
  const bool floats = type == DBTK_FLOAT;
  for (size_t row = 0; row < rows; ++row) {
    const uint8_t* value = Cell(result, static_cast<int32_t>(row), column);
    cells[row] = value;
    // Other values have no key: the comparison alone decides.
    items[row] = {floats ? DoubleKey(LoadDouble(value)) : 0, static_cast<int32_t>(row)};
  }
  auto compare = [&](const RankItem& a, const RankItem& b) {
    return CmpData(type, cells[static_cast<size_t>(a.row)], cells[static_cast<size_t>(b.row)]);
  };
  auto three_way = [&](const RankItem& a, const RankItem& b) {
    if (a.key != b.key) return a.key < b.key ? -1 : 1;
    return floats ? 0 : compare(a, b);
  };
  if (floats) {
    SortByKey(items, scratch.items_buffer.Get(rows));
  } else {
    std::sort(items.begin(), items.end(),
              [&](const RankItem& a, const RankItem& b) { return compare(a, b) < 0; });
  }
  // FLOAT values within the tolerance are equal: sorted by value, such
  // values are neighbours.
  int32_t current = 0;
  for (size_t i = 0; i < rows; ++i) {
    if (i > 0 &&
        (floats ? compare(items[i - 1], items[i]) : three_way(items[i - 1], items[i])) != 0)
      ++current;
    rank[static_cast<size_t>(items[i].row)] = current;
  }
  return current + 1;
}

// Dense ranks of the rows by a SMALLINT or INTEGER column; `sorted` gets
// the rows in the order of their ranks, equal ones in row order. Returns
// the number of ranks. Numbers that span little more than there are rows
// are counted out directly; others are sorted as (number, row) pairs in
// eight bytes by a least significant digit radix sort of the bytes in
// which the numbers differ.
int32_t WholeNumberRanks(const RESDATA& result, int32_t column, std::span<int32_t> rank,
                         std::span<int32_t> sorted) {
  SortScratch& scratch = TheSortScratch();
  const Token type = ColumnType(result, column);
  const size_t rows = static_cast<size_t>(result.row_count);
  // The numbers with the sign bit flipped, so that they count upwards.
  std::span<uint32_t> numbers = scratch.numbers.Get(rows);
  uint32_t low = UINT32_MAX;
  uint32_t high = 0;
  for (size_t row = 0; row < rows; ++row) {
    const uint8_t* value = Cell(result, static_cast<int32_t>(row), column);
    int32_t v = type == DBTK_SMALLINT ? LoadInt16(value) : LoadInt32(value);
    uint32_t n = static_cast<uint32_t>(v) ^ 0x80000000u;
    numbers[row] = n;
    low = std::min(low, n);
    high = std::max(high, n);
  }
  const size_t span = size_t{high - low} + 1;
  int32_t distinct = 0;
  if (span <= 2 * rows + 256) {
    // start[v]: where the rows of number low + v begin in `sorted`; rank_of
    // its rank.
    std::span<int32_t> start = scratch.counts.Get(span + 1);
    std::span<int32_t> rank_of = scratch.next.Get(span);
    std::fill(start.begin(), start.end(), 0);
    for (uint32_t n : numbers) ++start[n - low + 1];
    int32_t sum = 0;
    for (size_t v = 0; v < span; ++v) {
      const int32_t count = start[v + 1];
      start[v] = sum;
      rank_of[v] = distinct;
      distinct += count > 0 ? 1 : 0;
      sum += count;
    }
    for (size_t row = 0; row < rows; ++row) {
      const size_t v = numbers[row] - low;
      sorted[static_cast<size_t>(start[v]++)] = static_cast<int32_t>(row);
      rank[row] = rank_of[v];
    }
    return distinct;
  }
  std::span<uint64_t> from = scratch.packed.Get(rows);
  std::span<uint64_t> to = scratch.packed_buffer.Get(rows);
  for (size_t row = 0; row < rows; ++row) from[row] = uint64_t{numbers[row]} << 32 | row;
  const uint32_t differ = low ^ high;
  std::array<uint32_t, 256> count{};
  for (int shift = 32; shift < 64; shift += 8) {
    // Above the highest byte in which the lowest and the highest number
    // differ, all numbers agree.
    if ((uint64_t{differ} << 32) >> shift == 0) break;
    count.fill(0);
    for (uint64_t item : from) ++count[(item >> shift) & 0xff];
    uint32_t sum = 0;
    for (uint32_t& c : count) sum += std::exchange(c, sum);
    for (uint64_t item : from) to[count[(item >> shift) & 0xff]++] = item;
    std::swap(from, to);
  }
  for (size_t i = 0; i < rows; ++i) {
    if (i > 0 && (from[i] >> 32) != (from[i - 1] >> 32)) ++distinct;
    const size_t row = from[i] & 0xffffffffu;
    sorted[i] = static_cast<int32_t>(row);
    rank[row] = distinct;
  }
  return distinct + 1;
}

// `out` gets the rows of `in` ordered by rank, rows of one rank in their
// order in `in` (a counting sort).
void OrderByRank(std::span<const int32_t> in, std::span<const int32_t> rank, int32_t distinct,
                 std::span<int32_t> out) {
  std::span<int32_t> start = TheSortScratch().counts.Get(static_cast<size_t>(distinct) + 1);
  std::fill(start.begin(), start.end(), 0);
  for (int32_t r : rank) ++start[static_cast<size_t>(r) + 1];
  for (size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
  for (int32_t row : in)
    out[static_cast<size_t>(start[static_cast<size_t>(rank[static_cast<size_t>(row)])]++)] = row;
}

// Turns ascending ranks into descending ones; `sorted`, when given, from
// the ascending order into the descending one (ranks reversed, rows of
// one rank still in row order).
void ReverseRanks(std::span<int32_t> rank, int32_t distinct, std::span<int32_t> sorted) {
  for (int32_t& r : rank) r = distinct - 1 - r;
  if (sorted.empty()) return;
  std::span<int32_t> reversed = TheSortScratch().next.Get(sorted.size());
  auto at = reversed.begin();
  for (auto end = sorted.end(); end != sorted.begin();) {
    auto begin = end - 1;
    const int32_t mine = rank[static_cast<size_t>(*begin)];
    while (begin != sorted.begin() && rank[static_cast<size_t>(*(begin - 1))] == mine) --begin;
    at = std::copy(begin, end, at);
    end = begin;
  }
  std::copy(reversed.begin(), reversed.end(), sorted.begin());
}

void LiteralExchangeSort(std::vector<int32_t>& order, const KeyOrder& cmp) {
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (cmp(order[j], order[i]) < 0) std::swap(order[i], order[j]);
}

std::span<int32_t> RowOrder(RESDATA& result) {
  const size_t rows = static_cast<size_t>(result.row_count);
  if (result.row_order.size() < rows) result.row_order.resize(rows);
  return {result.row_order.data(), rows};
}

}  // namespace

void RESULT_ExchangeSort(RESDATA& result, const OrderKeys& keys) {
  KeyOrder cmp(result, keys);
  std::vector<int32_t> order = IdentityOrder(result.row_count);
  LiteralExchangeSort(order, cmp);
  std::copy(order.begin(), order.end(), RowOrder(result).begin());
}

void RESULT_Sort(RESDATA& result, const OrderKeys& keys) {
  if (result.row_count < 2 || keys.columns.empty()) return;
  SortScratch& scratch = TheSortScratch();
  const size_t rows = static_cast<size_t>(result.row_count);
  const size_t key_count = keys.columns.size();
  if (scratch.keys.size() < key_count) scratch.keys.resize(key_count);
  // Each key column's comparison must be a consistent order of its values
  // (a total preorder) for sorting and grouping by it to be sound; for a
  // text column, which plain order it is on them.
  std::vector<TextOrder> text_orders(key_count, TextOrder::None);
  for (size_t k = 0; k < key_count; ++k) {
    const int32_t column = keys.columns[k];
    bool ordered = true;
    switch (ColumnType(result, column)) {
      case DBTK_CHARACTER: {
        TextColumn& texts = scratch.keys[k].texts;
        text_orders[k] = texts.Order(texts.Read(result, column));
        ordered = text_orders[k] != TextOrder::None;
        break;
      }
      case DBTK_FLOAT:
        ordered = FloatColumnIsOrdered(result, column);
        break;
      default:
        break;
    }
    if (!ordered) {
      RESULT_ExchangeSort(result, keys);
      return;
    }
  }
  // The rows sorted stably by the keys (equal rows in row order, as the
  // placement of equal rows needs): one stable sort by each key's ranks,
  // the last key first. The last key's ranking gives its order itself.
  std::span<int32_t> order = scratch.order.Get(rows);
  int32_t first_distinct = 0;
  for (size_t k = key_count; k-- > 0;) {
    const int32_t column = keys.columns[k];
    std::span<int32_t> rank = scratch.keys[k].rank.Get(rows);
    const bool last = k + 1 == key_count;
    std::span<int32_t> sorted = last ? order : scratch.sorted.Get(rows);
    bool has_sorted = false;
    int32_t distinct = 0;
    const Token type = ColumnType(result, column);
    if (type == DBTK_CHARACTER) {
      distinct = scratch.keys[k].texts.Rank(text_orders[k], rank, sorted);
      has_sorted = true;
    } else if (type == DBTK_SMALLINT || type == DBTK_INTEGER) {
      distinct = WholeNumberRanks(result, column, rank, sorted);
      has_sorted = true;
    } else {
      distinct = ColumnRanks(result, column, rank);
    }
    if (keys.directions[k] < 0)
      ReverseRanks(rank, distinct, last && has_sorted ? sorted : std::span<int32_t>());
    if (k == 0) first_distinct = distinct;
    if (last && has_sorted) continue;
    if (last)
      for (size_t row = 0; row < rows; ++row) order[row] = static_cast<int32_t>(row);
    std::span<int32_t> next = scratch.next.Get(rows);
    OrderByRank(order, rank, distinct, next);
    std::copy(next.begin(), next.end(), order.begin());
  }
  // Rows equal in every key form a group; with one key its ranks number the
  // groups. Without two equal rows the stable order is already the
  // exchange sort's, the one sorted order.
  std::span<int32_t> group_of;
  int32_t groups = 0;
  if (key_count == 1) {
    group_of = scratch.keys[0].rank.Get(rows);
    groups = first_distinct;
  } else {
    group_of = scratch.group_of.Get(rows);
    std::vector<std::span<int32_t>> ranks;
    for (size_t k = 0; k < key_count; ++k) ranks.push_back(scratch.keys[k].rank.Get(rows));
    auto same = [&ranks](int32_t a, int32_t b) {
      for (std::span<int32_t> rank : ranks)
        if (rank[static_cast<size_t>(a)] != rank[static_cast<size_t>(b)]) return false;
      return true;
    };
    for (size_t i = 0; i < rows; ++i) {
      if (i == 0 || !same(order[i - 1], order[i])) ++groups;
      group_of[static_cast<size_t>(order[i])] = groups - 1;
    }
  }
  std::span<int32_t> out = RowOrder(result);
  if (static_cast<size_t>(groups) == rows) {
    std::copy(order.begin(), order.end(), out.begin());
  } else {
    ExchangeOrderOfGroups(order, group_of, groups, out);
  }
}

}  // namespace tamrin
