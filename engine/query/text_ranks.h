#pragma once
// The rows of a result ranked by a text column, for ORDER BY.
//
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
// comparison is that order on them, and the rows are ranked by sorting
// their bytes (a radix sort eight bytes at a time) instead of comparing
// texts. Stored values are padded to their column's size, so a column's
// values usually have one length and no pair of the second kind.

#include <cstdint>
#include <span>

#include "engine/query/sort_scratch.h"
#include "wire/resdata.h"

namespace tamrin {

// One text of a column: its bytes up to the NUL, and how many of them are
// left without the trailing blanks.
struct TextCell {
  const uint8_t* bytes = nullptr;
  int32_t length = 0;
  int32_t trimmed = 0;
};

enum class TextOrder { None, Trimmed, Padded };

// What decides at a glance which order texts are in: whether some byte
// below the blank comes before their trailing blanks, and whether all have
// one length.
struct TextSummary {
  bool low_bytes = false;
  bool one_length = true;
};

// The plain order that the text comparison is on these texts, if any.
// REQUIRES: `summary` tells of these cells.
TextOrder TextColumnOrder(std::span<const TextCell> cells, const TextSummary& summary);

// One row of a text column being ranked: the eight bytes of its text that
// are being sorted, turned into a number (see text_ranks.cpp).
struct TextItem {
  uint64_t word;
  uint32_t row;
  int32_t trimmed;
};

// A text column of a result, read once both to find its order and to rank
// its rows. Its arrays are kept from one sort to the next.
class TextColumn {
 public:
  // Reads the texts of the column, one per complete row (an empty cell as
  // the empty text). The column keeps pointers into the result, which must
  // outlive the ranking.
  TextSummary Read(const RESDATA& result, int32_t column);

  // The plain order that the comparison is on the texts read, if any.
  // REQUIRES: `summary` is what Read returned.
  TextOrder Order(const TextSummary& summary) const;

  // Ranks the texts read: rank[row] is 0 for the first text, equal texts
  // (equal without their trailing blanks) share a rank; `sorted` gets the
  // rows in the order of their ranks, equal ones in row order. Returns the
  // number of ranks. REQUIRES: `order` is Order() and not None, once per
  // Read; rank and sorted hold an entry per row.
  int32_t Rank(TextOrder order, std::span<int32_t> rank, std::span<int32_t> sorted);

 private:
  size_t rows_ = 0;
  int32_t kept_ = 0;  // words after the first kept per row
  ScratchArray<TextCell> cells_;
  ScratchArray<TextItem> items_;
  ScratchArray<uint64_t> kept_words_;
};

}  // namespace tamrin
