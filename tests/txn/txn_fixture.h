#pragma once
// A started engine with connection 1 bound to TELVANA, statements sent as
// SQL text (parsed into requests) or as hand-built requests, and access to
// the catalog records behind them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/store/catalog.h"
#include "engine/store/engine_state.h"
#include "sqlfront/parser/parser.h"
#include "sqlfront/wire/request_buffer.h"
#include "tests/support/engine_harness.h"

namespace txn_test {

using test_support::Bytes;
using test_support::ErrorMessage;
using test_support::Le16;
using test_support::RequestBuilder;
using test_support::Send;

inline const Bytes kOk{'1'};

// The request the parser makes of a statement (which ends in ';').
inline Bytes Parse(const std::string& sql) {
  DBquery_reset();
  std::vector<char> text(sql.begin(), sql.end());
  text.push_back('\0');
  std::string message;
  if (!SQL_Parse(text.data(), message)) {
    ADD_FAILURE() << sql << ": " << message;
    return {};
  }
  const GrowingBuffer& buffer = DBquery_buffer();
  return Bytes(buffer.data(), buffer.data() + buffer.length());
}

// A typed value of a client-built request: type code, int16 size, bytes.
inline Bytes Typed(uint8_t type, const Bytes& payload) {
  Bytes out{type};
  Bytes n = Le16(static_cast<int16_t>(payload.size()));
  out.insert(out.end(), n.begin(), n.end());
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}
inline Bytes TextPayload(const std::string& text) {
  Bytes out(text.begin(), text.end());
  out.push_back(0);
  return out;
}
template <typename T>
Bytes ValueBytes(const T& value) {
  Bytes out(sizeof value);
  std::memcpy(out.data(), &value, sizeof value);
  return out;
}

class TxnTest : public test_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_EQ(Connect(1), kOk);
  }

  Bytes Connect(int32_t id, const std::string& db = "TELVANA") {
    return Send(id, RequestBuilder('1').Text('a', db).bytes());
  }
  Bytes Sql(int32_t id, const std::string& sql) { return Send(id, Parse(sql)); }
  // A statement that must succeed with status '1'.
  void Run(int32_t id, const std::string& sql) {
    Bytes response = Sql(id, sql);
    ASSERT_EQ(response, kOk) << sql << ": " << ErrorMessage(response).value_or("?");
  }
  std::string ErrorOf(int32_t id, const std::string& sql) {
    return ErrorMessage(Sql(id, sql)).value_or("<no error response>");
  }

  tamrin::DBREC& Db() { return *tamrin::DB_Find("TELVANA"); }
  tamrin::TABLEREC& Table(const std::string& name) { return *tamrin::DB_FindTable(Db(), name); }
  tamrin::CONNREC& Conn(int32_t id) { return *tamrin::CONN_Find(id); }
  const uint8_t* Value(const std::string& table, int32_t row, const std::string& attribute) {
    tamrin::TABLEREC& t = Table(table);
    return tamrin::STORE_Data(t.store, row) + t.attributes.Find(attribute)->offset;
  }
};

}  // namespace txn_test
