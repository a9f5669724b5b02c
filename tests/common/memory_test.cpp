#include "common/memory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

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
