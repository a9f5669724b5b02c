// The fixture of the query tests (this file holds no tests of its own
// beyond the decoder's).
#include "tests/query/query_fixture.h"

#include <algorithm>

#include "engine/store/row_store.h"
#include "sqlfront/parser/parser.h"
#include "sqlfront/wire/request_buffer.h"

namespace query_test {

using namespace tamrin;

namespace {

// Advances by 4 even when fewer bytes are left, and then returns 0. With 7 bytes and at = 5 the
// result is 0 and at becomes 9, so a truncated response shows up in Decode's final position check.
int32_t ReadInt(const Bytes& b, size_t& at) {
  int32_t v = 0;
  if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
  at += 4;
  return v;
}

// Reads a 16-bit length and then that many bytes. A zero or negative length consumes just the two
// length bytes. A length beyond the end gives an empty payload but still moves the position, for
// the same reason as in ReadInt.
Bytes ReadPayload(const Bytes& b, size_t& at) {
  int16_t n = 0;
  if (at + 2 <= b.size()) std::memcpy(&n, b.data() + at, 2);
  at += 2;
  Bytes out;
  if (n > 0 && at + static_cast<size_t>(n) <= b.size())
    out.assign(b.begin() + at, b.begin() + at + n);
  at += static_cast<size_t>(n > 0 ? n : 0);
  return out;
}

}  // namespace

// The first byte selects the layout of the rest: an error text, a count, or columns followed by
// rows. For other status bytes only the status is filled in, and empty input gives a default
// Response.
Response Decode(const Bytes& bytes) {
  Response r;
  if (bytes.empty()) return r;
  r.status = bytes[0];
  size_t at = 1;
  switch (r.status) {
    case '0':
      if (auto message = test_support::ErrorMessage(bytes)) r.error = *message;
      break;
    case '3':
      r.count = ReadInt(bytes, at);
      break;
    case '2':
    case '4': {
      int32_t columns = ReadInt(bytes, at);
      int32_t rows = ReadInt(bytes, at);
      for (int32_t c = 0; c < columns; ++c) {
        Bytes name = ReadPayload(bytes, at);
        Column column;
        // The name arrives with a closing zero byte, which is dropped. An empty payload has no
        // such byte, and stepping back from its end would be invalid.
        column.name.assign(name.begin(), name.end() - (name.empty() ? 0 : 1));
        // The type is a single byte without a length in front, so it is read directly and at is
        // moved by hand.
        column.type = at < bytes.size() ? bytes[at] : 0;
        ++at;
        column.size = ReadInt(bytes, at);
        r.columns.push_back(column);
      }
      for (int32_t i = 0; i < rows; ++i) {
        std::vector<Bytes> cells;
        for (int32_t c = 0; c < columns; ++c) cells.push_back(ReadPayload(bytes, at));
        r.rows.push_back(cells);
      }
      // Unequal in both directions: leftover bytes leave at short of the size, and a truncated
      // response carries it beyond.
      EXPECT_EQ(at, bytes.size()) << "response has bytes beyond its result set";
      break;
    }
    default:
      break;
  }
  return r;
}

// Undoes the padding that Insert applies: "12" in a column of size 8 is stored as "12", five
// blanks and a zero byte, and comes back as "12". The zero byte has to go first, or the blank loop
// would stop at once. Blanks that belonged to the value are lost too.
std::string Response::Text(size_t row, size_t column) const {
  const Bytes& cell = rows.at(row).at(column);
  std::string text(cell.begin(), cell.end());
  if (!text.empty() && text.back() == '\0') text.pop_back();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Copies at most four bytes over a zero, so an empty cell reads as 0. Shorter cells are not
// sign-extended: on a little-endian host a two-byte -1 reads as 65535, which is why Short exists.
// A row or column out of range throws.
int32_t Response::Int(size_t row, size_t column) const {
  int32_t v = 0;
  const Bytes& cell = rows.at(row).at(column);
  std::memcpy(&v, cell.data(), std::min<size_t>(4, cell.size()));
  return v;
}

int16_t Response::Short(size_t row, size_t column) const {
  int16_t v = 0;
  const Bytes& cell = rows.at(row).at(column);
  std::memcpy(&v, cell.data(), std::min<size_t>(2, cell.size()));
  return v;
}

// Takes the bytes as a double without conversion, so it suits float cells only.
double Response::Real(size_t row, size_t column) const {
  double v = 0;
  const Bytes& cell = rows.at(row).at(column);
  std::memcpy(&v, cell.data(), std::min<size_t>(8, cell.size()));
  return v;
}

std::vector<std::string> Response::TextColumn(size_t column) const {
  std::vector<std::string> out;
  for (size_t i = 0; i < rows.size(); ++i) out.push_back(Text(i, column));
  return out;
}

std::vector<int32_t> Response::IntColumn(size_t column) const {
  std::vector<int32_t> out;
  for (size_t i = 0; i < rows.size(); ++i) out.push_back(Int(i, column));
  return out;
}

std::vector<std::string> Response::ColumnNames() const {
  std::vector<std::string> out;
  for (const Column& c : columns) out.push_back(c.name);
  return out;
}

// The base fixture comes first, as the request needs its engine. Connection 1 must be answered
// with the single byte '1' before a test sends statements on it.
void QueryTest::SetUp() {
  EngineFixture::SetUp();
  Bytes connect = test_support::RequestBuilder('1').Text('a', "TELVANA").bytes();
  ASSERT_EQ(test_support::Send(1, connect), Bytes{'1'});
}

// Writes a row straight into the store, without SQL. The values must follow the attribute order of
// the table; too few make values.at throw, and extra ones are ignored. Returns the row number.
int32_t QueryTest::Insert(TABLEREC& table, const std::vector<Val>& values) {
  int32_t row = STORE_NewRow(table.store, Db().timestamp);
  uint8_t* data = STORE_Data(table.store, row);
  size_t i = 0;
  table.attributes.ForEach([&](int32_t, const std::string&, const ATTRIBREC& a) {
    const Val& v = values.at(i++);
    uint8_t* p = data + a.offset;
    switch (a.type) {
      case DBTK_CHARACTER: {
        std::string text = v.text;
        // Pads or cuts the text to one less than the column size; the copy below adds the zero
        // byte that fills the last place.
        text.resize(static_cast<size_t>(a.size - 1), ' ');
        std::memcpy(p, text.c_str(), text.size() + 1);
        break;
      }
      case DBTK_SMALLINT:
        StoreValue(p, static_cast<int16_t>(v.integer));
        break;
      case DBTK_INTEGER:
        StoreValue(p, static_cast<int32_t>(v.integer));
        break;
      case DBTK_FLOAT:
        // A whole-number value may be given for a float column, but it must be converted first, as
        // the cell holds a double.
        StoreValue(p, v.kind == Val::Kind::Int ? static_cast<double>(v.integer) : v.real);
        break;
      case DBTK_DATE:
        StoreValue(p, v.date);
        break;
      case DBTK_TIME:
        StoreValue(p, v.time);
        break;
      case DBTK_TIMESTAMP:
        StoreValue(p, v.dati);
        break;
      case DBTK_BINARY:
        // The cell starts with its length in two bytes: "abc" stores 3 and then the three bytes
        // from p + 2.
        StoreValue(p, static_cast<int16_t>(v.text.size()));
        std::memcpy(p + 2, v.text.data(), v.text.size());
        break;
    }
  });
  // Indexing waits until the cells are filled, since keys come from them. If the unique index does
  // not take the row, it is grown instead, with the same timestamp + 1 that VisibleRows scans
  // with.
  if (!UNIQUE_AddRow(table.store, row)) UNIQUE_Grow(table.store, Db().timestamp + 1);
  ORDERED_AddRow(table, row);
  return row;
}

std::vector<int32_t> QueryTest::VisibleRows(const TABLEREC& table) const {
  std::vector<int32_t> rows;
  int32_t scan = STORE_Rewind(table.store);
  for (int32_t r; (r = STORE_NextRow(table.store, scan, Db().timestamp + 1)) != -1;)
    rows.push_back(r);
  return rows;
}

// The parser leaves the encoded request in a shared buffer, which is reset before parsing and
// copied out for sending. Pass the statement without its ';', which is added here. A parse failure
// is reported as a test failure and returns no bytes, which Decode turns into an empty Response.
Bytes QueryTest::SqlBytes(const std::string& statement, int32_t conn_id) {
  std::string text = statement + ";";
  // The parser needs a writable, zero-terminated text, because the lexer upper-cases words in
  // place.
  std::vector<char> writable(text.begin(), text.end());
  writable.push_back('\0');
  std::string message;
  DBquery_reset();
  if (!SQL_Parse(writable.data(), message)) {
    ADD_FAILURE() << "parse failed: " << message << " for " << statement;
    return {};
  }
  const GrowingBuffer& b = DBquery_buffer();
  Bytes request(b.data(), b.data() + b.length());
  return test_support::Send(conn_id, request);
}

Response QueryTest::Sql(const std::string& statement, int32_t conn_id) {
  return Decode(SqlBytes(statement, conn_id));
}

Response QueryTest::Raw(const Bytes& request, int32_t conn_id) {
  return Decode(test_support::Send(conn_id, request));
}

// Clears what it returns, so the next call sees only errors logged since this one.
std::string QueryTest::TakeErrors() {
  std::string text = errors_->text();
  errors_->clear();
  return text;
}

TABLEREC& QueryTest::MakeTelnr() {
  TABLEREC& t = AddTable("TELNR", {{"TELNR_ID", DBTK_CHARACTER, 8},
                                   {"NAME", DBTK_CHARACTER, 35},
                                   {"OFFICE", DBTK_CHARACTER, 25}});
  AddIndex(t, "XTELNR01", {"TELNR_ID"}, true);
  AddIndex(t, "XTELNR02", {"NAME"}, true);
  return t;
}

// Sets the stamp directly on the connection; no statement is sent.
void QueryTest::OpenTransaction() {
  Conn().transaction_ts = Db().timestamp + 1;
}

TEST(QueryFixture, DecodesAResultSet) {
  Bytes bytes{'2'};
  auto add = [&](const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); };
  add(test_support::Le32(1));
  add(test_support::Le32(1));
  add(test_support::Le16(2));
  // Name and type byte go in together: "X" with its zero byte is the payload of length 2, and '2'
  // is the type that follows it.
  add({'X', 0, '2'});
  add(test_support::Le32(4));
  add(test_support::Le16(4));
  add(test_support::Le32(42));
  Response r = Decode(bytes);
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.columns[0].name, "X");
  EXPECT_EQ(r.Int(0, 0), 42);
}

}  // namespace query_test
