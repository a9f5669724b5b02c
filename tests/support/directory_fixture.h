#pragma once
// A started engine holding the phone book's schema, with the client
// library back at its start, its messages collected and an application
// state whose directory handle is open on TELVANA: what the program has
// right before it loads its data group file.

#include <gtest/gtest.h>

#include <string>

#include "app/app_state.h"
#include "sqlfront/transport/result.h"
#include "tables/passwd_record.h"
#include "tables/telnr_record.h"
#include "tests/support/engine_harness.h"

namespace test_support {

// A text without its trailing blanks: the engine gives CHARACTER values
// padded to their size.
std::string Trimmed(const char* text);

class DirectoryFixture : public EngineFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  DBHANDLE& handle() { return *app_.directory; }

  // Runs SQL on the directory's connection past the client API.
  DBresultHandle Sql(const char* sql);
  // The first column of every row of a query, in the answer's order,
  // without trailing blanks.
  std::vector<std::string> Column(const char* sql);
  // The result row limit the connection has now.
  int32_t RowLimit();

  // Every PASSWD row through the module, by Subnummer (the engine's order
  // is its own).
  std::vector<PASSWDREC> PasswdRows();

  // Inserts an entry through the module; the record is returned with its
  // new identifier.
  TELNRREC AddEntry(const std::string& name, const std::string& privat = "",
                    const std::string& comment = "");

  AppState app_;
  std::optional<ScopedEnv> dbsys_;
};

}  // namespace test_support
