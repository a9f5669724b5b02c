#include "engine/query/names_nodes.h"

#include <cstring>

#include "platform/process.h"

namespace tamrin {

int32_t NAMELIST::Find(const char* name) const {
  if (!name || !*name) return -1;
  for (size_t i = 0; i < names_.size(); ++i)
    if (std::strcmp(names_[i].c_str(), name) == 0) return static_cast<int32_t>(i);
  return -1;
}

const char* NAMELIST::Get(int32_t position) const {
  if (position < 0 || position >= Count()) return nullptr;
  const std::string& name = names_[static_cast<size_t>(position)];
  return name.empty() ? nullptr : name.c_str();
}

bool ValNode::SameFlags(const ValNode& other) const {
  if (!set || !other.set) return FlagCount() == 0 && other.FlagCount() == 0;
  return set->flags == other.set->flags;
}

void ValNode::Flag(int32_t position) {
  if (!set) set = std::make_unique<RowSetParts>();
  if (set->flags.test(static_cast<size_t>(position))) return;
  set->flags.set(static_cast<size_t>(position));
  List(position).Clear();
}

RowList& ValNode::List(int32_t position) {
  if (!set) set = std::make_unique<RowSetParts>();
  auto p = static_cast<size_t>(position);
  if (set->lists.size() <= p) set->lists.resize(p + 1);
  return set->lists[p];
}

const RowList& ValNode::List(int32_t position) const {
  static const RowList kNone;
  auto p = static_cast<size_t>(position);
  return set && p < set->lists.size() ? set->lists[p] : kNone;
}

const RowMembership& ValNode::Membership(int32_t position) {
  if (!set) set = std::make_unique<RowSetParts>();
  auto p = static_cast<size_t>(position);
  if (set->membership.size() <= p) set->membership.resize(p + 1);
  auto& slot = set->membership[p];
  if (!slot) slot = std::make_unique<RowMembership>(List(position));
  return *slot;
}

RESDATA& ValNode::Result() {
  if (!set) set = std::make_unique<RowSetParts>();
  if (!set->result) set->result = std::make_unique<RESDATA>();
  return *set->result;
}

const RESDATA& ValNode::Result() const {
  static const RESDATA kNone;
  return set && set->result ? *set->result : kNone;
}

NodeHandle ValNode_Get() {
  return std::make_unique<ValNode>();
}

Expression::~Expression() {
  // Below this the allocator keeps what it has for the next statements.
  constexpr size_t kLargeExpression = 10000;
  bool large = nodes.capacity() >= kLargeExpression;
  NODESTACK().swap(nodes);
  if (large) host::ReturnFreeMemory();
}

QueryState& Query() {
  static QueryState state;
  return state;
}

}  // namespace tamrin
