#pragma once
// The row store of one table and its indexes. A STORE is an array of row
// headers, each with its own row image; a chain through the rows that exist
// (most recently inserted first), a free chain for reuse, and an update
// version hanging off a row while an update is pending. Unique indexes are
// hash tables of row numbers (IDXHASH); ordered indexes (IDXSORT, one per
// indexed attribute) keep row numbers sorted by value in pages.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/store/idxarray.h"
#include "engine/store/ptrlist.h"
#include "sqlfront/wire/tokens.h"

namespace tamrin {

struct ATTRIBREC;
struct UNIQUEIDX;
struct TABLEREC;

inline constexpr int32_t kNoTimestamp = -1;

struct ROWHDR {
  int32_t insert_ts = kNoTimestamp;  // -1 for an update version
  int32_t delete_ts = kNoTimestamp;
  int32_t update_ts = kNoTimestamp;  // set on an update version
  int32_t previous = -1;             // row chain or free chain
  int32_t next = -1;
  int32_t before = -1;  // update version: the row it replaces
  int32_t after = -1;   // row with a pending update: its update version
  int32_t row_number = -1;
  std::unique_ptr<uint8_t[]> data;  // row_size bytes, kept when the header is reused
  int32_t file_position = -1;       // position in the data file of the last save
};

// A non-unique index: the attributes it names, in index order.
using AttribList = PTRLIST<ATTRIBREC*>;

struct STORE {
  std::vector<ROWHDR> rows;  // indexed by row number; rows.size() is the count
  int32_t capacity = -1;
  int32_t row_size = -1;
  int32_t chain_head = -1;
  int32_t free_head = -1;
  IDXARRAY<AttribList> non_unique;  // index name -> attribute list
  IDXARRAY<UNIQUEIDX> unique;       // index name -> unique index
};

void STORE_Init(STORE& store);
// A new row at the chain head; row image zero-filled, fresh or reused.
int32_t STORE_NewRow(STORE& store, int32_t insert_ts);
void STORE_FreeRow(STORE& store, int32_t row);
// Scans keep their own position, so scans of one store never disturb each
// other: start with STORE_Rewind, then STORE_NextRow until it returns -1.
int32_t STORE_Rewind(const STORE& store);
int32_t STORE_NextRow(const STORE& store, int32_t& scan_position, int32_t timestamp);
// The row's update version (created when needed) with its update timestamp set.
int32_t STORE_Change(STORE& store, int32_t row, int32_t timestamp);
void STORE_Free(STORE& store);
inline uint8_t* STORE_Data(STORE& store, int32_t row) { return store.rows[static_cast<size_t>(row)].data.get(); }
inline const uint8_t* STORE_Data(const STORE& store, int32_t row) {
  return store.rows[static_cast<size_t>(row)].data.get();
}

// Hash table of row numbers. A bucket keeps its entries in insertion order;
// removal moves the bucket's last entry into the freed place.
struct IDXHASH {
  std::vector<std::vector<int32_t>> buckets;
  int32_t size = -1;
  int32_t count = 0;
};

void IDXHASH_New(IDXHASH& hash, int32_t size);
void IDXHASH_Add(IDXHASH& hash, uint32_t value, int32_t row);
int IDXHASH_Remove(IDXHASH& hash, uint32_t value, int32_t row);
const std::vector<int32_t>& IDXHASH_Bucket(const IDXHASH& hash, uint32_t value);
void IDXHASH_Clear(IDXHASH& hash);
void IDXHASH_Free(IDXHASH& hash);

struct UNIQUEIDX {
  PTRLIST<ATTRIBREC*> attributes;
  IDXHASH hash;
};

uint32_t UNIQUE_Hash(const UNIQUEIDX& index, const uint8_t* row_data);
// 0 when afterwards an index below the largest hash size holds more entries than buckets.
int UNIQUE_AddRow(STORE& store, int32_t row);
void UNIQUE_Grow(STORE& store, int32_t timestamp);
void UNIQUE_RemoveRow(STORE& store, int32_t row);
// 0 when some unique index holds another row with equal key bytes.
int UNIQUE_Check(const STORE& store, int32_t row);

// Ordered index of one attribute: pages of at most 2000 row numbers, sorted
// over all pages by the attribute's value.
struct IDXSORT {
  static constexpr int32_t kPageEntries = 2000;
  using Page = std::vector<int32_t>;
  std::vector<std::unique_ptr<Page>> pages;
  int32_t page_capacity = 5;
  Token type = 0;
  int32_t offset = 0;
  STORE* store = nullptr;
};

void IDXSORT_Init(IDXSORT& index, Token type, int32_t offset, STORE* store);
void IDXSORT_Insert(IDXSORT& index, const uint8_t* value, int32_t row);
void IDXSORT_Remove(IDXSORT& index, const uint8_t* value, int32_t row);
void IDXSORT_Rebuild(IDXSORT& index, int32_t timestamp);
// Appends the rows whose value stands in the relation ('N','O','P','Q','R')
// to the value; 0 for an empty index or another relation.
int IDXSORT_Select(const IDXSORT& index, Token relation, const uint8_t* value, RowList& out);
int IDXSORT_Between(const IDXSORT& index, const uint8_t* low, const uint8_t* high, RowList& out);
int32_t IDXSORT_Count(const IDXSORT& index);
// Returns every page to the engine-wide page pool.
void IDXSORT_Empty(IDXSORT& index);

// The ordered index of every attribute of the table whose index count is above 0.
void ORDERED_AddRow(TABLEREC& table, int32_t row);
void ORDERED_RemoveRow(TABLEREC& table, int32_t row);

// The engine-wide pool of empty pages of ordered indexes.
std::unique_ptr<IDXSORT::Page> PagePool_Take();
void PagePool_Give(std::unique_ptr<IDXSORT::Page> page);
void PagePool_Empty();

}  // namespace tamrin
