/*
 * Gives tests a started engine with an open directory and short ways to query it. SetUp builds on
 * the base fixture: environment, client library state, application state, then the directory
 * handle. TearDown drops the handle first. Sql runs statements on the handle's own connection and
 * Column and RowLimit read answers through it, while PasswdRows and AddEntry go through the table
 * modules.
 */
#include "tests/support/directory_fixture.h"

#include <algorithm>

#include "app/startup_schema.h"
#include "client/db_client_state.h"
#include "client/db_messages.h"
#include "client/random.h"
#include "client/value_strings.h"
#include "tables/passwd_module.h"
#include "tables/telnr_module.h"

namespace test_support {

std::string Trimmed(const char* text) {
  std::string s(text);
  // A text of blanks only gives npos, and npos + 1 wraps to 0, so all of it is erased; "Ab  "
  // finds index 1 and is cut from 2.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

void DirectoryFixture::SetUp() {
  EngineFixture::SetUp();
  dbsys_.emplace("DBSYS", std::nullopt);
  TheDbClient() = DbClientState{};
  ValueStringPool& pool = TheValueStringPool();
  pool.hold_count = 0;
  pool.pooled.clear();
  app_ = AppState{};
  Startup_OpenDirectory(app_);
  // Messages of the start-up are dropped, so a test sees just those that come after it.
  errors_->clear();
}

void DirectoryFixture::TearDown() {
  // The handle goes while the client state and the engine it was opened on are still there.
  app_.directory.reset();
  TheDbClient() = DbClientState{};
  dbsys_.reset();
  EngineFixture::TearDown();
}

DBresultHandle DirectoryFixture::Sql(const char* sql) {
  return DBexec(*handle().connection->conn, sql);
}

std::vector<std::string> DirectoryFixture::Column(const char* sql) {
  DBresultHandle res = Sql(sql);
  EXPECT_EQ(res->status, DBresult::kTuples) << sql << ": " << res->message;
  std::vector<std::string> values;
  for (int32_t row = 0; row < DBresult_ntuples(*res); ++row)
    values.push_back(Trimmed(DBresult_getvalue(*res, row, 0)));
  return values;
}

int32_t DirectoryFixture::RowLimit() {
  std::vector<std::string> limit = Column("MAX");
  return limit.size() == 1 ? std::stoi(limit[0]) : -1;
}

std::vector<PASSWDREC> DirectoryFixture::PasswdRows() {
  PASSWDREC record{};
  PASSWD_Init(record);
  EXPECT_EQ(PASSWD_Select_All(record, handle()), 1) << DB_Messages_Text();
  std::vector<PASSWDREC> rows;
  while (PASSWD_Fetch_All(record)) rows.push_back(record);
  std::sort(rows.begin(), rows.end(),
            [](const PASSWDREC& a, const PASSWDREC& b) { return a.Subnummer < b.Subnummer; });
  return rows;
}

TELNRREC DirectoryFixture::AddEntry(const std::string& name, const std::string& privat,
                                    const std::string& comment) {
  TELNRREC record{};
  TELNR_Init(record);
  SetField(record.Name, name);
  SetField(record.Private, privat);
  SetField(record.Comment, comment);
  EXPECT_EQ(TELNR_Insert(record, handle()), 1) << name;
  return record;
}

}  // namespace test_support
