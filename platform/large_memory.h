#pragma once
// Large blocks of memory (the row images of a table): taken from the host in
// one piece, backed by large pages where the host has them, and for a block
// that is filled at once (a table loaded whole) with every page in place,
// so that filling it costs no page fault per 4 KiB.

#include <cstddef>
#include <cstdint>

namespace host {

class LargeBlock {
 public:
  // A zero-filled block of size bytes; empty() when the host has no memory.
  // populate: every page put in place at once (for a block filled next);
  // otherwise pages come as they are first touched.
  static LargeBlock Allocate(size_t size, bool populate);

  LargeBlock() = default;
  LargeBlock(LargeBlock&& other) noexcept;
  LargeBlock& operator=(LargeBlock&& other) noexcept;
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;
  ~LargeBlock();

  uint8_t* get() const { return data_; }
  [[nodiscard]] bool empty() const { return data_ == nullptr; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace host
