#include "wire/request_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "wire/growing_buffer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the shared buffer, so the result stays valid after the next reset.
Bytes RequestBytes() {
  const GrowingBuffer& b = DBquery_buffer();
  return Bytes(b.data(), b.data() + b.length());
}

// Text tokens carry a little-endian 16-bit length that counts the closing NUL: "TELNR" has 5
// characters, so its length is 6, written 06 00. Integers and floats have no length field.
TEST(RequestWriters, TokenShapes) {
  struct Case {
    const char* what;
    std::function<void()> write;
    Bytes expected;
  } cases[] = {
      {"identifier",
       [] { DBquery_addtokstring('a', "TELNR"); },
       {0x61, 0x06, 0x00, 0x54, 0x45, 0x4C, 0x4E, 0x52, 0x00}},
      {"integer", [] { DBquery_addtokint('d', 30); }, {0x64, 0x1E, 0x00, 0x00, 0x00}},
      {"smallint data",
       [] {
         int16_t v = -2;
         DBquery_addtokdata('1', &v, 2);
       },
       {0x31, 0x02, 0x00, 0xFE, 0xFF}},
      {"empty text", [] { DBquery_addtokstring('0', ""); }, {0x30, 0x01, 0x00, 0x00}},
      {"float",
       [] { DBquery_addtokfloat('e', 1.5); },
       {0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F}},
      {"command and bare token",
       [] {
         DBquery_addcmd('C');
         DBquery_addtok(DBTK_STAR);
       },
       {'C', 'W'}},
      {"raw bytes",
       [] {
         const uint8_t raw[] = {1, 2, 3};
         DBquery_addbytes(raw, 3);
       },
       {1, 2, 3}},
  };
  for (const Case& c : cases) {
    // Without this reset the bytes of the previous case would precede the expected ones.
    DBquery_reset();
    c.write();
    EXPECT_EQ(RequestBytes(), c.expected) << c.what;
  }
}

TEST(RequestWriters, ResetStartsANewRequestInTheSameBlock) {
  DBquery_reset();
  DBquery_addcmd('1');
  int32_t capacity = DBquery_buffer().capacity();
  DBquery_reset();
  EXPECT_EQ(DBquery_buffer().length(), 0);
  EXPECT_EQ(DBquery_buffer().capacity(), capacity);
  DBquery_addcmd('2');
  EXPECT_EQ(RequestBytes(), Bytes{'2'});
}

// The growth rule shared by the request and the response buffer.
TEST(GrowingBufferTest, FirstBlockAndGrowthSteps) {
  struct Step {
    int32_t append;
    int32_t capacity_after;
  };
  // In the first case 10 + 99,990 fills the block exactly and does not grow it; one more byte adds
  // 1,000,000. In the last, 2,000,010 bytes are needed, more than the 1,100,000 one step would
  // give.
  struct Case {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"small first append takes 100,000", {{10, 100000}, {99990, 100000}, {1, 1100000}}},
      {"large first append takes exactly its size", {{150000, 150000}, {1, 1150000}}},
      {"an append beyond one step takes exactly what it needs",
       {{10, 100000}, {2000000, 2000010}, {1, 3000010}}},
  };
  for (const Case& c : cases) {
    GrowingBuffer buffer;
    // A capacity of -1 means that no block has been allocated yet.
    EXPECT_EQ(buffer.capacity(), -1) << c.what;
    int32_t length = 0;
    for (const Step& s : c.steps) {
      std::vector<uint8_t> bytes(static_cast<size_t>(s.append), 0x5A);
      buffer.Append(bytes.data(), s.append);
      length += s.append;
      EXPECT_EQ(buffer.capacity(), s.capacity_after) << c.what;
      EXPECT_EQ(buffer.length(), length) << c.what;
    }
    EXPECT_EQ(buffer.data()[length - 1], 0x5A) << c.what;
  }
}

TEST(GrowingBufferTest, GrowingKeepsTheContents) {
  GrowingBuffer buffer;
  std::vector<uint8_t> first(100000);
  for (size_t i = 0; i < first.size(); ++i) first[i] = static_cast<uint8_t>(i * 7);
  buffer.Append(first.data(), static_cast<int32_t>(first.size()));
  // The first append filled the block to its last byte, so this single byte forces the move to a
  // larger one.
  buffer.AppendByte(0xEE);
  ASSERT_EQ(buffer.capacity(), 1100000);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), buffer.data()));
  EXPECT_EQ(buffer.data()[100000], 0xEE);
}

