// The fixture of the catalog statement tests.
#include "tests/support/ddl_fixture.h"

#include <filesystem>
#include <fstream>

#include "engine/store/row_store.h"
#include "tests/support/file_contents.h"
#include "wire/values.h"

namespace ddl_test {

using namespace tamrin;

// Rows are filled in even when ok ends up false, so a test should check ok before it relies on
// them. ok needs status '2', a complete response and a closing NUL in each cell.
ShowAnswer DecodeShow(const Bytes& response) {
  test_support::DecodedResponse decoded = test_support::DecodeResponse(response);
  ShowAnswer answer;
  answer.columns = decoded.columns;
  answer.ok = decoded.status == '2' && decoded.complete;
  for (const std::vector<Bytes>& cells : decoded.rows) {
    std::vector<std::string> row;
    for (const Bytes& cell : cells) {
      // Every cell is a text with its NUL.
      if (cell.empty() || cell.back() != 0) answer.ok = false;
      // The closing NUL is dropped; an empty cell has no last byte to leave out.
      row.emplace_back(cell.begin(), cell.end() - (cell.empty() ? 0 : 1));
    }
    answer.rows.push_back(row);
  }
  return answer;
}

void DdlTest::SetUp() {
  EngineFixture::SetUp();
  // The remaining statements rely on connection 1 being bound to the database. Success is exactly
  // one byte, '1'.
  ASSERT_EQ(test_support::Send(1, test_support::ConnectRequest("TELVANA")), Bytes{'1'});
}

void DdlTest::TearDown() {
  // The TAMRIN_PATH override goes before the base fixture's teardown, so it is no longer held
  // while that runs.
  broken_path_.reset();
  EngineFixture::TearDown();
}

Bytes DdlTest::Request(const std::string& statement) {
  return test_support::ParsedRequest(statement + ";");
}

Bytes DdlTest::Sql(const std::string& statement, int32_t conn_id) {
  Bytes request = Request(statement);
  // An empty request is not sent; the empty answer then reads "<no answer>" in SqlError.
  return request.empty() ? Bytes{} : test_support::Send(conn_id, request);
}

namespace {
// An answer that is not an error becomes a text too, such as "<answer: 1>", so a test expecting a
// message fails with a readable comparison.
std::string ErrorOf(const Bytes& answer) {
  if (auto message = test_support::ErrorMessage(answer)) return *message;
  return answer.empty() ? "<no answer>" : "<answer: " + std::string(1, char(answer[0])) + ">";
}
}  // namespace

std::string DdlTest::SqlError(const std::string& statement, int32_t conn_id) {
  return ErrorOf(Sql(statement, conn_id));
}

std::string DdlTest::RawError(const Bytes& request, int32_t conn_id) {
  return ErrorOf(test_support::Send(conn_id, request));
}

std::string DdlTest::DefinitionFile() const {
  const std::string path = EngineDir() + "/TELVANA.def";
  if (!std::filesystem::exists(path)) return "<missing>";
  return test_support::ReadFileText(path);
}

std::string DdlTest::TakeErrors() {
  return errors_->Take();
}

void DdlTest::CreatePhoneBookSchema() {
  // Each table comes before its indexes. A failed ASSERT leaves only this function, not the
  // calling test, and the message then runs the statement a second time to get the error text.
  for (const char* statement :
       {"CREATE TABLE TELNR (TELNR_ID CHARACTER(8), NAME CHARACTER(35), PRIVATE CHARACTER(25), "
        "OFFICE CHARACTER(25), HANDY CHARACTER(25), EMAIL CHARACTER(80), COMMENT CHARACTER(80))",
        "CREATE UNIQUE INDEX XTELNR01 ON TELNR (TELNR_ID)",
        "CREATE UNIQUE INDEX XTELNR02 ON TELNR (NAME)",
        "CREATE TABLE PASSWD (PASSWD_ID CHARACTER(8), PASSWORD CHARACTER(35), SUBNUMMER SMALLINT, "
        "AT TIMESTAMP)",
        "CREATE UNIQUE INDEX XPASSWD01 ON PASSWD (PASSWD_ID)",
        "CREATE UNIQUE INDEX XPASSWD02 ON PASSWD (SUBNUMMER)"})
    ASSERT_EQ(Sql(statement), Bytes{'1'}) << statement << ": " << SqlError(statement);
}

int32_t DdlTest::AddRow(TABLEREC& table, int32_t first_value, int32_t insert_ts) {
  // The row goes straight into the store without a request, and only the first four bytes of its
  // data are written here.
  int32_t row = STORE_NewRow(table.store, insert_ts);
  StoreValue(STORE_Data(table.store, row), first_value);
  return row;
}

void DdlTest::BreakEngineDirectory() {
  // The path names a regular file, so no directory can be created below it, whatever rights the
  // tests run with. The temporary stream closes at the end of its statement, before the variable
  // is set.
  const std::string blocker = TmpPath() + "/blocker";
  std::ofstream(blocker) << "a file where a directory would have to be";
  broken_path_.emplace("TAMRIN_PATH", blocker);
}

}  // namespace ddl_test
