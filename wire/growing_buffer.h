#pragma once
// A byte buffer that lives for the process and grows in large steps: the
// first append allocates max(n, 100,000) bytes, later ones grow the capacity
// by 1,000,000 bytes, or to exactly what the append needs when that is more.
// It is never shrunk. The request buffer and the response buffer are two.
//
// What the buffer holds can be lent to a reader that keeps reading it in
// place after the buffer is written again (the client's result of a large
// row set): the next change of the buffer hands the lent bytes over to the
// loan, and the buffer goes on in a new block of the same capacity. So a
// reader never copies the bytes, and never sees them change under it.

#include <cstdint>
#include <memory>

#include "common/memory.h"

class GrowingBuffer {
  struct Release {
    void operator()(uint8_t* p) const { DB_Free(p); }
  };
  using Bytes = std::unique_ptr<uint8_t, Release>;

 public:
  static constexpr int32_t kFirstAllocation = 100000;
  static constexpr int32_t kGrowthStep = 1000000;

  // The bytes the buffer holds now, for as long as the loan lives; they stay
  // where they are whatever is written to the buffer meanwhile.
  class Loan {
   public:
    // REQUIRES: the buffer is not lent already.
    explicit Loan(GrowingBuffer& buffer);
    ~Loan();
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;

    const uint8_t* data() const { return data_; }
    [[nodiscard]] int32_t length() const { return length_; }

   private:
    friend class GrowingBuffer;
    GrowingBuffer* buffer_;  // none once the bytes were handed over
    Bytes owned_;            // the bytes, once handed over
    const uint8_t* data_;
    int32_t length_;
  };

  GrowingBuffer() = default;
  GrowingBuffer(const GrowingBuffer&) = delete;
  GrowingBuffer& operator=(const GrowingBuffer&) = delete;
  ~GrowingBuffer();

  void Reset();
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
  // For a writer that changes bytes already appended; ends a loan first.
  uint8_t* data() {
    if (loan_) EndLoan(true);
    return data_.get();
  }
  [[nodiscard]] int32_t length() const { return length_; }
  [[nodiscard]] int32_t capacity() const { return capacity_; }
  [[nodiscard]] bool lent() const { return loan_ != nullptr; }

 private:
  // Before any change while lent: the bytes become the loan's, and the buffer
  // takes a new block of its capacity, holding its bytes again when `keep`.
  void EndLoan(bool keep);

  Bytes data_;
  int32_t capacity_ = -1;
  int32_t length_ = 0;
  Loan* loan_ = nullptr;
};
