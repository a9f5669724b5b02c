#include "platform/large_memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

// A vector that grows from the heap into arrays of their own keeps every
// value across each move, and its large arrays start on a large page.
TEST(LargeArrayAllocator, AVectorKeepsItsValuesAsItGrowsIntoLargeArrays) {
  std::vector<uint64_t, host::LargeArrayAllocator<uint64_t>> values;
  for (uint64_t i = 0; i < 1'500'000; ++i) {
    values.push_back(i * 2654435761u);
    if (values.size() == values.capacity() && values.capacity() * sizeof(uint64_t) >= kLargePage) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(values.data()) % kLargePage, 0u) << values.size();
    }
  }
  for (uint64_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], i * 2654435761u) << i;
  values.shrink_to_fit();
  EXPECT_EQ(values.back(), 1'499'999 * uint64_t{2654435761u});
}

// Every byte of an array up to its last is there, and freeing it gives the
// whole mapping back (the same address range can be had again at once).
TEST(LargeArrayAllocator, AnArrayOfAnyLengthIsWholeAndGoesBackWhole) {
  for (size_t bytes : {kLargePage - 1, kLargePage, kLargePage + 1, 3 * kLargePage + 4096 + 7}) {
    auto* p = static_cast<uint8_t*>(host::AllocateLargeArray(bytes));
    p[0] = 1;
    p[bytes - 1] = 2;
    EXPECT_EQ(p[0] + p[bytes - 1], 3) << bytes;
    host::FreeLargeArray(p, bytes);
  }
}

// Ends the process the way the engine's handler does.
void NoMemory() {
  std::fputs("no memory\n", stderr);
  _exit(3);
}

void AllocateBeyondTheLimit() {
  const rlimit small{size_t{256} << 20, size_t{256} << 20};
  setrlimit(RLIMIT_AS, &small);
  std::set_new_handler(NoMemory);
  (void)host::AllocateLargeArray(size_t{1} << 30);
}

// Without memory to map, the installed new-handler is asked, as by operator
// new; the engine's ends the process with its message.
TEST(LargeArrayAllocator, MemoryThatCannotBeHadGoesToTheNewHandler) {
  EXPECT_EXIT(AllocateBeyondTheLimit(), ::testing::ExitedWithCode(3), "no memory");
}

}  // namespace
