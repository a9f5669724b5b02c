/*
 * Answers questions about one-byte codes: a token's display name, whether it is a column type, and
 * how many bytes a value of that type occupies. Names come from a constant table indexed by the
 * code itself; the type questions are settled by comparing codes.
 */
#include "wire/tokens.h"

#include <array>

namespace {

constexpr std::array<const char*, 256> MakeNames() {
  // Value-initialised, so a code given no name below stays null, which REQ_TokenName tests for.
  std::array<const char*, 256> n{};
  n['0'] = "CHARACTER";
  n['1'] = "SMALLINT";
  n['2'] = "INTEGER";
  n['3'] = "FLOAT";
  n['4'] = "DATE";
  n['5'] = "TIME";
  n['6'] = "TIMESTAMP";
  n['a'] = "<identifier value>";
  n['b'] = "Fehlermeldung";
  n['c'] = "<smallint value>";
  n['d'] = "<integer value>";
  n['e'] = "<float value>";
  n['f'] = "<string value>";
  n['h'] = "<result value>";
  n['i'] = "<bool value>";
  n['k'] = "CREATE DATABASE";
  n['l'] = "CREATE TABLE";
  n['m'] = "CREATE INDEX";
  n['n'] = "CREATE UNIQUE INDEX";
  n['o'] = "DROP DATABASE";
  n['p'] = "DROP TABLE";
  n['q'] = "DROP INDEX";
  n['r'] = "INSERT INTO";
  n['s'] = "UPDATE";
  n['t'] = "DELETE FROM";
  n['u'] = "SELECT";
  n['$'] = "DECLARE";
  // Codes above 0x7F are indexed by number, since a char literal could be negative where char is
  // signed.
  n[0xA7] = "FETCH";
  n['&'] = "CLOSE";
  n[')'] = "BEGIN";
  n['/'] = "COMMIT";
  n['('] = "ABORT";
  n['8'] = "SHOW";
  n['{'] = "SAVE";
  n['U'] = "SET";
  n['J'] = "MAX";
  n['v'] = "FROM";
  n['w'] = "WHERE";
  n['['] = "ASC";
  n[']'] = "DESC";
  n['7'] = "DISTINCT";
  n['C'] = "COUNT";
  n['I'] = "MIN";
  n['X'] = "VALUES";
  n['Z'] = "CURSOR";
  n['!'] = "FOR";
  n['%'] = "ALL";
  n['?'] = "TABLE";
  n[0xFC] = "TABLES";
  n['9'] = "INDEX";
  n[0xE4] = "INDICES";
  n['}'] = "DATABASE";
  n[0xF6] = "DATABASES";
  n[0xDF] = "STATIC";
  n[0xC4] = "SECURE";
  n['F'] = "NULL";
  n['y'] = "AND";
  n['z'] = "OR";
  n['T'] = "NOT";
  n['M'] = "IN";
  n['Y'] = "BETWEEN";
  n['V'] = "LIKE";
  n['L'] = "EXISTS";
  n['='] = "SELECT EXISTS";
  n['N'] = "<";
  n['O'] = ">";
  n['P'] = "<=";
  n['Q'] = ">=";
  n['R'] = "=";
  n['S'] = "<>";
  n['A'] = "(";
  n['B'] = ")";
  n['D'] = "DOT";
  n['E'] = "COMMA";
  n['W'] = "*";
  n['x'] = ";";
  return n;
}

constexpr std::array<const char*, 256> kNames = MakeNames();

}  // namespace

const char* REQ_TokenName(Token code) {
  const char* name = kNames[code];
  return name ? name : "<unknown token>";
}

bool IsTypeCode(Token code) {
  // BINARY is 0xA6, outside the contiguous run '0' to '6', so it needs its own test.
  return (code >= '0' && code <= '6') || code == DBTK_BINARY;
}

int TypeStoredSize(Token type, int declared_size) {
  // The declared size counts only for CHARACTER and BINARY: a declared 10 gives 11 and 12.
  switch (type) {
    case DBTK_CHARACTER:
      return declared_size + 1;
    case DBTK_SMALLINT:
      return 2;
    case DBTK_INTEGER:
      return 4;
    case DBTK_FLOAT:
      return 8;
    case DBTK_DATE:
      return 4;
    case DBTK_TIME:
      return 3;
    case DBTK_TIMESTAMP:
      // Equals sizeof(DBDATI): 4 date bytes, 3 time bytes, 1 padding byte and 4 bytes of
      // microseconds.
      return 12;
    case DBTK_BINARY:
      return declared_size + 2;
    default:
      return -1;
  }
}
