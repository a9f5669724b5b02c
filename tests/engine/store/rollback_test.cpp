// Random mixes of INSERT, INSERT STD, UPDATE, UPDATE STD, DELETE and DELETE
// STD inside transactions: ABORT
// leaves the store, its chain and its indexes exactly as before; END leaves
// exactly the rows the transaction meant, reclaiming the rest.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "tests/engine/store/txn_fixture.h"
#include "wire/values.h"

namespace {

using namespace txn_test;
using namespace tamrin;

// A row as the test expects it: key -> (number, small).
using Model = std::map<std::string, std::pair<int32_t, int16_t>>;

// Runs random statements against the engine and a model side by side. Each insert or change
// predicts from the model whether the unique indexes will refuse it, goes out as SQL text or as a
// ready-built request, has its answer compared with the prediction, and alters the model only if
// it was expected to succeed. Later predictions rest on earlier ones, so a helper that changed the
// table but not the model would make the checks after it fail.
class RollbackTest : public TxnTest {
 protected:
  void SetUp() override {
    TxnTest::SetUp();
    Run(1, "CREATE TABLE MIX (KY CHARACTER(6) NOT NULL, NU INTEGER, SM SMALLINT);");
    Run(1, "CREATE UNIQUE INDEX XMIXKEY ON MIX (KY);");
    // KY alone and the pair (NU, SM) are the two unique rules that Collides repeats; a change to
    // either index has to be made there too.
    Run(1, "CREATE UNIQUE INDEX XMIXPAIR ON MIX (NU, SM);");
    Run(1, "CREATE INDEX XMIXNU ON MIX (NU);");
    Run(1, "CREATE INDEX XMIXKY ON MIX (KY);");
  }

  TABLEREC& Mix() { return Table("MIX"); }

  // Pairs are drawn from a small range so that both unique indexes refuse
  // some changes.
  std::string Key() { return "k" + std::to_string(Pick(120)); }
  // 30 numbers times 4 small values give 120 pairs, as many as there are keys, so the table can
  // hold at most 120 rows.
  int32_t Number() { return Pick(30); }
  int16_t Small() { return static_cast<int16_t>(Pick(4)); }
  // The distribution includes both bounds, hence n - 1. n has to be at least 1, which is why
  // callers that pick from the model test for an empty one first.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  static bool Collides(const Model& model, const std::string& key, int32_t number, int16_t small,
                       const std::string& except = "") {
    for (const auto& [k, v] : model) {
      // The row being changed may keep its key or its pair, so it must not count as a collision
      // with itself.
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
      // For a text of blanks only the search gives npos, and npos + 1 wraps to 0, which erases the
      // whole string.
      key.erase(key.find_last_not_of(' ') + 1);
      // KY takes six characters and an end byte, 7 bytes in all; NU starts at the next multiple of
      // 4, which is 8, and SM follows at 12.
      model[key] = {LoadInt32(row + 8), LoadInt16(row + 12)};
    }
    return model;
  }

