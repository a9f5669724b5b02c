/*
 * Runs tables of codes through REQ_TokenName, TypeStoredSize and IsTypeCode. Codes without a name
 * must give "<unknown token>", and a code that is no type must give the size -1.
 */
#include "wire/tokens.h"

#include <gtest/gtest.h>

#include <string>

TEST(TokenName, NamedAndUnnamedCodes) {
  struct Case {
    Token code;
    const char* name;
  } cases[] = {
      {'H', "<unknown token>"},
      {'j', "<unknown token>"},
      {0xA6, "<unknown token>"},
      {0xD6, "<unknown token>"},
      {'-', "<unknown token>"},
      {'b', "Fehlermeldung"},
      {'D', "DOT"},
      {'a', "<identifier value>"},
      {'d', "<integer value>"},
      {'x', ";"},
      {0xE4, "INDICES"},
      {'R', "="},
      {'=', "SELECT EXISTS"},
  };
  // Made a std::string so that the characters are compared, not two pointers.
  for (const Case& c : cases) EXPECT_EQ(std::string(REQ_TokenName(c.code)), c.name) << c.code;
}

TEST(TokenName, CodesAboveSevenBitAndUnusedBytes) {
  struct Case {
    Token code;
    const char* name;
  } cases[] = {
      {0xA7, "FETCH"},          {0xC4, "SECURE"},          {0xDF, "STATIC"},
      {0xF6, "DATABASES"},      {0xFC, "TABLES"},          {0xE4, "INDICES"},
      {'g', "<unknown token>"}, {0x00, "<unknown token>"}, {0xFF, "<unknown token>"},
      {'e', "<float value>"},   {'f', "<string value>"},   {'J', "MAX"},
  };
  // Shown as a number, since codes such as 0x00 have no readable character.
  for (const Case& c : cases) EXPECT_EQ(std::string(REQ_TokenName(c.code)), c.name) << int(c.code);
}

TEST(TypeCodes, StoredSizes) {
  // CHARACTER needs one byte more than declared (8 gives 9) and BINARY two more (10 gives 12); the
  // other types are asked with 0.
  struct Case {
    Token type;
    int declared;
    int stored;
  } cases[] = {
      {DBTK_CHARACTER, 8, 9}, {DBTK_BINARY, 10, 12},   {DBTK_SMALLINT, 0, 2},
      {DBTK_INTEGER, 0, 4},   {DBTK_FLOAT, 0, 8},      {DBTK_DATE, 0, 4},
      {DBTK_TIME, 0, 3},      {DBTK_TIMESTAMP, 0, 12}, {'a', 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypeStoredSize(c.type, c.declared), c.stored) << int(c.type);
    // The expected size serves both checks: -1 also means that IsTypeCode must say no.
    EXPECT_EQ(IsTypeCode(c.type), c.stored != -1) << int(c.type);
  }
}
