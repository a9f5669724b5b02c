// The start-up schema steps against a started engine.
#include "app/startup_schema.h"

#include <gtest/gtest.h>

#include "client/db_api.h"
#include "client/db_client_state.h"
#include "common/error_reporter.h"
#include "sqlfront/transport/transport.h"
#include "tests/support/engine_harness.h"

namespace {

// Gives each test a fresh engine and a client library in its starting state, so that messages or
// connections of one test do not reach the next.
class StartupSchemaTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    TheDbClient() = DbClientState{};
  }
  // The directory goes first, while the client state and the engine its connection relies on are
  // still there.
  void TearDown() override {
    app_.directory.reset();
    TheDbClient() = DbClientState{};
    EngineFixture::TearDown();
  }

  // Runs statements on a connection of its own, before the start-up.
  static void Prepare(std::initializer_list<const char*> statements) {
    DBconnHandle conn = DBconnect(std::string_view("TELVANA"));
    for (const char* sql : statements) {
      DBresultHandle res = DBexec(*conn, sql);
      ASSERT_EQ(res->status, DBresult::kDone) << sql << ": " << DBresult_message(*res);
    }
    EXPECT_EQ(DBdisconnect(*conn), 1);
  }

  AppState app_;
};

// The table made here has two columns, and SHOW TABLE answers one row per column, so a count of 2
// shows it was not replaced. The three indexes not prepared must have been added to what was
// there.
TEST_F(StartupSchemaTest, ObjectsThatExistAreKept) {
  Prepare({"CREATE TABLE TELNR (  TELNR_ID CHARACTER(8),  NAME CHARACTER(35))",
           "CREATE UNIQUE INDEX XTELNR01 ON TELNR (  TELNR_ID)"});
  Startup_OpenDirectory(app_);
  ASSERT_TRUE(app_.directory);
  EXPECT_EQ(DB_Messages_Text(), "");
  DBresultHandle res;
  int status = 0;
  ASSERT_EQ(dbexec1(*app_.directory->connection, "SHOW TABLE TELNR", res, status), 1);
  EXPECT_EQ(dbntuples(res), 2);  // the table made before, not the program's
  for (const char* index : {"XTELNR01", "XTELNR02", "XPASSWD01", "XPASSWD02"})
    EXPECT_EQ(DB_Exist_Index(*app_.directory, index), 1) << index;
}

TEST_F(StartupSchemaTest, AFailedCreationPrintsTheMessagesAndEnds) {
  // An index cannot be made on a table that holds rows.
  Prepare({"CREATE TABLE TELNR (  TELNR_ID CHARACTER(8),  NAME CHARACTER(35))", "BEGIN",
           "INSERT INTO TELNR (TELNR_ID, NAME) VALUES ('a', 'b')", "END"});
  // The empty sink lets the messages reach standard error, which is what EXPECT_EXIT matches. The
  // pattern is anchored at both ends, so no further output is allowed; only the engine's own
  // wording after "(CREATE UNIQUE INDEX)" is left open.
  EXPECT_EXIT(
      {
        DB_SetErrorSink({});
        Startup_OpenDirectory(app_);
      },
      ::testing::ExitedWithCode(1),
      "^BAD RESPONSE to dbexec1 command.\nError: \\(CREATE UNIQUE INDEX\\) [^\n]*\n"
      "DB_Create_Index 'XTELNR01' error!\n$");
}

}  // namespace