// Room made for a run of pieces at once (a row of a result set) grows the
// buffer exactly as appending the pieces one by one does, as long as no run
// is larger than a growth step and the buffer already holds something (a
// response's status byte): the capacities agree after every run.
TEST(GrowingBufferTest, RoomForManyPiecesGrowsAsThePiecesOneByOne) {
  std::mt19937 rng(5);
  for (int round = 0; round < 6; ++round) {
    GrowingBuffer by_piece;
    GrowingBuffer by_run;
    by_piece.AppendByte('2');
    by_run.AppendByte('2');
    // The first run may reach beyond the first block, as a large first row does.
    for (int run = 0; run < 400; ++run) {
      const int pieces = 1 + static_cast<int>(rng() % 12);
      int32_t total = 0;
      std::vector<uint8_t> bytes;
      for (int p = 0; p < pieces; ++p) {
        const int32_t n = static_cast<int32_t>(rng() % (run == 0 && round % 2 ? 90000 : 9000));
        const size_t at = bytes.size();
        bytes.resize(at + static_cast<size_t>(n), static_cast<uint8_t>(run + p));
        by_piece.Append(bytes.data() + at, n);
        total += n;
      }
      uint8_t* out = by_run.Extend(total);
      if (total > 0) std::memcpy(out, bytes.data(), bytes.size());
      ASSERT_EQ(by_run.capacity(), by_piece.capacity()) << "round " << round << ", run " << run;
      ASSERT_EQ(by_run.length(), by_piece.length());
    }
    EXPECT_TRUE(std::equal(by_piece.data(), by_piece.data() + by_piece.length(), by_run.data()));
  }
}

// Bytes lent to a reader stay as they were, wherever they are by then,
// whatever is written to the buffer next; the buffer goes on as if nothing
// had been lent (its contents, its capacity).
TEST(GrowingBufferTest, LentBytesStayWithTheLoanWhateverIsWrittenNext) {
  std::vector<uint8_t> before(150000);
  for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>(i * 13);
  const std::vector<uint8_t> more(2000, 0x77);
  struct Case {
    const char* what;
    void (*change)(GrowingBuffer&, const std::vector<uint8_t>&);
  } cases[] = {
      {"reset, then written anew",
       [](GrowingBuffer& b, const std::vector<uint8_t>& m) {
         b.Reset();
         b.Append(m.data(), static_cast<int32_t>(m.size()));
       }},
      {"appended to",
       [](GrowingBuffer& b, const std::vector<uint8_t>& m) {
         b.Append(m.data(), static_cast<int32_t>(m.size()));
       }},
      {"room made",
       [](GrowingBuffer& b, const std::vector<uint8_t>& m) {
         std::memcpy(b.Extend(static_cast<int32_t>(m.size())), m.data(), m.size());
       }},
      {"a byte changed in place",
       [](GrowingBuffer& b, const std::vector<uint8_t>&) { b.data()[0] = 0x42; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GrowingBuffer unlent;
    unlent.Append(before.data(), static_cast<int32_t>(before.size()));
    c.change(unlent, more);
    GrowingBuffer buffer;
    buffer.Append(before.data(), static_cast<int32_t>(before.size()));
    GrowingBuffer::Loan loan(buffer);
    EXPECT_TRUE(buffer.lent());
    c.change(buffer, more);
    EXPECT_FALSE(buffer.lent());
    ASSERT_EQ(loan.length(), static_cast<int32_t>(before.size()));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), loan.data()));
    EXPECT_EQ(buffer.capacity(), unlent.capacity());
    EXPECT_TRUE(std::equal(unlent.data(), unlent.data() + unlent.length(), buffer.data(),
                           buffer.data() + buffer.length()));
  }
  // A loan that ends first leaves the buffer as it was; one that outlives the
  // buffer keeps its bytes.
  GrowingBuffer buffer;
  buffer.Append(before.data(), static_cast<int32_t>(before.size()));
  const uint8_t* where = buffer.data();
  { GrowingBuffer::Loan loan(buffer); }
  EXPECT_FALSE(buffer.lent());
  buffer.Reset();
  buffer.AppendByte(1);
  EXPECT_EQ(buffer.data(), where);
  auto owner = std::make_unique<GrowingBuffer>();
  owner->Append(before.data(), static_cast<int32_t>(before.size()));
  GrowingBuffer::Loan outliving(*owner);
  owner.reset();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), outliving.data()));
}

}  // namespace
