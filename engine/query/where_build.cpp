// Compiling a WHERE clause. Conditions that test one attribute against
// constants or a subselect's values become row sets at once; AND of row sets
// is a set operation, and so are OR of two row sets on the same FROM entry
// and NOT of a row set on one entry. Everything else stays in the
// expression as a postfix program for the per-row evaluation.
#include <string>
#include <utility>
#include <vector>

#include "engine/query/where.h"
#include "engine/query/where_values.h"
#include "engine/store/statement_checks.h"
#include "wire/response_writer.h"

namespace tamrin {

namespace {

// Prefix of the error messages for request reads that fail without a more specific text.
constexpr const char* kWhere = "(WHERE)";

// Works by range, so the comparison tokens must stay numbered without a foreign token between
// DBTK_LT and DBTK_NE.
bool IsComparison(Token op) {
  return op >= DBTK_LT && op <= DBTK_NE;
}

// The operator to use once the operands have changed sides: 5 < x becomes x > 5. Equality and
// inequality read the same both ways and come back unchanged.
Token Mirror(Token op) {
  switch (op) {
    case DBTK_LT:
      return DBTK_GT;
    case DBTK_GT:
      return DBTK_LT;
    case DBTK_LE:
      return DBTK_GE;
    case DBTK_GE:
      return DBTK_LE;
    default:
      return op;
  }
}

bool IsConstant(const ValNode& node) {
  return node.kind == NodeKind::Text || node.kind == NodeKind::Integer ||
         node.kind == NodeKind::Float;
}

// The returned text points into the node's own string, so the node must outlive the value. A node
// that is no constant yields a default Value; callers have to test IsConstant themselves.
Value ConstantValue(const ValNode& node) {
  Value v;
  switch (node.kind) {
    case NodeKind::Text:
      v.kind = Value::Kind::Text;
      v.text = node.text.c_str();
      break;
    case NodeKind::Integer:
      v.kind = Value::Kind::Integer;
      v.integer = node.integer;
      break;
    case NodeKind::Float:
      v.kind = Value::Kind::Float;
      v.real = node.real;
      break;
    default:
      break;
  }
  return v;
}

// Returns false so that a bool method can send the response and leave in one statement; FailOffset
// does the same for methods that return a position.
bool Fail(const std::string& message) {
  RESP_Error(message);
  return false;
}

int FailOffset(const std::string& message) {
  RESP_Error(message);
  return -1;
}

// Runs the postfix condition on a stack: operand methods push a node, operator methods pop their
// operands and push either a finished row set or the operands again with an operator node. Methods
// returning int give the next request position or -1, those returning bool give false, in both
// cases after the error response. Popped nodes are freed through their handles on every exit; what
// is still on the stack belongs to the caller.
class Builder {
 public:
  Builder(RequestView req, SelectScope& scope, NODESTACK& stack)
      : req_(req), scope_(scope), stack_(stack) {}

  int Run(int offset, Token& current) {
    // Loop invariant: `current` holds a token already read and `next` the position after it. Each
    // case must leave the pair that way for the following round.
    int next = REQ_GetToken(offset, req_, current, detail_);
    if (next < 0) return ReaderFail(kWhere, next);
    while (true) {
      switch (current) {
        case DBTK_DOT:
          next = Qualified(next, current);
          break;
        case DBTK_IDENTIFIER:
          next = Unqualified(next, current);
          break;
        case DBTK_STRINGVAL:
        case DBTK_INTEGERVAL:
        case DBTK_FLOATVAL:
          next = Constant(next, current);
          break;
        case DBTK_SELECT:
          next = Subselect(next, current);
          break;
        case DBTK_SELECTEXISTS:
          next = Exists(next, current);
          break;
        default: {
          Token op = current;
          // The following token is read before the operator is applied, because a condition
          // directly followed by AND may start from fewer rows (see Source).
          next = REQ_GetToken(next, req_, current, detail_);
          if (next < 0) return ReaderFail(kWhere, next);
          if (!Operator(op, current == DBTK_AND)) return -1;
          break;
        }
      }
      if (next < 0) return -1;
      // The closing token is consumed here as well, so the caller continues with the token after
      // it in `current`.
      if (current == DBTK_WHERE || current == DBTK_END || current == DBTK_NONE) {
        next = REQ_GetToken(next, req_, current, detail_);
        if (next < 0) return ReaderFail(kWhere, next);
        return next;
      }
    }
  }

