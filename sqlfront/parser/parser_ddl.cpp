// CREATE TABLE and CREATE [UNIQUE] INDEX.
#include "sqlfront/parser/statement_parser.h"
#include "wire/request_buffer.h"

// Columns: 'a'(column) type ['d'(size)] ['F'], the size present exactly for
// CHARACTER and BINARY, 'F' marking NOT NULL.
bool SqlParser::CreateTable() {
  // Pieces are written as they are parsed, so a syntax error further on leaves a partial request
  // in the buffer; only a true result means it is complete.
  DBquery_addcmd(CMD_CREATETABLE);
  if (!Expect(DBTK_IDENTIFIER)) return false;
  WriteCurrentName();
  if (!Expect(DBTK_LPAREN)) return false;
  for (;;) {
    if (!Expect(DBTK_IDENTIFIER)) return false;
    WriteCurrentName();
    if (!Next("datatype")) return false;
    if (!IsTypeCode(token_)) return Wrong("datatype");
    Token type = token_;
    Write(type);
    if (type == DBTK_CHARACTER || type == DBTK_BINARY) {
      if (!Expect(DBTK_LPAREN) || !Expect(DBTK_INTEGERVAL)) return false;
      DBquery_addtokint(DBTK_INTEGERVAL, CurrentInt());
      if (!Expect(DBTK_RPAREN)) return false;
    }
    // One token of lookahead decides what follows the type: NOT, a comma or the closing
    // parenthesis.
    if (!Next("')'")) return false;
    if (token_ == DBTK_NOT) {
      if (!Expect(DBTK_NULL)) return false;
      // One token stands for both words: NAME CHARACTER(10) NOT NULL becomes the name, the type
      // code, 'd'(10) and 'F'.
      Write(DBTK_NULL);
      if (!Next("')'")) return false;
    }
    // The loop starts again by demanding a name, so a comma right before the closing parenthesis
    // fails.
    if (token_ == DBTK_COMMA) continue;
    if (token_ != DBTK_RPAREN) return Wrong("')'");
    // The ';' stays the current token, which Statement checks once more after this rule returns.
    if (!Expect(DBTK_END)) return false;
    Write(DBTK_END);
    return true;
  }
}

bool SqlParser::CreateIndex(uint8_t command) {
  DBquery_addcmd(command);
  if (!Expect(DBTK_IDENTIFIER)) return false;
  WriteCurrentName();
  if (!Expect(DBTK_ON) || !Expect(DBTK_IDENTIFIER)) return false;
  WriteCurrentName();
  if (!Expect(DBTK_LPAREN)) return false;
  for (;;) {
    if (!Expect(DBTK_IDENTIFIER)) return false;
    WriteCurrentName();
    if (!Next("attribute")) return false;
    if (token_ == DBTK_COMMA) continue;
    if (token_ != DBTK_RPAREN) return Wrong("')'");
    if (!Expect(DBTK_END)) return false;
    // No column count is written; this token marks where the list ends.
    Write(DBTK_END);
    return true;
  }
}
