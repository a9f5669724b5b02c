// Ordered indexes: where entries go, page splits, removal, select and between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/store/catalog.h"
#include "engine/store/compare.h"
#include "engine/store/row_store.h"
#include "tests/support/catalog_builder.h"
#include "wire/values.h"

namespace {

using namespace tamrin;

// Checks an ordered index, a list of pages holding row numbers sorted by the value each row has in
// its store. Rows are created in a STORE first and then entered, because the index keeps only
// numbers and reads the values back through its store pointer. Entries and PageSizes flatten the
// pages so that tests can compare both the order and the way full pages split. Fixed cases come
// first, then random rows whose select and between results are compared with a plain filter. Pages
// go through a pool shared by all indexes, so tests empty it around their work.
std::vector<int32_t> Entries(const IDXSORT& ix) {
  std::vector<int32_t> rows;
  for (const auto& page : ix.pages) rows.insert(rows.end(), page->begin(), page->end());
  return rows;
}

std::vector<size_t> PageSizes(const IDXSORT& ix) {
  std::vector<size_t> sizes;
  for (const auto& page : ix.pages) sizes.push_back(page->size());
  return sizes;
}

// An ordered index over the INTEGER at offset 0 of a store.
class IdxSortTest : public ::testing::Test {
 protected:
  // row_size has to be set before the first row is made: NewRow writes a 4-byte INTEGER at offset
  // 0. The pool is emptied so that PagePool_Count starts from zero.
  void SetUp() override {
    PagePool_Empty();
    STORE_Init(store_);
    store_.row_size = 4;
    IDXSORT_Init(ix_, DBTK_INTEGER, 0, &store_);
  }
  void TearDown() override {
    // Index first, pool second: pages handed to the pool while the index is emptied would
    // otherwise outlast the test.
    IDXSORT_Empty(ix_);
    PagePool_Empty();
  }

  // Creates the row without entering it in the index. Rows are numbered from 0 in order of
  // creation, which the literal row numbers in the tests rely on; ts is the timestamp from which
  // the row is visible.
  int32_t NewRow(int32_t value, int32_t ts = 1) {
    int32_t r = STORE_NewRow(store_, ts);
    StoreValue(STORE_Data(store_, r), value);
    return r;
  }
  int32_t Insert(int32_t value) {
    int32_t r = NewRow(value);
    IDXSORT_Insert(ix_, STORE_Data(store_, r), r);
    return r;
  }
  // The value leads to the place and the row number picks the entry among equal values, so the row
  // must still hold the value it was entered with.
  void Remove(int32_t r) { IDXSORT_Remove(ix_, STORE_Data(store_, r), r); }
  int32_t ValueOf(int32_t r) const { return LoadInt32(STORE_Data(store_, r)); }

  STORE store_;
  IDXSORT ix_;
};

TEST_F(IdxSortTest, ARowAboveAFullPageStartsAPageAfterIt) {
  for (int32_t v = 0; v < 2000; ++v) Insert(v);
  EXPECT_EQ(PageSizes(ix_), (std::vector<size_t>{2000}));
  // A page holds 2000 entries. Appending past a full last page moves none of them, so rows
  // arriving in ascending order leave full pages behind.
  int32_t r = Insert(5000);
  EXPECT_EQ(PageSizes(ix_), (std::vector<size_t>{2000, 1}));
  EXPECT_EQ(ix_.pages[1]->front(), r);
  EXPECT_EQ(IDXSORT_Count(ix_), 2001);
}

TEST_F(IdxSortTest, FullPagesSplitByWhereTheRowGoes) {
  // A full page splits at the position p of the new row, and the smaller part moves. Below 1000,
  // the p entries before it and the row go to a new page in front; from 1000 on, the row and the
  // 2000 - p entries behind it go to a new page after. For 999, the entries 0 to 998 lie below, so
  // p is 500 and the sizes are 501 and 1500.
  struct Case {
    int32_t value;  // the full page holds 0, 2, ..., 3998
    std::vector<size_t> sizes;
    size_t page;  // where the new row lands
    size_t entry;
  } cases[] = {
      {-1, {1, 2000}, 0, 0},         // at position 0: a page of its own before
      {4001, {2000, 1}, 1, 0},       // after all entries: a page of its own after
      {999, {501, 1500}, 0, 500},    // position 500: a new page before takes 500 and the row
      {2999, {1500, 501}, 1, 0},     // position 1500: a new page after takes the row and 500
      {1997, {1000, 1001}, 0, 999},  // position 999: still the page before
      {1999, {1000, 1001}, 1, 0},    // position 1000: the page after
      {1, {2, 1999}, 0, 1},          // position 1
  };
  for (const Case& c : cases) {
    IDXSORT_Empty(ix_);
    // Starting the store over makes row numbers begin at 0 again; the index is emptied first
    // because its entries refer to the old rows.
    STORE_Init(store_);
    store_.row_size = 4;
    for (int32_t v = 0; v < 4000; v += 2) Insert(v);
    int32_t r = Insert(c.value);
    EXPECT_EQ(PageSizes(ix_), c.sizes) << c.value;
    ASSERT_EQ(ix_.pages.size(), c.sizes.size());
    EXPECT_EQ((*ix_.pages[c.page])[c.entry], r) << c.value;
    std::vector<int32_t> entries = Entries(ix_);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), [&](int32_t a, int32_t b) {
      return ValueOf(a) < ValueOf(b);
    })) << c.value;
  }
}