 private:
  int ReaderFail(const char* prefix, int result) {
    STMT_ReaderError(prefix, result, detail_);
    return -1;
  }

  void Push(NodeHandle node) { stack_.push_back(std::move(node)); }

  // Takes the top node off the stack; it goes when its handle does, unless
  // it is pushed back.
  NodeHandle Pop() {
    // Needs a non-empty stack; the operators check the size before they pop. The handle is moved
    // out first because pop_back destroys the slot.
    NodeHandle node = std::move(stack_.back());
    stack_.pop_back();
    return node;
  }

  void PushOperator(Token op) {
    NodeHandle node = ValNode_Get();
    node->kind = NodeKind::Operator;
    node->op = op;
    Push(std::move(node));
  }

  // The operands stay in the expression with the operator after them, for
  // the per-row evaluation.
  bool KeepOperator(NodeHandle left, NodeHandle right, Token op) {
    // Left, right, operator is the postfix order the per-row evaluation expects, so the operands
    // must go back in the order they came.
    Push(std::move(left));
    Push(std::move(right));
    PushOperator(op);
    return true;
  }

  static NodeHandle NewRowSet() {
    // Without any flag the set restricts no FROM entry, which means it lets every row through.
    // That is the opposite of a flagged entry with an empty list, which lets none through.
    NodeHandle node = ValNode_Get();
    node->kind = NodeKind::RowSet;
    node->set = std::make_unique<RowSetParts>();
    return node;
  }

  // An empty row set that restricts FROM entry p.
  static NodeHandle RowSetOn(int32_t p) {
    NodeHandle node = NewRowSet();
    node->Flag(p);
    return node;
  }

  // Pushes the row set of the rows of the attribute's FROM entry whose
  // value stands in the relation to `value`.
  bool PushFiltered(Token op, const ValNode& attr, bool and_follows, const uint8_t* value) {
    // The operands must be popped before this call: Top() has to be the node beneath them, the
    // possible left side of a following AND. It is also read before the new node is pushed.
    int32_t p = attr.from_position;
    NodeHandle node = RowSetOn(p);
    Filter_Rows(op, scope_.Table(p).store, scope_.timestamp, *attr.attribute,
                Source(p, and_follows, Top()), node->List(p), value);
    Push(std::move(node));
    return true;
  }

  // An attribute operand of this select (kind Attribute) or of an enclosing
  // one (kind UpperAttribute, with its reference).
  void PushAttribute(NodeKind kind, const ATTRIBREC* attribute, int32_t from_position,
                     UpperRef* upper = nullptr) {
    NodeHandle node = ValNode_Get();
    node->kind = kind;
    node->attribute = attribute;
    node->from_position = from_position;
    node->upper = upper;
    Push(std::move(node));
  }

  int ReadToken(int offset, Token& current) {
    int next = REQ_GetToken(offset, req_, current, detail_);
    if (next < 0) return ReaderFail(kWhere, next);
    return next;
  }

  // --- operands --------------------------------------------------------

  int Unqualified(int offset, Token& current) {
    // The first FROM entry that has the attribute wins, without an ambiguity error: if entries 0
    // and 1 both have "id", a bare id means entry 0. Enclosing selects are not searched; reaching
    // them takes an alias.
    const char* name;
    int next = REQ_GetName(offset, req_, name, detail_);
    if (next < 0) return ReaderFail("(WHERE) attrib-identifier missing", next);
    for (int32_t p = 0; p < scope_.FromCount(); ++p) {
      const ATTRIBREC* attribute = scope_.Table(p).attributes.Find(name);
      if (!attribute) continue;
      PushAttribute(NodeKind::Attribute, attribute, p);
      return ReadToken(next, current);
    }
    return FailOffset(std::string("(WHERE) Attribute '") + name + "' not found");
  }

