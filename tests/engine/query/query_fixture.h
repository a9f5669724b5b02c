#pragma once
// The query tests' fixture: the engine started with database TELVANA and
// connection 1 bound to it; tables built through the catalog and rows put
// into their stores directly (as committed rows); statements parsed from
// SQL and sent through the engine's entry; responses decoded.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/catalog.h"
#include "engine/store/engine_state.h"
#include "tests/support/catalog_builder.h"
#include "tests/support/engine_harness.h"
#include "tests/support/response_decoder.h"
#include "wire/values.h"

namespace query_test {

using test_support::Bytes;

// One value of a row, by the attribute's type.
struct Val {
  enum class Kind { Text, Int, Real, Date, Time, Dati, Binary } kind;
  std::string text;
  int64_t integer = 0;
  double real = 0;
  DBDATE date{};
  DBTIME time{};
  DBDATI dati{};

  Val(const char* t) : kind(Kind::Text), text(t) {}
  Val(const std::string& t) : kind(Kind::Text), text(t) {}
  Val(int v) : kind(Kind::Int), integer(v) {}
  Val(double v) : kind(Kind::Real), real(v) {}
  Val(DBDATE v) : kind(Kind::Date), date(v) {}
  Val(DBTIME v) : kind(Kind::Time), time(v) {}
  Val(DBDATI v) : kind(Kind::Dati), dati(v) {}
  static Val Binary(const std::string& bytes) {
    Val v("");
    v.kind = Kind::Binary;
    v.text = bytes;
    return v;
  }
};

using Response = test_support::DecodedResponse;

// Decodes a response; a result set must be exactly one.
Response Decode(const Bytes& bytes);

class QueryTest : public test_support::EngineFixture {
 protected:
  void SetUp() override;

  tamrin::DBREC& Db() const { return *tamrin::Engine().databases[0]; }
  tamrin::CONNREC& Conn() const { return *tamrin::CONN_Find(1); }

  tamrin::TABLEREC& AddTable(const std::string& name,
                             std::initializer_list<test_support::AttribSpec> attributes) {
    return test_support::AddTable(Db(), name, attributes);
  }
  void AddIndex(tamrin::TABLEREC& table, const std::string& name,
                std::initializer_list<const char*> attributes, bool unique) {
    test_support::AddIndex(Db(), table, name, attributes, unique);
  }

  // A committed row with the values in attribute order; CHARACTER values
  // are padded with blanks as INSERT stores them. Returns its row number.
  int32_t Insert(tamrin::TABLEREC& table, const std::vector<Val>& values);

  // Rows of the store in the order a scan yields them (the walk order).
  std::vector<int32_t> VisibleRows(const tamrin::TABLEREC& table) const;

  // The request of the statement (";" appended), parsed.
  Bytes Request(const std::string& statement);
  // Parses the statement, sends it on connection 1, decodes the answer.
  Response Sql(const std::string& statement, int32_t conn_id = 1);
  Bytes SqlBytes(const std::string& statement, int32_t conn_id = 1);
  // Sends raw request bytes.
  Response Raw(const Bytes& request, int32_t conn_id = 1);

  // The engine's messages so far (and forgets them).
  std::string TakeErrors();

  // A phone book table: TELNR(TELNR_ID CHARACTER(8), NAME CHARACTER(35),
  // OFFICE CHARACTER(25)) with unique indexes on TELNR_ID and NAME.
  tamrin::TABLEREC& MakeTelnr();
  // Opens a transaction on connection 1 directly (as BEGIN does).
  void OpenTransaction();
};

}  // namespace query_test