  void Insert(Model& model) {
    std::string key = Key();
    int32_t number = Number();
    int16_t small = Small();
    // Decided before the statement is sent, while the model still shows the table as the engine
    // will find it.
    bool fits = !Collides(model, key, number, small);
    Bytes response;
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

  // A visible row's key, chosen at random; empty for an empty table.
  std::string SomeKey(const Model& model) {
    if (model.empty()) return "";
    auto it = model.begin();
    // The map is sorted by key, so the same seed leads to the same choice in a repeated run.
    std::advance(it, Pick(static_cast<int>(model.size())));
    return it->first;
  }

  void Change(Model& model) {
    std::string old_key = SomeKey(model);
    if (old_key.empty()) return;
    std::string key = Pick(3) == 0 ? Key() : old_key;
    int32_t number = Number();
    int16_t small = Small();
    bool fits = !Collides(model, key, number, small, old_key);
    Bytes response;
    // Kept in a variable because the violation message names the path that was taken.
    bool by_sql = Pick(2) == 0;
    if (by_sql) {
      response = Sql(1, "UPDATE MIX SET KY = '" + key + "', NU = " + std::to_string(number) +
                            ", SM = " + std::to_string(small) + " WHERE KY = '" + old_key + "';");
    } else {
      // The new values come first, in column order; the condition KY = old_key follows between the
      // two w tokens.
      response = Send(1, RequestBuilder('H')
                             .Text('a', "MIX")
                             .Raw(Typed('0', TextPayload(key)))
                             .Raw(Typed('2', ValueBytes(number)))
                             .Raw(Typed('1', ValueBytes(small)))
                             .Token('w')
                             .Text('a', "KY")
                             .Text('f', old_key)
                             .Token('R')
                             .Token('w')
                             .bytes());
    }
    if (fits)
      EXPECT_EQ(response, kOneRow) << ErrorMessage(response).value_or("");
    else
      EXPECT_EQ(ErrorMessage(response),
                std::string(by_sql ? "(UPDATE)" : "(UPDATE STD)") + " Unique index violation");
    if (fits) {
      // Erasing has to come first: if the key stays the same, the other order would remove the
      // entry just stored.
      model.erase(old_key);
      model[key] = {number, small};
    }
  }

  void Delete(Model& model) {
    if (Pick(40) == 0) {
      // Now and then every row at once.
      Bytes response = Send(1, RequestBuilder('F').Text('a', "MIX").bytes());
      // The model still holds the rows here, so its size is the count the engine must report; an
      // empty table has to answer 0.
      EXPECT_EQ(response, CountAnswer(static_cast<int32_t>(model.size())));
      model.clear();
      return;
    }
    std::string key = SomeKey(model);
    if (key.empty()) return;
    EXPECT_EQ(Sql(1, "DELETE FROM MIX WHERE KY = '" + key + "';"), kOneRow);
    model.erase(key);
  }

  void RandomMix(Model& model, int operations) {
    for (int i = 0; i < operations; ++i) {
      // 0 to 4 insert, 5 to 7 change, 8 and 9 delete: five, three and two in ten.
      int kind = Pick(10);
      if (kind < 5)
        Insert(model);
      else if (kind < 8)
        Change(model);
      else
        Delete(model);
    }
  }

  // Source of every draw. The test seeds it from its parameter, so a failing run can be repeated.
  std::mt19937 random_;
};

// Every header is either a settled row of the chain or on the free chain.
void ExpectSettled(const STORE& store) {
  // The limit on chain ends the walk if the links form a ring: with n headers it stops at n + 1,
  // and the sum below then cannot equal n.
  size_t chain = 0;
  for (int32_t r = store.chain_head; r != -1 && chain <= store.rows.size();
       r = store.rows[static_cast<size_t>(r)].next, ++chain) {
    const ROWHDR& h = store.rows[static_cast<size_t>(r)];
    EXPECT_EQ(h.after, -1) << r;
    EXPECT_EQ(h.before, -1) << r;
    EXPECT_EQ(h.delete_ts, -1) << r;
  }
  EXPECT_EQ(chain + FreeChain(store).size(), store.rows.size());
}

class RollbackMixTest : public RollbackTest, public ::testing::WithParamInterface<unsigned> {};

// Nine rounds of 120 operations build on one another. Rounds 2, 5 and 8 abort, the other six end,
// so each abort comes after two rounds of committed changes.
TEST_P(RollbackMixTest, AbortRestoresTheStoreAndEndKeepsWhatTheTransactionDid) {
  random_.seed(GetParam());
  Model model;
  for (int round = 0; round < 9; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Run(1, "BEGIN;");
    const Model committed = model;
    const std::string snapshot = SnapshotTable(Mix());
    RandomMix(model, 120);
    // The open transaction must see its own changes. This is an ASSERT because the rest of the
    // round and the later rounds would compare against a wrong model.
    ASSERT_EQ(Visible(Conn(1).transaction_ts), model);
    // Readers at the database timestamp still see the committed rows.
    EXPECT_EQ(Visible(Db().timestamp), committed);
    if (round % 3 == 2) {
      Run(1, "ABORT;");
      // The next round starts from the model, so it has to go back together with the table.
      model = committed;
      EXPECT_EQ(SnapshotTable(Mix()), snapshot);
    } else {
      Run(1, "END;");
      EXPECT_EQ(Visible(Db().timestamp), model);
    }
    // Checked after both outcomes, once the transaction is closed: versions and deletion stamps
    // are legitimate only while it is open.
    EXPECT_EQ(IndexProblems(Mix(), Db().timestamp), "");
    ExpectSettled(Mix().store);
  }
}

// Range leaves out its end, so the seeds are 1 to 6.
INSTANTIATE_TEST_SUITE_P(Seeds, RollbackMixTest, ::testing::Range(1u, 7u));

}  // namespace