  int Qualified(int offset, Token& current) {
    const char* alias;
    const char* name;
    // The request holds two identifiers after the dot token, the alias and then the attribute
    // name.
    int next = REQ_Expect(offset, req_, DBTK_IDENTIFIER, detail_);
    if (next >= 0) next = REQ_GetName(next, req_, alias, detail_);
    if (next < 0) return ReaderFail(kWhere, next);
    next = REQ_Expect(next, req_, DBTK_IDENTIFIER, detail_);
    if (next < 0) return ReaderFail(kWhere, next);
    next = REQ_GetName(next, req_, name, detail_);
    if (next < 0) return ReaderFail("(WHERE) attrib-identifier missing", next);

    // This select's aliases are tried first, so an alias reused in a subselect hides the one
    // outside.
    int32_t p = scope_.aliases->Find(alias);
    if (p >= 0) {
      const TABLEREC* table = (*scope_.tables)[static_cast<size_t>(p)];
      if (!table) return FailOffset("(WHERE) Table not found");
      const ATTRIBREC* attribute = FindAttribute(*table, name);
      if (!attribute) return -1;
      PushAttribute(NodeKind::Attribute, attribute, p);
      return ReadToken(next, current);
    }
    // Not of this select: the innermost enclosing select with that alias.
    auto& levels = Query().upper_selects;
    // Levels are pushed from the outermost select inwards, so counting down meets the nearest
    // enclosing select first.
    for (int32_t level = static_cast<int32_t>(levels.size()) - 1; level >= 0; --level) {
      const SelectLevel& enclosing = levels[static_cast<size_t>(level)];
      // A position among the enclosing select's FROM entries, not this one's; the node therefore
      // gets kind UpperAttribute and a reference that records the level.
      int32_t q = enclosing.aliases->Find(alias);
      if (q < 0) continue;
      TABLEREC* table = (*enclosing.tables)[static_cast<size_t>(q)];
      if (!table) return FailOffset("(WHERE) Table not found");
      const ATTRIBREC* attribute = FindAttribute(*table, name);
      if (!attribute) return -1;
      UpperRef* ref =
          FindOrAddUpper(table, &(*enclosing.candidates)[static_cast<size_t>(q)], q, level);
      if (!ref) return -1;
      PushAttribute(NodeKind::UpperAttribute, attribute, q, ref);
      return ReadToken(next, current);
    }
    return FailOffset(std::string("(WHERE) Table-identifier '") + alias + "' does not exist");
  }

  static const ATTRIBREC* FindAttribute(const TABLEREC& table, const char* name) {
    const ATTRIBREC* attribute = table.attributes.Find(name);
    if (!attribute)
      Fail("(WHERE) Table '" + table.name + "' does not contain attribute '" + name + "'");
    return attribute;
  }

  // Returns the reference for one FROM entry of an enclosing select, shared by all mentions of it:
  // outer.a and outer.b use one slot, so they count once against the limit. The address of the
  // candidate list identifies the entry, so that list must stay where it is while references
  // exist.
  UpperRef* FindOrAddUpper(TABLEREC* table, RowList* candidates, int32_t from_position,
                           int32_t level) {
    UpperRefTable& refs = *scope_.upper;
    for (int32_t i = 0; i < refs.count; ++i) {
      UpperRef& ref = refs.entries[static_cast<size_t>(i)];
      if (ref.candidates == candidates && ref.from_position == from_position) return &ref;
    }
    // Checked before a slot is taken, so the index below stays under DB_MAXUPPERREFS.
    if (refs.count == DB_MAXUPPERREFS) {
      Fail("(WHERE) Too many attrib-references to upper selects (max = " +
           std::to_string(DB_MAXUPPERREFS) + ")\n");
      return nullptr;
    }
    UpperRef& ref = refs.entries[static_cast<size_t>(refs.count++)];
    ref = UpperRef{table, candidates, from_position, -1, level};
    return &ref;
  }

