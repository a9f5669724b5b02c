/*
 * Empties and fills the bucket runs of the shared pool; a run grows only in Push, which copies a
 * full one to the pool's end and redirects its head.
 */
#include "engine/store/bucket_table.h"

#include <algorithm>

#include "common/memory.h"

namespace tamrin {

namespace {

// Past this the 32-bit positions of the pool would not reach.
constexpr size_t kMostPoolEntries = UINT32_MAX / 2;

}  // namespace

void BucketTable::Reset(size_t count) {
  heads_.assign(count, kNoRun);
  heads_.shrink_to_fit();
  pool_.assign(1, 0);
  pool_.shrink_to_fit();
}

void BucketTable::EmptyAll() {
  std::fill(heads_.begin(), heads_.end(), kNoRun);
  // Keeps the allocated capacity for refilling, unlike Reset, which asks to give it back.
  pool_.assign(1, 0);
}

void BucketTable::Push(size_t bucket, int32_t row) {
  uint32_t run = heads_[bucket];
  const uint32_t word = run == kNoRun ? 0 : Word(run);
  const uint32_t rows = RowsOf(word);
  if (rows == kMostRows) DB_OutOfMemory();
  if (rows == RoomOf(word)) {
    // An empty bucket counts as word 0, so its first row gets code 1 and room 1; later moves give
    // room 2, 4, 8.
    const uint32_t code = (word >> kSizeBits) + 1;
    const uint32_t room = 1u << (code - 1);
    if (pool_.size() + 1 + room > kMostPoolEntries) DB_OutOfMemory();
    const uint32_t moved = static_cast<uint32_t>(pool_.size());
    pool_.resize(pool_.size() + 1 + room);
    if (run != kNoRun) std::copy_n(pool_.begin() + run + 1, rows, pool_.begin() + moved + 1);
    run = moved;
    heads_[bucket] = run;
    SetWord(run, code << kSizeBits | rows);
  }
  pool_[run + 1 + rows] = row;
  SetWord(run, Word(run) + 1);
}

}  // namespace tamrin
