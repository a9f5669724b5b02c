// The fixture of the catalog statement tests (no tests of its own beyond
// the decoder's).
#include "tests/ddl/ddl_fixture.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/store/row_store.h"
#include "sqlfront/parser/parser.h"
#include "sqlfront/wire/request_buffer.h"
#include "sqlfront/wire/values.h"

namespace ddl_test {

using namespace tamrin;

// Describes the tables that CreatePhoneBookSchema creates, so the two have to change together. A
// CHARACTER(35) column reads [NAME,0,35,0], with its width after the type code, while the SMALLINT
// and TIMESTAMP columns have no width. The unique indexes follow the columns of their table.
const std::string kTelvanaDefinition =
    "TELNR(0);[TELNR_ID,0,8,0][NAME,0,35,0][PRIVATE,0,25,0][OFFICE,0,25,0][HANDY,0,25,0]"
    "[EMAIL,0,80,0][COMMENT,0,80,0];;XTELNR01(TELNR_ID)XTELNR02(NAME);"
    "PASSWD(0);[PASSWD_ID,0,8,0][PASSWORD,0,35,0][SUBNUMMER,1,0][AT,6,0];;"
    "XPASSWD01(PASSWD_ID)XPASSWD02(SUBNUMMER);";

namespace {

// A reader that fails the answer on any byte missing.
class Reader {
 public:
  // Keeps a reference, so the bytes must outlive the reader. Reading starts at offset 1, behind
  // the kind byte that DecodeShow checks itself.
  explicit Reader(const Bytes& b) : b_(b) {}
  bool Int(int32_t& v) { return Take(4, &v); }
  bool Byte(uint8_t& v) { return Take(1, &v); }
  // The 16-bit length counts the terminating zero, so "AB" arrives as 3, 'A', 'B', 0. A length
  // below 1, one that runs past the end, or a last byte other than zero is refused.
  bool Text(std::string& text) {
    int16_t n = 0;
    if (!Take(2, &n) || n < 1 || at_ + static_cast<size_t>(n) > b_.size()) return false;
    if (b_[at_ + static_cast<size_t>(n) - 1] != 0) return false;
    text.assign(b_.begin() + static_cast<long>(at_), b_.begin() + static_cast<long>(at_) + n - 1);
    at_ += static_cast<size_t>(n);
    return true;
  }
  bool AtEnd() const { return at_ == b_.size(); }

