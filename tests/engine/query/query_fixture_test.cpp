// The fixture of the query tests (this file holds no tests of its own
// beyond the decoder's).
#include "tests/engine/query/query_fixture.h"

#include <algorithm>

#include "engine/store/row_store.h"

namespace query_test {

using namespace tamrin;

Response Decode(const Bytes& bytes) {
  Response r = test_support::DecodeResponse(bytes);
  if (r.status == '2' || r.status == '4') {
    EXPECT_TRUE(r.complete) << "response is not exactly one result set";
  }
  return r;
}

void QueryTest::SetUp() {
  EngineFixture::SetUp();
  Bytes connect = test_support::ConnectRequest("TELVANA");
  ASSERT_EQ(test_support::Send(1, connect), Bytes{'1'});
}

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
        StoreValue(p, static_cast<int16_t>(v.text.size()));
        std::copy_n(v.text.data(), v.text.size(), p + 2);
        break;
    }
  });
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

Bytes QueryTest::Request(const std::string& statement) {
  return test_support::ParsedRequest(statement + ";");
}

Bytes QueryTest::SqlBytes(const std::string& statement, int32_t conn_id) {
  Bytes request = Request(statement);
  return request.empty() ? Bytes{} : test_support::Send(conn_id, request);
}

Response QueryTest::Sql(const std::string& statement, int32_t conn_id) {
  return Decode(SqlBytes(statement, conn_id));
}

Response QueryTest::Raw(const Bytes& request, int32_t conn_id) {
  return Decode(test_support::Send(conn_id, request));
}

std::string QueryTest::TakeErrors() {
  return errors_->Take();
}

TABLEREC& QueryTest::MakeTelnr() {
  TABLEREC& t = AddTable("TELNR", {{"TELNR_ID", DBTK_CHARACTER, 8},
                                   {"NAME", DBTK_CHARACTER, 35},
                                   {"OFFICE", DBTK_CHARACTER, 25}});
  AddIndex(t, "XTELNR01", {"TELNR_ID"}, true);
  AddIndex(t, "XTELNR02", {"NAME"}, true);
  return t;
}

void QueryTest::OpenTransaction() {
  Conn().transaction_ts = Db().timestamp + 1;
}

TEST(QueryFixture, DecodesAResultSet) {
  Bytes bytes{'2'};
  auto add = [&](const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); };
  add(test_support::Le32(1));
  add(test_support::Le32(1));
  add(test_support::Le16(2));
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
