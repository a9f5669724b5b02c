#include "common/memory.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/error_reporter.h"
#include "platform/large_memory.h"
#include "platform/process.h"

namespace {
FailureHandler g_failure_handler = nullptr;
}

size_t DB_RoundedSize(size_t n) {
  if (n >= 1024) return n;
  // The first class that holds the request wins: 33 becomes 128, and 0 becomes 32, so the
  // allocator is not asked for zero bytes.
  for (size_t step : {32u, 128u, 256u, 512u, 1024u})
    if (n <= step) return step;
  return n;
}

void DB_SetFailureHandler(FailureHandler handler) {
  g_failure_handler = handler;
}

void DB_OutOfMemory() {
  // The new-handler must not allocate again on the way out.
  std::set_new_handler(nullptr);
  DB_Error("(TAMRIN) Out of memory!\n");
  // A handler that returns still does not bring the caller back.
  if (g_failure_handler) g_failure_handler(1);
  host::ImmediateExit(1);
}

void ClientFaultExit() {
  if (g_failure_handler) g_failure_handler(1);
  host::ImmediateExit(1);
}

namespace {

// Blocks of 2 MiB and more get mappings of their own on large pages: a
// response of 30 MB is then written with a page fault per 2 MiB, not one
// per 4 KiB, and grows by moving page tables. Under the address sanitizer
// every block stays with its allocator, which checks them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnMappings = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kOwnMappings = false;
#else
constexpr bool kOwnMappings = true;
#endif
#else
constexpr bool kOwnMappings = true;
#endif
constexpr size_t kOwnMappingFrom = size_t{2} << 20;

// The blocks mapped so, with their sizes. A few are alive at a time; should
// more be asked for, the rest come from the allocator. The table is never
// destroyed, so a block freed by a static object at exit is still found.
struct MappedBlock {
  void* block;
  size_t bytes;
};
constexpr size_t kMostMappedBlocks = 64;
struct MappedBlocks {
  MappedBlock blocks[kMostMappedBlocks];
  size_t count;
};
MappedBlocks g_mapped{};

MappedBlock* FindMapped(const void* block) {
  for (size_t i = 0; i < g_mapped.count; ++i)
    if (g_mapped.blocks[i].block == block) return &g_mapped.blocks[i];
  return nullptr;
}

bool WantsOwnMapping(size_t n) {
  return kOwnMappings && n >= kOwnMappingFrom && g_mapped.count < kMostMappedBlocks;
}

// A block the host gave, or the shortage reported.
void* Had(void* p) {
  if (!p) DB_OutOfMemory();
  return p;
}

void* MapOwn(size_t n) {
  void* p = Had(host::MapLargeArray(n));
  g_mapped.blocks[g_mapped.count++] = {p, n};
  return p;
}

void Forget(MappedBlock* mapped) {
  *mapped = g_mapped.blocks[--g_mapped.count];
}

}  // namespace

void* DB_Malloc(size_t n) {
  if (WantsOwnMapping(n)) return MapOwn(n);
  return Had(std::malloc(DB_RoundedSize(n)));
}

void* DB_Realloc(void* block, size_t n) {
  if (!block) return DB_Malloc(n);
  if (MappedBlock* mapped = FindMapped(block)) {
    if (n >= kOwnMappingFrom) {
      void* p = Had(host::RemapLargeArray(block, mapped->bytes, n));
      *mapped = {p, n};
      return p;
    }
    void* p = Had(std::malloc(DB_RoundedSize(n)));
    std::memcpy(p, block, n);
    host::UnmapLargeArray(block, mapped->bytes);
    Forget(mapped);
    return p;
  }
  if (WantsOwnMapping(n)) {
    const size_t kept = std::min(malloc_usable_size(block), n);
    void* p = MapOwn(n);
    std::memcpy(p, block, kept);
    std::free(block);
    return p;
  }
  return Had(std::realloc(block, DB_RoundedSize(n)));
}

char* DB_Strdup(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* p = static_cast<char*>(DB_Malloc(n));
  std::memcpy(p, text, n);
  return p;
}

void DB_Free(void* block) {
  if (!block) return;
  if (MappedBlock* mapped = FindMapped(block)) {
    host::UnmapLargeArray(block, mapped->bytes);
    Forget(mapped);
    return;
  }
  std::free(block);
}

void DB_InstallNewHandler() {
  std::set_new_handler([] { DB_OutOfMemory(); });
}
