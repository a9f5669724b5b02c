#include "engine/query/result_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

// Whether some of the n bytes is below the blank as a signed byte (a
// control byte, or 0x80 to 0xFF), eight bytes at a time.
bool HasByteBelowBlank(const uint8_t* bytes, int32_t n) {
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  constexpr uint64_t kBlanks = 0x2020202020202020ULL;
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, bytes + i, sizeof w);
    // A high bit set, or a byte that borrows when the blank is taken from it.
    if ((w | ((w - kBlanks) & ~w)) & kHigh) return true;
  }
  for (; i < n; ++i)
    if (static_cast<signed char>(bytes[i]) < ' ') return true;
  return false;
}

// The text comparison ignores trailing blanks, yet a blank that ends one
// text is compared as a byte against the other text's next byte, while a
// text that has ended comes before any text that goes on with more than
// blanks. So it agrees with each of two plain orders except on one kind
// of pair (bytes below the blank, signed, are the control bytes and 0x80
// to 0xFF):
// - the texts without their trailing blanks in byte order, a prefix first
//   (TextOrder::Trimmed), except for a text x followed only by blanks
//   against x followed by a byte below the blank, where the blank wins;
// - the texts padded with blanks without end in byte order
//   (TextOrder::Padded), except for a text x that ends against x followed
//   by blanks, if any, and then a byte below the blank, where x comes
//   first.
// Where a column's values hold no such pair for one of the orders, the
// comparison is that order on them. Stored values are padded to their
// column's size, so a column's values usually have one length and no pair
// of the second kind.
enum class TextOrder { None, Trimmed, Padded };

TextOrder TextColumnOrder(const RESDATA& result, int32_t column) {
  bool low_bytes = false;
  bool one_length = true;
  int32_t length = -1;
  for (int32_t row = 0; row < result.row_count; ++row) {
    RESDATA_Cell cell = RESDATA_CellAt(result, row, column);
    if (!low_bytes)
      low_bytes = HasByteBelowBlank(cell.bytes, cell.length > 0 ? cell.length - 1 : 0);
    if (row == 0) length = cell.length;
    if (cell.length != length) one_length = false;
  }
  if (!low_bytes) return TextOrder::Trimmed;
  if (one_length) return TextOrder::Padded;
  auto text_of = [&](int32_t row) {
    return std::string_view(reinterpret_cast<const char*>(Cell(result, row, column)));
  };
  // Pairs of the first kind: for each byte below the blank in a value,
  // whether some value equals the text before that byte, trailing blanks
  // included, followed by at least one more blank. Values with trailing
  // blanks are kept as the text without them, with the most blanks any of
  // them has.
  std::unordered_map<std::string_view, size_t> blanks;
  for (int32_t row = 0; row < result.row_count; ++row) {
    std::string_view text = text_of(row);
    size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    if (n == text.size()) continue;
    size_t& most = blanks[text.substr(0, n)];
    most = std::max(most, text.size() - n);
  }
  bool trimmed_holds = true;
  for (int32_t row = 0; row < result.row_count && trimmed_holds; ++row) {
    std::string_view text = text_of(row);
    size_t trimmed = 0;  // length of text[0, i) without its trailing blanks
    for (size_t i = 0; i < text.size() && trimmed_holds; ++i) {
      if (static_cast<signed char>(text[i]) < ' ') {
        auto found = blanks.find(text.substr(0, trimmed));
        if (found != blanks.end() && found->second > i - trimmed) trimmed_holds = false;
      }
      if (text[i] != ' ') trimmed = i + 1;
    }
  }
  if (trimmed_holds) return TextOrder::Trimmed;
  // Pairs of the second kind: for each byte below the blank in a value,
  // whether some value equals the text before it with none, some or all of
  // the blanks that come right before the byte.
  std::unordered_set<std::string_view> values;
  for (int32_t row = 0; row < result.row_count; ++row) values.insert(text_of(row));
  for (int32_t row = 0; row < result.row_count; ++row) {
    std::string_view text = text_of(row);
    size_t trimmed = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (static_cast<signed char>(text[i]) < ' ')
        for (size_t q = trimmed; q <= i; ++q)
          if (values.count(text.substr(0, q))) return TextOrder::None;
      if (text[i] != ' ') trimmed = i + 1;
    }
  }
  return TextOrder::Padded;
}

