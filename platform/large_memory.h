#pragma once
// Large blocks of memory that a program fills at once (the row images of a
// table loaded whole): taken from the host in one piece with every page in
// place, so that filling them costs no page fault per 4 KiB, and backed by
// large pages where the host has them.

#include <cstddef>
#include <cstdint>

namespace host {

class LargeBlock {
 public:
  // A zero-filled block of size bytes; empty() when the host has no memory.
  static LargeBlock Allocate(size_t size);

  LargeBlock() = default;
  LargeBlock(LargeBlock&& other) noexcept;
  LargeBlock& operator=(LargeBlock&& other) noexcept;
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;
  ~LargeBlock();

  uint8_t* get() const { return data_; }
  bool empty() const { return data_ == nullptr; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace host