 private:
  // Uses memcpy because the values follow each other without alignment. The position moves only
  // when all n bytes are there.
  bool Take(size_t n, void* out) {
    if (at_ + n > b_.size()) return false;
    std::memcpy(out, b_.data() + at_, n);
    at_ += n;
    return true;
  }
  const Bytes& b_;
  size_t at_ = 1;
};

}  // namespace

// The answer holds both counts, then the column descriptions, then the cells row by row. Each
// early return comes before ok is set, so a broken answer may carry some columns or rows and
// callers must look at ok first.
ShowAnswer DecodeShow(const Bytes& response) {
  ShowAnswer answer;
  if (response.empty() || response[0] != '2') return answer;
  Reader in(response);
  int32_t columns = 0, rows = 0;
  if (!in.Int(columns) || !in.Int(rows)) return answer;
  for (int32_t c = 0; c < columns; ++c) {
    ShowColumn column;
    if (!in.Text(column.name) || !in.Byte(column.type) || !in.Int(column.size)) return answer;
    answer.columns.push_back(column);
  }
  for (int32_t r = 0; r < rows; ++r) {
    std::vector<std::string> row(static_cast<size_t>(columns));
    for (std::string& cell : row)
      if (!in.Text(cell)) return answer;
    answer.rows.push_back(row);
  }
  // Surplus bytes after the last row make the answer invalid as well.
  answer.ok = in.AtEnd();
  return answer;
}

void DdlTest::SetUp() {
  EngineFixture::SetUp();
  ASSERT_EQ(test_support::Send(1, RequestBuilder('1').Text('a', "TELVANA").bytes()), Bytes{'1'});
}

void DdlTest::TearDown() {
  // Ends the TAMRIN_PATH override before the base class undoes its own setup, in the reverse order
  // of setting up.
  broken_path_.reset();
  EngineFixture::TearDown();
}

Bytes DdlTest::Request(const std::string& statement) {
  std::string text = statement + ";";
  // The parser takes a writable, zero-terminated text, so it gets a copy.
  std::vector<char> writable(text.begin(), text.end());
  writable.push_back('\0');
  std::string message;
  // SQL_Parse builds the request in a shared buffer, so it is emptied first and the result is
  // copied out before another statement can overwrite it.
  DBquery_reset();
  if (!SQL_Parse(writable.data(), message)) {
    ADD_FAILURE() << "parse failed: " << message << " for " << statement;
    return {};
  }
  const GrowingBuffer& b = DBquery_buffer();
  return Bytes(b.data(), b.data() + b.length());
}

Bytes DdlTest::Sql(const std::string& statement, int32_t conn_id) {
  Bytes request = Request(statement);
  // A statement that did not parse has already failed the test and is not sent.
  return request.empty() ? Bytes{} : test_support::Send(conn_id, request);
}

namespace {
// Yields a readable text in every case, so a comparison with an expected error shows what came
// instead: an answer of '1' reads "<answer: 1>".
std::string ErrorOf(const Bytes& answer) {
  if (auto message = test_support::ErrorMessage(answer)) return *message;
  return answer.empty() ? "<no answer>" : "<answer: " + std::string(1, char(answer[0])) + ">";
}
}  // namespace

std::string DdlTest::SqlError(const std::string& statement, int32_t conn_id) {
  return ErrorOf(Sql(statement, conn_id));
}

// Bypasses the parser, so a test can send bytes that no statement would produce.
std::string DdlTest::RawError(const Bytes& request, int32_t conn_id) {
  return ErrorOf(test_support::Send(conn_id, request));
}

std::string DdlTest::DefinitionFile() const {
  std::ifstream in(EngineDir() + "/TELVANA.def", std::ios::binary);
  // Keeps a file that cannot be opened apart from an empty one.
  if (!in) return "<missing>";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string DdlTest::TakeErrors() {
  std::string text = errors_->text();
  errors_->clear();
  return text;
}

// If a statement fails, SqlError runs it a second time just to get the message. The assertion
// leaves only this function, so a caller that must stop has to check for the failure itself.
void DdlTest::CreatePhoneBookSchema() {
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
  int32_t row = STORE_NewRow(table.store, insert_ts);
  // Writes only the first four bytes of the row's data, so this suits tables whose first column is
  // a 32-bit integer.
  StoreValue(STORE_Data(table.store, row), first_value);
  return row;
}

void DdlTest::BreakEngineDirectory() {
  const std::string blocker = TmpPath() + "/blocker";
  // The temporary stream closes at the end of this statement, so the file exists before the path
  // points to it. Nothing can be created beneath a regular file, so writes there fail until
  // TearDown.
  std::ofstream(blocker) << "a file where a directory would have to be";
  broken_path_.emplace("TAMRIN_PATH", blocker);
}

TEST(DdlFixture, DecodesAShowAnswerAndRefusesATruncatedOne) {
  Bytes bytes{'2'};
  auto add = [&](const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); };
  add(test_support::Le32(1));
  add(test_support::Le32(1));
  add(test_support::Le16(3));
  add({'A', 'B', 0, '0'});
  add(test_support::Le32(32));
  add(test_support::Le16(3));
  add({'X', 'Y', 0});
  ShowAnswer a = DecodeShow(bytes);
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.columns, (std::vector<ShowColumn>{{"AB", '0', 32}}));
  EXPECT_EQ(a.rows, (std::vector<std::vector<std::string>>{{"XY"}}));
  // Removes the zero that ends "XY". The cell still announces 3 bytes with only 2 left, so
  // decoding must fail.
  bytes.pop_back();
  EXPECT_FALSE(DecodeShow(bytes).ok);
}

}  // namespace ddl_test
