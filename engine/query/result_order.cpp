#include "engine/query/result_order.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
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

// The text comparison ignores trailing blanks, yet a blank that ends one
// text is compared as a byte against the other text's next byte. That
// makes it the plain byte-wise order of the texts without their trailing
// blanks (bytes signed, a prefix first), with one exception: a text x
// followed only by blanks against a text x followed by a byte below the
// blank (a control byte, or 0x80 to 0xFF since bytes are signed), where
// the blank wins. So the comparison is an order of a column's values
// unless such a pair occurs, which is looked up here: for each byte below
// the blank in a value, whether some value equals the text before that
// byte, trailing blanks included, followed by at least one more blank.
bool TextColumnIsOrdered(const RESDATA& result, int32_t column) {
  // Values with trailing blanks: the text without them, and the most blanks
  // any value of that text has.
  std::unordered_map<std::string_view, size_t> blanks;
  for (int32_t row = 0; row < result.row_count; ++row) {
    std::string_view text(reinterpret_cast<const char*>(Cell(result, row, column)));
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    if (n == text.size()) continue;
    size_t& most = blanks[text.substr(0, n)];
    most = std::max(most, text.size() - n);
  }
  if (blanks.empty()) return true;
  for (int32_t row = 0; row < result.row_count; ++row) {
    std::string_view text(reinterpret_cast<const char*>(Cell(result, row, column)));
    size_t trimmed = 0;  // length of text[0, i) without its trailing blanks
    for (size_t i = 0; i < text.size(); ++i) {
      if (static_cast<signed char>(text[i]) < ' ') {
        auto found = blanks.find(text.substr(0, trimmed));
        if (found != blanks.end() && found->second > i - trimmed) return false;
      }
      if (text[i] != ' ') trimmed = i + 1;
    }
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
  size_t out = 0;
  int32_t removed = 0;
  for (size_t row = 0; row < static_cast<size_t>(result.row_count); ++row) {
    if (!keep[row]) {
      ++removed;
      continue;
    }
    if (out != row) result.rows[out] = std::move(result.rows[row]);
    ++out;
  }
  result.rows.resize(out);
  result.row_count -= removed;
  result.memory_total -= static_cast<int64_t>(4) * result.column_count * removed;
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

// Which of the positions 0 .. n-1 are present, counted and selected by
// rank in O(log n) (a binary indexed tree).
class PositionSet {
 public:
  // REQUIRES: n > 0. With `full`, every position is present, else none.
  PositionSet(size_t n, bool full) : tree_(n + 1, 0) {
    while (top_ * 2 <= n) top_ *= 2;
    if (full)
      for (size_t i = 1; i <= n; ++i) tree_[i] = static_cast<int32_t>(i & (~i + 1));
  }

  void Insert(size_t position) { Change(position, 1); }
  void Erase(size_t position) { Change(position, -1); }

  // How many present positions lie below `position`.
  int32_t Below(size_t position) const {
    int32_t count = 0;
    for (size_t i = position; i > 0; i -= i & (~i + 1)) count += tree_[i];
    return count;
  }

  // The present position with exactly k present positions below it.
  // REQUIRES: 0 <= k < the number of present positions.
  size_t Select(int32_t k) const {
    size_t at = 0;
    for (size_t step = top_; step > 0; step /= 2) {
      if (at + step < tree_.size() && tree_[at + step] <= k) {
        at += step;
        k -= tree_[at];
      }
    }
    return at;
  }

 private:
  void Change(size_t position, int32_t delta) {
    for (size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += delta;
  }

  std::vector<int32_t> tree_;
  size_t top_ = 1;
};

// Appends the rows of one group of rows equal in all keys in the order the
// exchange sort leaves them. `group` holds their positions, ascending;
// `smaller` the positions of the rows that sort before them.
//
// Why this is the exchange sort's order: number the positions that hold a
// row of the group or a smaller one S[0] < S[1] < ..., and the smaller
// rows' positions L[0] < L[1] < ... Whatever the rows, at step t the
// group's and the smaller rows occupy S[t..] and the smaller ones L[t..],
// so at step t only the group's row at S[t] moves, if there is one: to L[t]. Let d(t) be the number
// of the group's positions below L[t]; it never decreases, and that row lands at S-index t + d(t).
// At step t the S-indices t .. t + d(t) - 1 hold rows of the group: a queue that turns by one each
// step, front to back. Where d grows, the group's next rows in position order join the back first.
// When the smaller rows are used up, the queue comes out front to back,
// then the rows never reached, in position order.
//
// Between two rises of d the queue only turns, so each stretch costs one
// rotation; the rows join at known places, and their final places are
// found afterwards in reverse order of joining.
void AppendGroup(std::span<const int32_t> group, const PositionSet& smaller, int32_t smaller_count,
                 std::vector<int32_t>& out) {
  const int32_t size = static_cast<int32_t>(group.size());
  // The queue as a cycle: joining puts a row just before the front, which
  // is the index `front` of the queue read as a line.
  std::vector<int32_t> joins_at;
  int64_t front = 0;
  int32_t joined = 0;
  for (int32_t t = 0; t < smaller_count;) {
    size_t reached = smaller.Select(t);
    int32_t d = static_cast<int32_t>(
        std::lower_bound(group.begin(), group.end(), static_cast<int32_t>(reached)) -
        group.begin());
    for (; joined < d; ++joined) {
      joins_at.push_back(static_cast<int32_t>(front));
      ++front;
    }
    // d stays the same until the smaller rows above the group's next row.
    int32_t end = d < size ? smaller.Below(static_cast<size_t>(group[static_cast<size_t>(d)]))
                           : smaller_count;
    end = std::max(end, t + 1);
    if (d > 0) front = (front % d + (end - t) % d) % d;
    t = end;
  }
  if (joined > 0) {
    // The last row to join is where its index says; each earlier one takes
    // the place its index names among the places the later ones left free.
    std::vector<int32_t> queue(static_cast<size_t>(joined));
    PositionSet free_places(static_cast<size_t>(joined), true);
    for (int32_t i = joined - 1; i >= 0; --i) {
      size_t place = free_places.Select(joins_at[static_cast<size_t>(i)]);
      queue[place] = group[static_cast<size_t>(i)];
      free_places.Erase(place);
    }
    auto first = queue.begin() + static_cast<std::ptrdiff_t>(front % joined);
    out.insert(out.end(), first, queue.end());
    out.insert(out.end(), queue.begin(), first);
  }
  out.insert(out.end(), group.begin() + joined, group.end());
}

// The exchange sort's output from the rows sorted stably by the keys, which
// must be a consistent order (a total preorder): group by group in sort
// order, each group placed by AppendGroup.
std::vector<int32_t> ExchangeOrderFromSorted(const std::vector<int32_t>& sorted,
                                             const KeyOrder& cmp) {
  std::vector<int32_t> out;
  out.reserve(sorted.size());
  PositionSet smaller(sorted.size(), false);
  int32_t smaller_count = 0;
  for (size_t begin = 0; begin < sorted.size();) {
    size_t end = begin + 1;
    while (end < sorted.size() && cmp(sorted[end - 1], sorted[end]) == 0) ++end;
    std::span<const int32_t> group(sorted.data() + begin, end - begin);
    if (group.size() == 1)
      out.push_back(group[0]);
    else
      AppendGroup(group, smaller, smaller_count, out);
    for (int32_t position : group) smaller.Insert(static_cast<size_t>(position));
    smaller_count += static_cast<int32_t>(group.size());
    begin = end;
  }
  return out;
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
  // A stable sort keeps equal rows in their positions' order, as the
  // groups' placement needs; without two equal rows its order is already
  // the exchange sort's, the one sorted order.
  MergeSort(order, cmp);
  bool ties = false;
  for (size_t i = 1; i < order.size() && !ties; ++i)
    if (cmp(order[i - 1], order[i]) == 0) ties = true;
  if (ties) order = ExchangeOrderFromSorted(order, cmp);
  StoreOrder(result, order);
}

}  // namespace tamrin
