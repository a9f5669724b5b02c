// The per-row part of a WHERE clause: what the builder could not turn into
// row sets is run here as a postfix program for one row combination.
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/error_reporter.h"
#include "engine/query/where.h"
#include "engine/query/where_values.h"
#include "engine/store/compare.h"

namespace tamrin {

ValNode* Reduce_ResultIdxs(const NODESTACK& expression) {
  auto i = static_cast<int64_t>(expression.size()) - 1;
  while (i >= 0) {
    const ValNode* node = expression[static_cast<size_t>(i)].get();
    if (node->kind != NodeKind::Operator || node->op != DBTK_AND) return nullptr;
    if (i == 0) return nullptr;
    ValNode* before = expression[static_cast<size_t>(i - 1)].get();
    if (before->kind == NodeKind::RowSet) return before;
    if (before->kind != NodeKind::Operator || before->op < DBTK_LT || before->op > DBTK_NE) {
      DB_Error("(Reduce_ResultIdxs) Illegal function\n");
      return nullptr;
    }
    i -= 3;
  }
  return nullptr;
}

namespace {

// The process-wide value stack of the evaluation.
struct ValueStack {
  // Fixed in size, so Push has to check for room before it stores.
  std::array<Value, DB_EXPRVALMAX> values;
  int count = 0;
  // Texts made of binary values and binary values made of texts live here
  // until the next evaluation.
  std::vector<std::unique_ptr<std::string>> scratch;
  // How many scratch strings the current evaluation has handed out. The strings beyond it are kept
  // for reuse.
  size_t scratch_used = 0;
};

ValueStack& Stack() {
  // One stack serves all evaluations, so a second one must not start before the first has
  // finished.
  static ValueStack stack;
  return stack;
}

bool ReadValue(const ATTRIBREC& attribute, const uint8_t* data, Value& v) {
  return WHERE_ReadStored(attribute.type, data + attribute.offset, v);
}

Value BooleanValue(bool holds) {
  Value v;
  v.kind = Value::Kind::Boolean;
  v.boolean = holds;
  return v;
}

bool Failed(bool& error, const char* message) {
  // The message goes through "%s", so a percent sign in it would not be read as a conversion. The
  // constant false lets callers report and stop in one return statement.
  DB_Error("%s", message);
  error = true;
  return false;
}

std::string& Scratch() {
  ValueStack& s = Stack();
  // The strings are held by pointer because the vector moves its elements when it grows. A short
  // string may keep its bytes inside the object, and pointers handed out earlier would then
  // dangle.
  if (s.scratch_used == s.scratch.size()) s.scratch.push_back(std::make_unique<std::string>());
  return *s.scratch[s.scratch_used++];
}

// A binary value's bytes taken as a text.
const char* BinaryAsText(const uint8_t* binary) {
  int16_t n = LoadInt16(binary);
  std::string& text = Scratch();
  // A length of zero or below gives an empty text. Since callers see only a C string, a zero byte
  // within the value ends the text early.
  text.assign(reinterpret_cast<const char*>(binary + 2), static_cast<size_t>(n > 0 ? n : 0));
  return text.c_str();
}

// A text's own bytes taken as a binary value (int16 length, then the bytes).
const uint8_t* TextAsBinary(const char* text) {
  size_t n = std::strlen(text);
  // The length must fit an int16, so a longer text is cut to its first 32767 bytes.
  if (n > 32767) n = 32767;
  std::string& bytes = Scratch();
  // Room for the length comes first: "abc" becomes the length 3 and three bytes, five in all.
  bytes.assign(2, '\0');
  StoreValue(bytes.data(), static_cast<int16_t>(n));
  bytes.append(text, n);
  // The address is taken only after the append, which may have moved the buffer.
  return reinterpret_cast<const uint8_t*>(bytes.data());
}

// The left value converted once for right values of the kind `right`:
// a text meets a date, time or timestamp by conversion, a binary meets a
// non-binary value as a text, a text meets a binary as a binary.
bool PrepareLeft(Value& left, Value::Kind right, bool& error) {
  using Kind = Value::Kind;
  if (left.kind == Kind::Binary && right != Kind::Binary) {
    left.text = BinaryAsText(left.binary);
    left.kind = Kind::Text;
  }
  if (left.kind != Kind::Text) return true;
  switch (right) {
    case Kind::Binary:
      left.binary = TextAsBinary(left.text);
      left.kind = Kind::Binary;
      return true;
    case Kind::Date:
    case Kind::Time:
    case Kind::Timestamp:
      if (!WHERE_TextToTemporal(left, right)) return error = true, false;
      return true;
    default:
      return true;
  }
}

// One comparison of a prepared left value with a right value.
bool CompareValues(Token op, const Value& left, const Value& right, bool& holds, bool& error) {
  using Kind = Value::Kind;
  switch (left.kind) {
    case Kind::Date:
    case Kind::Time:
    case Kind::Timestamp: {
      Value r = right;
      if (r.kind == Kind::Text && !WHERE_TextToTemporal(r, left.kind)) return error = true, false;
      if (r.kind != left.kind) return Failed(error, "(Compute_ValExpr) Invalid datatype\n");
      holds = left.kind == Kind::Date   ? CmpDateValues(op, left.date, r.date)
              : left.kind == Kind::Time ? CmpTimeValues(op, left.time, r.time)
                                        : CmpDatiValues(op, left.dati, r.dati);
      return true;
    }
    case Kind::Integer:
    case Kind::Float:
      if (right.kind != Kind::Integer && right.kind != Kind::Float)
        return Failed(error, "(Compute_ValExpr) Invalid datatype\n");
      if (left.kind == Kind::Integer && right.kind == Kind::Integer)
        holds = CmpIntValues(op, left.integer, right.integer);
      else
        holds = CmpDoubleValues(op, left.kind == Kind::Integer ? left.integer : left.real,
                                right.kind == Kind::Integer ? right.integer : right.real);
      return true;
    case Kind::Text:
      if (right.kind == Kind::Text) {
        holds = CmpStringValues(op, left.text, right.text);
        return true;
      }
      if (right.kind == Kind::Date || right.kind == Kind::Time || right.kind == Kind::Timestamp) {
        // Only a left text that was not prepared for this right kind.
        Value l = left;
        if (!PrepareLeft(l, right.kind, error)) return false;
        return CompareValues(op, l, right, holds, error);
      }
      if (right.kind == Kind::Binary) {
        holds = CmpBinaryValues(op, TextAsBinary(left.text), right.binary);
        return true;
      }
      return Failed(error, "(Compute_ValExpr) Invalid datatype\n");
    case Kind::Binary:
      if (right.kind == Kind::Binary) {
        holds = CmpBinaryValues(op, left.binary, right.binary);
        return true;
      } else {
        Value l = left;
        l.text = BinaryAsText(left.binary);
        l.kind = Kind::Text;
        return CompareValues(op, l, right, holds, error);
      }
    case Kind::Boolean:
      return Failed(error, "(Compute_ValExpr) Invalid datatype boolean\n");
    default:
      return Failed(error, "(Compute_ValExpr) Operand has unknown datatype\n");
  }
}

class Evaluator {
 public:
  Evaluator(const EvalContext& context, bool& error) : context_(context), error_(error) {}

