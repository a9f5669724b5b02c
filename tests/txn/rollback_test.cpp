// Random mixes of inserts, updates and deletes inside transactions: ABORT
// leaves the store, its chain and its indexes exactly as before; END leaves
// exactly the rows the transaction meant, reclaiming the rest.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>

#include "engine/store/row_values.h"
#include "sqlfront/wire/values.h"
#include "tests/support/store_snapshot.h"
#include "tests/txn/row_changes.h"
#include "tests/txn/txn_fixture.h"

namespace {

using namespace txn_test;
using namespace tamrin;
using test_support::FreeChain;
using test_support::IndexProblems;
using test_support::SnapshotTable;
using test_support::VisibleRows;

// A row as the test expects it: key -> (number, small).
using Model = std::map<std::string, std::pair<int32_t, int16_t>>;

// Keeps a plain map of the rows a table should hold next to the real table and applies the same
// random operations to both. Insert, Change and Delete work inside the open transaction of
// connection 1 and first work out from the map whether the unique indexes must refuse the change,
// then compare that with the engine's answer. Visible reads the table back into such a map for a
// given timestamp, so the transaction's view and the committed view can each be compared with what
// is expected. The map passed in must therefore match the table when an operation starts.
class RollbackTest : public TxnTest {
 protected:
  void SetUp() override {
    TxnTest::SetUp();
    Run(1, "CREATE TABLE MIX (KY CHARACTER(6) NOT NULL, NU INTEGER, SM SMALLINT);");
    Run(1, "CREATE UNIQUE INDEX XMIXKEY ON MIX (KY);");
    Run(1, "CREATE UNIQUE INDEX XMIXPAIR ON MIX (NU, SM);");
    Run(1, "CREATE INDEX XMIXNU ON MIX (NU);");
    Run(1, "CREATE INDEX XMIXKY ON MIX (KY);");
  }

  TABLEREC& Mix() { return Table("MIX"); }

  // Pairs are drawn from a small range so that both unique indexes refuse
  // some changes.
  std::string Key() { return "k" + std::to_string(Pick(120)); }
  // 30 numbers and 4 small values give 120 pairs, as many as there are keys, so the table can
  // never hold more than 120 rows and refusals grow frequent as it fills.
  int32_t Number() { return Pick(30); }
  int16_t Small() { return static_cast<int16_t>(Pick(4)); }
  // Both bounds of the distribution are inclusive, hence n - 1. n must be at least 1, so callers
  // return early when there is no row to choose from.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // Mirrors the two unique indexes: a key or a pair that is already taken is a collision. The row
  // being changed is left out through its old key, so k5 may keep its own pair (3, 1) while k6 may
  // not take it.
  static bool Collides(const Model& model, const std::string& key, int32_t number, int16_t small,
                       const std::string& except = "") {
    for (const auto& [k, v] : model) {
      if (k == except) continue;
      if (k == key || v == std::make_pair(number, small)) return true;
    }
    return false;
  }

  Model Visible(int32_t ts) {
    Model model;
    const TABLEREC& t = Mix();
    for (int32_t r : VisibleRows(t.store, ts)) {
      const uint8_t* row = STORE_Data(t.store, r);
      std::string key(reinterpret_cast<const char*>(row));
      // The text is padded with blanks in the row, while the map holds it without them. For a text
      // of blanks only, the search gives npos, and npos + 1 is 0, so everything is erased.
      key.erase(key.find_last_not_of(' ') + 1);
      // The number lies at byte 8 and the small value at byte 12 of the row. Change writes to the
      // same places, so all of them must follow the columns of MIX.
      model[key] = {LoadInt32(row + 8), LoadInt16(row + 12)};
    }
    return model;
  }

  void Insert(Model& model) {
    std::string key = Key();
    int32_t number = Number();
    int16_t small = Small();
    bool fits = !Collides(model, key, number, small);
    Bytes response;
    // Half of the inserts go through the SQL parser and half as a hand-built request, so both ways
    // in meet the same indexes and must give the same answer.
    if (Pick(2) == 0) {
      response = Sql(1, "INSERT INTO MIX VALUES ('" + key + "', " + std::to_string(number) + ", " +
                            std::to_string(small) + ");");
    } else {
      response = Send(1, RequestBuilder('D')
                             .Text('a', "MIX")
                             .Raw(Typed('0', TextPayload(key)))
                             .Raw(Typed('2', ValueBytes(number)))
                             .Raw(Typed('1', ValueBytes(small)))
                             .bytes());
    }
    EXPECT_EQ(response == kOk, fits) << key << " " << number << " " << small;
    if (fits) model[key] = {number, small};
  }