TEST_F(IdxSortTest, EqualValuesGoBeforeTheEqualEntriesAlreadyThere) {
  int32_t a = Insert(5), b = Insert(5), c = Insert(5);
  Insert(9);
  int32_t low = Insert(1);
  std::vector<int32_t> entries = Entries(ix_);
  // a, b and c are rows 0, 1 and 2, the 9 is row 3 and low is row 4, so the index reads 4, 2, 1,
  // 0, 3.
  EXPECT_EQ(entries, (std::vector<int32_t>{low, c, b, a, 3}));
}

TEST_F(IdxSortTest, EqualValuesOverManyPagesGoToTheFirstOfThem) {
  // Below and above 20 pages the page search differs; both step back to
  // the first page whose last entry equals the value.
  for (int32_t pages : {3, 21}) {
    IDXSORT_Empty(ix_);
    STORE_Init(store_);
    store_.row_size = 4;
    Insert(1);
    for (int32_t i = 0; i < pages * 2000; ++i) Insert(7);
    Insert(9);
    // With the 1 and the 9 there are two entries more than the given number of pages can hold:
    // 6002 against 3 * 2000.
    ASSERT_GE(ix_.pages.size(), static_cast<size_t>(pages));
    int32_t r = Insert(7);
    std::vector<int32_t> entries = Entries(ix_);
    ASSERT_EQ(ValueOf(entries[0]), 1);
    EXPECT_EQ(entries[1], r) << pages;
  }
}

TEST_F(IdxSortTest, RemoveTakesOutOneRowAndGivesEmptyPagesBack) {
  for (int32_t v = 0; v < 2000; ++v) Insert(v);
  int32_t top = Insert(5000);
  int32_t missing = NewRow(17);
  // Row 17 holds the same value 17, so a removal that went by value alone would take out the wrong
  // row.
  Remove(missing);  // not in the index: nothing changes
  EXPECT_EQ(IDXSORT_Count(ix_), 2001);

  Remove(100);
  EXPECT_EQ(IDXSORT_Count(ix_), 2000);
  std::vector<int32_t> entries = Entries(ix_);
  EXPECT_EQ(std::find(entries.begin(), entries.end(), 100), entries.end());

  Remove(top);
  EXPECT_EQ(PageSizes(ix_), (std::vector<size_t>{1999}));
  EXPECT_EQ(PagePool_Count(), 1);
  // 6000 brings the remaining page from 1999 back to 2000 entries, so only 7000 needs a second
  // page.
  Insert(6000);
  Insert(7000);  // the full page splits: the pooled page comes back
  EXPECT_EQ(PageSizes(ix_), (std::vector<size_t>{2000, 1}));
  EXPECT_EQ(PagePool_Count(), 0);
}

