/*
 * Checks the result set store: headers fix the columns, values then fill rows from left to right,
 * and their bytes go into a chain of blocks while cells refer to them. Besides contents, the tests
 * pin down the bookkeeping: when row, column and block capacities grow, what is added to
 * memory_total, and how Clear reuses blocks where Free gives them up. Warnings are collected
 * through an error sink and compared as text; faults that end the process are run in child
 * processes. The last test covers cells handed from one large set to another.
 */
#include "wire/resdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/error_reporter.h"
#include "wire/values.h"

namespace {

// Collects the reporter's messages for the life of one test.
class ResdataTest : public ::testing::Test {
 protected:
  // The sink captures this fixture, so TearDown has to take it out before the fixture is
  // destroyed; otherwise a later message would write into a dead string.
  void SetUp() override {
    DB_SetErrorSink([this](std::string_view s) { messages_ += s; });
    RESDATA_Init(r_);
  }
  void TearDown() override { DB_SetErrorSink({}); }

  std::string Text(int32_t row, int32_t column) const {
    const uint8_t* v = RESDATA_Value(r_, row, column);
    return v ? reinterpret_cast<const char*>(v) : "<none>";
  }
  // Has no check for a missing value: the cell must hold at least 4 bytes.
  int32_t IntAt(int32_t row, int32_t column) const {
    return LoadInt32(RESDATA_Value(r_, row, column));
  }

