// The select body of SELECT, DECLARE and every subselect, and ORDER BY.
//
// Layout: ['7'] items 'v' {'a'(table) ['f'(alias)]} [condition] [order list]
// with items 'W' | 'C' | 'I' or 'J' then ['f'(table)] 'a'(column) |
// ['f'(table)] 'a'(column) | 'f'(table) 'W'. The DISTINCT mark stands in
// front of the item it preceded.
#include "sqlfront/parser/statement_parser.h"
#include "wire/request_buffer.h"

bool SqlParser::SelectToEnd() {
  if (!SelectBody()) return false;
  if (token_ != DBTK_END) return Wrong("';'");
  Write(DBTK_END);
  return true;
}

bool SqlParser::SelectBody() {
  bool distinct_seen = false;  // DISTINCT is taken once, before any item
  do {
    if (!Next("attrib-list")) return false;
    if (!distinct_seen && token_ == DBTK_DISTINCT) {
      distinct_seen = true;
      Write(DBTK_DISTINCT);
      if (!Next("attrib-list")) return false;
    }
    if (!SelectItem()) return false;
  } while (token_ == DBTK_COMMA);
  if (token_ != DBTK_FROM) return Wrong("FROM");
  Write(DBTK_FROM);
  if (!TableList()) return false;
  if (token_ == DBTK_WHERE && !Condition()) return false;
  if (token_ == DBTK_ORDERBY && !OrderByList()) return false;
  return true;
}

bool SqlParser::SelectItem() {
  switch (token_) {
    case DBTK_STAR:
      Write(DBTK_STAR);
      return Next("FROM");
    case DBTK_COUNT:
      Write(DBTK_COUNT);
      return Expect(DBTK_LPAREN) && Expect(DBTK_STAR) && Expect(DBTK_RPAREN) && Next("FROM");
    case DBTK_MIN:
    case DBTK_MAX:
      return MinMaxItem();
    case DBTK_IDENTIFIER: {
      std::string name = token_text_;
      if (!Next("FROM")) return false;
      if (token_ != DBTK_DOT) {
        WriteName(DBTK_IDENTIFIER, name);
        return true;
      }
      WriteName(DBTK_STRINGVAL, name);  // the qualifying table travels as 'f'
      if (!Next("attrib-name")) return false;
      if (token_ == DBTK_STAR) {
        Write(DBTK_STAR);
      } else if (token_ == DBTK_IDENTIFIER) {
        WriteCurrentName();
      } else {
        return Wrong("attrib-name");
      }
      return Next("FROM");
    }
    default:
      return Wrong("attrib-name");
  }
}

bool SqlParser::MinMaxItem() {
  Write(token_);
  if (!Expect(DBTK_LPAREN) || !Expect(DBTK_IDENTIFIER)) return false;
  std::string name = token_text_;
  if (!Next("')'")) return false;
  if (token_ == DBTK_DOT) {
    WriteName(DBTK_STRINGVAL, name);
    if (!Expect(DBTK_IDENTIFIER)) return false;
    WriteCurrentName();
    if (!Expect(DBTK_RPAREN)) return false;
  } else {
    if (token_ != DBTK_RPAREN) return Wrong("')'");
    WriteName(DBTK_IDENTIFIER, name);
  }
  return Next("FROM");
}

// A name right after a table is its alias, written as 'f'.
bool SqlParser::TableList() {
  do {
    if (!Next("table-list")) return false;
    if (token_ != DBTK_IDENTIFIER) return Wrong("table-name");
    WriteCurrentName();
    if (!Next("FROM")) return false;
    if (token_ == DBTK_IDENTIFIER) {
      WriteName(DBTK_STRINGVAL, token_text_);
      if (!Next("FROM")) return false;
    }
  } while (token_ == DBTK_COMMA);
  return true;
}

// With the '.' after `table` current: 'D' 'a'(table) 'a'(column), then
// the token after the column is read with next(then).
bool SqlParser::QualifiedColumn(const std::string& table, std::string_view then) {
  Write(DBTK_DOT);
  WriteName(DBTK_IDENTIFIER, table);
  if (!Expect(DBTK_IDENTIFIER)) return false;
  WriteCurrentName();
  return Next(then);
}

// Layout: 'H' {column [']']} 'H', ASC being the default and not written.
bool SqlParser::OrderByList() {
  Write(DBTK_ORDERBY);
  do {
    if (!Next("attrib-list")) return false;
    if (token_ != DBTK_IDENTIFIER) return Wrong("attrib-name");
    std::string name = token_text_;
    if (!Next("';'")) return false;
    if (token_ == DBTK_DOT) {
      if (!QualifiedColumn(name, "';'")) return false;
    } else {
      WriteName(DBTK_IDENTIFIER, name);
    }
    if (token_ == DBTK_ASC) {
      if (!Next("';'")) return false;
    } else if (token_ == DBTK_DESC) {
      Write(DBTK_DESC);
      if (!Next("';'")) return false;
    }
  } while (token_ == DBTK_COMMA);
  Write(DBTK_ORDERBY);
  return true;
}
