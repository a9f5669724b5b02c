// The parser's entries and the top level: the first token decides the
// command byte and the rest of the syntax.
#include "sqlfront/parser/parser.h"

#include "sqlfront/parser/statement_parser.h"
#include "wire/request_buffer.h"

namespace {

// The not-known message shows at most this much of the first word.
constexpr size_t kMaxShownCommandWord = 255;

}  // namespace

int SQL_Parse(char* text, std::string& message) {
  SqlParser parser(text, message);
  return parser.Statement() ? 1 : 0;
}

int DBquery_addwhere(char* text, std::string* message) {
  std::string discarded;
  SqlParser parser(text, message != nullptr ? *message : discarded);
  return parser.WhereClause() ? 1 : 0;
}

bool SqlParser::WhereClause() {
  if (!Next("WHERE")) return false;
  if (token_ != DBTK_WHERE) return Wrong("WHERE");
  return Condition();
}

bool SqlParser::Statement() {
  if (!Next("SQL-command")) return false;
  if (!StatementBody()) return false;
  // Nothing after this ';' is read.
  if (token_ != DBTK_END) return Wrong("end of SQL-command");
  return true;
}

bool SqlParser::NameThenQueryEnd(uint8_t command) {
  DBquery_addcmd(command);
  if (!Expect(DBTK_IDENTIFIER)) return false;
  WriteCurrentName();
  return Next("query-end");
}

bool SqlParser::StatementBody() {
  switch (token_) {
    case DBTK_CREATEDATABASE:
      return NameThenQueryEnd(CMD_CREATEDATABASE);
    case DBTK_DROPDATABASE:
      DBquery_addcmd(CMD_DROPDATABASE);
      return Next("query-end");
    case DBTK_CREATETABLE:
      return CreateTable();
    case DBTK_DROPTABLE:
      return NameThenQueryEnd(CMD_DROPTABLE);
    case DBTK_CREATEINDEX:
      return CreateIndex(CMD_CREATEINDEX);
    case DBTK_CREATEUNIQUEINDEX:
      return CreateIndex(CMD_CREATEUNIQUEINDEX);
    case DBTK_DROPINDEX:
      return NameThenQueryEnd(CMD_DROPINDEX);
    case DBTK_SELECT:
      DBquery_addcmd(CMD_SELECT);
      return SelectToEnd();
    case DBTK_INSERTINTO:
      return Insert();
    case DBTK_DELETEFROM:
      return Delete();
    case DBTK_UPDATE:
      return Update();
    case DBTK_BEGIN:
      DBquery_addcmd(CMD_BEGIN);
      return Next("query-end");
    case DBTK_COMMIT:
    case DBTK_END:  // the word END is the ';' token, so ";;" is an END too
      DBquery_addcmd(CMD_END);
      return Next("query-end");
    case DBTK_ABORT:
      DBquery_addcmd(CMD_ABORT);
      return Next("query-end");
    case DBTK_DECLARE:
      return Declare();
    case DBTK_FETCH:
      return Fetch();
    case DBTK_CLOSE:
      return NameThenQueryEnd(CMD_CLOSE);
    case DBTK_SET:
      return Set();
    case DBTK_SAVE:
      DBquery_addcmd(CMD_SAVEDATABASE);
      return Expect(DBTK_DATABASE) && Next("query-end");
    case DBTK_SHOW:
      return Show();
    case DBTK_MAX:
      return Max();
    case DBTK_STOP:
      DBquery_addcmd(CMD_STOPDATABASE);
      return Next("query-end");
    default:
      ReportUnknownCommand();
      return false;
  }
}

// Shows the first word of the text as the lexer left it: up to the first
// white space, so a text that starts with white space shows an empty word.
void SqlParser::ReportUnknownCommand() {
  std::string word;
  for (const char* p = lexer_.text; *p != '\0' && !SqlIsSpace(*p); ++p) {
    if (word.size() == kMaxShownCommandWord) break;
    word += *p;
  }
  // Always false: the message is what this rule leaves.
  (void)Fail("(DBexec) Syntax error: SQL-command " + word + " not known");
}
