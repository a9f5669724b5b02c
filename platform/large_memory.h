#pragma once
// Large blocks of memory (the row images of a table): taken from the host in
// one piece, backed by large pages where the host has them, and for a block
// that is filled at once (a table loaded whole) with every page in place,
// so that filling it costs no page fault per 4 KiB.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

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

// An array in a mapping of its own, aligned to the large pages and advised
// to use them (worth it from 2 MiB on); nullptr when the host has no memory.
void* MapLargeArray(size_t bytes);
// The mapped array grown or shrunk to new_bytes, its bytes kept up to the
// smaller size; it may move (page tables move with it, nothing is copied).
// nullptr, the array untouched, when the host has no memory.
void* RemapLargeArray(void* p, size_t old_bytes, size_t new_bytes);
void UnmapLargeArray(void* p, size_t bytes);

// Memory for a container that may grow large (the row headers of a table):
// an array of at least 2 MiB is mapped on its own, aligned to the large
// pages, and the large pages it fills whole are advised, so that filling it
// costs a page fault per 2 MiB instead of one per 4 KiB, and its last
// partial 2 MiB costs no more than it uses; smaller arrays come from the heap.
// Memory that cannot be had is handled as operator new handles it: the
// installed new-handler is called, else std::bad_alloc is thrown.
void* AllocateLargeArray(size_t bytes);
void FreeLargeArray(void* p, size_t bytes);

// An array of n trivially constructible values, not initialised, that frees
// itself as it was taken.
struct LargeArrayDeleter {
  size_t bytes = 0;
  void operator()(void* p) const { FreeLargeArray(p, bytes); }
};
template <typename T>
using LargeArray = std::unique_ptr<T[], LargeArrayDeleter>;
template <typename T>
LargeArray<T> MakeLargeArray(size_t n) {
  static_assert(std::is_trivially_default_constructible_v<T>);
  return LargeArray<T>(static_cast<T*>(AllocateLargeArray(n * sizeof(T))),
                       LargeArrayDeleter{n * sizeof(T)});
}

template <typename T>
struct LargeArrayAllocator {
  using value_type = T;
  LargeArrayAllocator() = default;
  template <typename U>
  LargeArrayAllocator(const LargeArrayAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateLargeArray(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { FreeLargeArray(p, n * sizeof(T)); }
  friend bool operator==(const LargeArrayAllocator&, const LargeArrayAllocator&) { return true; }
};

}  // namespace host
