#pragma once
// A byte buffer that lives for the process and grows in large steps: the
// first append allocates max(n, 100,000) bytes, later ones grow the capacity
// by 1,000,000 bytes, or to exactly what the append needs when that is more.
// It is never shrunk. The request buffer and the response buffer are two.

#include <cstdint>
#include <memory>

#include "common/memory.h"

class GrowingBuffer {
 public:
  static constexpr int32_t kFirstAllocation = 100000;
  static constexpr int32_t kGrowthStep = 1000000;

  void Reset() { length_ = 0; }
  void Append(const void* bytes, int32_t n);
  void AppendByte(uint8_t b) { Append(&b, 1); }
  // Makes room for n more bytes, grown as an append of n bytes grows the
  // buffer, counts them in the length and returns where they go; the
  // caller writes all n. For a writer that puts many small pieces in place:
  // once the buffer holds something, and while no piece exceeds the growth
  // step, the capacity only depends on the length reached, so room made per
  // run of pieces grows the buffer exactly as the pieces one by one would.
  uint8_t* Extend(int32_t n);

  const uint8_t* data() const { return data_.get(); }
  uint8_t* data() { return data_.get(); }
  [[nodiscard]] int32_t length() const { return length_; }
  [[nodiscard]] int32_t capacity() const { return capacity_; }

 private:
  struct Release {
    void operator()(uint8_t* p) const { DB_Free(p); }
  };
  std::unique_ptr<uint8_t, Release> data_;
  int32_t capacity_ = -1;
  int32_t length_ = 0;
};