  bool Push(const Value& v) {
    ValueStack& s = Stack();
    // A node adds at most one value, as operators pop before they push. The size limit in
    // Eval_ValExpr therefore already keeps a whole expression below this bound.
    if (s.count == DB_EXPRVALMAX)
      return Failed(error_, "(Eval_ValExpr) Invalid expression result\n");
    s.values[static_cast<size_t>(s.count++)] = v;
    return true;
  }

  // false: stop; `error_` tells whether it failed.
  bool Node(ValNode& node, bool& empty_list) {
    Value v;
    switch (node.kind) {
      case NodeKind::Attribute: {
        int32_t p = node.from_position;
        const RowList& list = context_.ListInUse(p);
        // With no rows in the list there is nothing to read. The evaluation stops without an
        // error, and the row combination counts as not matching.
        if (list.empty()) {
          empty_list = true;
          return false;
        }
        // The position is an index into the list in use, and the list entry is the row number in
        // the table's store.
        int32_t row = list[(*context_.positions)[static_cast<size_t>(p)]];
        const STORE& store = (*context_.tables)[static_cast<size_t>(p)]->store;
        // The sign is tested first, so a negative number never reaches STORE_Data.
        if (row < 0 || !ReadValue(*node.attribute, STORE_Data(store, row), v))
          return Failed(error_, "(Eval_ValExpr) Unknown datatype\n");
        return Push(v);
      }
      case NodeKind::UpperAttribute: {
        UpperRef& ref = *node.upper;
        // Position -1 means that the enclosing select is on no one row. For any other position the
        // candidates must be expanded before they are tested for being empty and indexed.
        if (ref.position != -1) ExpandList(*ref.candidates, ref.table->store, context_.timestamp);
        if (ref.position == -1 || ref.candidates->empty()) {
          // No single value exists here, so the reference itself is pushed. Only a comparison can
          // resolve it; NOT, LIKE, AND and OR reject this kind.
          v.kind = Value::Kind::RowList;
          v.attribute = node.attribute;
          v.upper = &ref;
          return Push(v);
        }
        int32_t row = (*ref.candidates)[ref.position];
        if (row < 0 || !ReadValue(*node.attribute, STORE_Data(ref.table->store, row), v))
          return Failed(error_, "(Eval_ValExpr) Unknown datatype (DBTK_RowList)\n");
        return Push(v);
      }
      case NodeKind::Text:
        v.kind = Value::Kind::Text;
        v.text = node.text.c_str();
        return Push(v);
      case NodeKind::Integer:
        v.kind = Value::Kind::Integer;
        v.integer = node.integer;
        return Push(v);
      case NodeKind::Float:
        v.kind = Value::Kind::Float;
        v.real = node.real;
        return Push(v);
      case NodeKind::RowSet:
        v.kind = Value::Kind::Boolean;
        v.boolean = InRowSet(node);
        return Push(v);
      case NodeKind::Operator:
        return Compute(node.op);
    }
    return false;
  }

