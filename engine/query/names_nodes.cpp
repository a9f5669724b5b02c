/*
 * Finds names by slot and recycles expression nodes through one process-wide pool. ValNode_Get
 * hands out a node cleared of its previous use, while ValNode_Free only trims an oversized result,
 * so text and row lists stay filled while a node waits. The pool and the query state are
 * function-local statics, created on first use and shared by their callers.
 */
#include "engine/query/names_nodes.h"

#include <cstring>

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

const RowMembership& ValNode::Membership(int32_t position) {
  auto& slot = membership[static_cast<size_t>(position)];
  // A lookup already built does not follow later changes to the list; Reset drops it before the
  // node's next use.
  if (!slot) slot = std::make_unique<RowMembership>(List(position));
  return *slot;
}

namespace {

// A subselect result that grew beyond this many accounted bytes is not
// kept for reuse when its node goes back to the pool.
constexpr int32_t kKeptResultMemory = 524288;
// Compared with a list's capacity, not its length: 65536 int32_t entries take 256 KiB.
constexpr size_t kKeptListEntries = 65536;

class NodePool {
 public:
  ValNode* Get() {
    ValNode* node;
    if (!free_.empty()) {
      node = free_.back();
      free_.pop_back();
    } else {
      if (next_unused_ == all_.size()) Grow();
      node = all_[next_unused_++].get();
    }
    Reset(*node);
    return node;
  }

  void Free(ValNode* node) {
    if (!node) return;
    if (node->result.memory_total > kKeptResultMemory) {
      RESDATA_Free(node->result);
      RESDATA_InitEmpty(node->result);
    }
    // Freeing a node twice would queue it twice and give it to two owners.
    free_.push_back(node);
  }

 private:
  void Grow() {
    // 20 nodes on first use, then 70 more each time.
    size_t more = all_.empty() ? 20 : 70;
    for (size_t i = 0; i < more; ++i) {
      auto node = std::make_unique<ValNode>();
      node->text.reserve(100);
      RESDATA_InitEmpty(node->result);
      all_.push_back(std::move(node));
    }
  }

  static void Reset(ValNode& node) {
    // Unflagged lists can be skipped because Flag() clears a list as it sets the flag; the flags
    // must survive until this loop has read them.
    for (size_t p = 0; p < node.flags.size(); ++p) {
      if (node.flags.test(p)) {
        RowList& list = node.lists[p];
        // A very long list is not kept for the node's next use.
        if (list.items.capacity() > kKeptListEntries) std::vector<int32_t>().swap(list.items);
        list.Clear();
      }
      node.membership[p].reset();
    }
    node.flags.reset();
    node.kind = NodeKind::Operator;
    node.op = 0;
    node.attribute = nullptr;
    node.from_position = -1;
    node.subselect = false;
    node.text.clear();
    node.integer = 0;
    node.real = 0;
    node.upper = nullptr;
  }

  // Held by unique_ptr, so nodes keep their addresses when this vector grows.
  std::vector<std::unique_ptr<ValNode>> all_;
  size_t next_unused_ = 0;
  std::vector<ValNode*> free_;
};

NodePool& Pool() {
  static NodePool pool;
  return pool;
}

}  // namespace

ValNode* ValNode_Get() {
  return Pool().Get();
}

void ValNode_Free(ValNode* node) {
  Pool().Free(node);
}

QueryState& Query() {
  static QueryState state;
  return state;
}

}  // namespace tamrin