  // The node is pushed after its value was read successfully, so a failed read leaves no
  // half-filled operand on the stack.
  int Constant(int offset, Token& current) {
    NodeHandle node = ValNode_Get();
    int next;
    if (current == DBTK_STRINGVAL) {
      const char* text;
      next = REQ_GetString(offset, req_, text, detail_);
      node->kind = NodeKind::Text;
      if (next >= 0) node->text.assign(text);
    } else if (current == DBTK_INTEGERVAL) {
      next = REQ_GetInt(offset, req_, node->integer, detail_);
      node->kind = NodeKind::Integer;
    } else {
      next = REQ_GetFloat(offset, req_, node->real, detail_);
      node->kind = NodeKind::Float;
    }
    if (next < 0) return ReaderFail(kWhere, next);
    Push(std::move(node));
    return ReadToken(next, current);
  }

  // --- subselects ------------------------------------------------------

  bool NestingAllowed() {
    // Tested before this select adds its own level, so the list can grow to DB_MAXSUBSELECTNESTING
    // levels and no further.
    if (static_cast<int>(Query().upper_selects.size()) < DB_MAXSUBSELECTNESTING) return true;
    return Fail("(WHERE) Subselect-nesting too deep");
  }

  // Makes this select visible to the WHERE of a subselect while it compiles.
  class LevelGuard {
   public:
    explicit LevelGuard(const SelectScope& scope) {
      // Stores the scope's pointers rather than copies: the inner WHERE sees the candidate lists
      // as they are now, and the scope has to outlive the guard.
      Query().upper_selects.push_back(SelectLevel{scope.tables, scope.aliases, scope.candidates});
    }
    ~LevelGuard() { Query().upper_selects.pop_back(); }
    // A copy would remove a level a second time when it is destroyed.
    LevelGuard(const LevelGuard&) = delete;
    LevelGuard& operator=(const LevelGuard&) = delete;
  };

  int Subselect(int offset, Token& current) {
    if (!NestingAllowed()) return -1;
    NodeHandle node = NewRowSet();
    // The mark tells comparison and IN that this node carries a list of values in its result, not
    // rows of this select.
    node->set->subselect = true;
    int next;
    {
      // The inner block ends the level as soon as the subselect is done, also when it failed, so
      // later operands do not find this select among its own enclosing ones.
      LevelGuard level(scope_);
      next = SELECT_Run(*scope_.conn, req_, offset, current, scope_.timestamp, *scope_.db,
                        node->Result());
    }
    if (next < 0) return -1;
    // Values missing from a shortened subselect can change which rows match, so the whole
    // statement is reported as cut too.
    if (node->Result().cut_short) Query().cut = true;
    Push(std::move(node));
    return next;
  }

  int Exists(int offset, Token& current) {
    if (!NestingAllowed()) return -1;
    NodeHandle node = NewRowSet();
    int next;
    {
      LevelGuard level(scope_);
      // The answer is a row set on this select's entries; one that flags nothing stands for a
      // subselect that found a row. AND, OR and NOT then treat it like any other row set.
      next = Select_Exists(scope_, req_, offset, current, *node);
    }
    if (next < 0) return -1;
    Push(std::move(node));
    return next;
  }

  // --- operators -------------------------------------------------------

  bool Operator(Token op, bool and_follows) {
    // Only conditions that filter candidates receive `and_follows`; AND, OR, NOT and EXISTS work
    // on nodes that are already built.
    if (IsComparison(op)) return Comparison(op, and_follows);
    switch (op) {
      case DBTK_LIKE:
        return Like(and_follows);
      case DBTK_IN:
        return In(and_follows);
      case DBTK_BETWEEN:
        return Between(and_follows);
      case DBTK_AND:
      case DBTK_OR:
        return AndOr(op);
      case DBTK_NOT:
        return Not();
      case DBTK_EXISTS:
        return ExistsOperator();
      default:
        // A token that is neither an operand nor an operator, such as the
        // first token of a subselect written bare as a condition.
        return Fail(std::string("(WHERE) Syntax error: illegal element '") + REQ_TokenName(op) +
                    "' in WHERE-expression");
    }
  }

