#include "engine/store/bucket_table.h"

#include <algorithm>

#include "common/memory.h"

namespace tamrin {

namespace {

// Past this the 32-bit positions of the pool would not reach.
constexpr size_t kMostPoolEntries = UINT32_MAX / 2;

}  // namespace

void BucketTable::Reset(size_t count) {
  heads_.assign(count, Head{});
  heads_.shrink_to_fit();
  pool_.clear();
  pool_.shrink_to_fit();
}

void BucketTable::EmptyAll() {
  std::fill(heads_.begin(), heads_.end(), Head{});
  pool_.clear();
}

void BucketTable::Push(size_t bucket, int32_t row) {
  Head& h = heads_[bucket];
  const uint32_t size = h.size();
  if (size == Head::kMostRows) DB_OutOfMemory();
  if (size == h.room()) {
    const uint32_t code = (h.size_and_room >> Head::kSizeBits) + 1;
    const uint32_t room = 1u << (code - 1);
    if (pool_.size() + room > kMostPoolEntries) DB_OutOfMemory();
    const size_t offset = pool_.size();
    pool_.resize(offset + room);
    std::copy_n(pool_.begin() + h.offset, size, pool_.begin() + static_cast<long>(offset));
    h.offset = static_cast<uint32_t>(offset);
    h.size_and_room = code << Head::kSizeBits | size;
  }
  pool_[h.offset + size] = row;
  ++h.size_and_room;
}

}  // namespace tamrin