  void Change(Model& model) {
    // Uses the transaction's own timestamp, so rows inserted or changed earlier in this
    // transaction can be picked again and gather further changes.
    std::vector<int32_t> rows = VisibleRows(Mix().store, Conn(1).transaction_ts);
    if (rows.empty()) return;
    int32_t row = rows[static_cast<size_t>(Pick(static_cast<int>(rows.size())))];
    std::string old_key(reinterpret_cast<const char*>(STORE_Data(Mix().store, row)));
    old_key.erase(old_key.find_last_not_of(' ') + 1);
    // Two of three changes keep the key, so the row's new version meets its old one in the unique
    // index and must not be refused for that.
    std::string key = Pick(3) == 0 ? Key() : old_key;
    int32_t number = Number();
    int16_t small = Small();
    bool fits = !Collides(model, key, number, small, old_key);
    const ATTRIBREC& ky = *Mix().attributes.Find("KY");
    bool changed = ChangeRow(Conn(1), Mix(), row, [&](uint8_t* image) {
      VALUE_StorePaddedText(ky, key.c_str(), key.size(), image);
      StoreValue(image + 8, number);
      StoreValue(image + 12, small);
    });
    EXPECT_EQ(changed, fits);
    if (changed) {
      // The old entry has to go first. With an unchanged key, erasing afterwards would remove the
      // entry just written.
      model.erase(old_key);
      model[key] = {number, small};
    }
  }

  void Delete(Model& model) {
    std::vector<int32_t> rows = VisibleRows(Mix().store, Conn(1).transaction_ts);
    if (rows.empty()) return;
    int32_t row = rows[static_cast<size_t>(Pick(static_cast<int>(rows.size())))];
    // The key is copied before the deletion, because the map needs it afterwards.
    std::string key(reinterpret_cast<const char*>(STORE_Data(Mix().store, row)));
    key.erase(key.find_last_not_of(' ') + 1);
    DeleteRow(Conn(1), Mix(), row);
    model.erase(key);
  }

  void RandomMix(Model& model, int operations) {
    // Of ten draws five insert, three change and two delete, so the table tends to grow until
    // collisions slow it down.
    for (int i = 0; i < operations; ++i) {
      int kind = Pick(10);
      if (kind < 5)
        Insert(model);
      else if (kind < 8)
        Change(model);
      else
        Delete(model);
    }
  }

  std::mt19937 random_;
};

// Every header is either a settled row of the chain or on the free chain.
void ExpectSettled(const STORE& store) {
  // The bound on the count ends the walk even if a faulty chain runs in a circle. The count is
  // then larger than the number of rows, and the sum below fails.
  size_t chain = 0;
  for (int32_t r = store.chain_head; r != -1 && chain <= store.rows.size();
       r = store.rows[static_cast<size_t>(r)].next, ++chain) {
    const ROWHDR& h = store.rows[static_cast<size_t>(r)];
    EXPECT_EQ(h.after, -1) << r;
    EXPECT_EQ(h.before, -1) << r;
    EXPECT_EQ(h.delete_ts, -1) << r;
  }
  // A header on neither chain would be a leak. With 50 headers, 40 on the row chain require
  // exactly 10 on the free chain.
  EXPECT_EQ(chain + FreeChain(store).size(), store.rows.size());
}

class RollbackMixTest : public RollbackTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(RollbackMixTest, AbortRestoresTheStoreAndEndKeepsWhatTheTransactionDid) {
  random_.seed(GetParam());
  Model model;
  for (int round = 0; round < 9; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Run(1, "BEGIN;");
    const Model committed = model;
    // Map and snapshot are both taken after BEGIN and before the first change, as the state that
    // ABORT has to bring back.
    const std::string snapshot = SnapshotTable(Mix());
    RandomMix(model, 120);
    ASSERT_EQ(Visible(Conn(1).transaction_ts), model);
    // Readers at the database timestamp still see the committed rows.
    EXPECT_EQ(Visible(Db().timestamp), committed);
    // Rounds 2, 5 and 8 abort, each after two commits, so the rollback works on a table that
    // already has a past.
    if (round % 3 == 2) {
      Run(1, "ABORT;");
      model = committed;
      EXPECT_EQ(SnapshotTable(Mix()), snapshot);
    } else {
      Run(1, "END;");
      EXPECT_EQ(Visible(Db().timestamp), model);
    }
    // Checked after both endings, since index entries of dropped or replaced versions have to go
    // either way.
    EXPECT_EQ(IndexProblems(Mix(), Db().timestamp), "");
    ExpectSettled(Mix().store);
  }
}

// The end of the range is exclusive, so the seeds are 1 to 6. A failing one can be run again by
// itself, as the seed alone decides the sequence.
INSTANTIATE_TEST_SUITE_P(Seeds, RollbackMixTest, ::testing::Range(1u, 7u));

}  // namespace
