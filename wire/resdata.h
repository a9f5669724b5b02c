#pragma once
// RESDATA: a table of results in memory. Column headers (name, type code,
// size) and rows of values, held either as texts or in binary form; every
// name, text and value lives in a few large blocks of the result set's own
// value store, so filling many rows costs few allocations. The memory total
// is the figure the engine's result-memory limit reads, so it follows the
// growth rules exactly (it is an accounting figure, not a measurement).
//
// The engine fills one per SELECT and per open cursor; the client rebuilds
// one from every result-set response.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "wire/tokens.h"

// One cell: the stored bytes (null for a cell reserved by RESDATA_Fill_Null)
// and how many bytes the value occupies in the store (a text: up to and
// including its first NUL).
struct RESDATA_Cell {
  const uint8_t* bytes = nullptr;
  int32_t length = 0;
};

// The cells of a result set in one buffer that grows by reallocation: a
// large buffer then grows in place (its pages are remapped, not copied and
// touched anew), which matters for the result sets of whole tables. Only the
// operations the result set needs; new cells are empty.
class RESDATA_CellBuffer {
 public:
  RESDATA_CellBuffer() = default;
  RESDATA_CellBuffer(RESDATA_CellBuffer&& other) noexcept { *this = std::move(other); }
  RESDATA_CellBuffer& operator=(RESDATA_CellBuffer&& other) noexcept;
  RESDATA_CellBuffer(const RESDATA_CellBuffer&) = delete;
  RESDATA_CellBuffer& operator=(const RESDATA_CellBuffer&) = delete;
  ~RESDATA_CellBuffer();

  size_t size() const { return size_; }
  RESDATA_Cell* begin() { return cells_; }
  RESDATA_Cell* end() { return cells_ + size_; }
  RESDATA_Cell& operator[](size_t i) { return cells_[i]; }
  const RESDATA_Cell& operator[](size_t i) const { return cells_[i]; }
  void reserve(size_t n);
  void resize(size_t n);
  void assign(size_t n, RESDATA_Cell value);
  void clear() { size_ = 0; }
  // Removes the cells [first, last), moving the later ones up.
  void erase(RESDATA_Cell* first, RESDATA_Cell* last);

 private:
  RESDATA_Cell* cells_ = nullptr;  // owned, from the memory wrappers
  size_t size_ = 0;
  size_t capacity_ = 0;
};

struct RESDATA {
  static constexpr int32_t kMaxBlocks = 1000;
  // A result set that only holds what another one already produced (the
  // client's copy of a response) is not bound by the block limit.
  static constexpr int32_t kNoBlockLimit = INT32_MAX;
  static constexpr int32_t kFirstBlockSize = 50000;
  static constexpr int32_t kBlockSize = 200000;
  static constexpr int32_t kFirstColumns = 20;
  static constexpr int32_t kColumnStep = 200;
  static constexpr int32_t kFirstRows = 50;
  static constexpr int32_t kRowStep = 5000;

  struct Block {
    std::unique_ptr<uint8_t[]> bytes;
    int32_t size = 0;
  };

  int32_t shell = 1;   // 1: empty shell, nothing allocated
  int32_t binary = 0;  // 1 once values were added in binary form

  // Column headers, one entry per column (column_count entries).
  std::vector<const char*> names;
  std::vector<Token> types;
  std::vector<int32_t> sizes;

  // The cells of the started rows in one buffer, row after row, `stride`
  // cells per row: the complete rows, then the row being filled when
  // fill_position > 0. One buffer per result set instead of one per row.
  RESDATA_CellBuffer cells;
  int32_t stride = 0;        // the column count the cells are laid out for
  int32_t started_rows = 0;  // rows in cells
  // Display texts of cells, made on first use (has_texts), laid out as the
  // cells; a row beyond its end, or a null entry, has no text stored.
  std::vector<const char*> texts;
  bool has_texts = false;

  int32_t row_count = 0;     // complete rows
  int32_t column_count = 0;  // columns
  // Output order: entry i is the index of the i-th row to send. Sized to the
  // row capacity; SELECT fills the first row_count entries.
  std::vector<int32_t> row_order;
  int32_t column_capacity = -1;  // 20 at start, grows by 200
  int32_t row_capacity = -1;     // 50 at start, grows by 5,000
  int32_t fill_position = 0;     // column of the next filled value; 0 starts a row
  int32_t cut_short = 0;         // 1: the response status becomes '4'

  // Value store.
  std::vector<Block> blocks;
  int32_t current_block = 0;
  int32_t used = 0;  // bytes used in the current block
  int32_t block_count = -1;
  int32_t block_limit = kMaxBlocks;
  int64_t memory_total = 0;
};

