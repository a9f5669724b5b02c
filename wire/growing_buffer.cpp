#include "wire/growing_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

GrowingBuffer::Loan::Loan(GrowingBuffer& buffer)
    : buffer_(&buffer), data_(buffer.data()), length_(buffer.length()) {
  buffer.loan_ = this;
}

GrowingBuffer::Loan::~Loan() {
  if (buffer_) buffer_->loan_ = nullptr;
}

GrowingBuffer::~GrowingBuffer() {
  // A loan that outlives the buffer keeps its bytes.
  if (Loan* loan = std::exchange(loan_, nullptr)) {
    loan->owned_ = std::move(data_);
    loan->buffer_ = nullptr;
  }
}

void GrowingBuffer::EndLoan(bool keep) {
  Loan* loan = std::exchange(loan_, nullptr);
  loan->owned_ = std::move(data_);
  loan->buffer_ = nullptr;
  // A block of the same capacity, so that the growth goes on as before; its
  // pages are only taken as they are written.
  if (capacity_ > 0) {
    data_.reset(static_cast<uint8_t*>(DB_Malloc(static_cast<size_t>(capacity_))));
    if (keep && length_ > 0) std::memcpy(data_.get(), loan->data_, static_cast<size_t>(length_));
  }
}

void GrowingBuffer::Reset() {
  if (loan_) EndLoan(false);
  length_ = 0;
}

void GrowingBuffer::Append(const void* bytes, int32_t n) {
  if (n <= 0) return;
  std::memcpy(Extend(n), bytes, static_cast<size_t>(n));
}

uint8_t* GrowingBuffer::Extend(int32_t n) {
  if (n <= 0) return data_.get() + (capacity_ == -1 ? 0 : length_);
  if (loan_) EndLoan(true);
  if (capacity_ == -1) {
    int32_t first = std::max(n, kFirstAllocation);
    data_.reset(static_cast<uint8_t*>(DB_Malloc(static_cast<size_t>(first))));
    capacity_ = first;
    length_ = 0;
  } else if (static_cast<int64_t>(length_) + n > capacity_) {
    int64_t needed = static_cast<int64_t>(length_) + n;
    int64_t stepped = static_cast<int64_t>(capacity_) + kGrowthStep;
    int64_t grown = needed > stepped ? needed : stepped;
    // A buffer whose length no longer fits its 32-bit fields cannot be had.
    if (grown > std::numeric_limits<int32_t>::max()) DB_OutOfMemory();
    uint8_t* p = static_cast<uint8_t*>(DB_Realloc(data_.release(), static_cast<size_t>(grown)));
    data_.reset(p);
    capacity_ = static_cast<int32_t>(grown);
  }
  uint8_t* at = data_.get() + length_;
  length_ += n;
  return at;
}