 private:
  // True when every flagged FROM entry's current row is in the set's list.
  bool InRowSet(ValNode& node) {
    int32_t from_count = static_cast<int32_t>(context_.tables->size());
    for (int32_t p = 0; p < from_count; ++p) {
      if (!node.Flagged(p)) continue;
      const RowList& list = context_.ListInUse(p);
      int32_t row = list.empty() ? kAllRows : list[(*context_.positions)[static_cast<size_t>(p)]];
      if (!node.Membership(p).Contains(row)) return false;
    }
    return true;
  }

  Value Pop() {
    ValueStack& s = Stack();
    // There is no check for an empty stack; callers must test the count first. The value is
    // returned as a copy because the next Push overwrites its slot.
    return s.values[static_cast<size_t>(--s.count)];
  }

  bool Compute(Token op) {
    ValueStack& s = Stack();
    using Kind = Value::Kind;
    if (op >= DBTK_LT && op <= DBTK_NE) {
      if (s.count < 2) return Failed(error_, "(Compute_ValExpr) Operands missing\n");
      Value right = Pop();
      Value left = Pop();
      if (left.kind == Kind::RowList && right.kind == Kind::RowList)
        return Failed(error_, "(Compute_ValExpr) illegal use of upper attributes in subselect\n");
      if (left.kind == Kind::RowList) {
        std::swap(left, right);
        op = op == DBTK_LT   ? DBTK_GT
             : op == DBTK_GT ? DBTK_LT
             : op == DBTK_LE ? DBTK_GE
             : op == DBTK_GE ? DBTK_LE
                             : op;
      }
      Value result;
      result.kind = Kind::Boolean;
      if (right.kind == Kind::RowList) {
        if (!AnyRow(op, left, right, result.boolean)) return false;
      } else if (!CompareValues(op, left, right, result.boolean, error_)) {
        return false;
      }
      return Push(result);
    }
    switch (op) {
      case DBTK_NOT: {
        if (s.count < 1) return Failed(error_, "(Compute_ValExpr) Operand missing\n");
        Value v = Pop();
        if (v.kind != Kind::Boolean)
          return Failed(error_, "(Compute_ValExpr) Boolean operand expected\n");
        v.boolean = !v.boolean;
        return Push(v);
      }
      case DBTK_LIKE: {
        if (s.count < 2)
          return Failed(error_, "(Compute_ValExpr) Operands missing for LIKE-operator\n");
        Value pattern = Pop();
        Value value = Pop();
        if (value.kind != Kind::Text || pattern.kind != Kind::Text)
          return Failed(error_, "(Compute_ValExpr) Invalid datatype for LIKE-operator\n");
        return Push(BooleanValue(CmpStringValues(DBTK_LIKE, value.text, pattern.text)));
      }
      case DBTK_AND:
      case DBTK_OR: {
        if (s.count < 2) return Failed(error_, "(Compute_ValExpr) Operands missing\n");
        Value right = Pop();
        Value left = Pop();
        if (left.kind != Kind::Boolean || right.kind != Kind::Boolean)
          return Failed(error_, "(Compute_ValExpr) Boolean operands expected\n");
        return Push(BooleanValue(op == DBTK_AND ? (left.boolean && right.boolean)
                                                : (left.boolean || right.boolean)));
      }
      default:
        return Failed(error_, "(Compute_ValExpr) Invalid operator\n");
    }
  }

