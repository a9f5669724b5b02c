#pragma once
// A started engine with connection 1 bound to TELVANA, statements sent as
// SQL text (parsed into requests) or as hand-built requests, access to the
// catalog records behind them, and the pictures of their row stores.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/store/catalog.h"
#include "engine/store/engine_state.h"
#include "tests/support/engine_harness.h"
#include "tests/support/store_snapshot.h"

namespace txn_test {

using test_support::Bytes;
using test_support::ErrorMessage;
using test_support::FreeChain;
using test_support::IndexProblems;
using test_support::Le16;
using test_support::ParsedRequest;
using test_support::RequestBuilder;
using test_support::Send;
using test_support::SnapshotTable;
using test_support::VisibleRows;

inline const Bytes kOk{'1'};

// The answer of a statement that counted n rows.
inline Bytes CountAnswer(int32_t n) {
  Bytes out{'3'};
  Bytes v = test_support::Le32(n);
  out.insert(out.end(), v.begin(), v.end());
  return out;
}
inline const Bytes kOneRow = CountAnswer(1);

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
    return Send(id, test_support::ConnectRequest(db));
  }
  Bytes Sql(int32_t id, const std::string& sql) { return Send(id, ParsedRequest(sql)); }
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
