// The engine-wide pool of empty pages of ordered indexes: emptied pages are
// kept here and handed out again before new ones are allocated.
#include <memory>
#include <vector>

#include "engine/store/row_store.h"

namespace tamrin {

namespace {

std::vector<std::unique_ptr<IDXSORT::Page>>& Pool() {
  static std::vector<std::unique_ptr<IDXSORT::Page>> pool;
  return pool;
}

}  // namespace

std::unique_ptr<IDXSORT::Page> PagePool_Take() {
  auto& pool = Pool();
  if (pool.empty()) {
    auto page = std::make_unique<IDXSORT::Page>();
    page->reserve(IDXSORT::kPageEntries);
    return page;
  }
  std::unique_ptr<IDXSORT::Page> page = std::move(pool.back());
  pool.pop_back();
  return page;
}

void PagePool_Give(std::unique_ptr<IDXSORT::Page> page) {
  if (!page) return;
  page->clear();
  Pool().push_back(std::move(page));
}

void PagePool_Empty() {
  Pool().clear();
}

int32_t PagePool_Count() {
  return static_cast<int32_t>(Pool().size());
}

}  // namespace tamrin
