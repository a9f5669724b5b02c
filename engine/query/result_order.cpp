#include "engine/query/result_order.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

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

// The text comparison ignores trailing blanks; it is an order of a column's
// values when all have the same length (it is then a plain byte-wise order)
// or when no value holds a byte below the blank (bytes are signed, so that
// includes 0x80 to 0xFF): a blank that ends one text then never meets such
// a byte in the other.
bool TextColumnIsOrdered(const RESDATA& result, int32_t column) {
  size_t length = 0;
  bool same_length = true;
  bool plain = true;
  for (int32_t row = 0; row < result.row_count; ++row) {
    const char* text = reinterpret_cast<const char*>(Cell(result, row, column));
    size_t n = std::strlen(text);
    if (row == 0)
      length = n;
    else if (n != length)
      same_length = false;
    for (size_t i = 0; plain && i < n; ++i)
      if (static_cast<signed char>(text[i]) < ' ') plain = false;
    if (!same_length && !plain) return false;
  }
  return true;
}

// Whether the column's three-way comparison orders its values consistently
// (a total preorder), so that sorting and grouping by it are sound.
bool ColumnIsOrdered(const RESDATA& result, int32_t column) {
  switch (ColumnType(result, column)) {
    case DBTK_CHARACTER:
      return TextColumnIsOrdered(result, column);
    case DBTK_FLOAT:
      return FloatColumnIsExact(result, column);
    default:
      return true;
  }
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

void MergeSort(std::vector<int32_t>& order, const KeyOrder& cmp) {
  std::vector<int32_t> buffer(order.size());
  for (size_t width = 1; width < order.size(); width *= 2) {
    for (size_t lo = 0; lo < order.size(); lo += 2 * width) {
      size_t mid = std::min(lo + width, order.size());
      size_t hi = std::min(lo + 2 * width, order.size());
      size_t i = lo, j = mid, out = lo;
      while (i < mid && j < hi)
        buffer[out++] = cmp(order[j], order[i]) < 0 ? order[j++] : order[i++];
      while (i < mid) buffer[out++] = order[i++];
      while (j < hi) buffer[out++] = order[j++];
    }
    order.swap(buffer);
  }
}

// The exchange sort simulated with a tree of range minima over the rows'
// ranks (equal rows have one rank): each pass only visits the positions
// where it swaps, each found as the next row strictly before the row at i.
// It needs an order that is a consistent preorder, so that ranks exist.
class MinimumTree {
 public:
  explicit MinimumTree(const std::vector<int32_t>& values) {
    while (size_ < values.size()) size_ *= 2;
    tree_.assign(2 * size_, INT32_MAX);
    for (size_t i = 0; i < values.size(); ++i) tree_[size_ + i] = values[i];
    for (size_t node = size_ - 1; node >= 1; --node)
      tree_[node] = std::min(tree_[2 * node], tree_[2 * node + 1]);
  }

  void Set(size_t position, int32_t value) {
    size_t node = size_ + position;
    tree_[node] = value;
    for (node /= 2; node >= 1; node /= 2)
      tree_[node] = std::min(tree_[2 * node], tree_[2 * node + 1]);
  }

  // The first position from `start` on whose value is below `value`, or -1.
  int64_t FirstBelow(size_t start, int32_t value) const {
    return Find(1, 0, size_ - 1, start, value);
  }

 private:
  int64_t Find(size_t node, size_t lo, size_t hi, size_t start, int32_t value) const {
    if (hi < start || tree_[node] >= value) return -1;
    if (lo == hi) return static_cast<int64_t>(lo);
    size_t mid = (lo + hi) / 2;
    int64_t found = Find(2 * node, lo, mid, start, value);
    return found >= 0 ? found : Find(2 * node + 1, mid + 1, hi, start, value);
  }

  size_t size_ = 1;
  std::vector<int32_t> tree_;
};

void SimulatedExchangeSort(std::vector<int32_t>& order, const std::vector<int32_t>& rank_of_row) {
  std::vector<int32_t> value(order.size());
  for (size_t p = 0; p < order.size(); ++p) value[p] = rank_of_row[static_cast<size_t>(order[p])];
  MinimumTree tree(value);
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    size_t j = i;
    while (true) {
      int64_t found = tree.FirstBelow(j + 1, value[i]);
      if (found < 0) break;
      size_t q = static_cast<size_t>(found);
      std::swap(order[i], order[q]);
      std::swap(value[i], value[q]);
      tree.Set(i, value[i]);
      tree.Set(q, value[q]);
      j = q;
    }
  }
}

void LiteralExchangeSort(std::vector<int32_t>& order, const KeyOrder& cmp) {
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (cmp(order[j], order[i]) < 0) std::swap(order[i], order[j]);
}

std::vector<int32_t> IdentityOrder(int32_t rows) {
  std::vector<int32_t> order(static_cast<size_t>(rows));
  for (int32_t i = 0; i < rows; ++i) order[static_cast<size_t>(i)] = i;
  return order;
}

void StoreOrder(RESDATA& result, const std::vector<int32_t>& order) {
  if (result.row_order.size() < order.size()) result.row_order.resize(order.size());
  std::copy(order.begin(), order.end(), result.row_order.begin());
}

}  // namespace

void RESULT_ExchangeSort(RESDATA& result, const OrderKeys& keys) {
  KeyOrder cmp(result, keys);
  std::vector<int32_t> order = IdentityOrder(result.row_count);
  LiteralExchangeSort(order, cmp);
  StoreOrder(result, order);
}

void RESULT_Sort(RESDATA& result, const OrderKeys& keys) {
  if (result.row_count < 2 || keys.columns.empty()) return;
  bool ordered = true;
  for (int32_t column : keys.columns)
    if (!ColumnIsOrdered(result, column)) ordered = false;
  KeyOrder cmp(result, keys);
  std::vector<int32_t> order = IdentityOrder(result.row_count);
  if (!ordered) {
    LiteralExchangeSort(order, cmp);
    StoreOrder(result, order);
    return;
  }
  // Without two rows equal in all keys the exchange sort yields the one
  // sorted order, which any sort finds.
  MergeSort(order, cmp);
  bool ties = false;
  for (size_t i = 1; i < order.size() && !ties; ++i)
    if (cmp(order[i - 1], order[i]) == 0) ties = true;
  if (ties) {
    // The order among equal rows depends on every swap; replay the swaps,
    // comparing ranks taken from the sorted order.
    std::vector<int32_t> rank(static_cast<size_t>(result.row_count), 0);
    for (size_t i = 1; i < order.size(); ++i)
      rank[static_cast<size_t>(order[i])] =
          rank[static_cast<size_t>(order[i - 1])] + (cmp(order[i - 1], order[i]) != 0 ? 1 : 0);
    order = IdentityOrder(result.row_count);
    SimulatedExchangeSort(order, rank);
  }
  StoreOrder(result, order);
}

}  // namespace tamrin