  // The rows a condition on FROM position p starts from: the candidates of
  // p, or, when AND follows and `below` is a row set restricting p, that row
  // set's rows (the AND would intersect the two anyway).
  const RowList& Source(int32_t p, bool and_follows, const ValNode* below) const {
    // In "a = 1 AND b = 2" the second comparison is followed by AND and finds the row set of a = 1
    // below, so it tests just those rows. With OR or NOT next, the rows left out would be missing
    // from the result, hence the full candidates. The returned reference may point into `below`,
    // which must stay on the stack while it is used.
    if (and_follows && below && below->kind == NodeKind::RowSet && below->Flagged(p))
      return below->List(p);
    return scope_.Candidates(p);
  }

  const ValNode* Top() const { return stack_.empty() ? nullptr : stack_.back().get(); }

  bool Comparison(Token op, bool and_follows) {
    if (stack_.size() < 2) return Fail("(WHERE) operands missing");
    // The right operand was pushed last, so it comes off first; swapping these two pops would turn
    // a < b into b < a.
    NodeHandle right = Pop();
    NodeHandle left = Pop();
    // Two attributes depend on the row combination at hand, so no row set can be built now. This
    // covers attributes of enclosing selects, such as inner.id = outer.id.
    if (left->IsAttribute() && right->IsAttribute())
      return KeepOperator(std::move(left), std::move(right), op);
    // An attribute of an enclosing select can be compared with another attribute but not with a
    // constant or a subselect: outer.x = 5 inside a subselect is refused.
    if ((left->kind == NodeKind::UpperAttribute && !right->IsAttribute()) ||
        (right->kind == NodeKind::UpperAttribute && !left->IsAttribute()))
      return Fail("(WHERE) Invalid usage of non-local attribute");
    // Brings a local attribute to the left so that the cases below need one form: 5 < age is
    // handled as age > 5.
    if (right->kind == NodeKind::Attribute && left->kind != NodeKind::Attribute) {
      std::swap(left, right);
      op = Mirror(op);
    }
    if (left->kind == NodeKind::Attribute && right->kind == NodeKind::RowSet &&
        right->IsSubselect())
      return CompareSubselect(op, *left, *right, and_follows);
    if (left->kind == NodeKind::Attribute && IsConstant(*right)) {
      // Holds the constant in the attribute's binary form, which is what Filter_Rows compares; it
      // must live until that call returns.
      std::vector<uint8_t> value;
      if (!WHERE_CheckValue(*left->attribute, ConstantValue(*right), true, value)) return false;
      return PushFiltered(op, *left, and_follows, value.data());
    }
    // What remains, such as one constant compared with another, restricts no particular entry and
    // is decided per row.
    return KeepOperator(std::move(left), std::move(right), op);
  }

  // The attribute against every value of a one-column subselect; a row is
  // kept, once, when it satisfies the comparison with at least one value.
  bool CompareSubselect(Token op, const ValNode& attr, const ValNode& sub, bool and_follows) {
    const RESDATA& result = sub.Result();
    if (result.column_count != 1) return Fail("(WHERE) subselect returns more than one column");
    int32_t p = attr.from_position;
    // The entry is flagged before any value is looked at, so a subselect without rows leaves an
    // empty list and no row qualifies.
    NodeHandle node = RowSetOn(p);
    const RowList& source = Source(p, and_follows, Top());
    MatchCounter counter;
    // Needed because one row can satisfy several values: for x > (3, 5) a row with 10 matches both
    // but must appear once. For <> against 1 and 2, a row with 1 is kept, since it differs from 2.
    counter.keep_once = true;
    std::vector<uint8_t> value;
    // One counter runs through all values, so the limit applies to the rows appended in total and
    // not per value.
    for (int32_t i = 0; i < result.row_count && counter.count <= kMatchLimit - 1; ++i) {
      Value v = WHERE_CellValue(result, result.row_order[static_cast<size_t>(i)], 0);
      if (v.kind == Value::Kind::Unknown)
        return Fail("(WHERE) IN-subselect return datatype unknown");
      if (v.kind == Value::Kind::Binary) return Fail("(WHERE) invalid operands");
      if (!WHERE_CheckValue(*attr.attribute, v, false, value)) return false;
      Filter_Rows(op, scope_.Table(p).store, scope_.timestamp, *attr.attribute, source,
                  node->List(p), value.data(), &counter);
      if (counter.stopped) break;
    }
    Push(std::move(node));
    return true;
  }