TEST_F(IdxSortTest, RemoveFindsARowAmongManyEqualValues) {
  std::vector<int32_t> rows;
  for (int32_t i = 0; i < 10000; ++i) rows.push_back(Insert(3));
  for (size_t i = 0; i < rows.size(); i += 3) Remove(rows[i]);
  std::vector<int32_t> entries = Entries(ix_);
  std::vector<int32_t> expected;
  // Each equal row went in before the earlier ones, so the survivors stand in reverse order of
  // insertion.
  for (size_t i = rows.size(); i-- > 0;)
    if (i % 3 != 0) expected.push_back(rows[i]);
  EXPECT_EQ(entries, expected);
  // A row entered twice is removed one entry at a time.
  IDXSORT_Insert(ix_, STORE_Data(store_, rows[1]), rows[1]);
  Remove(rows[1]);
  Remove(rows[1]);
  entries = Entries(ix_);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), rows[1]), 0);
  // 6666 entries were left; entering the row again makes 6667, and two removals leave 6665.
  EXPECT_EQ(entries.size(), expected.size() - 1);
}

TEST_F(IdxSortTest, RebuildTakesTheRowsVisibleAtTheTimestamp) {
  Insert(3);
  Insert(1);
  int32_t later = NewRow(2, 5);
  // The rebuild reads the store, not the old entries: the row with timestamp 5 was never inserted,
  // is left out at 4 and appears at 5.
  IDXSORT_Rebuild(ix_, 4);
  EXPECT_EQ(Entries(ix_), (std::vector<int32_t>{1, 0}));
  IDXSORT_Rebuild(ix_, 5);
  EXPECT_EQ(Entries(ix_), (std::vector<int32_t>{1, later, 0}));
}

TEST_F(IdxSortTest, LoadFillsPagesOf1333AndRefusesRowsThatAreNotThere) {
  std::vector<int32_t> order;
  for (int32_t i = 0; i < 3000; ++i) order.push_back(NewRow(3000 - i));
  // Row i holds 3000 - i, so the reversed list starts with row 2999 and its value 1. Load takes
  // rows in index order, and the later Remove can find its entry only because the values ascend.
  std::reverse(order.begin(), order.end());
  ASSERT_EQ(IDXSORT_Load(ix_, order), 1);
  // 3000 rows make two pages of 1333 and one of 334. Pages filled to 1333 of 2000 leave room for
  // later inserts without a split.
  EXPECT_EQ(PageSizes(ix_), (std::vector<size_t>{1333, 1333, 334}));
  EXPECT_EQ(Entries(ix_), order);
  Remove(order[5]);  // loaded entries are found again
  EXPECT_EQ(IDXSORT_Count(ix_), 2999);

  // The rows are 0 to 2999, so 3000 does not exist. A refused load leaves the index empty, not
  // with its former entries. The next lists name a row twice and a negative row.
  EXPECT_EQ(IDXSORT_Load(ix_, std::vector<int32_t>{0, 1, 3000}), 0);
  EXPECT_EQ(IDXSORT_Count(ix_), 0);
  EXPECT_EQ(IDXSORT_Load(ix_, std::vector<int32_t>{0, 1, 0}), 0);
  EXPECT_EQ(IDXSORT_Load(ix_, std::vector<int32_t>{-1}), 0);
}

TEST_F(IdxSortTest, AnEmptyIndexServesNothing) {
  RowList out;
  int32_t v = 1;
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  // Result 0 means the index does not answer the question, which is different from 1 with no rows:
  // once a row is in, GT on its own value returns 1 and an empty list.
  EXPECT_EQ(IDXSORT_Select(ix_, DBTK_EQ, p, out), 0);
  EXPECT_EQ(IDXSORT_Between(ix_, p, p, out), 0);
  Insert(1);
  EXPECT_EQ(IDXSORT_Select(ix_, DBTK_NE, p, out), 0);
  EXPECT_EQ(IDXSORT_Select(ix_, DBTK_LIKE, p, out), 0);
  EXPECT_EQ(IDXSORT_Select(ix_, DBTK_GT, p, out), 1);
  EXPECT_TRUE(out.empty());
}

