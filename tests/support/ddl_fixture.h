#pragma once
// The catalog statement tests' fixture: the engine started with database
// TELVANA and connection 1 bound to it; statements parsed from SQL or built
// byte by byte, sent through the engine's entry; SHOW answers decoded.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/catalog.h"
#include "engine/store/engine_state.h"
#include "tests/support/engine_harness.h"
#include "tests/support/response_decoder.h"

namespace ddl_test {

using test_support::Bytes;
using test_support::RequestBuilder;

// A decoded SHOW answer (every cell is CHARACTER).
using ShowColumn = test_support::ResultColumn;
struct ShowAnswer {
  bool ok = false;  // a complete '2' response
  std::vector<ShowColumn> columns;
  std::vector<std::vector<std::string>> rows;
};
ShowAnswer DecodeShow(const Bytes& response);

class DdlTest : public test_support::EngineFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  tamrin::DBREC& Db() const { return *tamrin::Engine().databases[0]; }
  tamrin::TABLEREC* Table(const std::string& name) const { return Db().tables.Find(name); }

  // The request of the statement (";" appended), parsed.
  Bytes Request(const std::string& statement);
  // Parses the statement and sends it on the connection.
  Bytes Sql(const std::string& statement, int32_t conn_id = 1);
  // The error message of the statement's answer; "<answer: X>" for an
  // answer with status X that is not an error.
  std::string SqlError(const std::string& statement, int32_t conn_id = 1);
  std::string RawError(const Bytes& request, int32_t conn_id = 1);

  // The definition file of TELVANA; "<missing>" when there is none.
  std::string DefinitionFile() const;
  // The engine's messages so far (and forgets them).
  std::string TakeErrors();

  // The phone book's two tables and four unique indexes, through SQL.
  void CreatePhoneBookSchema();
  // A row inserted at the timestamp, its first four bytes holding the value
  // (the tests' tables start with an INTEGER); indexes are left alone.
  int32_t AddRow(tamrin::TABLEREC& table, int32_t first_value, int32_t insert_ts = 0);
  // Points TAMRIN_PATH at a place where no engine directory can be made,
  // so that the definition file cannot be written.
  void BreakEngineDirectory();

 private:
  std::optional<test_support::ScopedEnv> broken_path_;
};

}  // namespace ddl_test