void RESDATA_InitEmpty(RESDATA& r);
void RESDATA_Init(RESDATA& r);
void RESDATA_Header_Data(RESDATA& r, const char* name, Token type, int32_t size);
void RESDATA_Fill(RESDATA& r, const char* text);
void RESDATA_XY_Fill(RESDATA& r, int32_t row, int32_t column, const char* text);
void RESDATA_Fill_Binary(RESDATA& r, const void* bytes, int32_t n);
// The same without copying: the cell points at the bytes themselves, while
// the store is taken and counted exactly as RESDATA_Fill_Binary takes it (so
// the memory total and the block limit answer as for a copy). For a filler
// whose bytes stay put while the result set is read.
void RESDATA_Fill_Borrowed(RESDATA& r, const void* bytes, int32_t n);
// A whole row of borrowed values at once, exactly as one RESDATA_Fill_Borrowed
// per column in order: values[c] with sizes[c] bytes for every column c.
// REQUIRES: one value and size per column.
void RESDATA_Fill_BorrowedRow(RESDATA& r, std::span<const uint8_t* const> values,
                              std::span<const int32_t> sizes);
void RESDATA_XY_Fill_Binary(RESDATA& r, int32_t row, int32_t column, const void* bytes, int32_t n);
void RESDATA_Fill_Null(RESDATA& r);
// Appends a value that stays where it is instead of being copied into the
// store, for a filler whose bytes outlive the result set (the client's copy
// of a response). Marks the set binary as RESDATA_Fill_Binary does; the
// memory total counts the cell, not the bytes.
// REQUIRES: cell holds a binary value of the column's type occupying
// exactly cell.length bytes, as RESDATA_Fill_Binary would keep it.
void RESDATA_Fill_InPlace(RESDATA& r, RESDATA_Cell cell);
// A whole row of such values at once, exactly as one RESDATA_Fill_InPlace
// per cell in order. REQUIRES: one cell per column.
void RESDATA_Fill_InPlaceRow(RESDATA& r, std::span<const RESDATA_Cell> row);
void RESDATA_SetText(RESDATA& r, int32_t row, int32_t column, const char* text);
void RESDATA_DelRow(RESDATA& r, int32_t row);
// Back to initialised and empty, keeping blocks and capacities for reuse. A
// set that was never initialised (or was freed) is initialised instead.
void RESDATA_Clear(RESDATA& r);
// Makes room for the cells of that many rows of the columns defined now, for
// a filler that knows its row count (the client decoding a response), so the
// cells are not moved while they grow. Changes nothing that is accounted.
void RESDATA_ReserveRows(RESDATA& r, int32_t rows);
void RESDATA_Free(RESDATA& r);

// True when taking the given byte counts from the value store, one value
// after the other, could need a block beyond the limit, so that the filling
// would end the process. A SELECT asks this before each row (with the
// lengths it is about to pass to the fill operations) and cuts the result
// short instead. The answer is exact for the reservation each fill makes.
[[nodiscard]] bool RESDATA_WouldExhaust(const RESDATA& r, std::span<const int32_t> lengths);
[[nodiscard]] bool RESDATA_WouldExhaust(const RESDATA& r, int32_t n);

// Reading a cell; every reader checks its row and column. A row index counts
// the started rows (the complete ones and the one being filled).
// The cell's value; an empty cell (no bytes) when the cell is reserved or
// does not exist. Inline: sorting and writing a result read every cell.
inline RESDATA_Cell RESDATA_CellAt(const RESDATA& r, int32_t row, int32_t column) {
  if (row < 0 || row >= r.started_rows || column < 0 || column >= r.stride) return {};
  return r.cells[static_cast<size_t>(row) * static_cast<size_t>(r.stride) +
                 static_cast<size_t>(column)];
}
// The cells of a started row, column after column (r.stride of them); null
// for a row that is not started.
inline const RESDATA_Cell* RESDATA_RowCells(const RESDATA& r, int32_t row) {
  if (row < 0 || row >= r.started_rows) return nullptr;
  return &r.cells[static_cast<size_t>(row) * static_cast<size_t>(r.stride)];
}
// Removes the complete rows whose keep entry is 0, as one RESDATA_DelRow
// per row would (keep holds one entry per complete row).
void RESDATA_KeepRows(RESDATA& r, std::span<const uint8_t> keep);
// The value's bytes (text with NUL, or binary form); null as above.
const uint8_t* RESDATA_Value(const RESDATA& r, int32_t row, int32_t column);
// The stored display text; null when none was stored.
const char* RESDATA_Text(const RESDATA& r, int32_t row, int32_t column);