  bool Like(bool and_follows) {
    if (stack_.size() < 2) return Fail("(WHERE) operands missing for LIKE-operator");
    NodeHandle right = Pop();
    NodeHandle left = Pop();
    // Unlike a comparison, LIKE between two attributes is not left to the per-row evaluation but
    // refused.
    if (left->IsAttribute() && right->IsAttribute())
      return Fail("(WHERE) LIKE-operator requires string operand");
    if (left->kind == NodeKind::UpperAttribute || right->kind == NodeKind::UpperAttribute)
      return Fail("(WHERE) Invalid usage of non-local attribute");
    // The attribute's value is always the one matched, the constant the pattern.
    if (right->kind == NodeKind::Attribute) std::swap(left, right);
    if (left->kind == NodeKind::Attribute && right->kind == NodeKind::Text) {
      const ATTRIBREC& attribute = *left->attribute;
      if (attribute.type != DBTK_CHARACTER)
        return Fail("(WHERE) illegal value for attribute '" + attribute.name + "'");
      // The pattern is checked by its own function and passed on as plain text, not converted by
      // WHERE_CheckValue as comparison constants are.
      if (!WHERE_CheckPatternFits(attribute, right->text)) return false;
      return PushFiltered(DBTK_LIKE, *left, and_follows,
                          reinterpret_cast<const uint8_t*>(right->text.c_str()));
    }
    return KeepOperator(std::move(left), std::move(right), DBTK_LIKE);
  }

  bool In(bool and_follows) {
    if (stack_.size() < 3) return Fail("(WHERE) operands for IN-operator missing");
    // The operands lie as left, value 1 to value n, n. For x IN (7, 8, 9) the stack is x 7 8 9 3,
    // and the count 3 comes off first.
    NodeHandle count = Pop();
    if (count->kind != NodeKind::Integer || count->integer <= 0)
      return Fail("(WHERE) IN-operands-count invalid");
    size_t n = static_cast<size_t>(count->integer);
    // The count must not reach below the operands the stack holds.
    if (stack_.size() < n + 1) return Fail("(WHERE) operands for IN-operator missing");
    // With the count gone, x 7 8 9 has size 4 and n is 3, so the left operand is at index 4 - 1 -
    // 3 = 0. It is only looked at here, so that a bad operand is reported before any filtering.
    const ValNode* left = stack_[stack_.size() - 1 - n].get();
    if (left->kind == NodeKind::UpperAttribute)
      return Fail("(WHERE) Invalid usage of non-local attribute");
    if (left->kind != NodeKind::Attribute) return Fail("(WHERE) IN-left-operand not an attribute");
    const ATTRIBREC& attribute = *left->attribute;
    int32_t p = left->from_position;
    // The left operand and the values are still on the stack, so Top() would be the wrong node;
    // the possible AND partner lies one below the left operand, if there is one.
    const ValNode* below = stack_.size() >= n + 2 ? stack_[stack_.size() - 2 - n].get() : nullptr;
    const RowList& source = Source(p, and_follows, below);
    const STORE& store = scope_.Table(p).store;

    NodeHandle result = NewRowSet();
    std::vector<uint8_t> value;
    // The values come off last to first; each adds its matches to the same list, which makes the
    // result the union over the values.
    for (size_t k = 0; k < n; ++k) {
      NodeHandle v = Pop();
      if (IsConstant(*v)) {
        if (!WHERE_CheckValue(attribute, ConstantValue(*v), false, value)) return false;
        result->Flag(p);
        Filter_Rows(DBTK_EQ, store, scope_.timestamp, attribute, source, result->List(p),
                    value.data());
      } else if (v->kind == NodeKind::RowSet && v->IsSubselect()) {
        // A subselect has to be the sole argument; mixing it with constants or a second subselect
        // is refused.
        if (n != 1) return Fail("(WHERE) IN-subselect with more than one argument");
        const RESDATA& sub = v->Result();
        if (sub.column_count != 1) return Fail("(WHERE) IN-subselect returns more than one column");
        // Flagged even if the subselect returned nothing: the empty list then rejects every row,
        // while an unflagged set would accept them all.
        result->Flag(p);
        MatchCounter counter;
        for (int32_t i = 0; i < sub.row_count && counter.count <= kMatchLimit - 1; ++i) {
          Value cell = WHERE_CellValue(sub, sub.row_order[static_cast<size_t>(i)], 0);
          using Kind = Value::Kind;
          if (cell.kind != Kind::Text && cell.kind != Kind::Integer && cell.kind != Kind::Float)
            return Fail("(WHERE) invalid operands for IN-operator");
          if (!WHERE_CheckValue(attribute, cell, false, value)) return false;
          Filter_Rows(DBTK_EQ, store, scope_.timestamp, attribute, source, result->List(p),
                      value.data(), &counter);
          if (counter.stopped) break;
        }
      } else {
        return Fail("(WHERE) invalid operands for IN-operator");
      }
    }
    // The n values are gone by now, so the top is the left operand, and the result takes its
    // place.
    Pop();  // the left operand
    Push(std::move(result));
    return true;
  }

