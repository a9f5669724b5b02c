// Handles: full names, DBSYS, connecting, reconnecting and freeing.
#include "common/error_reporter.h"
#include "tests/client/db_api_fixture.h"

namespace {

using DbHandleTest = DbApiTest;

// A system part must have at least one character before the slash: "A/B/C" gives "B/C", while
// "/TELVANA" stays whole. The result also skips leading blanks and ends at the next blank, so
// "SYS/ DB X" gives "DB".
TEST(DbDatabasePart, SplitsAtTheFirstSlash) {
  const struct {
    const char* full;
    const char* database;
  } cases[] = {
      {"TELVANA", "TELVANA"},   {"SYS/TELVANA", "TELVANA"}, {"SYS/", ""}, {"SYS/ DB X", "DB"},
      {"/TELVANA", "/TELVANA"}, {"A/B/C", "B/C"},           {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DB_DatabasePart(c.full), c.database) << c.full;
}

// Each case expects only its own messages, so the text left by the "nosuch" case must be gone when
// "SYS/" is checked.
TEST_F(DbHandleTest, FullNamesAndConnectionFailures) {
  const struct {
    std::optional<std::string> dbsys;
    const char* name{};
    int result{};
    const char* full_name{};
    const char* messages{};
  } cases[] = {
      {std::nullopt, "TELVANA", 1, "TELVANA", ""},
      {"SYS", "TELVANA", 1, "SYS/TELVANA", ""},
      {"SYS", "OTHER/telvana", 1, "OTHER/telvana", ""},          // a system given keeps DBSYS out
      {"", "TELVANA", 1, "TELVANA", ""},                         // empty counts as unset
      {"ABCDEFGHIJK", "TELVANA", 1, "ABCDEFGHIJK/TELVANA", ""},  // 19 characters
      {std::nullopt, "nosuch", 0, "nosuch",
       "Connection to TAMRIN1-database 'NOSUCH' failed:\n"
       "  (CONNECT) Database 'NOSUCH' not found!\n"},
      {std::nullopt, "SYS/", 0, "SYS/",
       "Connection to TAMRIN1-database failed:\n  (DBconnect) Database name missing\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dbsys.value_or("(unset)")) + " " + c.name);
    test_support::ScopedEnv dbsys("DBSYS", c.dbsys);
    DBHANDLEPtr handle;
    EXPECT_EQ(DBHANDLE_Init(handle, c.name), c.result);
    ASSERT_TRUE(handle);  // also when the connection failed
    EXPECT_EQ(handle->name, c.full_name);
    EXPECT_EQ(Messages(), c.messages);
    // The client state records the handle and its full name, including a prefix taken from DBSYS,
    // even when connecting failed.
    EXPECT_EQ(TheDbClient().last_handle, handle.get());
    EXPECT_EQ(TheDbClient().last_name, c.full_name);
  }
}

// Twelve characters from DBSYS, the slash and the seven of TELVANA make 20, one over the limit.
// The eleven-character DBSYS in the table above makes 19 and still connects.
TEST_F(DbHandleTest, AFullNameOver19CharactersIsRefusedUnsent) {
  test_support::ScopedEnv dbsys("DBSYS", "ABCDEFGHIJKL");
  DBHANDLEPtr handle;
  Mark();
  EXPECT_EQ(DBHANDLE_Init(handle, "TELVANA"), 0);
  EXPECT_EQ(Sent(), kNothingSent);
  EXPECT_EQ(Messages(),
            "(DBHANDLE_Init) Database name 'ABCDEFGHIJKL/TELVANA' is longer than 19 "
            "characters!\n");
  // The handle exists and fails safely.
  ASSERT_TRUE(handle);
  DBresultHandle res;
  int status = -1;
  EXPECT_EQ(dbexec1(*handle->connection, "SELECT * FROM TAB", res, status), 0);
  EXPECT_EQ(status, MYDB_BAD_RESPONSE);
}

// The old id is read first because reconnecting replaces the connection behind slot(). The query
// then shows that the new connection reaches the same table with its two rows.
TEST_F(DbHandleTest, ReconnectOpensANewConnection) {
  const int32_t old_id = slot().conn->conn_id;
  DBHANDLE_Reconnect(*handle_);
  EXPECT_NE(slot().conn->conn_id, old_id);
  EXPECT_EQ(tamrin::CONN_Find(old_id), nullptr);
  DBresultHandle res;
  int status = -1;
  EXPECT_EQ(dbexec1(slot(), "SELECT * FROM TAB", res, status), 1);
  EXPECT_EQ(dbntuples(res), 2);
}

TEST_F(DbHandleTest, ReconnectFailureEndsTheProcess) {
  handle_->name = "NOSUCH";
  // The statement runs in a child process, so its exit leaves the test's own process running. The
  // sink is emptied there because EXPECT_EXIT matches the message on the child's standard error.
  EXPECT_EXIT(
      {
        DB_SetErrorSink({});
        DBHANDLE_Reconnect(*handle_);
      },
      ::testing::ExitedWithCode(1), "Database-connection lost!\n");
}

// SetUp left last_handle pointing at this handle, so freeing it must clear that pointer too, or it
// would dangle. The id is saved beforehand because the slot cannot be asked once the handle is
// gone.
TEST_F(DbHandleTest, FreeDisconnectsAndForgetsTheHandle) {
  const int32_t id = slot().conn->conn_id;
  DBHANDLE_Free(handle_);
  EXPECT_FALSE(handle_);
  EXPECT_EQ(tamrin::CONN_Find(id), nullptr);
  EXPECT_EQ(TheDbClient().last_handle, nullptr);
}

}  // namespace
