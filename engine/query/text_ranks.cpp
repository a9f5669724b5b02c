#include "engine/query/text_ranks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/query/sort_scratch.h"

namespace tamrin {

namespace {

constexpr uint64_t kBlanks = 0x2020202020202020ULL;
constexpr uint64_t kHigh = 0x8080808080808080ULL;

// Whether some of the n bytes is below the blank as a signed byte (a
// control byte, or 0x80 to 0xFF), eight bytes at a time.
bool HasByteBelowBlank(const uint8_t* bytes, int32_t n) {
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

// The length of the n bytes without their trailing blanks, eight at a time.
int32_t TrimmedLength(const uint8_t* bytes, int32_t n) {
  while (n >= 8) {
    uint64_t w;
    std::memcpy(&w, bytes + n - 8, sizeof w);
    if (w != kBlanks) break;
    n -= 8;
  }
  while (n > 0 && bytes[n - 1] == ' ') --n;
  return n;
}

// Words after the first that are kept per row in one array while the
// rows are ranked (their texts lie apart in the result); later words are
// read from the texts.
constexpr int32_t kKeptWords = 7;

uint64_t Word(const TextCell& cell, int32_t level, uint64_t pad) {
  const int64_t from = int64_t{8} * level;
  const int64_t left = cell.trimmed - from;  // bytes of the text in the word
  uint64_t raw = pad;
  if (left >= 8) {
    std::memcpy(&raw, cell.bytes + from, sizeof raw);
  } else if (left > 0) {
    // Where the cell holds eight bytes from here (its NUL counted), one load
    // and a mask instead of copying a few bytes; the first bytes in memory
    // are the low ones.
    if (std::endian::native == std::endian::little && from + 8 <= int64_t{cell.length} + 1) {
      uint64_t loaded;
      std::memcpy(&loaded, cell.bytes + from, sizeof loaded);
      const uint64_t keep = (uint64_t{1} << (8 * left)) - 1;
      raw = (loaded & keep) | (pad & ~keep);
    } else {
      std::memcpy(&raw, cell.bytes + from, static_cast<size_t>(left));
    }
  }
  if constexpr (std::endian::native == std::endian::little) raw = __builtin_bswap64(raw);
  return raw ^ kHigh;
}

// A word made with the trimmed order's padding, turned into the padded
// order's: the bytes past the text, zero so far, become blanks (0xA0 once
// turned into unsigned order).
uint64_t PaddedWord(uint64_t word, int32_t trimmed, int32_t level) {
  constexpr uint64_t kTurnedBlanks = kBlanks ^ kHigh;
  const int64_t left = trimmed - int64_t{8} * level;
  if (left >= 8) return word;
  if (left <= 0) return kTurnedBlanks;
  return word | (kTurnedBlanks & ((uint64_t{1} << (8 * (8 - left))) - 1));
}

}  // namespace

TextSummary TextColumn::Read(const RESDATA& result, int32_t column) {
  static const uint8_t kEmpty[1] = {0};
  rows_ = static_cast<size_t>(result.row_count);
  // The words that a text of the column's size has after its first.
  const int32_t size = result.sizes[static_cast<size_t>(column)];
  kept_ = std::clamp((size - 1 + 7) / 8 - 1, 0, kKeptWords);
  std::span<TextCell> cells = cells_.Get(rows_);
  std::span<TextItem> items = items_.Get(rows_);
  std::span<uint64_t> kept_words = kept_words_.Get(rows_ * static_cast<size_t>(kept_));
  // All that needs a text's bytes is read while the text is at hand, the
  // words in the trimmed order's padding (Rank turns them into the padded
  // order's). (Fetching texts a few rows ahead by hand made this slower.)
  TextSummary summary;
  for (size_t row = 0; row < rows_; ++row) {
    RESDATA_Cell cell = RESDATA_CellAt(result, static_cast<int32_t>(row), column);
    TextCell& text = cells[row];
    if (cell.bytes == nullptr || cell.length <= 0) {
      text = {kEmpty, 0, 0};
    } else {
      // A stored text ends with its NUL; should one end early, the NUL counts.
      int32_t length = cell.length - 1;
      if (cell.bytes[length] != 0)
        length = static_cast<int32_t>(std::strlen(reinterpret_cast<const char*>(cell.bytes)));
      text = {cell.bytes, length, TrimmedLength(cell.bytes, length)};
    }
    if (!summary.low_bytes) summary.low_bytes = HasByteBelowBlank(text.bytes, text.trimmed);
    if (text.length != cells[0].length) summary.one_length = false;
    items[row] = {Word(text, 0, kHigh), static_cast<uint32_t>(row), text.trimmed};
    // Words past the text's end are padding alone, 0 in the trimmed order.
    uint64_t* kept = kept_words.data() + row * static_cast<size_t>(kept_);
    const int32_t with_text = std::min(kept_, (text.trimmed - 1) / 8);
    for (int32_t level = 1; level <= with_text; ++level) kept[level - 1] = Word(text, level, kHigh);
    for (int32_t level = std::max(with_text, 0) + 1; level <= kept_; ++level) kept[level - 1] = 0;
  }
  return summary;
}

TextOrder TextColumn::Order(const TextSummary& summary) const {
  return TextColumnOrder(cells_.View(rows_), summary);
}

TextOrder TextColumnOrder(std::span<const TextCell> cells, const TextSummary& summary) {
  if (!summary.low_bytes) return TextOrder::Trimmed;
  if (summary.one_length) return TextOrder::Padded;
  auto text_of = [&](const TextCell& cell) {
    return std::string_view(reinterpret_cast<const char*>(cell.bytes),
                            static_cast<size_t>(cell.length));
  };
  // Pairs of the first kind: for each byte below the blank in a value,
  // whether some value equals the text before that byte, trailing blanks
  // included, followed by at least one more blank. Values with trailing
  // blanks are kept as the text without them, with the most blanks any of
  // them has.
  std::unordered_map<std::string_view, size_t> blanks;
  for (const TextCell& cell : cells) {
    if (cell.trimmed == cell.length) continue;
    size_t& most = blanks[text_of(cell).substr(0, static_cast<size_t>(cell.trimmed))];
    most = std::max(most, static_cast<size_t>(cell.length - cell.trimmed));
  }
  bool trimmed_holds = true;
  for (size_t row = 0; row < cells.size() && trimmed_holds; ++row) {
    std::string_view text = text_of(cells[row]);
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
  for (const TextCell& cell : cells) values.insert(text_of(cell));
  for (const TextCell& cell : cells) {
    std::string_view text = text_of(cell);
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

namespace {

// The ranking sorts the texts eight bytes at a time, most significant
// first. A word is eight bytes of a text as a number whose order is the
// bytes' signed order, its first byte the most significant; past the
// trimmed end the text goes on with 0x80 (which becomes 0) in the trimmed
// order and with blanks in the padded one. In the padded order that is
// the whole comparison. In the trimmed order a text that ends within a
// word is equal in that word to the same text followed by 0x80 bytes, so
// among equal words the one whose text ends first comes first: a word's
// tag is how many of its bytes the text has (0 to 8), or 9 when the text
// goes on past it, and the order is by word, then tag.
//
// Rows are sorted as items that carry the word of the level being sorted.
// A range of items whose words vary is split by its most significant
// varying byte (a counting sort, which keeps the order of equal items);
// small ranges are sorted by comparison; a range of equal words either is
// one rank or goes on to the next word. Every step keeps equal texts in
// row order, so the sorted items are also the stable order of the rows.

// A range of items to sort; `loaded` when the items carry the words of
// `level` already, and then `differ` has the bits in which they vary.
struct Range {
  uint32_t begin;
  uint32_t end;
  int32_t level;
  bool loaded;
  uint64_t differ;
};

// Ranges up to this size are sorted by comparison.
constexpr size_t kSmallRange = 32;
// A range whose words vary in this many bytes or fewer is sorted by all of
// them at once, least significant first: that takes fewer passes over it
// than splitting it byte by byte.
constexpr int kFewVaryingBytes = 3;

// One bit per byte of the word in which `differ` has a bit set.
uint64_t VaryingBytes(uint64_t differ) {
  uint64_t bytes = 0;
  for (int b = 0; b < 8; ++b) bytes |= uint64_t{((differ >> (8 * b)) & 0xff) != 0} << b;
  return bytes;
}

// The tag of a text's word at `level` in the trimmed order.
int32_t Tag(int32_t trimmed, int32_t level) {
  const int64_t left = trimmed - int64_t{8} * level;
  return left > 8 ? 9 : static_cast<int32_t>(left);
}

// Whether a text has bytes past its word at `level`.
bool GoesOn(int32_t trimmed, int32_t level) {
  return trimmed > int64_t{8} * (level + 1);
}

class TextRanker {
 public:
  TextRanker(std::span<const TextCell> cells, std::span<TextItem> items,
             std::span<const uint64_t> kept_words, int32_t kept, TextOrder order);
  int32_t Rank(std::span<int32_t> rank, std::span<int32_t> sorted);

 private:
  void Load(Range& range);
  bool SkipEqualWords(Range& range);
  void SortSmall(const Range& range);
  void SortEqualWords(const Range& range);
  void SplitByByte(const Range& range);
  void SortByVaryingBytes(const Range& range);
  // The items [begin, end) are one rank, or go on to the next word.
  void Finish(uint32_t begin, uint32_t end, int32_t level, bool goes_on);

  std::span<const TextCell> cells_;
  const bool trimmed_order_;
  const uint64_t pad_;
  const int32_t kept_;  // words 1 .. kept_ of each row are in kept_words_
  std::span<const uint64_t> kept_words_;
  std::span<TextItem> items_;
  std::span<TextItem> buffer_;
  std::span<uint8_t> starts_;  // 1 where a rank starts in the sorted items
  std::vector<Range>& ranges_;
};

// The ranker's arrays, kept between sorts.
struct RankerScratch {
  ScratchArray<TextItem> buffer;
  ScratchArray<uint8_t> starts;
  std::vector<Range> ranges;
};

RankerScratch& TheRankerScratch() {
  static RankerScratch scratch;
  return scratch;
}

TextRanker::TextRanker(std::span<const TextCell> cells, std::span<TextItem> items,
                       std::span<const uint64_t> kept_words, int32_t kept, TextOrder order)
    : cells_(cells),
      trimmed_order_(order == TextOrder::Trimmed),
      pad_(order == TextOrder::Trimmed ? kHigh : kBlanks),
      kept_(kept),
      kept_words_(kept_words),
      items_(items),
      ranges_(TheRankerScratch().ranges) {
  RankerScratch& scratch = TheRankerScratch();
  buffer_ = scratch.buffer.Get(items.size());
  starts_ = scratch.starts.Get(items.size());
  std::fill(starts_.begin(), starts_.end(), uint8_t{0});
}

// Where texts `a` and `b` first differ from byte `from` on, going on past
// their trimmed ends with `pad`; `to` when not before it.
int64_t FirstDifference(const TextCell& a, const TextCell& b, int64_t from, int64_t to,
                        uint8_t pad) {
  const int64_t both = std::min({int64_t{a.trimmed}, int64_t{b.trimmed}, to});
  int64_t i = from;
  for (uint64_t wa = 0, wb = 0; i + 8 <= both; i += 8) {
    std::memcpy(&wa, a.bytes + i, sizeof wa);
    std::memcpy(&wb, b.bytes + i, sizeof wb);
    if (wa != wb) break;
  }
  while (i < both && a.bytes[i] == b.bytes[i]) ++i;
  if (i < both || i >= to) return i;
  const TextCell& longer = a.trimmed > b.trimmed ? a : b;
  const int64_t end = std::min(int64_t{longer.trimmed}, to);
  while (i < end && longer.bytes[i] == pad) ++i;
  return i < end ? i : to;
}

// Texts that agree far past the kept words would be read a word at a time,
// each word a pass over all of them; instead the range goes on at the word
// where they first differ, or where the first of them ends in the trimmed
// order (which its tag then tells), found by comparing each text with the
// first one. False when they are all equal: the range is one rank.
bool TextRanker::SkipEqualWords(Range& range) {
  int32_t shortest = INT32_MAX;
  int32_t longest = 0;
  for (uint32_t i = range.begin; i < range.end; ++i) {
    shortest = std::min(shortest, items_[i].trimmed);
    longest = std::max(longest, items_[i].trimmed);
  }
  const int64_t from = int64_t{8} * range.level;
  int64_t differ_at = trimmed_order_ ? shortest : longest;
  const uint8_t pad = trimmed_order_ ? 0x80 : ' ';
  const TextCell& first = cells_[items_[range.begin].row];
  for (uint32_t i = range.begin + 1; i < range.end && differ_at > from; ++i)
    differ_at = FirstDifference(first, cells_[items_[i].row], from, differ_at, pad);
  if (!trimmed_order_ && differ_at >= longest) {
    starts_[range.begin] = 1;
    return false;
  }
  range.level = static_cast<int32_t>(differ_at / 8);
  return true;
}

void TextRanker::Load(Range& range) {
  uint64_t all_or = 0;
  uint64_t all_and = ~uint64_t{0};
  for (uint32_t i = range.begin; i < range.end; ++i) {
    TextItem& item = items_[i];
    if (range.level <= kept_) {
      item.word = kept_words_[static_cast<size_t>(item.row) * static_cast<size_t>(kept_) +
                              static_cast<size_t>(range.level) - 1];
    } else {
      item.word = Word(cells_[item.row], range.level, pad_);
    }
    all_or |= item.word;
    all_and &= item.word;
  }
  range.loaded = true;
  range.differ = all_or ^ all_and;
}

void TextRanker::Finish(uint32_t begin, uint32_t end, int32_t level, bool goes_on) {
  if (end - begin > 1 && goes_on) {
    ranges_.push_back({begin, end, level + 1, false, 0});
  } else {
    starts_[begin] = 1;
  }
}

void TextRanker::SortSmall(const Range& range) {
  const int32_t level = range.level;
  auto first = items_.begin() + range.begin;
  auto last = items_.begin() + range.end;
  if (trimmed_order_) {
    std::sort(first, last, [level](const TextItem& a, const TextItem& b) {
      if (a.word != b.word) return a.word < b.word;
      int32_t ta = Tag(a.trimmed, level);
      int32_t tb = Tag(b.trimmed, level);
      if (ta != tb) return ta < tb;
      return a.row < b.row;
    });
  } else {
    std::sort(first, last, [](const TextItem& a, const TextItem& b) {
      return a.word != b.word ? a.word < b.word : a.row < b.row;
    });
  }
  for (uint32_t begin = range.begin; begin < range.end;) {
    const TextItem& head = items_[begin];
    const int32_t tag = Tag(head.trimmed, level);
    bool goes_on = trimmed_order_ ? tag == 9 : GoesOn(head.trimmed, level);
    uint32_t end = begin + 1;
    for (; end < range.end && items_[end].word == head.word; ++end) {
      if (trimmed_order_) {
        if (Tag(items_[end].trimmed, level) != tag) break;
      } else {
        goes_on = goes_on || GoesOn(items_[end].trimmed, level);
      }
    }
    Finish(begin, end, level, goes_on);
    begin = end;
  }
}

void TextRanker::SortEqualWords(const Range& range) {
  const int32_t level = range.level;
  if (!trimmed_order_) {
    bool goes_on = false;
    for (uint32_t i = range.begin; i < range.end && !goes_on; ++i)
      goes_on = GoesOn(items_[i].trimmed, level);
    Finish(range.begin, range.end, level, goes_on);
    return;
  }
  // By tag, keeping the order of equal tags.
  std::array<uint32_t, 11> start{};
  for (uint32_t i = range.begin; i < range.end; ++i)
    ++start[static_cast<size_t>(Tag(items_[i].trimmed, level)) + 1];
  for (size_t t = 0; t < 10; ++t) {
    if (start[t + 1] == range.end - range.begin) {
      Finish(range.begin, range.end, level, t == 9);
      return;
    }
  }
  start[0] = range.begin;
  for (size_t t = 1; t < start.size(); ++t) start[t] += start[t - 1];
  std::array<uint32_t, 11> bounds = start;
  for (uint32_t i = range.begin; i < range.end; ++i)
    buffer_[start[static_cast<size_t>(Tag(items_[i].trimmed, level))]++] = items_[i];
  std::copy(buffer_.begin() + range.begin, buffer_.begin() + range.end,
            items_.begin() + range.begin);
  for (size_t t = 0; t < 10; ++t)
    if (bounds[t + 1] > bounds[t]) Finish(bounds[t], bounds[t + 1], level, t == 9);
}

void TextRanker::SplitByByte(const Range& range) {
  const int shift = (static_cast<int>(std::bit_width(range.differ)) - 1) / 8 * 8;
  std::array<uint32_t, 257> start{};
  std::array<uint64_t, 256> any{};    // bits set in some word of the bucket
  std::array<uint64_t, 256> every{};  // bits set in every word of the bucket
  every.fill(~uint64_t{0});
  for (uint32_t i = range.begin; i < range.end; ++i) {
    const uint64_t word = items_[i].word;
    const size_t digit = (word >> shift) & 0xff;
    ++start[digit + 1];
    any[digit] |= word;
    every[digit] &= word;
  }
  start[0] = range.begin;
  for (size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
  std::array<uint32_t, 257> bounds = start;
  for (uint32_t i = range.begin; i < range.end; ++i)
    buffer_[start[(items_[i].word >> shift) & 0xff]++] = items_[i];
  std::copy(buffer_.begin() + range.begin, buffer_.begin() + range.end,
            items_.begin() + range.begin);
  for (size_t d = 256; d-- > 0;)
    if (bounds[d + 1] > bounds[d])
      ranges_.push_back({bounds[d], bounds[d + 1], range.level, true, any[d] ^ every[d]});
}

void TextRanker::SortByVaryingBytes(const Range& range) {
  std::span<TextItem> from = items_.subspan(range.begin, range.end - range.begin);
  std::span<TextItem> to = buffer_.subspan(range.begin, range.end - range.begin);
  std::array<uint32_t, 256> start{};
  for (int shift = 0; shift < 64; shift += 8) {
    if (((range.differ >> shift) & 0xff) == 0) continue;
    start.fill(0);
    for (const TextItem& item : from) ++start[(item.word >> shift) & 0xff];
    uint32_t sum = 0;
    for (uint32_t& s : start) sum += std::exchange(s, sum);
    for (const TextItem& item : from) to[start[(item.word >> shift) & 0xff]++] = item;
    std::swap(from, to);
  }
  if (from.data() != items_.data() + range.begin) std::copy(from.begin(), from.end(), to.begin());
  for (uint32_t begin = range.begin; begin < range.end;) {
    uint32_t end = begin + 1;
    while (end < range.end && items_[end].word == items_[begin].word) ++end;
    if (end - begin > 1)
      ranges_.push_back({begin, end, range.level, true, 0});
    else
      starts_[begin] = 1;
    begin = end;
  }
}

int32_t TextRanker::Rank(std::span<int32_t> rank, std::span<int32_t> sorted) {
  const uint32_t rows = static_cast<uint32_t>(items_.size());
  ranges_.clear();
  uint64_t all_or = 0;
  uint64_t all_and = ~uint64_t{0};
  for (const TextItem& item : items_) {
    all_or |= item.word;
    all_and &= item.word;
  }
  ranges_.push_back({0, rows, 0, true, all_or ^ all_and});
  while (!ranges_.empty()) {
    Range range = ranges_.back();
    ranges_.pop_back();
    if (range.end - range.begin == 1) {
      starts_[range.begin] = 1;
      continue;
    }
    if (!range.loaded) {
      if (range.level > kept_ && !SkipEqualWords(range)) continue;
      Load(range);
    }
    if (range.end - range.begin <= kSmallRange) {
      SortSmall(range);
    } else if (range.differ == 0) {
      SortEqualWords(range);
    } else if (std::popcount(VaryingBytes(range.differ)) <= kFewVaryingBytes) {
      SortByVaryingBytes(range);
    } else {
      SplitByByte(range);
    }
  }
  int32_t current = -1;
  for (uint32_t i = 0; i < rows; ++i) {
    current += starts_[i];
    rank[items_[i].row] = current;
    sorted[i] = static_cast<int32_t>(items_[i].row);
  }
  return current + 1;
}

}  // namespace

int32_t TextColumn::Rank(TextOrder order, std::span<int32_t> rank, std::span<int32_t> sorted) {
  if (rows_ == 0) return 0;
  std::span<TextItem> items = items_.Get(rows_);
  std::span<uint64_t> kept_words = kept_words_.Get(rows_ * static_cast<size_t>(kept_));
  if (order == TextOrder::Padded) {
    for (TextItem& item : items) {
      item.word = PaddedWord(item.word, item.trimmed, 0);
      uint64_t* kept = kept_words.data() + item.row * static_cast<size_t>(kept_);
      for (int32_t level = 1; level <= kept_; ++level)
        kept[level - 1] = PaddedWord(kept[level - 1], item.trimmed, level);
    }
  }
  TextRanker ranker(cells_.Get(rows_), items, kept_words, kept_, order);
  return ranker.Rank(rank, sorted);
}

}  // namespace tamrin
