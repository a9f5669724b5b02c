#include "platform/large_memory.h"

#include <sys/mman.h>

#include <utility>

namespace host {

namespace {

constexpr uintptr_t kLargePage = uintptr_t{2} << 20;

// The part of the block that whole large pages cover is advised; refused
// advice (a kernel without large pages) changes nothing.
void AdviseLargePages(void* block, size_t size) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + kLargePage - 1) & ~(kLargePage - 1);
  const uintptr_t last = (start + size) & ~(kLargePage - 1);
  // The advised start as an offset into the block, so the pointer keeps its origin.
  if (last > first)
    (void)madvise(static_cast<char*>(block) + (first - start), last - first, MADV_HUGEPAGE);
}

}  // namespace

LargeBlock LargeBlock::Allocate(size_t size, bool populate) {
  LargeBlock block;
  if (size == 0) return block;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return block;
  AdviseLargePages(p, size);
  // Every page in place at once: one call instead of a fault per page.
  if (populate) (void)madvise(p, size, MADV_POPULATE_WRITE);
  block.data_ = static_cast<uint8_t*>(p);
  block.size_ = size;
  return block;
}

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  if (this != &other) {
    if (data_) munmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

LargeBlock::~LargeBlock() {
  if (data_) munmap(data_, size_);
}

}  // namespace host
