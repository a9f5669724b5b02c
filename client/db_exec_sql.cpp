/*
 * Runs one typed statement and, without a holder, prints what came back. The text is first cut at
 * its ";" and its line ends are flattened, then it goes through the slot. Rows are printed before
 * the status is classified, and the count is set only once classification succeeds, so a failure
 * returns 0 with count 0 and a message.
 */
#include "client/db_exec_sql.h"

#include <cctype>
#include <string>

#include "client/db_classify.h"
#include "client/db_messages.h"
#include "client/db_slot.h"
#include "client/text_tools.h"
#include "platform/console.h"

namespace {

// The cast matters: std::isspace is undefined for negative char values other than EOF, which bytes
// above 127 can be.
bool IsWhiteSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The statement to send: the text up to its first ";" with line ends made
// blanks, and a ";" appended when the text had none. False when something
// other than white space follows the ";".
bool PrepareStatement(const char* sql, std::string& statement) {
  std::string text = sql ? sql : "";
  size_t semicolon = text.find(';');
  // "SELECT 1; " is sent as "SELECT 1", "SELECT 1" as "SELECT 1;", and a null or empty text as
  // ";".
  statement = text.substr(0, semicolon);
  for (char& c : statement)
    if (c == '\n' || c == '\r') c = ' ';
  if (semicolon == std::string::npos) {
    statement.push_back(';');
    return true;
  }
  for (size_t i = semicolon + 1; i < text.size(); ++i)
    if (!IsWhiteSpace(text[i])) return false;
  return true;
}

// Lines of any length: built whole, never cut.
void PrintRows(DBresultHandle& res) {
  const int columns = dbnfields(res);
  const int rows = dbntuples(res);
  std::string line;
  for (int c = 0; c < columns; ++c) {
    if (c) line += ", ";
    line += dbfname(res, c);
  }
  host::ConsolePrintf("%s\n", line.c_str());
  for (int r = 0; r < rows; ++r) {
    line.clear();
    for (int c = 0; c < columns; ++c) {
      // Copied because the trimming changes the string in place.
      std::string value = dbgetvalue(res, r, c);
      STR_RemoveTrailingWhiteSpace(value);
      if (c) line += ", ";
      line += value;
    }
    host::ConsolePrintf("%s\n", line.c_str());
  }
}

}  // namespace

int dbexecsql(DBCONNSLOT& slot, const char* sql, DBresultHandle* holder, int& count) {
  DB_Messages_Clear();
  count = 0;
  const bool print = holder == nullptr;
  DBresultHandle own;
  // Names either the caller's holder, which keeps the result after the return, or own, which frees
  // it.
  DBresultHandle& res = print ? own : *holder;

  std::string statement;
  if (!PrepareStatement(sql, statement)) {
    DB_Message("syntax error in SQL-command (characters after ';')!\n");
    return 0;
  }
  res = DB_SlotExec(slot, statement.c_str());
  if (!res) {
    DB_Message("%s: an error occurred (no result)\n", statement.c_str());
    return 0;
  }
  const int status = dbstatus(res);
  if (print && (status == MYDB_TUPLES_OK || status == MYDB_TUPLES_PARTIAL)) {
    PrintRows(res);
    if (status == MYDB_TUPLES_PARTIAL) host::ConsolePrintf("not all results evaluated!\n");
  }
  if (!DB_Classify(status, kStatementNamed, statement.c_str(), *res)) return 0;

  // Five rows give 5 and five rows of a cut set give -5; MYDB_EMPTY_QUERY keeps the 0 set at the
  // start.
  if (status == MYDB_COMMAND_OK || status == MYDB_TUPLES_OK)
    count = dbntuples(res);
  else if (status == MYDB_TUPLES_PARTIAL)
    count = -dbntuples(res);
  if (print) {
    if (count <= 0)
      host::ConsolePrintf("sql-command successfully executed\n");
    else
      host::ConsolePrintf("sql-command successfully evaluated %d items\n", count);
  }
  return 1;
}

int DB_Exec_SQL(DBHANDLE& handle, const char* sql, int& count, int print) {
  if (print == 1) return dbexecsql(*handle.connection, sql, nullptr, count);
  // Passing a holder is what keeps dbexecsql from printing; the result is freed with it on return.
  DBresultHandle own;
  return dbexecsql(*handle.connection, sql, &own, count);
}
