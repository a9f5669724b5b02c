// CREATE DATABASE, DROP DATABASE and SAVE DATABASE.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/table_files.h"
#include "tests/engine/store/dbfiles_fixture.h"

namespace dbfiles_test {
namespace {

using test_support::ErrorMessage;
using test_support::RequestBuilder;
using test_support::Send;
using namespace tamrin;
namespace fs = std::filesystem;

// Runs the three whole-database statements against real files in a temporary directory and checks
// replies, connection bindings and what is on disk. CREATE DATABASE binds the connection it came
// on, opening a record if the id has none. DROP DATABASE removes files, catalog entry and
// connection, and the last database may then move into the freed slot. SAVE DATABASE writes table
// files first and deletes the redo log only if that worked.
class DatabaseStatementsTest : public DiskEngineTest {
 protected:
  Bytes Connect(int32_t conn, const std::string& db) {
    return Send(conn, test_support::ConnectRequest(db));
  }
  Bytes CreateDb(int32_t conn, const std::string& name) {
    return Send(conn, RequestBuilder(CMD_CREATEDATABASE).Text(DBTK_IDENTIFIER, name).bytes());
  }
  // Going through the index to the name lets a test notice a connection that points at the wrong
  // slot after a removal. A missing record and a missing database give different texts.
  std::string BoundTo(int32_t conn) {
    CONNREC* c = CONN_Find(conn);
    if (!c) return "<no connection>";
    DBREC* db = CONN_Database(*c);
    return db ? db->name : "<none>";
  }
  // Ids may repeat among the records, so they are counted; each match adds 1.
  size_t Records(int32_t conn) {
    size_t n = 0;
    for (const auto& c : Engine().connections) n += c->conn_id == conn;
    return n;
  }
  std::string DefFile(const std::string& db) const { return EngineDir() + "/" + db + ".def"; }
};

TEST_F(DatabaseStatementsTest, CreateDatabaseWritesItsFilesAndBindsTheConnection) {
  // Id 5 was not connected before, so the statement itself has to open the record.
  EXPECT_EQ(CreateDb(5, "D2"), Bytes{'1'});
  EXPECT_EQ(BoundTo(5), "D2");
  // A database without tables has a definition file of no bytes.
  EXPECT_EQ(ReadBytes(DefFile("D2")), Bytes{});
  EXPECT_TRUE(fs::is_directory(DbDir("D2")));

  // A connection without a database is bound; no second record is opened.
  ASSERT_EQ(Connect(6, ""), Bytes{'1'});
  // An unusual value shows below that the reused record is reset to its defaults, not just given a
  // database.
  CONN_Find(6)->max_results = 7;
  EXPECT_EQ(CreateDb(6, "D3"), Bytes{'1'});
  EXPECT_EQ(BoundTo(6), "D3");
  EXPECT_EQ(Records(6), 1u);
  EXPECT_EQ(CONN_Find(6)->max_results, 30000);
  EXPECT_EQ(CONN_Find(6)->transaction_ts, -1);
}

TEST_F(DatabaseStatementsTest, CreateDatabaseRefusals) {
  ASSERT_EQ(Connect(1, "DB"), Bytes{'1'});
  struct Case {
    int32_t conn;
    Bytes request;
    std::string message;
  } cases[] = {
      {1, RequestBuilder(CMD_CREATEDATABASE).Text(DBTK_IDENTIFIER, "D2").bytes(),
       "(CREATE DATABASE) Already connected to database"},
      {2, RequestBuilder(CMD_CREATEDATABASE).bytes(), "(CREATE DATABASE) Database-name missing\n"},
      {2, RequestBuilder(CMD_CREATEDATABASE).Int(DBTK_INTEGERVAL, 4).bytes(),
       "(CREATE DATABASE) Database-name missing\nSyntax error: <identifier value> expected (found "
       "<integer value>)"},
      {2, RequestBuilder(CMD_CREATEDATABASE).Text(DBTK_IDENTIFIER, "DB").bytes(),
       "(CREATE DATABASE) Database 'DB' exists!"},
      {2, RequestBuilder(CMD_CREATEDATABASE).Text(DBTK_IDENTIFIER, std::string(32, 'N')).bytes(),
       "(CREATE DATABASE) Database name '" + std::string(32, 'N') + "' too long (max = 31)!\n"},
      {2, RequestBuilder(CMD_CREATEDATABASE).Text(DBTK_IDENTIFIER, "").bytes(),
       "(CREATE DATABASE) Invalid database name ''"},
      {2, RequestBuilder(CMD_CREATEDATABASE).Text(DBTK_IDENTIFIER, "..").bytes(),
       "(CREATE DATABASE) Invalid database name '..'"},
      {2, RequestBuilder(CMD_CREATEDATABASE).Text(DBTK_IDENTIFIER, "../OUT").bytes(),
       "(CREATE DATABASE) Invalid database name '../OUT'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorMessage(Send(c.conn, c.request)), c.message);
    EXPECT_EQ(Engine().databases.size(), 1u) << c.message;
    // Only connection 1 may remain: a refused CREATE DATABASE must not leave a record for id 2.
    EXPECT_EQ(Engine().connections.size(), 1u) << c.message;
  }
  // A name with a path in it must not create anything outside the engine's directory.
  EXPECT_FALSE(fs::exists(tmp_.path() + "/OUT"));
  EXPECT_FALSE(fs::exists(tmp_.path() + "/OUT.def"));
}

TEST_F(DatabaseStatementsTest, CreateDatabaseLimits) {
  // DB and D2 to D15 on fourteen connections.
  for (int i = 2; i <= 15; ++i) ASSERT_EQ(CreateDb(i, "D" + std::to_string(i)), Bytes{'1'});
  // There are 15 databases but only 14 connections here, so the database limit is the one
  // reported.
  EXPECT_EQ(ErrorMessage(CreateDb(16, "D16")),
            "(CREATE DATABASE) No more databases available (DB_MAXDBS = 15)!");
  ASSERT_EQ(Connect(16, ""), Bytes{'1'});
  // Now both limits are reached, and the message shows that connections are checked before
  // databases.
  EXPECT_EQ(ErrorMessage(CreateDb(17, "D17")),
            "(CREATE DATABASE) No more connections available (DB_MAXCONNS = 15)!");
  EXPECT_EQ(Engine().databases.size(), 15u);
  EXPECT_EQ(Engine().connections.size(), 15u);
  EXPECT_FALSE(fs::exists(DefFile("D16")));
}

TEST_F(DatabaseStatementsTest, DropDatabaseRefusals) {
  ASSERT_EQ(Connect(1, "DB"), Bytes{'1'});
  ASSERT_EQ(Connect(2, ""), Bytes{'1'});
  // An id without a connection is told that the database is already dropped, unlike SAVE DATABASE,
  // which answers that the id was not found.
  EXPECT_EQ(ErrorMessage(Sql(9, "DROP DATABASE")), "(DROP DATABASE) Database already dropped");
  EXPECT_EQ(ErrorMessage(Sql(2, "DROP DATABASE")),
            "(DROP DATABASE) No database selected for Conn_Id 2\n");
  ASSERT_EQ(Connect(3, "DB"), Bytes{'1'});
  EXPECT_EQ(ErrorMessage(Sql(1, "DROP DATABASE")),
            "(DROP DATABASE) Not possible with open connections");
  // The second connection must go first, or the open-connections refusal would hide the
  // transaction one.
  ASSERT_EQ(Send(3, RequestBuilder(CMD_DISCONNECT).bytes()), Bytes{'\\'});
  Ok(1, "BEGIN");
  EXPECT_EQ(ErrorMessage(Sql(1, "DROP DATABASE")),
            "(DROP DATABASE) Not possible within active transaction");
  EXPECT_EQ(BoundTo(1), "DB");
  EXPECT_TRUE(fs::exists(DefFile("DB")));
}

TEST_F(DatabaseStatementsTest, DropDatabaseRemovesItsFilesAndClosesTheConnection) {
  ASSERT_EQ(Connect(1, "DB"), Bytes{'1'});
  Ok(1, "CREATE TABLE TB (ID INTEGER)");
  Ok(1, "CREATE INDEX XI ON TB (ID)");
  Ok(1, "SET TABLE TB STATIC");
  // Nested directories and a redo log make sure that the removal covers the whole tree, not just
  // the table and index files.
  fs::create_directories(DbDir() + "/sub/deeper");
  WriteBytes(DbDir() + "/sub/deeper/file", Bytes{1, 2});
  WriteBytes(DbDir() + "/redo.log", Bytes{1});
  // A link inside goes, what it points to stays.
  fs::create_directory(tmp_.path() + "/outside");
  WriteBytes(tmp_.path() + "/outside/keep", Bytes{3});
  fs::create_directory_symlink(tmp_.path() + "/outside", DbDir() + "/link");

  EXPECT_EQ(Sql(1, "DROP DATABASE"), Bytes{'1'});
  EXPECT_EQ(errors_.text(), "");
  EXPECT_FALSE(fs::exists(DefFile("DB")));
  EXPECT_FALSE(fs::exists(DbDir()));
  EXPECT_TRUE(fs::exists(tmp_.path() + "/outside/keep"));
  EXPECT_EQ(DB_Find("DB"), nullptr);
  // The record is closed, not merely left without a database.
  EXPECT_EQ(CONN_Find(1), nullptr);
  // The next start finds nothing of it.
  Restart();
  EXPECT_EQ(DB_Find("DB")->tables.Live(), 0);
}

TEST_F(DatabaseStatementsTest, ConnectionsFollowTheDatabaseThatMovesIntoTheFreedSlot) {
  ASSERT_EQ(Connect(1, "DB"), Bytes{'1'});
  ASSERT_EQ(CreateDb(2, "D2"), Bytes{'1'});
  ASSERT_EQ(CreateDb(3, "D3"), Bytes{'1'});
  ASSERT_EQ(Connect(4, "D3"), Bytes{'1'});
  Ok(3, "CREATE TABLE TB (ID INTEGER)");
  // With the file deleted beforehand, finding it later proves that the drop wrote it again.
  fs::remove(DefFile("D3"));

  EXPECT_EQ(Sql(1, "DROP DATABASE"), Bytes{'1'});
  // The list DB, D2, D3 becomes D3, D2. Connections 3 and 4 must change from index 2 to 0, while
  // connection 2 keeps index 1.
  ASSERT_EQ(Engine().databases[0]->name, "D3");
  EXPECT_EQ(BoundTo(2), "D2");
  EXPECT_EQ(BoundTo(3), "D3");
  EXPECT_EQ(BoundTo(4), "D3");
  // The moved database's definition file is written again.
  EXPECT_EQ(ReadBytes(DefFile("D3")), FileBytes().Text("TB(0);[ID,2,0];;;").bytes());
  // And the connections keep working on it.
  Ok(4, "CREATE TABLE T2 (ID INTEGER)");
  // A wrongly adjusted index would put T2 into the other database.
  EXPECT_NE(DB_FindTable(*DB_Find("D3"), "T2"), nullptr);
  EXPECT_EQ(DB_FindTable(*DB_Find("D2"), "T2"), nullptr);
}

TEST_F(DatabaseStatementsTest, SaveDatabaseWritesTheTablesAndDeletesTheRedoLog) {
  ASSERT_EQ(Connect(1, "DB"), Bytes{'1'});
  ASSERT_EQ(Connect(2, ""), Bytes{'1'});
  EXPECT_EQ(ErrorMessage(Sql(9, "SAVE DATABASE")), "(SAVE DATABASE) Conn_Id 9 not found\n");
  EXPECT_EQ(ErrorMessage(Sql(2, "SAVE DATABASE")),
            "(SAVE DATABASE) No database selected for Conn_Id 2\n");

  // Tables in memory only: the log goes, nothing else is written.
  Ok(1, "CREATE TABLE TB (ID INTEGER)");
  WriteBytes(DbDir() + "/redo.log", Bytes{1});
  EXPECT_EQ(Sql(1, "SAVE DATABASE"), Bytes{'1'});
  // An empty directory proves both that the log has gone and that TB, which is not static, got no
  // data file.
  EXPECT_TRUE(fs::is_empty(DbDir()));

  // A static table is written, then the log goes.
  Ok(1, "CREATE TABLE T2 (ID INTEGER)");
  Ok(1, "SET TABLE T2 STATIC");
  // SET TABLE STATIC has already written this file, so it is removed to make the save produce it.
  fs::remove(DataFile("T2"));
  WriteBytes(DbDir() + "/redo.log", Bytes{1});
  EXPECT_EQ(Sql(1, "SAVE DATABASE"), Bytes{'1'});
  EXPECT_EQ(ReadBytes(DataFile("T2")), FileBytes().Text("##").Int(4).bytes());
  EXPECT_FALSE(fs::exists(DbDir() + "/redo.log"));
  EXPECT_EQ(errors_.text(), "");
}

TEST_F(DatabaseStatementsTest, FailedSaveWarnsKeepsTheRedoLogAndStillSucceeds) {
  ASSERT_EQ(Connect(1, "DB"), Bytes{'1'});
  Ok(1, "CREATE TABLE TB (ID INTEGER)");
  Ok(1, "SET TABLE TB STATIC");
  WriteBytes(DbDir() + "/redo.log", Bytes{1});
  // The new data file cannot take the place of a directory in its way.
  fs::remove(DataFile("TB"));
  fs::create_directory(DataFile("TB"));
  // A failed save does not change the reply; the warning goes to the error reporter alone.
  EXPECT_EQ(Sql(1, "SAVE DATABASE"), Bytes{'1'});
  EXPECT_EQ(errors_.text(), "(RORAVIVE) Warning: Could not save database 'DB'\n");
  // The log has to stay while the table files are not completely written, because its changes may
  // be in no other file.
  EXPECT_TRUE(fs::exists(DbDir() + "/redo.log"));

  // Cleared so that the second warning is checked by itself. With the whole directory gone, the
  // outcome must be the same.
  errors_.clear();
  fs::remove_all(DbDir());
  EXPECT_EQ(Sql(1, "SAVE DATABASE"), Bytes{'1'});
  EXPECT_EQ(errors_.text(), "(RORAVIVE) Warning: Could not save database 'DB'\n");
}

}  // namespace
}  // namespace dbfiles_test