  RESDATA r_;
  std::string messages_;
};

// Builds a BINARY value as the store expects it, an int16 length followed by that many bytes:
// Binary({1, 2, 3}) is 5 bytes long.
std::vector<uint8_t> Binary(std::initializer_list<uint8_t> data) {
  std::vector<uint8_t> v(2);
  StoreValue(v.data(), static_cast<int16_t>(data.size()));
  for (uint8_t b : data) v.push_back(b);
  return v;
}

// The total is an accounted figure and not the sum of the real sizes: it starts at 200500 although
// the first block has 50000 bytes. Later tests add to this base.
TEST_F(ResdataTest, InitSetsCapacitiesAndTheAccountedTotal) {
  EXPECT_EQ(r_.shell, 0);
  EXPECT_EQ(r_.column_capacity, 20);
  EXPECT_EQ(r_.row_capacity, 50);
  EXPECT_EQ(r_.row_order.size(), 50u);
  EXPECT_EQ(r_.block_count, 1);
  EXPECT_EQ(r_.blocks[0].size, 50000);
  EXPECT_EQ(r_.memory_total, 200500);
}

TEST_F(ResdataTest, TextValuesFillRowsInColumnOrder) {
  for (const char* h : {"A", "B", "C"}) RESDATA_Header_Data(r_, h, DBTK_CHARACTER, 10);
  const char* values[] = {"a0", "b0", "c0", "a1", "b1", "c1", "a2"};
  for (const char* v : values) RESDATA_Fill(r_, v);
  // Only complete rows count: 7 values over 3 columns make 2 rows, and the one left over puts the
  // fill position at 1 in row 2.
  EXPECT_EQ(r_.row_count, 2);
  EXPECT_EQ(r_.fill_position, 1);
  EXPECT_EQ(Text(1, 2), "c1");
  EXPECT_EQ(Text(2, 0), "a2");  // the row being filled can be read
  EXPECT_STREQ(r_.names[1], "B");
  // 3 headers cost their bytes only; every started row 4 bytes per column.
  EXPECT_EQ(r_.memory_total, 200500 + 3 * 4 * 3);
  EXPECT_EQ(messages_, "");
}

// Two columns and 100 values fill the 50 rows exactly, without growth. Value 101 starts row 51 and
// triggers it: 5000 new row slots at 8 bytes are the 40000, and the started row adds 4 bytes for
// each of its 2 columns. Row 51 counts once its second value is in.
TEST_F(ResdataTest, RowCapacityGrowsBy5000AtThe51stRow) {
  RESDATA_Header_Data(r_, "N", DBTK_INTEGER, 4);
  RESDATA_Header_Data(r_, "M", DBTK_INTEGER, 4);
  for (int32_t i = 0; i < 100; ++i) RESDATA_Fill_Binary(r_, &i, 4);
  EXPECT_EQ(r_.row_capacity, 50);
  int64_t before = r_.memory_total;
  int32_t v = 7;
  RESDATA_Fill_Binary(r_, &v, 4);
  EXPECT_EQ(r_.row_capacity, 5050);
  EXPECT_EQ(r_.row_order.size(), 5050u);
  EXPECT_EQ(r_.memory_total, before + 40000 + int64_t{4} * 2);
  RESDATA_Fill_Binary(r_, &v, 4);
  EXPECT_EQ(r_.row_count, 51);
  EXPECT_EQ(IntAt(49, 1), 99);
}

// The 20 initial columns are covered by the base total. The step to 220 adds 1800, which is 9
// bytes for each of the 200 new columns.
TEST_F(ResdataTest, ColumnCapacityGrowsBy200AtThe21stHeader) {
  for (int i = 0; i < 20; ++i) RESDATA_Header_Data(r_, "C", DBTK_INTEGER, 4);
  EXPECT_EQ(r_.memory_total, 200500);
  RESDATA_Header_Data(r_, "C21", DBTK_INTEGER, 4);
  EXPECT_EQ(r_.column_capacity, 220);
  EXPECT_EQ(r_.memory_total, 200500 + 1800);
  EXPECT_STREQ(r_.names[20], "C21");
}

TEST_F(ResdataTest, BinaryValuesOccupyWhatTheirTypeSays) {
  RESDATA_Header_Data(r_, "S", DBTK_CHARACTER, 10);
  RESDATA_Header_Data(r_, "B", DBTK_BINARY, 102);
  RESDATA_Header_Data(r_, "I", DBTK_INTEGER, 4);
  // Taken after the headers because column names use space in the same blocks.
  int32_t start = r_.used;
  const char ten[10] = {'a', 'b', 'c', 0, 'x', 'x', 'x', 'x', 'x', 'x'};
  RESDATA_Fill_Binary(r_, ten, 10);
  // The text ends at its NUL, so "abc" takes 4 bytes and the filler up to 10 is not stored.
  EXPECT_EQ(r_.used - start, 4);
  std::vector<uint8_t> bin = Binary({1, 2, 3});
  bin.resize(100, 0xEE);
  start = r_.used;
  RESDATA_Fill_Binary(r_, bin.data(), 100);  // n says 100, the value's own length 3
  EXPECT_EQ(r_.used - start, 5);
  int32_t i = -5;
  RESDATA_Fill_Binary(r_, &i, 4);
  EXPECT_EQ(Text(0, 0), "abc");
  RESDATA_Cell b = RESDATA_CellAt(r_, 0, 1);
  EXPECT_EQ(b.length, 5);
  EXPECT_EQ(std::memcmp(b.bytes, bin.data(), 5), 0);
  EXPECT_EQ(IntAt(0, 2), -5);
  EXPECT_EQ(r_.binary, 1);
}

// Replacing a value takes new room in the block and points the cell at it; here the cell starts
// out null. Reading the 8-byte value as an int32 gives its low half, 0x55667788, on a
// little-endian machine, and the later 4-byte value sets the cell's length back to 4.
TEST_F(ResdataTest, XYFillBinaryCopiesByTheColumnsType) {
  RESDATA_Header_Data(r_, "S", DBTK_CHARACTER, 10);
  RESDATA_Header_Data(r_, "I", DBTK_INTEGER, 4);
  RESDATA_Fill_Binary(r_, "x", 2);
  RESDATA_Fill_Null(r_);
  EXPECT_EQ(RESDATA_Value(r_, 0, 1), nullptr);
  int32_t start = r_.used;
  int64_t wide = 0x1122334455667788LL;
  RESDATA_XY_Fill_Binary(r_, 0, 1, &wide, 8);
  // Room for the 8 bytes given, but an INTEGER keeps exactly 8 (n bytes).
  EXPECT_EQ(r_.used - start, 8);
  EXPECT_EQ(IntAt(0, 1), 0x55667788);
  int32_t four = 42;
  RESDATA_XY_Fill_Binary(r_, 0, 1, &four, 4);
  EXPECT_EQ(RESDATA_CellAt(r_, 0, 1).length, 4);
  EXPECT_EQ(IntAt(0, 1), 42);
  EXPECT_EQ(messages_, "");
}

// A regular further block has 200000 bytes, so 300000 gets a block of exactly that size. The total
// grows by the block plus 4 bytes for the one cell of the started row.
TEST_F(ResdataTest, ALargeValueOnAFreshSetGetsABlockOfItsOwnSize) {
  RESDATA_Header_Data(r_, "I", DBTK_INTEGER, 300000);
  std::vector<uint8_t> big(300000, 0x5A);
  RESDATA_Fill_Binary(r_, big.data(), 300000);
  ASSERT_EQ(r_.block_count, 2);
  EXPECT_EQ(r_.blocks[1].size, 300000);
  EXPECT_EQ(r_.current_block, 1);
  EXPECT_EQ(r_.memory_total, 200500 + 300000 + 4);
}

TEST_F(ResdataTest, AValueThatWouldFillTheBlockExactlyMovesOn) {
  RESDATA_Header_Data(r_, "I", DBTK_INTEGER, 4);  // 2 bytes of block 0 used by the name
  // 49988 bytes after the 2 of the name "I" bring used to 49990, leaving 10 free.
  std::vector<uint8_t> fill(50000 - 2 - 10, 1);
  RESDATA_Fill_Binary(r_, fill.data(), static_cast<int32_t>(fill.size()));
  EXPECT_EQ(r_.current_block, 0);
  EXPECT_EQ(r_.used, 49990);
  RESDATA_Fill_Binary(r_, fill.data(), 10);  // used + n == size: "at least" moves
  EXPECT_EQ(r_.current_block, 1);
  EXPECT_EQ(r_.blocks[1].size, 200000);
  EXPECT_EQ(r_.used, 10);
}

TEST_F(ResdataTest, DelRowMovesLaterRowsUpAndRefusesABadRow) {
  RESDATA_Header_Data(r_, "S", DBTK_CHARACTER, 5);
  RESDATA_Header_Data(r_, "T", DBTK_CHARACTER, 5);
  for (const char* v : {"r0", "x0", "r1", "x1", "r2", "x2"}) RESDATA_Fill(r_, v);
  int64_t before = r_.memory_total;
  // The total drops by 8, 4 bytes for each of the 2 cells; the text bytes stay accounted to their
  // block.
  RESDATA_DelRow(r_, 0);
  EXPECT_EQ(r_.row_count, 2);
  EXPECT_EQ(Text(0, 0), "r1");
  EXPECT_EQ(Text(1, 1), "x2");
  EXPECT_EQ(r_.memory_total, before - 8);
  // With 2 rows left, 2 is the first index past the end. A bad row is reported and nothing is
  // removed.
  for (int32_t bad : {2, -1}) {
    messages_.clear();
    RESDATA_DelRow(r_, bad);
    EXPECT_EQ(messages_, "(RESDATA) Invalid row-parameter in RESDATA_DelRow\n");
    EXPECT_EQ(r_.row_count, 2);
  }
}

// The keep list has one entry per complete row; the row still being filled has none and must
// survive in every case, including the one where all complete rows go.
TEST_F(ResdataTest, KeepRowsRemovesRowsAsDelRowOneByOneWould) {
  const std::vector<uint8_t> keep_cases[] = {{1, 0, 1, 0, 0}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}};
  for (const std::vector<uint8_t>& keep : keep_cases) {
    RESDATA kept, deleted;
    for (RESDATA* r : {&kept, &deleted}) {
      RESDATA_Init(*r);
      RESDATA_Header_Data(*r, "A", DBTK_CHARACTER, 4);
      RESDATA_Header_Data(*r, "B", DBTK_CHARACTER, 4);
      for (int i = 0; i < 5; ++i) {
        RESDATA_Fill(*r, std::to_string(i).c_str());
        RESDATA_Fill(*r, std::to_string(10 * i).c_str());
      }
      RESDATA_Fill(*r, "part");  // a row being filled moves up with the rest
    }
    RESDATA_KeepRows(kept, keep);
    // Going from the last row down keeps the remaining indexes in step with the keep list, since a
    // deletion moves later rows up.
    for (int row = 4; row >= 0; --row)
      if (!keep[static_cast<size_t>(row)]) RESDATA_DelRow(deleted, row);
    ASSERT_EQ(kept.row_count, deleted.row_count);
    EXPECT_EQ(kept.memory_total, deleted.memory_total);
    // Runs one past the complete rows to compare the partly filled row too; its second cell has no
    // value, so presence is compared before the texts.
    for (int32_t row = 0; row <= kept.row_count; ++row)
      for (int32_t column = 0; column < 2; ++column) {
        const uint8_t* a = RESDATA_Value(kept, row, column);
        const uint8_t* b = RESDATA_Value(deleted, row, column);
        ASSERT_EQ(a == nullptr, b == nullptr) << row << "/" << column;
        if (a) {
          EXPECT_STREQ(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
        }
      }
    RESDATA_Free(kept);
    RESDATA_Free(deleted);
  }
}

// Widening the set changes where cells lie: (1, 0) is the second cell with one column and the
// third with two. Values and attached texts must move along, old rows get an empty cell in the new
// column, and filling goes on in a new row 2.
TEST_F(ResdataTest, AHeaderAddedAfterRowsKeepsTheirValuesAndTexts) {
  RESDATA_Header_Data(r_, "A", DBTK_CHARACTER, 4);
  RESDATA_Fill(r_, "x");
  RESDATA_Fill(r_, "y");
  RESDATA_SetText(r_, 1, 0, "shown");
  RESDATA_Header_Data(r_, "B", DBTK_CHARACTER, 4);
  RESDATA_Fill(r_, "z");
  RESDATA_Fill(r_, "w");
  EXPECT_EQ(r_.row_count, 3);
  EXPECT_EQ(Text(0, 0), "x");
  EXPECT_EQ(Text(0, 1), "<none>");
  EXPECT_EQ(Text(1, 0), "y");
  EXPECT_STREQ(RESDATA_Text(r_, 1, 0), "shown");
  EXPECT_EQ(Text(2, 0), "z");
  EXPECT_EQ(Text(2, 1), "w");
}

// A set is either text or binary, and mixing them warns but still stores the value. The binary "b"
// turns this set binary: the text calls after it both warn, so storing "u" did not turn it back.
TEST_F(ResdataTest, InconsistentModesWarnAndGoOn) {
  RESDATA_Header_Data(r_, "S", DBTK_CHARACTER, 5);
  RESDATA_Header_Data(r_, "T", DBTK_CHARACTER, 5);
  RESDATA_Fill(r_, "t");
  RESDATA_Fill_Binary(r_, "b", 2);
  EXPECT_EQ(messages_, "(RESDATA_Fill_Binary) Inkonsistent binary definition\n");
  messages_.clear();
  RESDATA_Fill(r_, "u");
  EXPECT_EQ(messages_, "(RESDATA_Fill) Inkonsistent binary definition\n");
  messages_.clear();
  RESDATA_XY_Fill(r_, 0, 0, "v");
  EXPECT_EQ(messages_, "(RESDATA_XY_Fill) Inkonsistent binary definition\n");
  EXPECT_EQ(Text(0, 0), "v");
  EXPECT_EQ(Text(0, 1), "b");
  EXPECT_EQ(Text(1, 0), "u");

  // On a text set a binary overwrite of cell (0, 0) is silent, yet the set still counts as text,
  // as the warning for the next cell shows.
  RESDATA text_set;
  RESDATA_Init(text_set);
  RESDATA_Header_Data(text_set, "S", DBTK_CHARACTER, 5);
  RESDATA_Header_Data(text_set, "T", DBTK_CHARACTER, 5);
  RESDATA_Fill(text_set, "a");
  RESDATA_Fill(text_set, "b");
  messages_.clear();
  RESDATA_XY_Fill_Binary(text_set, 0, 0, "c", 2);  // the first cell is allowed
  EXPECT_EQ(messages_, "");
  RESDATA_XY_Fill_Binary(text_set, 0, 1, "d", 2);
  EXPECT_EQ(messages_, "(RESDATA_XY_Fill_Binary) Inkonsistent binary definition\n");
}

// The first text is set while only row 0 exists; rows 1 and 2 come later and must still have
// places for texts. Asking for a text that was not set, or for a row out of range, gives null.
TEST_F(ResdataTest, SetTextGivesSlotsToRowsAddedLater) {
  RESDATA_Header_Data(r_, "I", DBTK_INTEGER, 4);
  RESDATA_Header_Data(r_, "J", DBTK_INTEGER, 4);
  int32_t v = 1;
  for (int i = 0; i < 2; ++i) RESDATA_Fill_Binary(r_, &v, 4);
  RESDATA_SetText(r_, 0, 1, "first");
  for (int i = 0; i < 4; ++i) RESDATA_Fill_Binary(r_, &v, 4);
  RESDATA_SetText(r_, 2, 0, "later");
  EXPECT_STREQ(RESDATA_Text(r_, 0, 1), "first");
  EXPECT_STREQ(RESDATA_Text(r_, 2, 0), "later");
  EXPECT_EQ(RESDATA_Text(r_, 0, 0), nullptr);
  EXPECT_EQ(RESDATA_Text(r_, 1, 1), nullptr);
  EXPECT_EQ(RESDATA_Text(r_, 9, 0), nullptr);
}

TEST_F(ResdataTest, ClearKeepsBlocksAndCapacitiesAndAccountsThem) {
  RESDATA_Header_Data(r_, "I", DBTK_INTEGER, 4);
  std::vector<uint8_t> piece(150000, 3);
  // Two values of 150000 do not fit into 200000 together, so each takes a block of its own, and
  // block 0 is too small for any. With the 50 small values there are 54 rows, past the initial 50.
  for (int i = 0; i < 4; ++i) RESDATA_Fill_Binary(r_, piece.data(), 150000);
  for (int i = 0; i < 50; ++i) RESDATA_Fill_Binary(r_, piece.data(), 4);  // grows rows
  ASSERT_EQ(r_.block_count, 5);  // 50,000 then four of 200,000
  ASSERT_EQ(r_.row_capacity, 5050);
  r_.cut_short = 1;
  RESDATA_Clear(r_);
  EXPECT_EQ(r_.row_count, 0);
  EXPECT_EQ(r_.column_count, 0);
  EXPECT_EQ(r_.cut_short, 0);
  EXPECT_EQ(r_.binary, 0);
  EXPECT_EQ(r_.block_count, 5);
  EXPECT_EQ(r_.current_block, 0);
  // After Clear the total is computed from what is kept: 5 bytes per column slot, 8 per row slot
  // and the real block sizes, here 100 + 40400 + 50000 + 800000 = 890500.
  EXPECT_EQ(r_.memory_total, 5 * 20 + 8 * 5050 + 50000 + 4 * 200000);

  // Filling again walks the same blocks without new ones.
  RESDATA_Header_Data(r_, "I", DBTK_INTEGER, 4);
  for (int i = 0; i < 4; ++i) RESDATA_Fill_Binary(r_, piece.data(), 150000);
  EXPECT_EQ(r_.block_count, 5);
  EXPECT_EQ(r_.current_block, 4);
}

TEST_F(ResdataTest, AfterClearAValueLargerThanTheReusedBlockGetsRoomOfItsOwn) {
  RESDATA_Header_Data(r_, "I", DBTK_INTEGER, 4);
  std::vector<uint8_t> piece(300000, 9);
  RESDATA_Fill_Binary(r_, piece.data(), 150000);  // block 1 (200,000)
  RESDATA_Fill_Binary(r_, piece.data(), 150000);  // block 2 (200,000)
  RESDATA_Clear(r_);
  RESDATA_Header_Data(r_, "I", DBTK_INTEGER, 4);
  piece[299999] = 0x77;
  RESDATA_Fill_Binary(r_, piece.data(), 300000);  // too large for block 1
  // The new block of 300000 is put in at index 1, right after the current one, and the two old
  // blocks move to 2 and 3. They stay ahead of the fill position, so the next two values find them
  // without a further block.
  ASSERT_EQ(r_.block_count, 4);
  EXPECT_EQ(r_.blocks[1].size, 300000);
  EXPECT_EQ(r_.blocks[2].size, 200000);
  EXPECT_EQ(RESDATA_Value(r_, 0, 0)[299999], 0x77);
  // The blocks that were there are used again afterwards.
  RESDATA_Fill_Binary(r_, piece.data(), 150000);
  RESDATA_Fill_Binary(r_, piece.data(), 150000);
  EXPECT_EQ(r_.block_count, 4);
  EXPECT_EQ(r_.current_block, 3);
}

// Free marks a set with -1 in the count and capacities, which makes a second Free harmless and
// lets Clear recognise that it has to initialise. A shell never held blocks and keeps its flag.
TEST_F(ResdataTest, FreeReleasesOnceAndLeavesAShellAlone) {
  RESDATA shell;
  RESDATA_InitEmpty(shell);
  RESDATA_Free(shell);
  EXPECT_EQ(shell.shell, 1);
  EXPECT_EQ(shell.block_count, -1);

  RESDATA_Header_Data(r_, "I", DBTK_INTEGER, 4);
  int32_t v = 1;
  RESDATA_Fill_Binary(r_, &v, 4);
  RESDATA_Free(r_);
  EXPECT_EQ(r_.block_count, -1);
  EXPECT_EQ(r_.column_capacity, -1);
  EXPECT_EQ(r_.row_capacity, -1);
  EXPECT_EQ(r_.memory_total, 0);
  EXPECT_TRUE(r_.blocks.empty());
  EXPECT_EQ(RESDATA_Value(r_, 0, 0), nullptr);
  RESDATA_Free(r_);
  EXPECT_EQ(r_.block_count, -1);
  // A freed set is initialised again by the next use.
  RESDATA_Clear(r_);
  EXPECT_EQ(r_.memory_total, 200500);
}

// Predicts, without storing anything, whether values put in one after the other would need a block
// beyond the limit. It must follow the same "at least" rule as the fill: with 150000 of block 2
// used, 49999 still fits, but 50000 would reach the size exactly and need block 3.
TEST_F(ResdataTest, WouldExhaustFollowsTheMovesOfTheStore) {
  r_.block_limit = 3;
  RESDATA_Header_Data(r_, "I", DBTK_INTEGER, 4);
  EXPECT_FALSE(RESDATA_WouldExhaust(r_, 40000));
  std::vector<int32_t> two_blocks = {150000, 150000};
  EXPECT_FALSE(RESDATA_WouldExhaust(r_, two_blocks));  // blocks 1 and 2
  std::vector<int32_t> three_blocks = {150000, 150000, 150000};
  EXPECT_TRUE(RESDATA_WouldExhaust(r_, three_blocks));
  std::vector<uint8_t> piece(150000, 1);
  RESDATA_Fill_Binary(r_, piece.data(), 150000);
  RESDATA_Fill_Binary(r_, piece.data(), 150000);
  EXPECT_FALSE(RESDATA_WouldExhaust(r_, 49999));  // still room in block 2
  EXPECT_TRUE(RESDATA_WouldExhaust(r_, 50000));

  // After a Clear the existing blocks count, and a too small one does not.
  RESDATA_Clear(r_);
  RESDATA_Header_Data(r_, "I", DBTK_INTEGER, 4);
  EXPECT_FALSE(RESDATA_WouldExhaust(r_, two_blocks));
  EXPECT_TRUE(RESDATA_WouldExhaust(r_, three_blocks));
  // Neither 200000 block can take 250000, and a block made for it would be the fourth with a limit
  // of 3.
  std::vector<int32_t> oversized = {250000};
  EXPECT_TRUE(RESDATA_WouldExhaust(r_, oversized));
}

// The process-ending faults, each in its own child process.
using ResdataDeathTest = ResdataTest;

TEST_F(ResdataDeathTest, InternalFaultsEndTheProcessWithStatus1) {
  RESDATA_Header_Data(r_, "S", DBTK_CHARACTER, 5);
  RESDATA_Header_Data(r_, "B", DBTK_BINARY, 5);
  RESDATA_Fill(r_, "a");
  RESDATA_Fill(r_, "b");
  // EXPECT_EXIT matches what the child writes to stderr, so the collecting sink has to go first.
  // The set in the parent stays unchanged from one check to the next.
  DB_SetErrorSink({});
  EXPECT_EXIT(RESDATA_XY_Fill(r_, 1, 0, "x"), ::testing::ExitedWithCode(1),
              "\\(RESDATA_XY_Fill\\) Invalid Row/Column");
  EXPECT_EXIT(RESDATA_XY_Fill(r_, 0, 2, "x"), ::testing::ExitedWithCode(1),
              "\\(RESDATA_XY_Fill\\) Invalid Row/Column");
  EXPECT_EXIT(RESDATA_XY_Fill_Binary(r_, 0, -1, "x", 2), ::testing::ExitedWithCode(1),
              "\\(RESDATA_XY_Fill_Binary\\) Invalid Row/Column");
  // The 3 bytes given end before the literal's NUL, and a text value must have its NUL within the
  // length passed.
  EXPECT_EXIT(RESDATA_XY_Fill_Binary(r_, 0, 0, "abc", 3), ::testing::ExitedWithCode(1),
              "\\(RESDATA_XY_Fill_Binary\\) String too long\n");
  EXPECT_EXIT(RESDATA_Fill_Binary(r_, "abc", 3), ::testing::ExitedWithCode(1),
              "\\(RESDATA_Fill_Binary\\) String too long \\('abc\\[\\.\\.\\.\\]'\\)");
  // The value says 3 bytes and so needs 5 with its length field, but 4 are passed.
  std::vector<uint8_t> bad = Binary({1, 2, 3});
  EXPECT_EXIT(RESDATA_XY_Fill_Binary(r_, 0, 1, bad.data(), 4), ::testing::ExitedWithCode(1),
              "Invalid BINARY length");
}

// Block 0 cannot hold a 200000-byte value, so 999 values on top of it reach the limit of 1000. The
// last block is then full, and even 1 more byte would need another. The test holds about 200 MB
// while it runs.
TEST_F(ResdataDeathTest, TheThousandthBlockIsTheLast) {
  RESDATA_Header_Data(r_, "I", DBTK_INTEGER, 200000);
  std::vector<uint8_t> piece(200000, 1);
  // Every value of 200,000 bytes takes a block of its own: blocks 1..999.
  for (int i = 0; i < 999; ++i) RESDATA_Fill_Binary(r_, piece.data(), 200000);
  ASSERT_EQ(r_.block_count, 1000);
  EXPECT_TRUE(RESDATA_WouldExhaust(r_, 1));
  DB_SetErrorSink({});
  EXPECT_EXIT(RESDATA_Fill_Binary(r_, piece.data(), 200000), ::testing::ExitedWithCode(1),
              "\\(RESDATA\\) Out of memory \\(max = 1000\\)\n");
}

// The cells of a large result set that goes away are kept for the next one:
// sets that take them over, grow past them or give them back while others
// are filled must each keep exactly their own values.
TEST(ResdataCells, LargeSetsThatTakeOverCellsKeepTheirOwnValues) {
  constexpr int32_t kRows = 300000;  // cells beyond the size that is kept
  // Each value tells its set and row: k is base + i and v its negative, and the bases lie far
  // enough apart that no two sets share a key. A cell overwritten by another set therefore shows
  // up in holds.
  auto fill = [](RESDATA& r, int32_t rows, int32_t base, bool reserve) {
    RESDATA_Init(r);
    RESDATA_Header_Data(r, "KK", DBTK_INTEGER, 4);
    RESDATA_Header_Data(r, "VV", DBTK_INTEGER, 4);
    if (reserve) RESDATA_ReserveRows(r, rows);
    for (int32_t i = 0; i < rows; ++i) {
      const int32_t k = base + i, v = -k;
      RESDATA_Fill_Binary(r, &k, 4);
      RESDATA_Fill_Binary(r, &v, 4);
    }
  };
  auto holds = [](const RESDATA& r, int32_t rows, int32_t base) {
    if (r.row_count != rows) return false;
    for (int32_t i = 0; i < rows; ++i)
      if (LoadInt32(RESDATA_Value(r, i, 0)) != base + i ||
          LoadInt32(RESDATA_Value(r, i, 1)) != -(base + i))
        return false;
    return true;
  };
  RESDATA a, b, c, d;
  fill(a, kRows, 0, false);
  RESDATA_Free(a);                // its cells are kept
  fill(b, kRows, 1000000, true);  // takes them at once
  fill(c, 40, 2000000, false);    // small, grows into them after b is gone
  EXPECT_TRUE(holds(b, kRows, 1000000));
  RESDATA_Free(b);
  // Takes c from 40 rows to 300010, ten more than the freed sets had, so it grows past cells of
  // their size as well.
  for (int32_t i = 40; i < kRows + 10; ++i) {
    const int32_t k = 2000000 + i, v = -k;
    RESDATA_Fill_Binary(c, &k, 4);
    RESDATA_Fill_Binary(c, &v, 4);
  }
  // Filled while c is in use and before c is checked, so cells shared by mistake would show as
  // wrong values in one of them.
  fill(d, kRows / 2, 3000000, true);
  EXPECT_TRUE(holds(c, kRows + 10, 2000000));
  EXPECT_TRUE(holds(d, kRows / 2, 3000000));
  // Rows taken out of a set on cells it took over.
  std::vector<uint8_t> keep(static_cast<size_t>(c.row_count), 0);
  for (size_t i = 0; i < keep.size(); i += 2) keep[i] = 1;
  RESDATA_KeepRows(c, keep);
  // Even rows stay: 150005 of 300010. New row 1 is old row 2, with key 2000002, and the last one
  // is old row 300008, whose second value is -2300008.
  ASSERT_EQ(c.row_count, (kRows + 10 + 1) / 2);
  EXPECT_EQ(LoadInt32(RESDATA_Value(c, 1, 0)), 2000002);
  EXPECT_EQ(LoadInt32(RESDATA_Value(c, c.row_count - 1, 1)), -(2000000 + kRows + 8));
  RESDATA_Free(c);
  RESDATA_Free(d);
}

}  // namespace
