// Every catalog statement first needs a connection bound to a database.
#include <string>

#include "tests/support/ddl_fixture.h"

namespace ddl_test {
namespace {

using ConnectionChecksTest = DdlTest;

// Seven catalog statements are sent twice, once on id 9, which has no connection record, and once
// on id 2, connected with an empty database name. The refusal must carry the statement's own
// prefix and tell the two causes apart.
TEST_F(ConnectionChecksTest, UnknownAndUnboundConnectionsAreRefused) {
  ASSERT_EQ(test_support::Send(2, test_support::ConnectRequest("")), Bytes{'1'});
  struct Case {
    const char* statement;
    const char* prefix;
  } cases[] = {
      {"CREATE TABLE TB (AA INTEGER)", "(CREATE TABLE)"},
      {"DROP TABLE TB", "(DROP TABLE)"},
      {"SET TABLE TB STATIC", "(SET TABLE)"},
      {"SET TABLE TB SECURE", "(SET TABLE SECURE)"},
      {"CREATE INDEX IX ON TB (AA)", "(CREATE INDEX)"},
      {"CREATE UNIQUE INDEX IX ON TB (AA)", "(CREATE INDEX)"},
      {"DROP INDEX IX", "(DROP INDEX)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SqlError(c.statement, 9), std::string(c.prefix) + " Conn_Id 9 not found\n");
    EXPECT_EQ(SqlError(c.statement, 2),
              std::string(c.prefix) + " No database selected for Conn_Id 2\n");
  }
  // None of the fourteen refusals may have left a definition file behind.
  EXPECT_EQ(DefinitionFile(), "<missing>");
}

}  // namespace
}  // namespace ddl_test
