// The named array, the row layout and the release of tables.
#include "engine/store/catalog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/store/engine_state.h"
#include "tests/support/catalog_builder.h"
#include "tests/support/engine_harness.h"
#include "wire/values.h"

namespace {

using namespace tamrin;
using test_support::AddIndex;
using test_support::AddTable;
using test_support::CapturedErrors;

std::unique_ptr<int> Item(int v) {
  return std::make_unique<int>(v);
}

// Gathers the values in the order ForEach visits them, which is by position, with emptied slots
// passed over: after slot 1 of 1, 2, 3 is deleted the list is 1, 3.
std::vector<int> LiveItems(const IDXARRAY<int>& array) {
  std::vector<int> items;
  array.ForEach([&](int32_t, const std::string&, int& v) { items.push_back(v); });
  return items;
}

TEST(IdxArray, PositionsStayStableWhenItemsAreRemoved) {
  IDXARRAY<int> array;
  EXPECT_EQ(array.Add("ALPHA", Item(1)), 0);
  EXPECT_EQ(array.Add("BETA", Item(2)), 1);
  EXPECT_EQ(array.Add("GAMMA", Item(3)), 2);
  array.Delete(1);

  int32_t pos = -1;
  ASSERT_NE(array.Find("GAMMA", &pos), nullptr);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(array.Find("BETA"), nullptr);
  EXPECT_EQ(array.Get(1), nullptr);
  EXPECT_EQ(*array.Get(2), 3);
  EXPECT_EQ(array.Get(3), nullptr);
  // Count includes the emptied slot and so bounds the positions, while Live counts what is left: 3
  // slots, 2 items. Get answers null both for an emptied slot and for a position past the end.
  EXPECT_EQ(array.Count(), 3);
  EXPECT_EQ(array.Live(), 2);
  EXPECT_EQ(LiveItems(array), (std::vector<int>{1, 3}));

  // A new item is appended; the emptied slot stays empty.
  EXPECT_EQ(array.Add("BETA", Item(4)), 3);
  array.Find("BETA", &pos);
  EXPECT_EQ(pos, 3);
}

TEST(IdxArray, NamesCompareExactlyAndTheLowestPositionWins) {
  IDXARRAY<int> array;
  array.Add("NAME", Item(1));
  array.Add("NAME", Item(2));
  EXPECT_EQ(array.Find("name"), nullptr);
  EXPECT_EQ(array.Find("NAM"), nullptr);
  EXPECT_EQ(*array.Find("NAME"), 1);
  array.Delete(0);
  EXPECT_EQ(*array.Find("NAME"), 2);  // the later item of the name is found now
}

TEST(IdxArray, NamesBelowTwoCharactersAreNeverFound) {
  IDXARRAY<int> array;
  array.Add("AB", Item(1));
  EXPECT_EQ(array.Find(""), nullptr);
  EXPECT_EQ(array.Find("A"), nullptr);
  EXPECT_NE(array.Find("AB"), nullptr);
}

TEST(IdxArray, ReleaseHandsTheDataOverAndEmptiesTheSlot) {
  IDXARRAY<int> array;
  array.Add("ONE", Item(7));
  std::unique_ptr<int> data = array.Release(0);
  EXPECT_EQ(*data, 7);
  EXPECT_EQ(array.Find("ONE"), nullptr);
  EXPECT_EQ(array.Live(), 0);
}

// EXPECT_EXIT runs the call in a child process, so the array here stays empty for the second
// check. The patterns are anchored at both ends: the message must be all that reaches stderr.
TEST(IdxArrayDeath, NamesTheArrayCannotHoldEndTheProcess) {
  IDXARRAY<int> array;
  EXPECT_EXIT(array.Add("", Item(1)), ::testing::ExitedWithCode(1),
              "^\\(IDXARRAY_Add\\) Name not defined\n$");
  EXPECT_EXIT(array.Add("X", Item(1)), ::testing::ExitedWithCode(1),
              "^\\(IDXARRAY_Add\\) Invalid name 'X'\n$");
}

TEST(IdxArrayDeath, RemovingAMissingItemEndsTheProcess) {
  IDXARRAY<int> array;
  array.Add("ONE", Item(1));
  array.Delete(0);
  EXPECT_EXIT(array.Delete(0), ::testing::ExitedWithCode(1),
              "^\\(IDXARRAY_Delete\\) Index not found\n$");
  EXPECT_EXIT(array.Delete(5), ::testing::ExitedWithCode(1),
              "^\\(IDXARRAY_Delete\\) Index not found\n$");
}

// The gap is filled from the end, so 40 moves from position 3 to 1. The order is lost, and a
// position kept for the last item is wrong after a Remove.
TEST(PtrList, RemovingAnItemMovesTheLastIntoItsPlace) {
  PTRLIST<int> list;
  for (int v : {10, 20, 30, 40}) list.Add(v);
  list.Remove(1);
  EXPECT_EQ(list.items, (std::vector<int>{10, 40, 30}));
}

// Numbers, dates and times move up to the next multiple of four, so 9, 10 and 11 become 12 while 0
// and 12 stay; even the two-byte SMALLINT does so. Text and binary keep the offset they are given.
TEST(RowLayout, OffsetsAlignNumbersToFourBytes) {
  struct Case {
    int32_t offset;
    Token type;
    int32_t expected;
  } cases[] = {
      {9, DBTK_CHARACTER, 9}, {9, DBTK_BINARY, 9},      {9, DBTK_SMALLINT, 12},
      {9, DBTK_INTEGER, 12},  {9, DBTK_FLOAT, 12},      {10, DBTK_DATE, 12},
      {11, DBTK_TIME, 12},    {12, DBTK_TIMESTAMP, 12}, {0, DBTK_INTEGER, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(get_offset(c.offset, c.type), c.expected) << c.type;

  CapturedErrors errors;
  // An unknown type is only reported and leaves the offset as it was; the process goes on.
  EXPECT_EQ(get_offset(9, 'Z'), 9);
  EXPECT_EQ(errors.text(), "(get_offset) Unknown datatype\n");
}

struct Layout {
  std::vector<int32_t> offsets;
  int32_t row_size;
};

Layout LayoutOf(const TABLEREC& t) {
  Layout layout{{}, t.store.row_size};
  t.attributes.ForEach(
      [&](int32_t, const std::string&, const ATTRIBREC& a) { layout.offsets.push_back(a.offset); });
  return layout;
}

TEST(RowLayout, TheApplicationTables) {
  DBREC db;
  test_support::AddPhoneBookSchema(db);
  Layout t = LayoutOf(*db.tables.Find("TELNR"));
  EXPECT_EQ(t.offsets, (std::vector<int32_t>{0, 9, 45, 71, 97, 123, 204}));
  EXPECT_EQ(t.row_size, 285);
  Layout p = LayoutOf(*db.tables.Find("PASSWD"));
  EXPECT_EQ(p.offsets, (std::vector<int32_t>{0, 9, 48, 52}));
  EXPECT_EQ(p.row_size, 64);
}

TEST(TableRelease, GivesTheOrderedIndexPagesBackToThePool) {
  // The pool outlives a single table, so it is emptied first to keep pages released earlier out of
  // the count below, and again at the end for the tests that follow.
  PagePool_Empty();
  DBREC db;
  TABLEREC& t = AddTable(db, "T1", {{"ID", DBTK_INTEGER}, {"VV", DBTK_INTEGER}});
  AddIndex(db, t, "I1", {"ID"}, false);
  AddIndex(db, t, "I2", {"VV", "ID"}, false);
  AddIndex(db, t, "U1", {"ID"}, true);
  ASSERT_EQ(t.attributes.Find("ID")->index_count, 2);
  for (int32_t i = 0; i < 3; ++i) {
    int32_t r = STORE_NewRow(t.store, 0);
    StoreValue(STORE_Data(t.store, r), i);
    StoreValue(STORE_Data(t.store, r) + 4, -i);
    // Both values are written before this call because the ordered indexes place the row by them.
    // ID sits at offset 0 and VV at 4; storing -i makes the two orders run in opposite directions.
    ORDERED_AddRow(t, r);
    (void)UNIQUE_AddRow(t.store, r);  // the hash may run full; the release is what is tested
  }
  TABLE_Release(t);
  // I1 and I2 list three attributes between them, yet two pages come back: an ordered index
  // belongs to the attribute, and both named indexes share the one of ID.
  EXPECT_EQ(PagePool_Count(), 2);  // one page of each attribute's ordered index
  EXPECT_EQ(t.attributes.Count(), 0);
  EXPECT_TRUE(t.store.rows.empty());
  EXPECT_EQ(t.store.unique.Count(), 0);
  PagePool_Empty();
}

}  // namespace