  // The comparison against an upper attribute whose enclosing select is on
  // no one row: true when it holds for at least one row of that select.
  bool AnyRow(Token op, Value left, const Value& right, bool& holds) {
    // The left value is a parameter by value because its conversion must not change the caller's
    // copy.
    UpperRef& ref = *right.upper;
    ExpandList(*ref.candidates, ref.table->store, context_.timestamp);
    // Stays false if the select has no rows.
    holds = false;
    bool prepared = false;
    for (int32_t row : ref.candidates->items) {
      Value r;
      if (row < 0 || !ReadValue(*right.attribute, STORE_Data(ref.table->store, row), r))
        return Failed(error_, "(Compute_ValExpr) Unknown datatype (DBTK_RowList)\n");
      if (!prepared) {
        // The first row decides the conversions, once for all rows.
        if (!PrepareLeft(left, r.kind, error_)) return false;
        prepared = true;
      }
      bool h = false;
      if (!CompareValues(op, left, r, h, error_)) return false;
      // One match is enough, also for "not equal": 3 <> {3, 5} is true because of the 5. The
      // remaining rows are then not read.
      if (h) {
        holds = true;
        return true;
      }
    }
    return true;
  }

  const EvalContext& context_;
  bool& error_;
};

}  // namespace

int Eval_ValExpr(const NODESTACK& expression, bool& error, const EvalContext& context) {
  error = false;
  if (expression.size() >= static_cast<size_t>(DB_EXPRVALMAX)) {
    DB_Error("(Gen_ValExpr) Values-expression too big (DB_EXPRVALMAX = %d)\n", DB_EXPRVALMAX);
    error = true;
    return 0;
  }
  ValueStack& s = Stack();
  s.count = 0;
  s.scratch_used = 0;
  Evaluator evaluator(context, error);
  for (const NodeHandle& node : expression) {
    bool empty_list = false;
    if (!evaluator.Node(*node, empty_list)) return 0;
  }
  if (s.count != 1) {
    DB_Error("(Eval_ValExpr) Invalid expression result\n");
    error = true;
    return 0;
  }
  const Value& result = s.values[0];
  if (result.kind != Value::Kind::Boolean) {
    DB_Error("(Eval_ValExpr) Invalid result datatype (boolean expected)\n");
    error = true;
    return 0;
  }
  return result.boolean ? 1 : 0;
}

}  // namespace tamrin
