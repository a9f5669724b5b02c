/*
 * Checks the functions that take a request apart at a given offset. A reader returns the offset
 * just past what it read, so calls can be chained, or a negative number: -2 with a message for a
 * syntax error, and -1 with no message when an expected token meets the end of the request. Table
 * cases go through RunReader, which builds a heap block of the exact request size, makes one call
 * and hands back the offset and message for comparison.
 */
#include "wire/request_readers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The length-prefixed data reader reports a truncated value with this same <name> message, so it
// serves the Data cases below as well as the Name ones.
constexpr const char* kNameEnd = "Syntax error: <name> expected (unexpected end of squery)";
constexpr const char* kStringEnd =
    "Syntax error: <string value> expected (unexpected end of squery)";
constexpr const char* kIntEnd = "Syntax error: <integer value> expected (unexpected end of squery)";
constexpr const char* kFloatEnd = "Syntax error: <float value> expected (unexpected end of squery)";

// The request lies in a block of exactly its size, so a read past its end is
// caught by the address sanitizer.
struct Request {
  // The length stays the true one even where an empty request gets a one-byte block.
  explicit Request(const Bytes& b) : bytes(new uint8_t[b.size() ? b.size() : 1]), length(b.size()) {
    std::copy(b.begin(), b.end(), bytes.get());
  }
  // The view borrows the block, so it and the pointers read through it are valid only while the
  // Request lives.
  RequestView view() const { return RequestView{bytes.get(), static_cast<int32_t>(length)}; }
  std::unique_ptr<uint8_t[]> bytes;
  size_t length;
};

TEST(RequestReaders, GetTokenAtAndPastTheEnd) {
  Request r({'S', 0xF6});
  std::string msg;
  Token t = 0;
  EXPECT_EQ(REQ_GetToken(1, r.view(), t, msg), 2);
  EXPECT_EQ(t, 0xF6);
  t = 0;
  EXPECT_EQ(REQ_GetToken(2, r.view(), t, msg), 2);  // the end reads as ';' and stays put
  EXPECT_EQ(t, DBTK_END);
  // Offset 2 equals the length and still reads as the end token; offset 3 lies beyond it and is an
  // error.
  EXPECT_EQ(REQ_GetToken(3, r.view(), t, msg), -2);
  EXPECT_FALSE(msg.empty());
}

TEST(RequestReaders, Expect) {
  Request r({'X', 'd', 1, 0, 0, 0});
  std::string msg;
  // Success moves past the token byte only: the offset becomes 2, where the four bytes of the
  // integer begin.
  EXPECT_EQ(REQ_Expect(1, r.view(), 'd', msg), 2);
  EXPECT_EQ(REQ_Expect(1, r.view(), 'a', msg), -2);
  EXPECT_EQ(msg, "Syntax error: <identifier value> expected (found <integer value>)");
  msg.clear();
  // Offset 6 is exactly the end: -1 leaves the message empty, so a caller can tell a request that
  // stopped from one with a wrong token. One byte further on it is -2.
  EXPECT_EQ(REQ_Expect(6, r.view(), 'a', msg), -1);
  EXPECT_EQ(msg, "");
  EXPECT_EQ(REQ_Expect(7, r.view(), 'a', msg), -2);
  // Unnamed codes show as unknown tokens.
  Request h({'X', 'H'});
  EXPECT_EQ(REQ_Expect(1, h.view(), 'j', msg), -2);
  EXPECT_EQ(msg, "Syntax error: <unknown token> expected (found <unknown token>)");
}

// One reader call on the bytes after the command byte 'X'.
enum class Reader { Name, String, Data, Int, Float, ExpectName, ExpectInt };

struct Outcome {
  int offset;
  std::string message;  // when the offset is negative
};

// The payload starts at offset 1, behind the 'X', and expected offsets count from the start of the
// request. The request is local, so the pointers the readers set are dead after the return and
// only offset and message leave.
Outcome RunReader(Reader reader, const Bytes& payload) {
  Bytes bytes{'X'};
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  Request r(bytes);
  std::string msg;
  const char* text = nullptr;
  const uint8_t* data = nullptr;
  int n = 0;
  int32_t i = 0;
  double d = 0;
  int off = 0;
  switch (reader) {
    case Reader::Name:
      off = REQ_GetName(1, r.view(), text, msg);
      break;
    case Reader::String:
      off = REQ_GetString(1, r.view(), text, msg);
      break;
    case Reader::Data:
      off = REQ_GetData(1, r.view(), data, n, msg);
      break;
    case Reader::Int:
      off = REQ_GetInt(1, r.view(), i, msg);
      break;
    case Reader::Float:
      off = REQ_GetFloat(1, r.view(), d, msg);
      break;
    case Reader::ExpectName:
      off = REQ_ExpectName(1, r.view(), text, msg);
      break;
    case Reader::ExpectInt:
      off = REQ_ExpectInt(1, r.view(), i, msg);
      break;
  }
  return {off, off < 0 ? msg : ""};
}

