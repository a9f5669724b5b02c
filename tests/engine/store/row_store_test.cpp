// Row headers, the row and free chains, update versions and visibility.
#include "engine/store/row_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "wire/values.h"

namespace {

using namespace tamrin;

// Drives one store directly through the STORE functions, with plain integers as timestamps and no
// SQL or transactions in between. Rows are named by their header's index, and -1 stands for no
// row. Chain() follows the raw links while Visible() goes through the engine's scan, so a test can
// tell a row's place in the chain from what a given timestamp sees.
class RowStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    STORE_Init(store_);
    // Eight bytes per image; the tests use the first four for one int32 value.
    store_.row_size = 8;
  }

  // The value is written after the row is made, because a new image starts out zero-filled.
  int32_t NewRow(int32_t ts, int32_t value) {
    int32_t r = STORE_NewRow(store_, ts);
    StoreValue(STORE_Data(store_, r), value);
    return r;
  }
  int32_t ValueOf(int32_t r) const { return LoadInt32(STORE_Data(store_, r)); }
  ROWHDR& Hdr(int32_t r) { return store_.rows[static_cast<size_t>(r)]; }

  std::vector<int32_t> Chain() const {
    std::vector<int32_t> rows;
    for (int32_t r = store_.chain_head; r != -1; r = store_.rows[static_cast<size_t>(r)].next)
      rows.push_back(r);
    return rows;
  }
  std::vector<int32_t> Visible(int32_t ts) const {
    std::vector<int32_t> rows;
    // The position lives in this variable and is passed to each STORE_NextRow call, so the same
    // variable has to serve the whole scan.
    int32_t scan = STORE_Rewind(store_);
    for (int32_t r = STORE_NextRow(store_, scan, ts); r != -1; r = STORE_NextRow(store_, scan, ts))
      rows.push_back(r);
    return rows;
  }

  STORE store_;
};

TEST_F(RowStoreTest, NewRowsGoToTheChainHeadAndFreedHeadersAreReusedFirst) {
  // Headers are numbered as they are appended: a is 0, b is 1, c is 2, and the chain reads 2, 1,
  // 0.
  int32_t a = NewRow(1, 10), b = NewRow(1, 20), c = NewRow(1, 30);
  EXPECT_EQ(Chain(), (std::vector<int32_t>{c, b, a}));
  EXPECT_EQ(Hdr(b).row_number, b);
  EXPECT_EQ(Hdr(c).previous, -1);

  // Remembered to show later that the reused header still owns the same image.
  uint8_t* b_image = STORE_Data(store_, b);
  STORE_FreeRow(store_, b);
  STORE_FreeRow(store_, a);
  EXPECT_EQ(Chain(), (std::vector<int32_t>{c}));
  EXPECT_EQ(store_.free_head, a);

  // Last freed, first reused; the image is kept and zero-filled.
  EXPECT_EQ(STORE_NewRow(store_, 2), a);
  EXPECT_EQ(STORE_NewRow(store_, 2), b);
  EXPECT_EQ(STORE_Data(store_, b), b_image);
  EXPECT_EQ(ValueOf(b), 0);
  EXPECT_EQ(Hdr(b).insert_ts, 2);
  EXPECT_EQ(Hdr(b).delete_ts, -1);
  EXPECT_EQ(Chain(), (std::vector<int32_t>{b, a, c}));
  EXPECT_EQ(STORE_NewRow(store_, 2), 3);  // free chain empty: appended
}

TEST_F(RowStoreTest, HeadersStartAtFiftyAndGrowByAtLeastTenThousand) {
  EXPECT_EQ(store_.capacity, -1);
  NewRow(1, 0);
  EXPECT_EQ(store_.capacity, 50);
  // Together with the row above this makes 51 rows. The 51st no longer fits into 50, and the
  // capacity becomes 50 + 10000.
  for (int i = 1; i < 51; ++i) NewRow(1, i);
  EXPECT_EQ(store_.capacity, 10050);
}

TEST_F(RowStoreTest, AStoreWithoutRowSizeHasNoImages) {
  STORE s;
  STORE_Init(s);
  s.row_size = 0;
  int32_t r = STORE_NewRow(s, 1);
  EXPECT_EQ(STORE_Data(s, r), nullptr);
}

TEST_F(RowStoreTest, VisibilityAtEachTimestamp) {
  // Committed up to timestamp 2; transaction 3 is open.
  int32_t committed = NewRow(1, 1);
  int32_t inserted = NewRow(3, 2);
  int32_t deleted = NewRow(1, 3);
  Hdr(deleted).delete_ts = 3;
  int32_t updated = NewRow(1, 4);
  int32_t version = STORE_Change(store_, updated, 3);
  int32_t updated_then_deleted = NewRow(1, 5);
  int32_t dead_version = STORE_Change(store_, updated_then_deleted, 3);
  // The deletion is stamped on the version, not on the row it came from, so that timestamp 2 still
  // finds the old row intact.
  Hdr(dead_version).delete_ts = 3;

  // At timestamp 2 the row inserted at 3 is hidden, the one deleted at 3 still shows, and the two
  // updated rows show their old images. At 3 the version stands in the place of its row, and the
  // deleted ones are gone. At 0 nothing shows, as the earliest insert is at 1.
  struct Case {
    int32_t ts;
    std::vector<int32_t> rows;
  } cases[] = {
      {-1, {version, inserted, committed}},
      {0, {}},
      // A save at the database timestamp sees the committed rows, not the
      // open transaction's update versions.
      {2, {updated_then_deleted, updated, deleted, committed}},
      {3, {version, inserted, committed}},
      {4, {version, inserted, committed}},
  };
  for (const Case& c : cases) EXPECT_EQ(Visible(c.ts), c.rows) << "timestamp " << c.ts;
}