// Whether the column's three-way comparison orders its values consistently
// (a total preorder), so that sorting and grouping by it are sound; for a
// text column also which plain order it is on them.
bool ColumnIsOrdered(const RESDATA& result, int32_t column, TextOrder& text_order) {
  text_order = TextOrder::Trimmed;
  switch (ColumnType(result, column)) {
    case DBTK_CHARACTER:
      text_order = TextColumnOrder(result, column);
      return text_order != TextOrder::None;
    case DBTK_FLOAT:
      return FloatColumnIsOrdered(result, column);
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

std::vector<int32_t> IdentityOrder(int32_t rows) {
  std::vector<int32_t> order(static_cast<size_t>(rows));
  for (int32_t i = 0; i < rows; ++i) order[static_cast<size_t>(i)] = i;
  return order;
}

// One row of a column being ranked: a key whose order agrees with the
// column's comparison wherever two keys differ, and what settles equal keys.
struct RankItem {
  uint64_t key;
  int32_t row;
  int32_t length;  // CHARACTER: length without trailing blanks
};

// Numbers as keys in their own order.
uint64_t SignedKey(int64_t v) {
  return static_cast<uint64_t>(v) ^ (uint64_t{1} << 63);
}
uint64_t DoubleKey(double v) {
  if (v == 0) v = 0;  // -0 and 0 are one value
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
}

// The first eight bytes of a text without trailing blanks, each turned from
// signed into unsigned order; `length` the trimmed length. For the trimmed
// order the text is padded with zeros (so a text that is a prefix of
// another, or that differs from it only in bytes 0x80, which become 0,
// beyond its end, gets the same key), for the padded order with blanks.
uint64_t TextKey(const uint8_t* value, TextOrder order, int32_t& length) {
  size_t n = std::strlen(reinterpret_cast<const char*>(value));
  while (n > 0 && value[n - 1] == ' ') --n;
  length = static_cast<int32_t>(n);
  const unsigned pad = order == TextOrder::Padded ? (' ' ^ 0x80u) : 0u;
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) key = (key << 8) | (i < n ? (value[i] ^ 0x80u) : pad);
  return key;
}

// Sorts by key alone: a least significant digit radix sort by bytes,
// leaving out the bytes in which all keys agree.
void SortByKey(std::vector<RankItem>& items) {
  if (items.size() < 2) return;
  uint64_t differ = 0;
  for (const RankItem& item : items) differ |= item.key ^ items[0].key;
  std::vector<RankItem> buffer;
  std::array<uint32_t, 256> count{};
  for (size_t b = 0; b < 8; ++b) {
    const int shift = static_cast<int>(8 * b);
    if (((differ >> shift) & 0xff) == 0) continue;
    count.fill(0);
    for (const RankItem& item : items) ++count[(item.key >> shift) & 0xff];
    uint32_t sum = 0;
    for (uint32_t& c : count) {
      uint32_t n = c;
      c = sum;
      sum += n;
    }
    buffer.resize(items.size());
    for (const RankItem& item : items) buffer[count[(item.key >> shift) & 0xff]++] = item;
    items.swap(buffer);
  }
}

// Dense ranks of the rows by one column (rows equal by the column's
// comparison share a rank, 0 the first). REQUIRES: the column's comparison
// is a consistent order (ColumnIsOrdered), for a text column `text_order`.
std::vector<int32_t> ColumnRanks(const RESDATA& result, int32_t column, TextOrder text_order,
                                 int32_t& distinct) {
  const Token type = ColumnType(result, column);
  const size_t rows = static_cast<size_t>(result.row_count);
  std::vector<const uint8_t*> cells(rows);
  std::vector<RankItem> items(rows);
  for (size_t row = 0; row < rows; ++row) {
    const uint8_t* value = Cell(result, static_cast<int32_t>(row), column);
    cells[row] = value;
    RankItem& item = items[row];
    item.row = static_cast<int32_t>(row);
    item.length = 0;
    switch (type) {
      case DBTK_SMALLINT:
        item.key = SignedKey(LoadInt16(value));
        break;
      case DBTK_INTEGER:
        item.key = SignedKey(LoadInt32(value));
        break;
      case DBTK_FLOAT:
        item.key = DoubleKey(LoadDouble(value));
        break;
      case DBTK_CHARACTER:
        item.key = TextKey(value, text_order, item.length);
        break;
      default:
        item.key = 0;  // the comparison alone decides
        break;
    }
  }
  const bool keys_decide = type == DBTK_SMALLINT || type == DBTK_INTEGER || type == DBTK_FLOAT;
  // Of two equal keys: texts that fit into the key are ordered by their
  // length in the trimmed order (the shorter is a prefix of the other) and
  // equal in the padded one (where their lengths cannot differ); all else
  // by comparison.
  const bool padded = text_order == TextOrder::Padded;
  auto three_way = [&](const RankItem& a, const RankItem& b) {
    if (a.key != b.key) return a.key < b.key ? -1 : 1;
    if (keys_decide) return 0;
    if (type == DBTK_CHARACTER && a.length <= 8 && b.length <= 8)
      return a.length == b.length || padded ? 0 : (a.length < b.length ? -1 : 1);
    return CmpData(type, cells[static_cast<size_t>(a.row)], cells[static_cast<size_t>(b.row)]);
  };
  SortByKey(items);
  if (!keys_decide) {
    // Runs of equal keys are put in order by what settles them, unless they
    // are equal already.
    auto less = [&](const RankItem& a, const RankItem& b) { return three_way(a, b) < 0; };
    for (size_t begin = 0; begin < rows;) {
      size_t end = begin + 1;
      bool same = true;
      for (; end < rows && items[end].key == items[begin].key; ++end)
        if (same && three_way(items[begin], items[end]) != 0) same = false;
      if (!same)
        std::sort(items.begin() + static_cast<std::ptrdiff_t>(begin),
                  items.begin() + static_cast<std::ptrdiff_t>(end), less);
      begin = end;
    }
  }
  // FLOAT values within the tolerance are equal: sorted by value, such
  // values are neighbours.
  auto differ = [&](const RankItem& a, const RankItem& b) {
    if (type == DBTK_FLOAT)
      return CmpData(type, cells[static_cast<size_t>(a.row)], cells[static_cast<size_t>(b.row)]) !=
             0;
    return three_way(a, b) != 0;
  };
  std::vector<int32_t> rank(rows);
  int32_t current = 0;
  for (size_t i = 0; i < rows; ++i) {
    if (i > 0 && differ(items[i - 1], items[i])) ++current;
    rank[static_cast<size_t>(items[i].row)] = current;
  }
  distinct = current + 1;
  return rank;
}

// The rows ordered by the keys, rows equal in every key in row order: one
// stable counting sort by each key's ranks, the last key first.
std::vector<int32_t> StableKeyOrder(const RESDATA& result, const OrderKeys& keys,
                                    const std::vector<TextOrder>& text_orders,
                                    std::vector<std::vector<int32_t>>& ranks) {
  const size_t rows = static_cast<size_t>(result.row_count);
  std::vector<int32_t> order = IdentityOrder(result.row_count);
  std::vector<int32_t> next(rows);
  ranks.assign(keys.columns.size(), {});
  for (size_t k = keys.columns.size(); k-- > 0;) {
    int32_t distinct = 0;
    ranks[k] = ColumnRanks(result, keys.columns[k], text_orders[k], distinct);
    std::vector<int32_t>& rank = ranks[k];
    if (keys.directions[k] < 0)
      for (int32_t& r : rank) r = distinct - 1 - r;
    std::vector<int32_t> start(static_cast<size_t>(distinct) + 1, 0);
    for (int32_t r : rank) ++start[static_cast<size_t>(r) + 1];
    for (size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
    for (int32_t row : order)
      next[static_cast<size_t>(start[static_cast<size_t>(rank[static_cast<size_t>(row)])]++)] = row;
    order.swap(next);
  }
  return order;
}

// Which of the positions 0 .. n-1 are present, counted and selected by
// rank in O(log n) (a binary indexed tree, sized to a power of two so that
// a selection never leaves it).
class PositionSet {
 public:
  // With `full`, every position is present, else none.
  PositionSet(size_t n, bool full) {
    while (size_ < n + 1) size_ *= 2;
    tree_.assign(size_, 0);
    if (full) {
      // Node i counts the present positions among i - lowbit(i) .. i - 1.
      for (size_t i = 1; i < size_; ++i) {
        size_t low = i - (i & (~i + 1));
        tree_[i] = static_cast<int32_t>(std::min(i, n) > low ? std::min(i, n) - low : 0);
      }
    }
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
    for (size_t step = size_ / 2; step > 0; step /= 2) {
      int32_t count = tree_[at + step];
      bool take = count <= k;
      at += take ? step : 0;
      k -= take ? count : 0;
    }
    return at;
  }

 private:
  void Change(size_t position, int32_t delta) {
    for (size_t i = position + 1; i < size_; i += i & (~i + 1)) tree_[i] += delta;
  }

  std::vector<int32_t> tree_;
  size_t size_ = 1;
};

// Copies n entries of a ring (its size a power of two) from index `from`
// to index `to`, both taken modulo the size; the two stretches must not
// overlap.
void CopyInRing(std::vector<int32_t>& ring, size_t to, size_t from, size_t n) {
  const size_t mask = ring.size() - 1;
  while (n > 0) {
    size_t t = to & mask;
    size_t f = from & mask;
    size_t chunk = std::min({n, ring.size() - t, ring.size() - f});
    std::memcpy(&ring[t], &ring[f], chunk * sizeof(int32_t));
    to += chunk;
    from += chunk;
    n -= chunk;
  }
}

// The queue of a group (see AppendGroup) as a ring of twice the group's
// size: joining writes behind the back, a turn copies rows from the front
// behind the back, or from the back in front of the front when that is
// shorter. Appends the queue front to back.
template <typename Stretches>
void TurnInRing(std::span<const int32_t> group, const Stretches& stretches,
                std::vector<int32_t>& out) {
  size_t capacity = 1;
  while (capacity < 2 * group.size()) capacity *= 2;
  const size_t mask = capacity - 1;
  std::vector<int32_t> ring(capacity);
  size_t front = 0;
  size_t count = 0;
  for (const auto& stretch : stretches) {
    for (; count < static_cast<size_t>(stretch.joined); ++count)
      ring[(front + count) & mask] = group[count];
    size_t turn = static_cast<size_t>(stretch.turn);
    if (turn <= count - turn) {
      CopyInRing(ring, front + count, front, turn);
      front = (front + turn) & mask;
    } else {
      size_t back = count - turn;
      CopyInRing(ring, front - back, front + count - back, back);
      front = (front - back) & mask;
    }
  }
  for (size_t i = 0; i < count; ++i) out.push_back(ring[(front + i) & mask]);
}

// The same queue without moving rows: the queue is read as a line in which
// a joining row goes just before the front, at index `front`; the last row
// to join is where its index says, and each earlier one takes the place its
// index names among the places the later ones left free.
template <typename Stretches>
void PlaceByJoins(std::span<const int32_t> group, const Stretches& stretches,
                  std::vector<int32_t>& out) {
  std::vector<int32_t> joins_at;
  int64_t front = 0;
  int32_t joined = 0;
  for (const auto& stretch : stretches) {
    const int32_t d = stretch.joined;
    for (; joined < d; ++joined) {
      joins_at.push_back(static_cast<int32_t>(front));
      ++front;
    }
    if (d > 0) {
      // The front lies within the queue, or just past its end after joins.
      if (front >= d) front -= d;
      front += stretch.turn;
      if (front >= d) front -= d;
    }
  }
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

// Appends the rows of one group of rows equal in all keys in the order the
// exchange sort leaves them. `group` holds their positions, ascending;
// `smaller_below[i]` how many rows that sort before the group lie at
// positions below group[i]; `smaller_count` how many there are in all.
//
// Why this is the exchange sort's order: number the positions that hold a
// row of the group or a smaller one S[0] < S[1] < ..., and the smaller
// rows' positions L[0] < L[1] < ... Whatever the rows, at step t the
// group's and the smaller rows occupy S[t..] and the smaller ones L[t..],
// so at step t only the group's row at S[t] moves, if there is one: to
// L[t]. Let d(t) be the number of the group's positions below L[t]; it
// never decreases, and that row lands at S-index t + d(t). At step t the
// S-indices t .. t + d(t) - 1 hold rows of the group: a queue that turns
// by one each step, front to back. Where d grows, the group's next rows in
// position order join the back first. When the smaller rows are used up,
// the queue comes out front to back, then the rows never reached, in
// position order.
//
// Between two rises of d the queue only turns, so each stretch is one
// rotation. Where the rotations move few rows in all, the queue is turned
// in a ring of twice its size; otherwise the rows' final places are found
// from where each joined, in reverse order of joining (O(log) per row).
void AppendGroup(std::span<const int32_t> group, std::span<const int32_t> smaller_below,
                 int32_t smaller_count, std::vector<int32_t>& out) {
  const int32_t size = static_cast<int32_t>(group.size());
  // Per stretch: the rows joined by its start, then how far the queue turns.
  struct Stretch {
    int32_t joined;
    int32_t turn;
  };
  std::vector<Stretch> stretches;
  int64_t moves = 0;  // rows a ring moves, each turn taken the shorter way
  int32_t d = 0;
  for (int32_t t = 0; t < smaller_count;) {
    // The group's rows below L[t] are those with at most t smaller rows below.
    while (d < size && smaller_below[static_cast<size_t>(d)] <= t) ++d;
    // d stays the same up to the smaller rows above the group's next row.
    int32_t end = d < size ? smaller_below[static_cast<size_t>(d)] : smaller_count;
    end = std::max(end, t + 1);
    int32_t turn = d > 0 ? (end - t) % d : 0;
    stretches.push_back({d, turn});
    moves += std::min(turn, d - turn);
    t = end;
  }
  const int32_t joined = d;
  if (joined > 0) {
    const int64_t log = std::bit_width(static_cast<uint32_t>(joined));
    if (moves <= int64_t{4} * joined * log) {
      TurnInRing(group, stretches, out);
    } else {
      PlaceByJoins(group, stretches, out);
    }
  }
  out.insert(out.end(), group.begin() + joined, group.end());
}

// For each row of a group of several rows, how many rows of earlier groups
// lie at lower positions; `group_of` gives every row's group in sort order.
std::vector<int32_t> SmallerBelow(const std::vector<int32_t>& group_of, int32_t groups,
                                  const std::vector<int32_t>& tied_rows) {
  const size_t rows = group_of.size();
  std::vector<int32_t> below(rows, 0);
  // A few tied rows are counted directly; otherwise one pass in position
  // order over a tree of counts per group.
  if (tied_rows.size() <= 2 * static_cast<size_t>(std::bit_width(static_cast<uint32_t>(groups)))) {
    for (int32_t row : tied_rows) {
      int32_t mine = group_of[static_cast<size_t>(row)];
      int32_t count = 0;
      for (int32_t q = 0; q < row; ++q) count += group_of[static_cast<size_t>(q)] < mine;
      below[static_cast<size_t>(row)] = count;
    }
    return below;
  }
  PositionSet seen(static_cast<size_t>(groups), false);
  for (size_t row = 0; row < rows; ++row) {
    size_t mine = static_cast<size_t>(group_of[row]);
    below[row] = seen.Below(mine);
    seen.Insert(mine);
  }
  return below;
}

// The exchange sort's output from the rows sorted stably by the keys, which
// must be a consistent order (a total preorder): group by group in sort
// order, each group placed by AppendGroup.
template <typename Equal>
std::vector<int32_t> ExchangeOrderFromSorted(const std::vector<int32_t>& sorted,
                                             const Equal& equal) {
  const size_t rows = sorted.size();
  std::vector<int32_t> group_of(rows);
  std::vector<size_t> group_start;  // in `sorted`, one entry per group and one at the end
  std::vector<int32_t> tied_rows;
  for (size_t i = 0; i < rows; ++i) {
    if (i == 0 || !equal(sorted[i - 1], sorted[i])) group_start.push_back(i);
    group_of[static_cast<size_t>(sorted[i])] = static_cast<int32_t>(group_start.size() - 1);
  }
  group_start.push_back(rows);
  const int32_t groups = static_cast<int32_t>(group_start.size() - 1);
  for (int32_t g = 0; g < groups; ++g)
    if (group_start[static_cast<size_t>(g) + 1] - group_start[static_cast<size_t>(g)] > 1)
      for (size_t i = group_start[static_cast<size_t>(g)];
           i < group_start[static_cast<size_t>(g) + 1]; ++i)
        tied_rows.push_back(sorted[i]);
  std::vector<int32_t> below = SmallerBelow(group_of, groups, tied_rows);

  std::vector<int32_t> out;
  out.reserve(rows);
  std::vector<int32_t> group_below;
  for (int32_t g = 0; g < groups; ++g) {
    size_t begin = group_start[static_cast<size_t>(g)];
    size_t end = group_start[static_cast<size_t>(g) + 1];
    std::span<const int32_t> group(sorted.data() + begin, end - begin);
    if (group.size() == 1) {
      out.push_back(group[0]);
      continue;
    }
    group_below.clear();
    for (int32_t row : group) group_below.push_back(below[static_cast<size_t>(row)]);
    AppendGroup(group, group_below, static_cast<int32_t>(begin), out);
  }
  return out;
}

void LiteralExchangeSort(std::vector<int32_t>& order, const KeyOrder& cmp) {
  for (size_t i = 0; i < order.size(); ++i)
    for (size_t j = i + 1; j < order.size(); ++j)
      if (cmp(order[j], order[i]) < 0) std::swap(order[i], order[j]);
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
  std::vector<TextOrder> text_orders(keys.columns.size());
  for (size_t k = 0; k < keys.columns.size(); ++k)
    if (!ColumnIsOrdered(result, keys.columns[k], text_orders[k])) ordered = false;
  if (!ordered) {
    RESULT_ExchangeSort(result, keys);
    return;
  }
  // A stable sort keeps equal rows in their positions' order, as the
  // groups' placement needs; without two equal rows its order is already
  // the exchange sort's, the one sorted order.
  std::vector<std::vector<int32_t>> ranks;
  std::vector<int32_t> order = StableKeyOrder(result, keys, text_orders, ranks);
  auto equal = [&ranks](int32_t a, int32_t b) {
    for (const std::vector<int32_t>& rank : ranks)
      if (rank[static_cast<size_t>(a)] != rank[static_cast<size_t>(b)]) return false;
    return true;
  };
  bool ties = false;
  for (size_t i = 1; i < order.size() && !ties; ++i) ties = equal(order[i - 1], order[i]);
  if (ties) order = ExchangeOrderFromSorted(order, equal);
  StoreOrder(result, order);
}

}  // namespace tamrin
