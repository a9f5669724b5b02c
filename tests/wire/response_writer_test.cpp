/*
 * Checks the bytes that the RESP_ writers append to the process-wide response buffer. A case
 * empties the buffer with RESP_Reset, calls one or more writers, then compares a copy of the bytes
 * or looks at the length and capacity. Numbers are expected low byte first, and the int16 before a
 * text counts its closing NUL.
 */
#include "wire/response_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ResponseBytes() {
  const GrowingBuffer& b = RESP_Buffer();
  return Bytes(b.data(), b.data() + b.length());
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

TEST(ResponseWriters, Shapes) {
  struct Case {
    const char* what;
    std::function<void()> write;
    // The whole response, nothing before or after it. In "error with detail" the length 8 is 5 for
    // "(X) m", 1 for the line feed, 1 for "d" and 1 for the NUL.
    Bytes expected;
  } cases[] = {
      {"error of 9 characters", [] { RESP_Error("123456789"); },
       Concat({{'0', 'b', 10, 0}, Text("123456789"), {0}})},
      {"error with empty detail", [] { RESP_ErrorDetail("(CONNECT) Database-name missing", ""); },
       Concat({{'0', 'b', 33, 0}, Text("(CONNECT) Database-name missing\n"), {0}})},
      {"error with detail", [] { RESP_ErrorDetail("(X) m", "d"); },
       Concat({{'0', 'b', 8, 0}, Text("(X) m\nd"), {0}})},
      {"ok", [] { RESP_Ok(); }, {'1'}},
      {"count", [] { RESP_Count(-2); }, {'3', 0xFE, 0xFF, 0xFF, 0xFF}},
      {"tuples and cut tuples",
       [] {
         RESP_Tuples();
         RESP_TuplesCut();
       },
       {'2', '4'}},
      {"empty string", [] { RESP_AddString(""); }, {1, 0, 0}},
      {"token string", [] { RESP_AddTokString('a', "AB"); }, {'a', 3, 0, 'A', 'B', 0}},
      {"int", [] { RESP_AddInt(0x01020304); }, {4, 3, 2, 1}},
      {"binary of 3 bytes",
       [] {
         // The stored form starts with its own int16 length, here 3. The outer length is 5, those
         // two bytes plus the three of data, and the 0xEE bytes past the value must not be sent.
         const uint8_t stored[] = {3, 0, 1, 2, 3, 0xEE, 0xEE};
         RESP_AddBinary(stored);
       },
       {5, 0, 3, 0, 1, 2, 3}},
      {"empty binary",
       [] {
         const uint8_t stored[] = {0, 0};
         RESP_AddBinary(stored);
       },
       {2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Without this the bytes of the case before would stand in front.
    RESP_Reset();
    c.write();
    EXPECT_EQ(ResponseBytes(), c.expected) << c.what;
  }
}

TEST(ResponseWriters, LongDetailIsNotCutBelowTheWireLimit) {
  RESP_Reset();
  RESP_ErrorDetail("(X) m", std::string(20000, 'd'));
  Bytes r = ResponseBytes();
  ASSERT_EQ(r.size(), 4u + 6u + 20000u + 1u);
  EXPECT_EQ(r[r.size() - 2], 'd');
}

TEST(ResponseWriters, TextBeyondTheInt16LengthIsCutToFit) {
  RESP_Reset();
  RESP_AddString(std::string(40000, 'x'));
  Bytes r = ResponseBytes();
  // 32767 is the largest int16. The NUL is part of it, so 32766 of the 40000 characters remain.
  ASSERT_EQ(r.size(), 2u + 32767u);
  EXPECT_EQ(r[0] | (r[1] << 8), 32767);
  EXPECT_EQ(r.back(), 0);
}

// The response buffer is process-wide, so the test starts from whatever
// capacity it has and checks the step rule from there.
TEST(ResponseWriters, BufferGrowsInSteps) {
  RESP_Reset();
  RESP_AddByte('2');
  int32_t capacity = RESP_Buffer().capacity();
  ASSERT_GE(capacity, 100000);
  // With the one byte already written this fills the block exactly, which must not grow it; the
  // next single byte must.
  std::vector<uint8_t> fill(static_cast<size_t>(capacity - 1), 7);
  RESP_AddBytes(fill.data(), static_cast<int32_t>(fill.size()));
  EXPECT_EQ(RESP_Buffer().capacity(), capacity);
  RESP_AddByte(8);
  EXPECT_EQ(RESP_Buffer().capacity(), capacity + 1000000);
  int32_t length = RESP_Buffer().length();
  // Needs more than one more step: the buffer takes exactly what it needs.
  std::vector<uint8_t> big(static_cast<size_t>(RESP_Buffer().capacity() + 1000000), 9);
  RESP_AddBytes(big.data(), static_cast<int32_t>(big.size()));
  EXPECT_EQ(RESP_Buffer().capacity(), length + static_cast<int32_t>(big.size()));
  // Reset empties the response and keeps the block.
  int32_t grown = RESP_Buffer().capacity();
  RESP_Reset();
  EXPECT_EQ(RESP_Buffer().length(), 0);
  EXPECT_EQ(RESP_Buffer().capacity(), grown);
}

}  // namespace
