#pragma once
// Working memory of ORDER BY that outlives one sort. A sort of 100,000 rows
// needs several megabytes of arrays; taken fresh each time, their pages are
// faulted in and zeroed anew on every statement, which costs about as much
// as the sort itself. So the arrays are kept between sorts and only grow.

#include <cstddef>
#include <memory>
#include <span>

namespace tamrin {

// An array whose elements are not initialized: what a caller reads it must
// have written first.
template <typename T>
class ScratchArray {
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
      data_ = std::make_unique_for_overwrite<T[]>(capacity_);
    }
    return {data_.get(), n};
  }

  // The first n elements as they are. REQUIRES: n is at most the size of
  // the last Get.
  std::span<const T> View(size_t n) const { return {data_.get(), n}; }

 private:
  std::unique_ptr<T[]> data_;
  size_t capacity_ = 0;
};

}  // namespace tamrin