  bool Between(bool and_follows) {
    if (stack_.size() < 3) return Fail("(WHERE) operands missing for BETWEEN-operator");
    // Pushed as attribute, low, high, hence popped in reverse.
    NodeHandle high = Pop();
    NodeHandle low = Pop();
    NodeHandle attr = Pop();
    if (attr->kind == NodeKind::UpperAttribute || low->kind == NodeKind::UpperAttribute ||
        high->kind == NodeKind::UpperAttribute)
      return Fail("(WHERE) Invalid usage of non-local attribute");
    if (attr->kind != NodeKind::Attribute || low->IsAttribute() || high->IsAttribute())
      return Fail("(WHERE) BETWEEN-operator requires constant operands");
    Value lo = ConstantValue(*low);
    Value hi = ConstantValue(*high);
    using Kind = Value::Kind;
    // Bounds of mixed number kinds are both made Float, since the kinds must agree below: BETWEEN
    // 1 AND 2.5 is handled as 1.0 and 2.5.
    if (lo.kind == Kind::Integer && hi.kind == Kind::Float) {
      lo.kind = Kind::Float;
      lo.real = lo.integer;
    } else if (lo.kind == Kind::Float && hi.kind == Kind::Integer) {
      hi.kind = Kind::Float;
      hi.real = hi.integer;
    }
    // Bounds that are no constants (row sets) have the kind of their node.
    auto kind_of = [](const ValNode& node, const Value& v) {
      // Adding 100 keeps node kinds apart from value kinds, so a row set cannot pass for a
      // constant that happens to have the same number.
      return IsConstant(node) ? static_cast<int>(v.kind) : 100 + static_cast<int>(node.kind);
    };
    if (kind_of(*low, lo) != kind_of(*high, hi))
      return Fail("(WHERE) incompatible operands for BETWEEN-operator");
    // Testing the low bound is enough: the kinds are equal at this point, so if one bound is a
    // constant the other is too.
    if (!IsConstant(*low)) return Fail("(WHERE) invalid operands for BETWEEN-operator");
    std::vector<uint8_t> low_value;
    std::vector<uint8_t> high_value;
    const ATTRIBREC& attribute = *attr->attribute;
    if (!WHERE_CheckValue(attribute, lo, false, low_value)) return false;
    if (!WHERE_CheckValue(attribute, hi, false, high_value)) return false;
    int32_t p = attr->from_position;
    NodeHandle node = RowSetOn(p);
    Filter_Between(scope_.Table(p).store, scope_.timestamp, attribute,
                   Source(p, and_follows, Top()), node->List(p), low_value.data(),
                   high_value.data());
    Push(std::move(node));
    return true;
  }

