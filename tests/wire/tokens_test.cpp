#include "sqlfront/wire/tokens.h"

#include <gtest/gtest.h>

#include <string>

TEST(TokenName, NamedAndUnnamedCodes) {
  struct Case {
    Token code;
    const char* name;
  } cases[] = {
      {'H', "<unknown token>"}, {'j', "<unknown token>"}, {0xA6, "<unknown token>"},
      {0xD6, "<unknown token>"}, {'-', "<unknown token>"}, {'b', "Fehlermeldung"},
      {'D', "DOT"}, {'a', "<identifier value>"}, {'d', "<integer value>"}, {'x', ";"},
      {0xE4, "INDICES"}, {'R', "="}, {'=', "SELECT EXISTS"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(REQ_TokenName(c.code)), c.name) << c.code;
}
