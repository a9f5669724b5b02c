// The WHERE condition, written in postfix order: operands first, then the
// operator, so no parentheses are written and the order of the tokens fixes
// the precedence. Qualified names are written in prefix form 'D' 'a'(table)
// 'a'(column).
//
//   A OR B            A B 'z'          NOT E              E 'T'
//   A AND B           A B 'y'          EXISTS (sub)       '=' sub 'L'
//   x op y            x y op           x op (sub)         x 'u' sub op
//   x IN (v1, .. vn)  x v1 .. vn 'd'(n) 'M'
//   x IN (sub)        x 'u' sub 'd'(1) 'M'
//   x BETWEEN l AND h x l h 'Y'        (sub)              sub, with no mark
//
// with op one of 'R' = 'S' <> 'N' < 'O' > 'P' <= 'Q' >= 'V' LIKE, and sub a
// select body.
#include "sqlfront/parser/statement_parser.h"
#include "wire/request_buffer.h"

namespace {

bool IsComparison(Token t) {
  switch (t) {
    case DBTK_EQ:
    case DBTK_NE:
    case DBTK_LT:
    case DBTK_GT:
    case DBTK_LE:
    case DBTK_GE:
    case DBTK_LIKE:
      return true;
    default:
      return false;
  }
}

bool StartsOperand(Token t) {
  return t == DBTK_IDENTIFIER || t == DBTK_INTEGERVAL || t == DBTK_FLOATVAL || t == DBTK_STRINGVAL;
}

}  // namespace

// With WHERE current: 'w' condition 'w'.
bool SqlParser::Condition() {
  Write(DBTK_WHERE);
  if (!Next("expression") || !OrTerm()) return false;
  Write(DBTK_WHERE);
  return true;
}

bool SqlParser::OrTerm() {
  if (!AndTerm()) return false;
  while (token_ == DBTK_OR) {
    if (!Next("expression") || !AndTerm()) return false;
    Write(DBTK_OR);
  }
  return true;
}

bool SqlParser::AndTerm() {
  if (!Element()) return false;
  while (token_ == DBTK_AND) {
    if (!Next("element") || !Element()) return false;
    Write(DBTK_AND);
  }
  return true;
}

// NOT stands only in front of a whole element; NOT NOT is refused by the
// primary that follows.
bool SqlParser::Element() {
  if (token_ != DBTK_NOT) return Primary();
  if (!Next("expression") || !Primary()) return false;
  Write(DBTK_NOT);
  return true;
}

bool SqlParser::Primary() {
  if (token_ == DBTK_LPAREN) return ParenthesizedPrimary();
  if (token_ == DBTK_EXISTS) return Exists();
  if (!StartsOperand(token_)) return Wrong("expr-element");
  if (!Operand()) return false;
  if (IsComparison(token_)) return Comparison();
  if (token_ == DBTK_IN) return In();
  if (token_ == DBTK_BETWEEN) return Between();
  return true;  // the operand alone is the element
}

// A parenthesised condition, or a subselect written bare with no mark.
bool SqlParser::ParenthesizedPrimary() {
  if (!EnterNesting() || !Next("expression")) return false;
  if (!(token_ == DBTK_SELECT ? SelectBody() : OrTerm())) return false;
  LeaveNesting();
  if (token_ != DBTK_RPAREN) return Wrong("')'");
  return Next("expression");
}

// '=' select body 'L'.
bool SqlParser::Exists() {
  if (!Expect(DBTK_LPAREN) || !EnterNesting() || !Expect(DBTK_SELECT)) return false;
  Write(DBTK_SELECTEXISTS);
  if (!SelectBody()) return false;
  LeaveNesting();
  Write(DBTK_EXISTS);
  if (token_ != DBTK_RPAREN) return Wrong("')'");
  return Next("expression");
}

// left right op, or left 'u' select body op.
bool SqlParser::Comparison() {
  Token op = token_;
  if (!Next("expression")) return false;
  if (token_ == DBTK_LPAREN) {
    if (!EnterNesting() || !Expect(DBTK_SELECT)) return false;
    Write(DBTK_SELECT);
    if (!SelectBody()) return false;
    LeaveNesting();
    if (token_ != DBTK_RPAREN) return Wrong("')'");
    if (!Next("expression")) return false;
  } else if (!Operand()) {
    return false;
  }
  Write(op);
  return true;
}

// operand {value} 'd'(count) 'M', or operand 'u' select body 'd'(1) 'M'.
bool SqlParser::In() {
  if (!Expect(DBTK_LPAREN) || !EnterNesting()) return false;
  int32_t entries = 0;
  do {
    if (!Next("value")) return false;
    if (entries == 0 && token_ == DBTK_SELECT) {
      Write(DBTK_SELECT);
      if (!SelectBody()) return false;
      entries = 1;
      break;
    }
    if (!Value()) return false;
    ++entries;
  } while (token_ == DBTK_COMMA);
  LeaveNesting();
  DBquery_addtokint(DBTK_INTEGERVAL, entries);
  Write(DBTK_IN);
  if (token_ != DBTK_RPAREN) return Wrong("')'");
  return Next("expression");
}

// operand low high 'Y'.
bool SqlParser::Between() {
  if (!Next("const value") || !Value()) return false;
  if (token_ != DBTK_AND) return Wrong("'AND'");
  if (!Next("const value") || !Value()) return false;
  Write(DBTK_BETWEEN);
  return true;
}

bool SqlParser::Operand() {
  if (token_ != DBTK_IDENTIFIER) return Value();
  std::string name = token_text_;
  if (!Next("attrib-name")) return false;
  if (token_ == DBTK_DOT) return QualifiedColumn(name, "expression");
  WriteName(DBTK_IDENTIFIER, name);
  return true;
}

bool SqlParser::Value() {
  if (!WriteLiteral()) return Wrong("expr-value");
  return Next("expression");
}
