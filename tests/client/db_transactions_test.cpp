// Nested transactions: what reaches the engine at each depth.
#include <functional>

#include "tests/client/db_api_fixture.h"

namespace {

using DbTransactionsTest = DbApiTest;

// The steps share one counter and run in order. Only the change from 0 to 1 sends BEGIN and only
// the change from 1 to 0 sends END; the pairs in between just count.
TEST_F(DbTransactionsTest, OnlyTheOutermostPairSendsBeginAndEnd) {
  const struct {
    bool begin;  // dbbegin, else dbend
    int sent;
    int depth_after;
    bool engine_in_transaction;
    const char* messages;
  } steps[] = {
      {true, CMD_BEGIN, 1, true, ""},
      {true, kNothingSent, 2, true, ""},
      {true, kNothingSent, 3, true, ""},
      {false, kNothingSent, 2, true, ""},
      {false, kNothingSent, 1, true, ""},
      {false, CMD_END, 0, false, ""},
      {false, kNothingSent, -1, false, "BEGIN-stack underflow (too many dbends).\n"},
  };
  int n = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(n++);
    // Repeated before each step, as otherwise the command of an earlier step would still stand in
    // the buffer.
    Mark();
    int result = step.begin ? dbbegin(slot()) : dbend(slot());
    // Even the surplus dbend returns 1. It shows only in the message and in the depth of -1.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Sent(), step.sent);
    EXPECT_EQ(TheDbClient().begin_depth, step.depth_after);
    EXPECT_EQ(EngineInTransaction(), step.engine_in_transaction);
    EXPECT_EQ(Messages(), step.messages);
  }
}

TEST_F(DbTransactionsTest, TheDepthIsOneCounterForAllHandles) {
  DBHANDLEPtr other;
  ASSERT_EQ(DBHANDLE_Init(other, "TELVANA"), 1);
  ASSERT_EQ(dbbegin(slot()), 1);
  // Set after the first BEGIN was sent, so that a BEGIN from the second handle would show.
  Mark();
  EXPECT_EQ(dbbegin(*other->connection), 1);
  EXPECT_EQ(Sent(), kNothingSent);
  EXPECT_EQ(dbend(*other->connection), 1);
  // The last dbend sends END over the connection it is given, so it has to be the one that opened
  // the transaction.
  EXPECT_EQ(dbend(slot()), 1);
  EXPECT_EQ(Sent(), CMD_END);
  EXPECT_FALSE(EngineInTransaction());
}

TEST_F(DbTransactionsTest, ARefusedBeginFailsAndKeepsTheDepth) {
  // Run goes past the client's counter: the engine has a transaction open while the depth is still
  // 0, so dbbegin does send its BEGIN.
  Run("BEGIN");  // the engine already has one open for this connection
  EXPECT_EQ(dbbegin(slot()), 0);
  // The counter went from 0 to 1 although the engine refused, and it is not taken back.
  EXPECT_EQ(TheDbClient().begin_depth, 1);
  EXPECT_EQ(Messages(),
            "BEGIN command failed.\n"
            "Error: (BEGIN) Already open transaction for database 'TELVANA'\n");
}

// At depth 0 both fail with a message; at depth 1 commit sends END and rollback sends ABORT.
// Deeper they return 1 but send nothing and, unlike dbend, leave the depth as it is.
TEST_F(DbTransactionsTest, CommitAndRollbackActOnlyAtDepthOne) {
  const struct {
    const char* name;
    std::function<int(DBCONNSLOT&)> operation;
    int depth;
    int result;
    int sent;
    int depth_after;
    const char* messages;
  } cases[] = {
      {"commit", dbcommit, 0, 0, kNothingSent, 0, "COMMIT command without BEGIN"},
      {"commit", dbcommit, 1, 1, CMD_END, 0, ""},
      {"commit", dbcommit, 2, 1, kNothingSent, 2, ""},
      {"rollback", dbrollback, 0, 0, kNothingSent, 0, "ROLLBACK command without BEGIN"},
      {"rollback", dbrollback, 1, 1, CMD_ABORT, 0, ""},
      {"rollback", dbrollback, 2, 1, kNothingSent, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at depth " + std::to_string(c.depth));
    // The rows that start at depth 2 also end there, so the counter is put back before the next
    // row.
    TheDbClient().begin_depth = 0;
    for (int i = 0; i < c.depth; ++i) ASSERT_EQ(dbbegin(slot()), 1);
    Mark();
    EXPECT_EQ(c.operation(slot()), c.result);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(TheDbClient().begin_depth, c.depth_after);
    EXPECT_EQ(Messages(), c.messages);
    // At depth 1 the engine's transaction is over; deeper it stays open.
    EXPECT_EQ(EngineInTransaction(), c.depth_after > 0);
    // Ends what a depth-2 row left open in the engine; otherwise the next row's BEGIN would be
    // refused.
    if (EngineInTransaction()) Run("ABORT");
  }
}

}  // namespace
