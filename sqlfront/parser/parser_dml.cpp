// INSERT, UPDATE and DELETE.
#include "sqlfront/parser/statement_parser.h"
#include "wire/request_buffer.h"

// Values are literals only: no NULL, no names, no expressions.
bool SqlParser::Insert() {
  DBquery_addcmd(CMD_INSERT);
  if (!Expect(DBTK_IDENTIFIER)) return false;
  WriteCurrentName();
  if (!Next("VALUES")) return false;
  // Stays -1 without a column list, which switches off the count comparison below; with a list it
  // ends at 1 or more.
  int columns = -1;  // no column list
  if (token_ != DBTK_VALUES) {
    if (token_ != DBTK_LPAREN) return Wrong("'('");
    columns = 0;
    for (;;) {
      if (!Expect(DBTK_IDENTIFIER)) return false;
      WriteCurrentName();
      ++columns;
      if (!Next("VALUES")) return false;
      if (token_ == DBTK_COMMA) continue;
      if (token_ != DBTK_RPAREN) return Wrong("')'");
      if (!Expect(DBTK_VALUES)) return false;
      break;
    }
  }
  // Written with or without a column list, since it separates the column names from the values.
  Write(DBTK_VALUES);
  if (!Expect(DBTK_LPAREN)) return false;
  int values = 0;
  // The body runs before the comma test, so at least one value is required and VALUES () fails.
  do {
    if (!Next("<value>")) return false;
    if (!WriteLiteral()) return Wrong("<value>");
    ++values;
    if (!Next("')'")) return false;
  } while (token_ == DBTK_COMMA);
  // INSERT INTO T (A, B) VALUES (1); stops here with 2 attributes against 1 value. The test
  // precedes the one for ')', so a wrong count is reported first when both are wrong.
  if (columns >= 0 && columns != values) {
    return Fail("(INSERT) attributes (" + std::to_string(columns) + ") do not match values (" +
                std::to_string(values) + ")");
  }
  if (token_ != DBTK_RPAREN) return Wrong("')'");
  if (!Expect(DBTK_END)) return false;
  Write(DBTK_END);
  return true;
}

// The request is the table, then column and value in turn; SET and '=' are
// not written.
bool SqlParser::Update() {
  DBquery_addcmd(CMD_UPDATE);
  if (!Expect(DBTK_IDENTIFIER)) return false;
  WriteCurrentName();
  if (!Expect(DBTK_SET)) return false;
  // SET A = 1, B = 'x' is written as 'a'(A) 'd'(1) 'a'(B) 'f'(x), each value directly after its
  // column.
  do {
    if (!Expect(DBTK_IDENTIFIER)) return false;
    WriteCurrentName();
    if (!Expect(DBTK_EQ) || !Next("<value>")) return false;
    if (!WriteLiteral()) return Wrong("<value>");
    if (!Next("WHERE")) return false;
  } while (token_ == DBTK_COMMA);
  // Condition must leave the token after the condition in token_, because the ';' test below reads
  // no new one.
  if (token_ == DBTK_WHERE && !Condition()) return false;
  if (token_ != DBTK_END) return Wrong("';'");
  Write(DBTK_END);
  return true;
}

bool SqlParser::Delete() {
  DBquery_addcmd(CMD_DELETE);
  if (!Expect(DBTK_IDENTIFIER)) return false;
  WriteCurrentName();
  if (!Next("WHERE")) return false;
  // Without WHERE nothing stands between the table and the end token: DELETE FROM T; becomes 'G'
  // 'a'(T) 'x'.
  if (token_ == DBTK_WHERE && !Condition()) return false;
  if (token_ != DBTK_END) return Wrong("';'");
  Write(DBTK_END);
  return true;
}
