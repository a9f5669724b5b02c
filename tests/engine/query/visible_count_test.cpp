// COUNT(*) of a whole table answers from a count that the row store keeps
// instead of walking the rows. Random mixes of statements on two connections
// check it against the walk after every step, at readers below, at and above
// the timestamps the store holds.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/store/row_store.h"
#include "tests/engine/query/query_fixture.h"
#include "tests/support/store_snapshot.h"

namespace query_test {
namespace {

using namespace tamrin;
using test_support::RequestBuilder;

int32_t WalkCount(const STORE& store, int32_t timestamp) {
  return static_cast<int32_t>(test_support::VisibleRows(store, timestamp).size());
}

class VisibleCountTest : public QueryTest {
 protected:
  void SetUp() override {
    QueryTest::SetUp();
    ASSERT_EQ(Raw(RequestBuilder('1').Text('a', "TELVANA").bytes(), 2).status, '1');
    ASSERT_EQ(Sql("CREATE TABLE TB (KY INTEGER, VL INTEGER, ST CHARACTER(10))").status, '1');
    ASSERT_EQ(Sql("CREATE UNIQUE INDEX XT ON TB (KY)").status, '1');
  }

  TABLEREC& Table() const { return *DB_FindTable(Db(), "TB"); }

  // The timestamp a statement of the connection reads at.
  int32_t ReaderTimestamp(int32_t conn_id) const {
    int32_t ts = CONN_Find(conn_id)->transaction_ts;
    return ts != kNoTimestamp ? ts : Db().timestamp + 1;
  }

  int32_t SelectCount(int32_t conn_id) {
    Response r = Sql("SELECT COUNT(*) FROM TB", conn_id);
    EXPECT_EQ(r.status, '2') << r.error;
    return r.rows.size() == 1 ? r.Int(0, 0) : -1;
  }

  // The kept count against the walk, and both connections' COUNT(*) against
  // the walk at their own timestamps.
  void ExpectCountsAgree(const std::string& step) {
    const STORE& store = Table().store;
    int32_t db_ts = Db().timestamp;
    // Readers below, at and above the timestamps of the rows.
    std::vector<int32_t> readers{
        kNoTimestamp, 0, 1, store.highest_timestamp, ReaderTimestamp(1), ReaderTimestamp(2)};
    for (int32_t delta : {-1, 0, 1, 2, 9}) readers.push_back(db_ts + delta);
    for (int32_t ts : readers) {
      if (ts < kNoTimestamp) continue;
      ASSERT_EQ(STORE_CountVisible(store, ts), WalkCount(store, ts))
          << "reader " << ts << " after " << step;
    }
    for (int32_t conn_id : {1, 2})
      ASSERT_EQ(SelectCount(conn_id), WalkCount(store, ReaderTimestamp(conn_id)))
          << "COUNT(*) on connection " << conn_id << " after " << step;
  }
};

// A random statement of the mix. Many fail (no transaction, another
// connection's transaction, unique violations); failures must leave the
// count exact as well.
std::string RandomStatement(std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::string k = std::to_string(pick(25));
  std::string v = std::to_string(pick(10));
  switch (pick(13)) {
    case 0:
    case 1:
      return "BEGIN";
    case 2:
      return "END";
    case 3:
      return "ABORT";
    case 4:
    case 5:
    case 6:
      return "INSERT INTO TB VALUES (" + k + ", " + v + ", 's" + v + "')";
    case 7:
      return "UPDATE TB SET VL = " + v + " WHERE KY = " + k;
    case 8:
      // May collide with another row's key and be refused.
      return "UPDATE TB SET KY = " + k + " WHERE VL = " + v;
    case 9:
      return "DELETE FROM TB WHERE KY = " + k;
    case 10:
      return "DELETE FROM TB WHERE VL > " + std::to_string(pick(12));
    case 11:
      return "UPDATE TB SET ST = 'x' WHERE VL < " + v;
    default:
      return "DELETE STD";
  }
}

TEST_F(VisibleCountTest, KeptCountMatchesTheWalkThroughRandomStatements) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    for (int step = 0; step < 250; ++step) {
      int32_t conn_id = rng() % 4 == 0 ? 2 : 1;
      std::string sql = RandomStatement(rng);
      if (sql == "DELETE STD")
        Raw(RequestBuilder('F').Text('a', "TB").bytes(), conn_id);
      else
        Sql(sql, conn_id);
      // Now and then the second connection goes away with its transaction
      // and comes back.
      if (conn_id == 2 && rng() % 16 == 0) {
        ASSERT_EQ(Raw(RequestBuilder('2').bytes(), 2).status, '\\');
        ASSERT_EQ(Raw(RequestBuilder('1').Text('a', "TELVANA").bytes(), 2).status, '1');
      }
      std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) + " (" +
                          sql + " on connection " + std::to_string(conn_id) + ")";
      ASSERT_NO_FATAL_FAILURE(ExpectCountsAgree(where));
      ASSERT_EQ(test_support::IndexProblems(Table(), ReaderTimestamp(1)), "") << where;
    }
    // Each seed starts from an empty committed table.
    for (int32_t conn_id : {1, 2}) Sql("ABORT", conn_id);
    ASSERT_EQ(Sql("BEGIN").status, '1');
    Raw(RequestBuilder('F').Text('a', "TB").bytes());
    ASSERT_EQ(Sql("END").status, '1');
    ASSERT_EQ(SelectCount(1), 0);
  }
  TakeErrors();
}

// The cases the mix reaches only by chance, in order: an update version
// counted once, a deleted version, a refused insert and a refused update
// giving their headers back, rollback of all of it, and a reader at the
// database timestamp while a transaction is open (it walks).
TEST_F(VisibleCountTest, VersionsRefusalsAndRollback) {
  struct Step {
    const char* sql;
    int32_t count;  // COUNT(*) on connection 1 afterwards
  };
  const Step steps[] = {
      {"BEGIN", 0},
      {"INSERT INTO TB VALUES (1, 1, 'a')", 1},
      {"INSERT INTO TB VALUES (2, 2, 'b')", 2},
      {"END", 2},
      {"BEGIN", 2},
      {"UPDATE TB SET VL = 5 WHERE KY = 1", 2},
      {"UPDATE TB SET VL = 6 WHERE KY = 1", 2},
      {"INSERT INTO TB VALUES (2, 9, 'dup')", 2},
      {"UPDATE TB SET KY = 2 WHERE KY = 1", 2},
      {"DELETE FROM TB WHERE KY = 1", 1},
      {"INSERT INTO TB VALUES (3, 3, 'c')", 2},
      {"ABORT", 2},
      {"BEGIN", 2},
      {"DELETE FROM TB WHERE KY = 2", 1},
      {"END", 1},
  };
  for (const Step& step : steps) {
    Sql(step.sql);
    EXPECT_EQ(SelectCount(1), step.count) << step.sql;
    ASSERT_NO_FATAL_FAILURE(ExpectCountsAgree(step.sql));
  }
  // Inside a transaction that deleted a committed row, a save's reader at the
  // database timestamp still sees it.
  ASSERT_EQ(Sql("BEGIN").status, '1');
  ASSERT_EQ(Sql("DELETE FROM TB WHERE KY = 1").count, 1);
  EXPECT_EQ(STORE_CountVisible(Table().store, Db().timestamp), 1);
  EXPECT_EQ(STORE_CountVisible(Table().store, Db().timestamp + 1), 0);
  EXPECT_EQ(SelectCount(2), 0);
  TakeErrors();
}

}  // namespace
}  // namespace query_test
