#pragma once
// The building blocks of compiled WHERE expressions: name lists, expression
// nodes and their process-wide pool, references to attributes of enclosing
// selects, the stack of enclosing selects and the statement's cut flag.

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/query/row_sets.h"
#include "engine/store/catalog.h"
#include "engine/store/ptrlist.h"
#include "wire/resdata.h"
#include "wire/tokens.h"

namespace tamrin {

// A row-set node has one slot per FROM position, so a select names at most
// this many tables.
inline constexpr int kMaxFromEntries = 256;
inline constexpr int DB_MAXUPPERREFS = 20;
inline constexpr int DB_MAXSUBSELECTNESTING = 10;

// A list of names (aliases, attribute and table names) in the order they
// were added. An absent name is kept as the empty string, and the empty
// string is never found: a table without alias cannot be named.
class NAMELIST {
 public:
  void Add(const char* name) { names_.emplace_back(name ? name : ""); }
  // The position of the first slot holding exactly this name, or -1.
  [[nodiscard]] int32_t Find(const char* name) const;
  // The name of a slot, or null when the slot holds the empty string.
  const char* Get(int32_t position) const;
  [[nodiscard]] int32_t Count() const { return static_cast<int32_t>(names_.size()); }
  void Clear() { names_.clear(); }

 private:
  std::vector<std::string> names_;
};

// One attribute table of an enclosing select that an expression names.
struct UpperRef {
  TABLEREC* table = nullptr;      // the enclosing FROM entry's table
  RowList* candidates = nullptr;  // the enclosing select's candidate list of that entry
  int32_t from_position = -1;     // in the enclosing select
  int32_t position = -1;          // current position in the list; -1 = none
  int32_t level = -1;             // nesting level of the enclosing select
};

struct UpperRefTable {
  std::array<UpperRef, DB_MAXUPPERREFS> entries;
  int32_t count = 0;
};

enum class NodeKind : uint8_t {
  Attribute,
  UpperAttribute,
  Text,
  Integer,
  Float,
  RowSet,
  Operator,
};

// What only a row-set node carries: per FROM position a flag and a row
// list (a flagged position restricts that FROM entry to the rows of its
// list, an unflagged one does not restrict it), lookups into those lists,
// and for a subselect the result store that receives its rows.
struct RowSetParts {
  std::bitset<kMaxFromEntries> flags;
  // Indexed by FROM position, as far as the highest position flagged.
  std::vector<RowList> lists;
  // Membership lookups of the flagged lists, built on first use by the
  // per-row evaluation; lists never change once the expression is compiled.
  std::vector<std::unique_ptr<RowMembership>> membership;
  bool subselect = false;  // `result` carries a subselect's rows
  std::unique_ptr<RESDATA> result;
};

// One node of a compiled expression. Only row-set nodes carry row lists
// and result stores (in `set`), so the many constants of a long IN list
// stay small.
struct ValNode {
  NodeKind kind = NodeKind::Operator;
  Token op = 0;                          // the operator's request token
  const ATTRIBREC* attribute = nullptr;  // attribute and upper-attribute nodes
  int32_t from_position = -1;
  std::string text;
  int32_t integer = 0;
  double real = 0;
  UpperRef* upper = nullptr;
  std::unique_ptr<RowSetParts> set;  // row-set nodes only

  [[nodiscard]] bool IsAttribute() const {
    return kind == NodeKind::Attribute || kind == NodeKind::UpperAttribute;
  }
  // A row set that carries a subselect's rows in Result().
  [[nodiscard]] bool IsSubselect() const { return set && set->subselect; }

  [[nodiscard]] bool Flagged(int32_t position) const {
    return set && set->flags.test(static_cast<size_t>(position));
  }
  [[nodiscard]] int32_t FlagCount() const {
    return set ? static_cast<int32_t>(set->flags.count()) : 0;
  }
  [[nodiscard]] bool SameFlags(const ValNode& other) const;
  // Flags the position, with an empty list if it was not flagged before.
  void Flag(int32_t position);
  // The list of a flagged position (an unflagged one reads as empty).
  RowList& List(int32_t position);
  const RowList& List(int32_t position) const;
  const RowMembership& Membership(int32_t position);
  // The subselect's result store, made on first use.
  RESDATA& Result();
  const RESDATA& Result() const;
};

// Nodes are owned by their handles: the operand stack while an expression
// is built, the compiled expression afterwards. A node's memory goes back
// when its handle goes, at the latest when the statement ends.
using NodeHandle = std::unique_ptr<ValNode>;
NodeHandle ValNode_Get();

// The operand stack of the builder; afterwards the compiled expression,
// bottom to top in postfix order.
using NODESTACK = std::vector<NodeHandle>;

// A compiled expression of one statement; its nodes go when it does. After
// a very long one (an IN list of many thousand values) the freed memory is
// given back to the system, not only to the allocator.
class Expression {
 public:
  Expression() { nodes.reserve(50); }
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;
  ~Expression();
  NODESTACK nodes;
};

// One enclosing select, seen by the WHERE of a subselect compiled inside it.
struct SelectLevel {
  const std::vector<TABLEREC*>* tables = nullptr;
  const NAMELIST* aliases = nullptr;
  std::vector<RowList>* candidates = nullptr;
};

// The process-wide query state: the enclosing selects of the subselect
// being compiled and the statement's cut flag (a condition against
// subselect values stopped at its row limit, or a subselect's own result
// was cut).
struct QueryState {
  std::vector<SelectLevel> upper_selects;
  bool cut = false;
};
QueryState& Query();

}  // namespace tamrin