// A stored text that goes on after the constant with a byte below the blank
// is stored before the constant's equal entries, yet is above the constant.
TEST(IdxSortText, ConstantsFindTheirEntriesPastLongerTextsStoredBeforeThem) {
  PagePool_Empty();
  STORE store;
  STORE_Init(store);
  store.row_size = 8;  // CHARACTER(7), padded with blanks as stored values are
  IDXSORT ix;
  IDXSORT_Init(ix, DBTK_CHARACTER, 0, &store);
  std::vector<int32_t> rows;
  for (const char* text : {"Ma     ", "M\x81ller ", "M      ", "Lz     "}) {
    int32_t r = STORE_NewRow(store, 1);
    std::memcpy(STORE_Data(store, r), text, 8);
    IDXSORT_Insert(ix, STORE_Data(store, r), r);
    rows.push_back(r);
  }
  const int32_t ma = rows[0], mueller = rows[1], m = rows[2], lz = rows[3];
  ASSERT_EQ(Entries(ix), (std::vector<int32_t>{lz, mueller, m, ma}));
  // LE takes the first and third entries but not the second, so a result need not be one unbroken
  // run of the index. A search that stopped at the first entry that fails would lose "M" behind
  // the longer text.
  struct Case {
    Token relation;
    std::vector<int32_t> rows;
  } cases[] = {
      {DBTK_LT, {lz}},          {DBTK_LE, {lz, m}}, {DBTK_EQ, {m}}, {DBTK_GE, {mueller, m, ma}},
      {DBTK_GT, {mueller, ma}},
  };
  const auto* constant = reinterpret_cast<const uint8_t*>("M");
  for (const Case& c : cases) {
    RowList out;
    EXPECT_EQ(IDXSORT_Select(ix, c.relation, constant, out), 1);
    EXPECT_EQ(out.items, c.rows) << c.relation;
  }
  RowList out;
  ASSERT_EQ(IDXSORT_Between(ix, reinterpret_cast<const uint8_t*>("Lzz"), constant, out), 1);
  EXPECT_EQ(out.items, (std::vector<int32_t>{m}));  // 'M\x81ller' is above 'M'
  IDXSORT_Empty(ix);
  PagePool_Empty();
}

// NE and LIKE are absent because Select refuses them with 0.
constexpr Token kRelations[] = {DBTK_LT, DBTK_GT, DBTK_LE, DBTK_GE, DBTK_EQ};

// Select and between against a filter over the entries in index order, for
// random integers (many equal values) and blank-padded texts with inner
// blanks and bytes below the blank.
struct RandomCase {
  Token type;
  int32_t row_size;
};

class IdxSortRandomTest : public ::testing::TestWithParam<RandomCase> {
 protected:
  void SetUp() override {
    PagePool_Empty();
    STORE_Init(store_);
    store_.row_size = GetParam().row_size;
    IDXSORT_Init(ix_, GetParam().type, 0, &store_);
  }
  void TearDown() override {
    IDXSORT_Empty(ix_);
    PagePool_Empty();
  }

  // A random value in the attribute's stored form.
  std::vector<uint8_t> RandomValue(std::mt19937& rng, bool padded) {
    // The zeros close a text wherever it ends. Padded, blanks run up to the last byte, as in
    // stored rows; unpadded, the text stops after n characters, as a constant in a statement may.
    std::vector<uint8_t> v(static_cast<size_t>(store_.row_size), 0);
    if (GetParam().type == DBTK_INTEGER) {
      // Only 4000 different values, -2000 to 1999, for 40000 rows: about ten rows share each
      // value.
      StoreValue(v.data(), static_cast<int32_t>(rng() % 4000) - 2000);
    } else {
      size_t n = rng() % 5;
      for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>("abcd \x81\x05"[rng() % 7]);
      if (padded) std::fill(v.begin() + static_cast<long>(n), v.end() - 1, ' ');
    }
    return v;
  }

  std::vector<int32_t> Filter(const std::vector<int32_t>& entries, Token rel,
                              const uint8_t* value) {
    // Goes through the entries in index order, so comparing with this list checks the order of a
    // result as well as its rows.
    std::vector<int32_t> rows;
    for (int32_t r : entries)
      if (CmpValues(rel, GetParam().type, STORE_Data(store_, r), value)) rows.push_back(r);
    return rows;
  }

  STORE store_;
  IDXSORT ix_;
};

