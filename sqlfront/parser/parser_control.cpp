// Cursors, table and database settings, SHOW and the result row maximum.
#include "sqlfront/parser/statement_parser.h"
#include "wire/request_buffer.h"

bool SqlParser::Declare() {
  DBquery_addcmd(CMD_DECLARE);
  if (!Expect(DBTK_IDENTIFIER)) return false;
  WriteCurrentName();
  if (!Expect(DBTK_CURSOR) || !Expect(DBTK_FOR) || !Expect(DBTK_SELECT)) return false;
  return SelectToEnd();
}

// FETCH ALL IN c asks for every remaining row, FETCH IN c for one. The word
// after FETCH other than ALL is passed over unchecked, so FETCH c fails
// where the cursor name should follow.
bool SqlParser::Fetch() {
  DBquery_addcmd(CMD_FETCH);
  if (!Next("IN")) return false;
  if (token_ == DBTK_ALL) {
    Write(DBTK_ALL);
    if (!Expect(DBTK_IN)) return false;
  }
  if (!Expect(DBTK_IDENTIFIER)) return false;
  WriteCurrentName();
  return Next("query-end");
}

bool SqlParser::Set() {
  if (!Next("TABLE")) return false;
  if (token_ == DBTK_TABLE) {
    if (!Expect(DBTK_IDENTIFIER)) return false;
    std::string table = token_text_;
    if (!Next("STATIC")) return false;
    if (token_ == DBTK_STATIC) {
      DBquery_addcmd(CMD_SETTABLE);
    } else if (token_ == DBTK_SECURE) {
      DBquery_addcmd(CMD_SETTABLESECURE);
    } else {
      return Wrong("STATIC");
    }
    WriteName(DBTK_IDENTIFIER, table);
  } else if (token_ == DBTK_DATABASE) {
    if (!Expect(DBTK_IDENTIFIER)) return false;
    DBquery_addcmd(CMD_SETDATABASE);
    WriteCurrentName();
  } else {
    return Wrong("TABLE");
  }
  return Next("query-end");
}

bool SqlParser::Show() {
  DBquery_addcmd(CMD_SHOW);
  if (!Next("SHOW")) return false;
  switch (token_) {
    case DBTK_DATABASES:
    case DBTK_TABLES:
      Write(token_);
      return Next("query-end");
    case DBTK_INDICES:
      if (!Next("SHOW")) return false;
      if (token_ != DBTK_ON) {
        // SHOW INDICES alone; the statement's ';' check follows.
        Write(DBTK_INDICES);
        return true;
      }
      if (!Expect(DBTK_TABLE) || !Expect(DBTK_IDENTIFIER)) return false;
      Write(DBTK_TABLE);
      Write(DBTK_INDICES);
      WriteCurrentName();
      return Next("query-end");
    case DBTK_TABLE:
    case DBTK_INDEX: {
      Token what = token_;
      if (!Expect(DBTK_IDENTIFIER)) return false;
      Write(what);
      WriteCurrentName();
      return Next("query-end");
    }
    default:
      return Wrong("SHOW");
  }
}

// MAX n sets the result row maximum; MAX alone asks for the current one.
bool SqlParser::Max() {
  DBquery_addcmd(CMD_MAX);
  if (!Next("<max-results>")) return false;
  if (token_ != DBTK_INTEGERVAL) {
    Write(DBTK_NULL);  // the statement's ';' check follows
    return true;
  }
  int32_t n = CurrentInt();
  if (n < 0) return Wrong("MAX: negative result row maximum");
  DBquery_addtokint(DBTK_INTEGERVAL, n);
  return Next("query-end");
}