// The int16 length is little-endian and, for names and strings, counts the NUL: {3, 0, 'A', 'B',
// 0} ends at 1 + 2 + 3 = 6. A text therefore has at least length 1, while data may have length 0
// and ends at 3. The bytes 0xFF 0xFF read as -1, which must be refused before it is used as a
// size.
TEST(RequestReaders, PayloadsAtAndPastTheEnd) {
  struct Case {
    const char* what;
    Reader reader;
    Bytes payload;
    int offset;
    const char* message;
  } cases[] = {
      {"name", Reader::Name, {3, 0, 'A', 'B', 0}, 6, ""},
      {"name, nothing left", Reader::Name, {}, -2, kNameEnd},
      {"name, one byte left", Reader::Name, {3}, -2, kNameEnd},
      {"name, length past the end", Reader::Name, {9, 0, 'A', 'B', 0}, -2, kNameEnd},
      {"name, negative length", Reader::Name, {0xFF, 0xFF, 'A'}, -2, kNameEnd},
      {"name without its NUL", Reader::Name, {2, 0, 'A', 'B'}, -2, kNameEnd},
      {"name of length 0", Reader::Name, {0, 0}, -2, kNameEnd},
      {"string", Reader::String, {1, 0, 0}, 4, ""},
      {"string, length past the end", Reader::String, {0x00, 0x7F, 0}, -2, kStringEnd},
      {"data of any bytes", Reader::Data, {2, 0, 'A', 'B'}, 5, ""},
      {"data of length 0", Reader::Data, {0, 0}, 3, ""},
      {"data, length past the end", Reader::Data, {3, 0, 'A', 'B'}, -2, kNameEnd},
      {"int", Reader::Int, {1, 2, 3, 4}, 5, ""},
      {"int, 3 bytes left", Reader::Int, {1, 2, 3}, -2, kIntEnd},
      {"float", Reader::Float, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, 9, ""},
      {"float, 7 bytes left", Reader::Float, {0, 0, 0, 0, 0, 0, 0xF8}, -2, kFloatEnd},
      {"expected name", Reader::ExpectName, {'a', 2, 0, 'Q', 0}, 6, ""},
      {"expected name at the end", Reader::ExpectName, {}, -1, ""},
      {"expected name, wrong token",
       Reader::ExpectName,
       {'f', 2, 0, 'Q', 0},
       -2,
       "Syntax error: <identifier value> expected (found <string value>)"},
      {"expected name, truncated", Reader::ExpectName, {'a', 2, 0, 'Q'}, -2, kNameEnd},
      {"expected int", Reader::ExpectInt, {'d', 5, 0, 0, 0}, 6, ""},
      {"expected int, truncated", Reader::ExpectInt, {'d', 5, 0}, -2, kIntEnd},
  };
  for (const Case& c : cases) {
    Outcome o = RunReader(c.reader, c.payload);
    EXPECT_EQ(o.offset, c.offset) << c.what;
    EXPECT_EQ(o.message, c.message) << c.what;
  }
}

// The name is not copied: its token is at 1, its length at 2 and 3, its text at 4, and the
// returned 7 is where the integer's token stands. The four bytes from 8 on are -2 in little-endian
// order, ending at 12.
TEST(RequestReaders, ValuesPointIntoTheRequest) {
  Request r({'X', 'a', 3, 0, 'A', 'B', 0, 'd', 0xFE, 0xFF, 0xFF, 0xFF});
  std::string msg;
  const char* text = nullptr;
  int off = REQ_ExpectName(1, r.view(), text, msg);
  ASSERT_EQ(off, 7);
  EXPECT_STREQ(text, "AB");
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(text), r.bytes.get() + 4);
  int32_t value = 0;
  EXPECT_EQ(REQ_ExpectInt(off, r.view(), value, msg), 12);
  EXPECT_EQ(value, -2);
}

}  // namespace
