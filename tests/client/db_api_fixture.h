#pragma once
// A started engine with the client library's state back at its start, the
// messages collected, one open handle on TELVANA and a table TAB(ID, NAME)
// holding the rows (1, 'abc') and (2, 'de  ').

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/db_api.h"
#include "client/db_client_state.h"
#include "engine/store/engine_state.h"
#include "tests/support/engine_harness.h"
#include "wire/request_buffer.h"

class DbApiTest : public test_support::EngineFixture {
 protected:
  // A command byte no request has: left in the request buffer by Mark(), it
  // shows that a call sent nothing.
  static constexpr int kNothingSent = 'z';

  void SetUp() override {
    EngineFixture::SetUp();
    dbsys_.emplace("DBSYS", std::nullopt);
    TheDbClient() = DbClientState{};
    DB_Messages_Collect();
    ASSERT_EQ(DBHANDLE_Init(handle_, "TELVANA"), 1) << DB_Messages_Text();
    Run("CREATE TABLE TAB (  ID INTEGER,  NAME CHARACTER(10))");
    Run("BEGIN");
    Run("INSERT INTO TAB (ID, NAME) VALUES (1, 'abc')");
    Run("INSERT INTO TAB (ID, NAME) VALUES (2, 'de  ')");
    Run("END");
  }

  void TearDown() override {
    handle_.reset();
    TheDbClient() = DbClientState{};
    dbsys_.reset();
    EngineFixture::TearDown();
  }

  DBCONNSLOT& slot() { return *handle_->connection; }

  // Runs a statement that must succeed, past the client API.
  void Run(const char* sql) {
    DBresultHandle res = DBexec(*slot().conn, sql);
    ASSERT_TRUE(res->status == DBresult::kDone || res->status == DBresult::kTuples)
        << std::string(sql).substr(0, 200) << ": " << DBresult_message(*res);
  }

  static void Mark() {
    DBquery_reset();
    DBquery_addcmd(kNothingSent);
  }
  static int Sent() { return DB_Last_Request_Command(); }

  // Whether the engine holds a transaction open for the handle's connection.
  bool EngineInTransaction() {
    tamrin::CONNREC* conn = tamrin::CONN_Find(slot().conn->conn_id);
    return conn && conn->transaction_ts != tamrin::kNoTimestamp;
  }

  static const std::string& Messages() { return DB_Messages_Text(); }

  DBHANDLEPtr handle_;
  std::optional<test_support::ScopedEnv> dbsys_;
};
