// BEGIN, END and ABORT: their messages, timestamps, the one open
// transaction per database, cursors, and what END and the rollbacks do to
// the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/store/txn_fixture.h"
#include "wire/values.h"

namespace {

using namespace txn_test;
using namespace tamrin;

// Works on one table with a unique index on KY and an ordered one on VAL, so changes to either
// column have index entries to be carried along or undone.
class TransactionTest : public TxnTest {
 protected:
  void SetUp() override {
    TxnTest::SetUp();
    Run(1, "CREATE TABLE NUMS (KY INTEGER, VAL INTEGER);");
    Run(1, "CREATE UNIQUE INDEX XNUMS ON NUMS (KY);");
    Run(1, "CREATE INDEX XNUMSVAL ON NUMS (VAL);");
  }
  TABLEREC& Nums() { return Table("NUMS"); }
  // Row numbers from the head of the chain to the -1 that ends it. A new row goes to the head, so
  // the latest insert comes first.
  std::vector<int32_t> Chain() {
    std::vector<int32_t> rows;
    for (int32_t r = Nums().store.chain_head; r != -1; r = Nums().store.rows[r].next)
      rows.push_back(r);
    return rows;
  }
  // VAL lies behind the four bytes of KY.
  int32_t Val(int32_t row) { return LoadInt32(STORE_Data(Nums().store, row) + 4); }
};

// The refusals come in a fixed order: unknown connection, no database, then no open transaction.
// Connection 9 was never opened, and connection 2 has no database selected.
TEST_F(TransactionTest, StatementsRefuseWithoutConnectionDatabaseOrTransaction) {
  ASSERT_EQ(Connect(2, ""), kOk);
  for (const char* statement : {"BEGIN", "END", "ABORT"}) {
    std::string name = std::string("(") + statement + ")";
    std::string sql = std::string(statement) + ";";
    EXPECT_EQ(ErrorOf(9, sql), name + " Conn_Id 9 not found\n");
    EXPECT_EQ(ErrorOf(2, sql), name + " No database selected for Conn_Id 2\n");
  }
  EXPECT_EQ(ErrorOf(1, "END;"), "(END) Connection Timestamp not defined");
  EXPECT_EQ(ErrorOf(1, "ABORT;"), "(ABORT) Connection Timestamp not defined");

  Run(1, "BEGIN;");
  EXPECT_EQ(ErrorOf(1, "BEGIN;"), "(BEGIN) Already open transaction for database 'TELVANA'\n");
  // A transaction the database has caught up with cannot end.
  Db().timestamp = Conn(1).transaction_ts;
  EXPECT_EQ(ErrorOf(1, "END;"), "(END) Connection Timestamp 1 not greater than DB-Timestamp 1\n");
  EXPECT_EQ(ErrorOf(1, "ABORT;"),
            "(ABORT) Connection Timestamp 1 not greater than DB-Timestamp 1\n");
  // The refused END and ABORT leave the transaction open with its timestamp unchanged.
  EXPECT_EQ(Conn(1).transaction_ts, 1);
}

// BEGIN hands out the database timestamp plus one, and only END moves the database up to it. After
// the first END the database stands at 1, so the next transaction gets 2; ABORT leaves the 1 in
// place, and 2 is given out again.
TEST_F(TransactionTest, TimestampsAdvanceAtEndOnly) {
  Run(1, "BEGIN;");
  EXPECT_EQ(Conn(1).transaction_ts, 1);
  Run(1, "INSERT INTO NUMS VALUES (1, 10);");
  // Not committed yet: a save (at the database timestamp) does not see it.
  EXPECT_TRUE(VisibleRows(Nums().store, Db().timestamp).empty());
  Run(1, "END;");
  EXPECT_EQ(Db().timestamp, 1);
  EXPECT_EQ(Conn(1).transaction_ts, -1);
  EXPECT_EQ(VisibleRows(Nums().store, Db().timestamp).size(), 1u);

  Run(1, "BEGIN;");
  EXPECT_EQ(Conn(1).transaction_ts, 2);
  Run(1, "ABORT;");
  EXPECT_EQ(Db().timestamp, 1);
  Run(1, "BEGIN;");
  EXPECT_EQ(Conn(1).transaction_ts, 2) << "an aborted timestamp is used again";
}

TEST_F(TransactionTest, OnlyOneConnectionPerDatabaseIsInside) {
  ASSERT_EQ(Connect(2), kOk);
  Run(1, "BEGIN;");
  EXPECT_EQ(Sql(2, "BEGIN;"), Bytes{'-'});
  EXPECT_EQ(Conn(2).transaction_ts, -1);
  Run(1, "END;");
  Run(2, "BEGIN;");
  // The timestamps belong to the database, not to the connection: connection 1 used 1, so the
  // first transaction of connection 2 gets 2.
  EXPECT_EQ(Conn(2).transaction_ts, 2);
  EXPECT_EQ(Sql(1, "BEGIN;"), Bytes{'-'});
}

TEST_F(TransactionTest, EndAndAbortCloseTheCursors) {
  for (const char* finish : {"END;", "ABORT;"}) {
    Run(1, "BEGIN;");
    // The slots are filled by hand and with a gap, so closing has to reach beyond the first free
    // slot.
    Conn(1).cursors[0].name = "C1";
    Conn(1).cursors[3].name = "C4";
    Conn(1).open_cursor_count = 4;
    Run(1, finish);
    EXPECT_EQ(Conn(1).open_cursor_count, 0) << finish;
    for (const CURSOR& cursor : Conn(1).cursors) EXPECT_TRUE(cursor.name.empty()) << finish;
  }
}

TEST_F(TransactionTest, AbortedRowsGoToTheFreeChainAndAreReused) {
  Run(1, "BEGIN;");
  Run(1, "INSERT INTO NUMS VALUES (1, 10);");
  int32_t row = Nums().store.chain_head;
  Run(1, "ABORT;");
  EXPECT_TRUE(Chain().empty());
  EXPECT_EQ(FreeChain(Nums().store), std::vector<int32_t>{row});
  Run(1, "BEGIN;");
  Run(1, "INSERT INTO NUMS VALUES (1, 11);");  // the key is free again
  EXPECT_EQ(Nums().store.chain_head, row);
  EXPECT_TRUE(FreeChain(Nums().store).empty());
}

// Follows four rows through END: key 4 is untouched, key 3 updated twice, key 2 updated and then
// deleted, key 1 deleted. An update puts the new values in a version row that the old row names in
// its "after" field.
TEST_F(TransactionTest, EndReclaimsDeletedRowsAndMakesUpdateVersionsCurrent) {
  Run(1, "BEGIN;");
  for (int k = 1; k <= 4; ++k)
    Run(1, "INSERT INTO NUMS VALUES (" + std::to_string(k) + ", " + std::to_string(10 * k) + ");");
  Run(1, "END;");
  std::vector<int32_t> rows = Chain();  // keys 4, 3, 2, 1
  ASSERT_EQ(rows.size(), 4u);

  Run(1, "BEGIN;");
  EXPECT_EQ(Sql(1, "UPDATE NUMS SET VAL = 33 WHERE KY = 3;"), kOneRow);
  // Has to be read before END, which frees the old row that holds the link.
  int32_t version = Nums().store.rows[rows[1]].after;
  EXPECT_EQ(Sql(1, "UPDATE NUMS SET VAL = 34 WHERE KY = 3;"), kOneRow);  // the same version
  EXPECT_EQ(Nums().store.rows[rows[1]].after, version);
  EXPECT_EQ(Sql(1, "UPDATE NUMS SET VAL = 22 WHERE KY = 2;"), kOneRow);
  int32_t deleted_version = Nums().store.rows[rows[2]].after;
  EXPECT_EQ(Sql(1, "DELETE FROM NUMS WHERE KY = 2;"), kOneRow);  // changed, then deleted
  EXPECT_EQ(Sql(1, "DELETE FROM NUMS WHERE KY = 1;"), kOneRow);
  Run(1, "END;");

  // The version takes over the place of the old key 3 row in the chain, and its "before" link is
  // cut because that row is gone.
  EXPECT_EQ(Chain(), (std::vector<int32_t>{rows[0], version}));
  EXPECT_EQ(Val(version), 34);
  EXPECT_EQ(Nums().store.rows[version].before, -1);
  EXPECT_EQ(Nums().store.rows[rows[0]].next, version);
  // Freed in the order the chain was walked: each went to the front.
  EXPECT_EQ(FreeChain(Nums().store),
            (std::vector<int32_t>{rows[3], deleted_version, rows[2], rows[1]}));
  EXPECT_EQ(IndexProblems(Nums(), Db().timestamp), "");
  EXPECT_TRUE(Conn(1).update_list.empty());
  EXPECT_TRUE(Conn(1).insert_list.empty());
}

// The update changes the unique key itself and the insert takes the key of a deleted row, so ABORT
// must remove the new entries for 9 and 2 and bring back the old ones for 3 and 2.
TEST_F(TransactionTest, AbortPutsChangedAndDeletedRowsBack) {
  Run(1, "BEGIN;");
  for (int k = 1; k <= 3; ++k)
    Run(1, "INSERT INTO NUMS VALUES (" + std::to_string(k) + ", " + std::to_string(10 * k) + ");");
  Run(1, "END;");
  std::string before = SnapshotTable(Nums());

  Run(1, "BEGIN;");
  EXPECT_EQ(Sql(1, "UPDATE NUMS SET KY = 9 WHERE KY = 3;"), kOneRow);
  EXPECT_EQ(Sql(1, "DELETE FROM NUMS WHERE KY = 2;"), kOneRow);
  Run(1, "INSERT INTO NUMS VALUES (2, 5);");  // the deleted row's key
  Run(1, "ABORT;");
  EXPECT_EQ(SnapshotTable(Nums()), before);
  EXPECT_EQ(IndexProblems(Nums(), Db().timestamp), "");
  // The snapshot matches although the free chain has grown, so freed rows have to be checked
  // separately.
  EXPECT_EQ(FreeChain(Nums().store).size(), 2u);  // the version and the inserted row
}

TEST_F(TransactionTest, DisconnectAndSetDatabaseRollBack) {
  std::string empty = SnapshotTable(Nums());
  Run(1, "BEGIN;");
  Run(1, "INSERT INTO NUMS VALUES (1, 10);");
  // The request '2' disconnects, and the open insert must vanish with the connection.
  EXPECT_EQ(Send(1, {'2'}), Bytes{'\\'});
  EXPECT_EQ(SnapshotTable(Nums()), empty);

  ASSERT_EQ(Connect(1), kOk);
  Run(1, "BEGIN;");
  Run(1, "INSERT INTO NUMS VALUES (1, 10);");
  // Selecting a database ends the open transaction even when it is the one already selected.
  Run(1, "SET DATABASE TELVANA;");
  EXPECT_EQ(SnapshotTable(Nums()), empty);
  EXPECT_EQ(Conn(1).transaction_ts, -1);
  Run(1, "BEGIN;");  // nothing is left open
}

}  // namespace
