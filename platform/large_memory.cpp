#include "platform/large_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace host {

namespace {

constexpr uintptr_t kLargePage = uintptr_t{2} << 20;

constexpr size_t kLargeArray = size_t{2} << 20;

size_t MappedSize(size_t bytes) {
  return (bytes + kLargePage - 1) & ~(kLargePage - 1);
}

// A place for `size` bytes that starts on a large page: one large page more
// is mapped, then the parts outside the aligned middle go back.
void* MapAligned(size_t size, int protection) {
  if (size > SIZE_MAX - kLargePage) return nullptr;
  void* p = mmap(nullptr, size + kLargePage, protection, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
  auto* start = static_cast<char*>(p);
  const uintptr_t at = reinterpret_cast<uintptr_t>(start);
  const size_t head = ((at + kLargePage - 1) & ~(kLargePage - 1)) - at;
  if (head > 0) munmap(start, head);
  munmap(start + head + size, kLargePage - head);
  return start + head;
}

// An array that never moves, zero-filled: aligned, and only the large pages
// it fills whole are advised, so that its last partial 2 MiB stays in small
// pages and never holds more than the array uses. Refused advice (a kernel
// without large pages) changes nothing.
void* MapFixedArray(size_t bytes) {
  const size_t size = MappedSize(bytes);
  void* p = size < bytes ? nullptr : MapAligned(size, PROT_READ | PROT_WRITE);
  if (p) (void)madvise(p, bytes & ~(kLargePage - 1), MADV_HUGEPAGE);
  return p;
}

}  // namespace

void* MapLargeArray(size_t bytes) {
  const size_t size = MappedSize(bytes);
  if (size < bytes) return nullptr;
  void* p = MapAligned(size, PROT_READ | PROT_WRITE);
  if (p) (void)madvise(p, size, MADV_HUGEPAGE);
  return p;
}

void* RemapLargeArray(void* p, size_t old_bytes, size_t new_bytes) {
  const size_t old_size = MappedSize(old_bytes);
  const size_t new_size = MappedSize(new_bytes);
  if (new_size < new_bytes) return nullptr;
  auto* start = static_cast<char*>(p);
  if (new_size <= old_size) {
    if (new_size < old_size) munmap(start + new_size, old_size - new_size);
    return p;
  }
  // In place when the addresses after it are free; else to an aligned place
  // of its own, so that its large pages move whole.
  if (mremap(p, old_size, new_size, 0) != MAP_FAILED) return p;
  void* target = MapAligned(new_size, PROT_NONE);
  if (!target) return nullptr;
  void* moved = mremap(p, old_size, new_size, MREMAP_MAYMOVE | MREMAP_FIXED, target);
  if (moved == MAP_FAILED) {
    munmap(target, new_size);
    return nullptr;
  }
  return moved;
}

void UnmapLargeArray(void* p, size_t bytes) {
  if (p) munmap(p, MappedSize(bytes));
}

void* AllocateLargeArray(size_t bytes) {
  if (bytes < kLargeArray) return ::operator new(bytes);
  void* p;
  // As operator new does: the installed handler is asked for memory (or
  // ends the process) until the mapping succeeds.
  while ((p = MapFixedArray(bytes)) == nullptr) {
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
  return p;
}

void FreeLargeArray(void* p, size_t bytes) {
  if (!p) return;
  if (bytes < kLargeArray) {
    ::operator delete(p);
    return;
  }
  UnmapLargeArray(p, bytes);
}

LargeBlock LargeBlock::Allocate(size_t size, bool populate) {
  LargeBlock block;
  if (size == 0) return block;
  void* p = MapFixedArray(size);
  if (!p) return block;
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
    UnmapLargeArray(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

LargeBlock::~LargeBlock() {
  UnmapLargeArray(data_, size_);
}

}  // namespace host
