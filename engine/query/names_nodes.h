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
  int32_t Find(const char* name) const;
  // The name of a slot, or null when the slot holds the empty string.
  const char* Get(int32_t position) const;
  int32_t Count() const { return static_cast<int32_t>(names_.size()); }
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

struct ValNode {
  NodeKind kind = NodeKind::Operator;
  Token op = 0;                          // the operator's request token
  const ATTRIBREC* attribute = nullptr;  // attribute and upper-attribute nodes
  int32_t from_position = -1;
  // Row set: a flagged position restricts that FROM entry to the rows of
  // its list; an unflagged one does not restrict it.
  std::bitset<kMaxFromEntries> flags;
  std::array<RowList, kMaxFromEntries> lists;
  bool subselect = false;  // a row set carrying a subselect's rows in `result`
  std::string text;
  int32_t integer = 0;
  double real = 0;
  RESDATA result;
  UpperRef* upper = nullptr;
  // Membership lookups of the flagged lists, built on first use by the
  // per-row evaluation; lists never change once the expression is compiled.
  std::array<std::unique_ptr<RowMembership>, kMaxFromEntries> membership;

  bool IsAttribute() const {
    return kind == NodeKind::Attribute || kind == NodeKind::UpperAttribute;
  }
  int32_t FlagCount() const { return static_cast<int32_t>(flags.count()); }
  void Flag(int32_t position) {
    if (!flags.test(static_cast<size_t>(position))) {
      flags.set(static_cast<size_t>(position));
      lists[static_cast<size_t>(position)].Clear();
    }
  }
  RowList& List(int32_t position) { return lists[static_cast<size_t>(position)]; }
  const RowList& List(int32_t position) const { return lists[static_cast<size_t>(position)]; }
  const RowMembership& Membership(int32_t position);
};

// Nodes are never given back to the allocator: the pool hands out the most
// recently freed node first, else a never-used one.
ValNode* ValNode_Get();
void ValNode_Free(ValNode* node);

// The operand stack of the builder; afterwards the compiled expression,
// bottom to top in postfix order.
using NODESTACK = std::vector<ValNode*>;

// Returns every node of an expression to the pool when it goes out of scope.
class Expression {
 public:
  Expression() { nodes.reserve(50); }
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;
  ~Expression() { Release(); }
  void Release() {
    for (ValNode* node : nodes) ValNode_Free(node);
    nodes.clear();
  }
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