TEST_P(IdxSortRandomTest, SelectAndBetweenAgreeWithAFilter) {
  const Token type = GetParam().type;
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    IDXSORT_Empty(ix_);
    STORE_Init(store_);
    store_.row_size = GetParam().row_size;
    std::mt19937 rng(seed);
    std::vector<int32_t> live;
    for (int i = 0; i < 40000; ++i) {
      int32_t r = STORE_NewRow(store_, 1);
      std::vector<uint8_t> v = RandomValue(rng, true);
      std::memcpy(STORE_Data(store_, r), v.data(), v.size());
      IDXSORT_Insert(ix_, STORE_Data(store_, r), r);
      live.push_back(r);
      if (rng() % 5 == 0) {  // remove a random row now and then
        size_t k = rng() % live.size();
        IDXSORT_Remove(ix_, STORE_Data(store_, live[k]), live[k]);
        // The last row fills the gap, which is quick but leaves live unordered; hence both lists
        // are sorted before they are compared below.
        live[k] = live.back();
        live.pop_back();
      }
    }
    // About 32000 of the 40000 rows remain, which would fit 16 full pages. Only the partly filled
    // pages left by splits bring the count to 20, so it is checked here.
    ASSERT_GE(ix_.pages.size(), 20u);  // the binary page search is in use
    std::vector<int32_t> entries = Entries(ix_);
    std::vector<int32_t> sorted_live = live, sorted_entries = entries;
    std::sort(sorted_live.begin(), sorted_live.end());
    std::sort(sorted_entries.begin(), sorted_entries.end());
    ASSERT_EQ(sorted_entries, sorted_live);
    for (size_t i = 1; i < entries.size(); ++i)
      ASSERT_LE(CmpData(type, STORE_Data(store_, entries[i - 1]), STORE_Data(store_, entries[i])),
                0)
          << i;

    for (int probe = 0; probe < 12; ++probe) {
      std::vector<uint8_t> value = RandomValue(rng, probe % 2 == 0);
      for (Token rel : kRelations) {
        RowList out;
        ASSERT_EQ(IDXSORT_Select(ix_, rel, value.data(), out), 1);
        ASSERT_EQ(out.items, Filter(entries, rel, value.data())) << rel;
      }
      // Drawn independently of the lower bound, so it may lie below it. Between must then still
      // return 1, with no rows.
      std::vector<uint8_t> high = RandomValue(rng, false);
      RowList out;
      ASSERT_EQ(IDXSORT_Between(ix_, value.data(), high.data(), out), 1);
      std::vector<int32_t> expected;
      for (int32_t r : entries)
        if (CmpValues(DBTK_GE, type, STORE_Data(store_, r), value.data()) &&
            CmpValues(DBTK_LE, type, STORE_Data(store_, r), high.data()))
          expected.push_back(r);
      ASSERT_EQ(out.items, expected);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Types, IdxSortRandomTest,
                         ::testing::Values(RandomCase{DBTK_INTEGER, 4},
                                           RandomCase{DBTK_CHARACTER, 6}));

TEST(OrderedRows, EveryIndexedAttributeOfTheTableTakesTheRow) {
  PagePool_Empty();
  DBREC db;
  TABLEREC& t = test_support::AddTable(
      db, "T1", {{"AA", DBTK_INTEGER}, {"BB", DBTK_CHARACTER, 3}, {"CC", DBTK_INTEGER}});
  // One index over two attributes gives CC and AA an ordered index each, so adding a row has to
  // reach both and leave BB without one.
  test_support::AddIndex(db, t, "I1", {"CC", "AA"}, false);
  int32_t r = STORE_NewRow(t.store, 1);
  StoreValue(STORE_Data(t.store, r), int32_t{4});
  ORDERED_AddRow(t, r);
  EXPECT_EQ(IDXSORT_Count(*t.attributes.Find("AA")->ordered_index), 1);
  EXPECT_EQ(IDXSORT_Count(*t.attributes.Find("CC")->ordered_index), 1);
  EXPECT_EQ(t.attributes.Find("BB")->ordered_index, nullptr);
  ORDERED_RemoveRow(t, r);
  EXPECT_EQ(IDXSORT_Count(*t.attributes.Find("AA")->ordered_index), 0);
  EXPECT_EQ(IDXSORT_Count(*t.attributes.Find("CC")->ordered_index), 0);
  TABLE_Release(t);
  PagePool_Empty();
}

}  // namespace