  bool AndOr(Token op) {
    if (stack_.size() < 2) return Fail("(WHERE) operands missing");
    NodeHandle right = Pop();
    NodeHandle left = Pop();
    bool sets = left->kind == NodeKind::RowSet && right->kind == NodeKind::RowSet;
    // A row set restricts each FROM entry on its own, so it stands for an
    // AND across entries but not for an OR across them: OR is a set
    // operation only when both operands restrict the one same entry.
    if (sets && op == DBTK_OR)
      sets = left->FlagCount() == 1 && right->FlagCount() == 1 && left->SameFlags(*right);
    // A row set kept here as an operand remains in the expression, where Reduce_ResultIdxs can
    // still find it to narrow the rows evaluated.
    if (!sets) return KeepOperator(std::move(left), std::move(right), op);
    NodeHandle node = NewRowSet();
    // For a.x = 1 AND b.y = 2 on entries 0 and 1, each entry takes the list of the one side that
    // flags it. An operand without flags, like an EXISTS that found a row, leaves the other side's
    // lists unchanged.
    for (int32_t p = 0; p < kMaxFromEntries; ++p) {
      bool l = left->Flagged(p);
      bool r = right->Flagged(p);
      if (!l && !r) continue;
      node->Flag(p);
      // For OR the check above guarantees that both sides flag the same entry, so the single-sided
      // branch is reached by AND alone. It may move the list because the operands are dropped
      // afterwards.
      if (l && r)
        node->List(p) = op == DBTK_AND ? RowList_Intersect(left->List(p), right->List(p))
                                       : RowList_Union(left->List(p), right->List(p));
      else
        node->List(p) = l ? std::move(left->List(p)) : std::move(right->List(p));
    }
    Push(std::move(node));
    return true;
  }

  bool Not() {
    if (stack_.empty()) return Fail("(WHERE) operand missing for NOT-operator");
    NodeHandle operand = Pop();
    // -1 stands for "not a row set" and falls into the branch that keeps NOT for the per-row
    // evaluation.
    int32_t flagged = operand->kind == NodeKind::RowSet ? operand->FlagCount() : -1;
    // An empty list on a single entry suffices to rule out every row combination, so entry 0 can
    // stand for all of them.
    if (flagged == 0) {
      // The operand restricts nothing (an EXISTS that found a row): its
      // negation holds for no row.
      Push(RowSetOn(0));
      return true;
    }
    if (flagged != 1) {
      // Not a row set, or one over several entries: negating each entry on
      // its own would not be the negation of the whole.
      Push(std::move(operand));
      PushOperator(DBTK_NOT);
      return true;
    }
    // Exactly one entry is flagged here, so the search ends at it.
    int32_t p = 0;
    while (!operand->Flagged(p)) ++p;
    RowList& candidates = scope_.Candidates(p);
    // The list may still be the single entry -1 for all rows, from which nothing can be
    // subtracted. It is expanded in place, so later conditions on this entry start from the
    // expanded list.
    ExpandList(candidates, scope_.Table(p).store, scope_.timestamp);
    NodeHandle node = RowSetOn(p);
    // Candidates 1, 2, 3, 4 without the operand's 2, 4 leave 1, 3.
    node->List(p) = RowList_Complement(candidates, operand->List(p));
    Push(std::move(node));
    return true;
  }

  bool ExistsOperator() {
    if (stack_.empty()) return Fail("(WHERE) operand for EXISTS-operator missing");
    // The subselect was already answered when its opening token was read, so the operator just
    // confirms that a row set is there and leaves it as the condition's result.
    if (stack_.back()->kind != NodeKind::RowSet) {
      Pop();
      return Fail("(WHERE) EXISTS-subselect error");
    }
    return true;
  }

  RequestView req_;
  SelectScope& scope_;
  // The caller's stack: the nodes outlive the builder, also after an error.
  NODESTACK& stack_;
  // Filled by the request readers when they fail and passed on by ReaderFail to complete the
  // message.
  std::string detail_;
};

}  // namespace

int Build_ValExpr(RequestView req, int offset, Token& current, SelectScope& scope, NODESTACK& out) {
  Builder builder(req, scope, out);
  return builder.Run(offset, current);
}

}  // namespace tamrin
