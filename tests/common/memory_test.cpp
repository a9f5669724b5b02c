#include "common/memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Even a request for 0 bytes gets 32. The classes jump from 32 to 128, and sizes above 1024 are
// left exact.
TEST(Memory, SmallRequestsAreRoundedToSizeClasses) {
  struct Case {
    size_t request;
    size_t rounded;
  } cases[] = {{0, 32},      {1, 32},      {32, 32},     {33, 128},       {128, 128},
               {129, 256},   {256, 256},   {257, 512},   {512, 512},      {513, 1024},
               {1023, 1024}, {1024, 1024}, {1025, 1025}, {100000, 100000}};
  for (const Case& c : cases) EXPECT_EQ(DB_RoundedSize(c.request), c.rounded) << c.request;
}

TEST(Memory, DuplicateAndReallocateKeepContents) {
  char* copy = DB_Strdup("Meier");
  EXPECT_STREQ(copy, "Meier");
  copy = static_cast<char*>(DB_Realloc(copy, 5000));
  EXPECT_STREQ(copy, "Meier");
  DB_Free(copy);
}

// Blocks cross the size from which they get mappings of their own, both
// ways, and keep their bytes; more large blocks than the wrappers track at
// once come from the allocator and work alike.
TEST(Memory, LargeBlocksKeepTheirBytesAsTheyGrowAndShrink) {
  constexpr size_t kMiB = size_t{1} << 20;
  auto fill = [](uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; i += 509) p[i] = static_cast<uint8_t>(i % 251 + 1);
  };
  auto holds = [](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; i += 509)
      if (p[i] != static_cast<uint8_t>(i % 251 + 1)) return false;
    return true;
  };
  const size_t sizes[] = {1000, 3 * kMiB, 30 * kMiB + 7, 2 * kMiB, 2 * kMiB - 1, 64, 5 * kMiB};
  auto* p = static_cast<uint8_t*>(DB_Malloc(sizes[0]));
  fill(p, sizes[0]);
  for (size_t i = 1; i < std::size(sizes); ++i) {
    p = static_cast<uint8_t*>(DB_Realloc(p, sizes[i]));
    ASSERT_TRUE(holds(p, std::min(sizes[i - 1], sizes[i]))) << sizes[i];
    fill(p, sizes[i]);
  }
  DB_Free(p);

  std::vector<uint8_t*> many;
  for (int i = 0; i < 80; ++i) {
    many.push_back(static_cast<uint8_t*>(DB_Malloc(2 * kMiB + static_cast<size_t>(i))));
    fill(many.back(), 2 * kMiB);
  }
  for (uint8_t*& block : many) {
    block = static_cast<uint8_t*>(DB_Realloc(block, 4 * kMiB));
    EXPECT_TRUE(holds(block, 2 * kMiB));
  }
  for (uint8_t* block : many) DB_Free(block);
}

void FailureHandlerSeen(int status) {
  _exit(40 + status);
}

// Outside the engine a fault ends through the handler the engine registered
// (its exit path, status 1), or at once with status 1 before there is one.
TEST(MemoryDeathTest, AFaultOutsideTheEngineEndsThroughTheRegisteredHandler) {
  EXPECT_EXIT(
      {
        DB_SetFailureHandler(FailureHandlerSeen);
        ClientFaultExit();
      },
      ::testing::ExitedWithCode(41), "");
  EXPECT_EXIT(
      {
        DB_SetFailureHandler(nullptr);
        ClientFaultExit();
      },
      ::testing::ExitedWithCode(1), "");
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator ends the process itself on such a request.

TEST(MemoryDeathTest, ShortageReportsAndRunsTheFailureHandler) {
  EXPECT_EXIT(
      {
        DB_SetFailureHandler(FailureHandlerSeen);
        DB_Malloc(SIZE_MAX / 2);
      },
      ::testing::ExitedWithCode(41), "\\(TAMRIN\\) Out of memory!\n");
  EXPECT_EXIT(
      {
        DB_SetFailureHandler(nullptr);
        DB_Malloc(SIZE_MAX / 2);
      },
      ::testing::ExitedWithCode(1), "\\(TAMRIN\\) Out of memory!\n");
}
#endif

}  // namespace
