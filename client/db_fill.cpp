#include "client/db_fill.h"

#include <cctype>
#include <charconv>
#include <cstring>

#include "client/db_messages.h"

namespace {

// The text of row 0, column 0 of a result with exactly one row; none (after
// the message for more rows) otherwise.
const char* SingleValue(DBresultHandle& holder, int status, const char* not_tuples,
                        const char* more_rows) {
  if (status != MYDB_TUPLES_OK) {
    DB_Message("%s", not_tuples);
    return nullptr;
  }
  int rows = dbntuples(holder);
  if (rows > 1) DB_Message("%s", more_rows);
  if (rows != 1) return nullptr;
  return dbgetvalue(holder, 0, 0);
}

// Reads a decimal integer the way "%d" does: white space, a sign, digits.
// A text that holds none leaves the value as it was.
void ReadDecimal(const char* text, int& value) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  if (*text == '+') ++text;
  int parsed;
  auto [end, error] = std::from_chars(text, text + std::strlen(text), parsed);
  if (error == std::errc()) value = parsed;
}

}  // namespace

int dbrowcount(DBCONNSLOT&, const DBresultHandle& holder, int status, int& count) {
  switch (status) {
    case MYDB_EMPTY_QUERY:
      count = 0;
      return 1;
    case MYDB_COMMAND_OK:
    case MYDB_TUPLES_OK:
      count = dbntuples(holder);
      return 1;
    case MYDB_TUPLES_PARTIAL:
      count = -dbntuples(holder);
      return 1;
    default:
      return 0;
  }
}

int dbfill_count(DBCONNSLOT&, DBresultHandle& holder, int status, int& value) {
  const char* text = SingleValue(holder, status, "(dbfill_count) Status is not MYDB_TUPLES_OK!\n",
                                 "(dbfill_count) More than one resulttuple!\n");
  if (!text) return 0;
  ReadDecimal(text, value);
  return 1;
}

int dbfill_string(DBCONNSLOT&, DBresultHandle& holder, int status, std::string& value) {
  const char* text = SingleValue(holder, status, "(dbfill_string) Status is not MYDB_TUPLES_OK!\n",
                                 "(dbfill_string) More than one resulttuple!\n");
  if (!text) return 0;
  value = text;
  return 1;
}