TEST_F(RowStoreTest, AnUpdateVersionCopiesTheRowAndIsReusedInTheTransaction) {
  int32_t r = NewRow(1, 42);
  int32_t v = STORE_Change(store_, r, 2);
  EXPECT_NE(v, r);
  EXPECT_EQ(ValueOf(v), 42);
  EXPECT_EQ(Hdr(v).before, r);
  EXPECT_EQ(Hdr(r).after, v);
  EXPECT_EQ(Hdr(v).insert_ts, -1);
  EXPECT_EQ(Hdr(v).update_ts, 2);
  EXPECT_EQ(Chain(), (std::vector<int32_t>{r}));  // versions are not in the chain

  StoreValue(STORE_Data(store_, v), 43);
  // A second change at the same timestamp returns the version itself, so the value 43 stays and no
  // chain of versions builds up.
  EXPECT_EQ(STORE_Change(store_, v, 2), v);
  EXPECT_EQ(ValueOf(v), 43);
  EXPECT_EQ(ValueOf(r), 42);
}

TEST_F(RowStoreTest, AVersionFromTheFreeChainGetsACopyOfTheRow) {
  int32_t spare = NewRow(1, 7);
  int32_t r = NewRow(1, 42);
  STORE_FreeRow(store_, spare);
  // The freed header still belonged to the value 7; the version must show 42 from the changed row
  // instead.
  EXPECT_EQ(STORE_Change(store_, r, 2), spare);
  EXPECT_EQ(ValueOf(spare), 42);
}

TEST_F(RowStoreTest, ChangingARowThatHasAVersionEndsTheProcess) {
  int32_t r = NewRow(1, 1);
  STORE_Change(store_, r, 2);
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. A caller
  // has to pass the version v, not the row r that already has one.
  EXPECT_EXIT(STORE_Change(store_, r, 2), ::testing::ExitedWithCode(1),
              "^\\(STORE_Change\\) Error\n$");
}

TEST_F(RowStoreTest, FreeingARowHandsItsPlaceToItsVersion) {
  int32_t a = NewRow(1, 1), b = NewRow(1, 2), c = NewRow(1, 3);
  int32_t v = STORE_Change(store_, b, 2);
  // v is not in the chain until now; it takes over b's links between c and a and no longer points
  // back to b.
  STORE_FreeRow(store_, b);
  EXPECT_EQ(Chain(), (std::vector<int32_t>{c, v, a}));
  EXPECT_EQ(Hdr(v).before, -1);
  EXPECT_EQ(Hdr(a).previous, v);
  EXPECT_EQ(store_.free_head, b);

  // The head hands over too.
  int32_t w = STORE_Change(store_, c, 2);
  // w was given header 1, which b had just released, so the final chain reads 1, 3, 0.
  STORE_FreeRow(store_, c);
  EXPECT_EQ(store_.chain_head, w);
  EXPECT_EQ(Chain(), (std::vector<int32_t>{w, v, a}));
}

TEST_F(RowStoreTest, FreeingAVersionDetachesItFromItsRow) {
  int32_t r = NewRow(1, 1);
  int32_t v = STORE_Change(store_, r, 2);
  STORE_FreeRow(store_, v);
  EXPECT_EQ(Hdr(r).after, -1);
  EXPECT_EQ(Chain(), (std::vector<int32_t>{r}));
  // With the link to the version cut, the row itself is the newest state again.
  EXPECT_EQ(Visible(-1), (std::vector<int32_t>{r}));
  EXPECT_EQ(store_.free_head, v);
}

TEST_F(RowStoreTest, ScansKeepTheirOwnPosition) {
  for (int i = 0; i < 3; ++i) NewRow(1, i);
  std::vector<std::pair<int32_t, int32_t>> pairs;
  int32_t outer = STORE_Rewind(store_);
  for (int32_t a = STORE_NextRow(store_, outer, 1); a != -1; a = STORE_NextRow(store_, outer, 1)) {
    int32_t inner = STORE_Rewind(store_);
    for (int32_t b = STORE_NextRow(store_, inner, 1); b != -1; b = STORE_NextRow(store_, inner, 1))
      pairs.emplace_back(a, b);
  }
  // 3 times 3 pairs. If the scans shared one position, the inner loop would run the outer one to
  // its end after the first row.
  EXPECT_EQ(pairs.size(), 9u);
}

TEST_F(RowStoreTest, FreeEmptiesTheStore) {
  NewRow(1, 1);
  // Leaves one row in the chain and one header on the free chain, so that both have something to
  // empty.
  STORE_FreeRow(store_, NewRow(1, 2));
  STORE_Free(store_);
  EXPECT_TRUE(store_.rows.empty());
  EXPECT_EQ(store_.chain_head, -1);
  EXPECT_EQ(store_.free_head, -1);
  EXPECT_EQ(Visible(-1), std::vector<int32_t>{});
  // Numbering starts again at 0, and the store takes rows without another STORE_Init.
  EXPECT_EQ(STORE_NewRow(store_, 1), 0);
}

}  // namespace
