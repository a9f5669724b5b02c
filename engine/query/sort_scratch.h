#pragma once
// Working memory of ORDER BY that outlives one sort. A sort of 100,000 rows
// needs several megabytes of arrays; taken fresh each time, their pages are
// faulted in and zeroed anew on every statement, which costs about as much
// as the sort itself. So the arrays are kept between sorts and only grow;
// a large one is taken from the host in large pages, all put in place at
// once, so that even the first sort pays no fault per 4 KiB.

#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>

#include "common/memory.h"
#include "platform/large_memory.h"

namespace tamrin {

// An array whose elements are not initialized: what a caller reads it must
// have written first.
template <typename T>
class ScratchArray {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  ScratchArray() = default;
  ScratchArray(const ScratchArray&) = delete;
  ScratchArray& operator=(const ScratchArray&) = delete;
  ScratchArray(ScratchArray&&) noexcept = default;
  ScratchArray& operator=(ScratchArray&&) noexcept = default;

  // The first n elements; what they held before is lost when the array
  // grows. The span stays valid until the next call.
  std::span<T> Get(size_t n) {
    if (n > capacity_) {
      size_t grown = capacity_ + capacity_ / 2;
      capacity_ = n > grown ? n : grown;
      const size_t bytes = capacity_ * sizeof(T);
      small_.reset();
      large_ = host::LargeBlock();
      if (bytes >= kLargeBytes) {
        large_ = host::LargeBlock::Allocate(bytes, true);
        if (large_.empty()) DB_OutOfMemory();
        data_ = reinterpret_cast<T*>(large_.get());
      } else {
        small_ = std::make_unique_for_overwrite<T[]>(capacity_);
        data_ = small_.get();
      }
    }
    return {data_, n};
  }

  // The first n elements as they are. REQUIRES: n is at most the size of
  // the last Get.
  std::span<const T> View(size_t n) const { return {data_, n}; }

 private:
  static constexpr size_t kLargeBytes = size_t{1} << 20;

  T* data_ = nullptr;  // in small_ or large_
  std::unique_ptr<T[]> small_;
  host::LargeBlock large_;
  size_t capacity_ = 0;
};

}  // namespace tamrin
