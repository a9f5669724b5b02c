// Ordered indexes: row numbers in pages of up to 2000 entries, sorted over
// all pages by one attribute's value. The order of entries decides the
// order in which queries return rows, so where a value goes is fixed
// exactly: the first page whose last entry is not below it, and there the
// first entry not below it.
#include <algorithm>

#include "engine/query/compare.h"
#include "engine/store/catalog.h"
#include "engine/store/row_store.h"

namespace tamrin {

namespace {

using Page = IDXSORT::Page;

constexpr int32_t kLinearPageSearch = 20;  // pages below this are searched one by one
constexpr int32_t kLinearEntrySearch = 10;
constexpr int32_t kSplitMiddle = 999;
constexpr int32_t kMorePageSlots = 2500;

// Three-way comparison of the value with the attribute value of a row.
int Cmp(const IDXSORT& ix, const uint8_t* value, int32_t row) {
  return CmpData(ix.type, value, ix.store->rows[static_cast<size_t>(row)].data.get() + ix.offset);
}

int32_t PageCount(const IDXSORT& ix) { return static_cast<int32_t>(ix.pages.size()); }
const Page& PageAt(const IDXSORT& ix, int32_t p) { return *ix.pages[static_cast<size_t>(p)]; }
int32_t FirstOf(const IDXSORT& ix, int32_t p) { return PageAt(ix, p).front(); }
int32_t LastOf(const IDXSORT& ix, int32_t p) { return PageAt(ix, p).back(); }

Page* PageOfRow(const IDXSORT& ix, int32_t row) {
  if (row < 0 || static_cast<size_t>(row) >= ix.page_of_row.size()) return nullptr;
  return ix.page_of_row[static_cast<size_t>(row)];
}

void SetPageOfRow(IDXSORT& ix, int32_t row, Page* page) {
  if (ix.repeated_rows || row < 0) return;
  if (static_cast<size_t>(row) >= ix.page_of_row.size())
    ix.page_of_row.resize(static_cast<size_t>(row) + 1 + ix.page_of_row.size() / 2, nullptr);
  ix.page_of_row[static_cast<size_t>(row)] = page;
}

// A row enters the index. A row that is in it already makes the per-row
// pages meaningless; removal then walks the pages.
void NoteNewEntry(IDXSORT& ix, int32_t row, Page* page) {
  if (!ix.repeated_rows && PageOfRow(ix, row)) {
    ix.repeated_rows = true;
    ix.page_of_row.clear();
  }
  SetPageOfRow(ix, row, page);
}

void InsertPage(IDXSORT& ix, int32_t at, std::unique_ptr<Page> page) {
  if (PageCount(ix) == ix.page_capacity) {
    ix.page_capacity += kMorePageSlots;
    ix.pages.reserve(static_cast<size_t>(ix.page_capacity));
  }
  ix.pages.insert(ix.pages.begin() + at, std::move(page));
}

// The page a value belongs to: the first page whose last entry is not below
// it, or the last page.
int32_t ChoosePage(const IDXSORT& ix, const uint8_t* value) {
  int32_t n = PageCount(ix);
  if (n < kLinearPageSearch) {
    for (int32_t p = 0; p < n; ++p)
      if (Cmp(ix, value, LastOf(ix, p)) <= 0) return p;
    return n - 1;
  }
  if (Cmp(ix, value, FirstOf(ix, 0)) < 0) return 0;
  if (Cmp(ix, value, LastOf(ix, n - 1)) > 0) return n - 1;
  int32_t lo = 0, hi = n - 1, p = -1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (Cmp(ix, value, FirstOf(ix, mid)) < 0) hi = mid - 1;
    else if (Cmp(ix, value, LastOf(ix, mid)) > 0) lo = mid + 1;
    else {
      p = mid;
      break;
    }
  }
  if (p < 0) p = std::min(lo, n - 1);  // between two pages: the later one
  while (p < n - 1 && Cmp(ix, value, LastOf(ix, p)) > 0) ++p;
  while (p > 0 && Cmp(ix, value, LastOf(ix, p - 1)) == 0) --p;
  return p;
}

// The first entry of the page not below the value (the count when none is).
int32_t ChoosePosition(const IDXSORT& ix, const Page& page, const uint8_t* value) {
  int32_t count = static_cast<int32_t>(page.size());
  if (count <= kLinearEntrySearch) {
    for (int32_t i = 0; i < count; ++i)
      if (Cmp(ix, value, page[static_cast<size_t>(i)]) <= 0) return i;
    return count;
  }
  if (Cmp(ix, value, page.front()) <= 0) return 0;
  if (Cmp(ix, value, page.back()) > 0) return count;
  int32_t lo = 0, hi = count - 1;  // entry lo is below the value, entry hi is not
  while (hi - lo > 1) {
    int32_t mid = lo + (hi - lo) / 2;
    int c = Cmp(ix, value, page[static_cast<size_t>(mid)]);
    if (c > 0) lo = mid;
    else if (c < 0) hi = mid;
    else {
      hi = mid;
      break;
    }
  }
  int32_t pos = hi;
  while (pos > 0 && Cmp(ix, value, page[static_cast<size_t>(pos - 1)]) == 0) --pos;
  return pos;
}

// A place between entries over all pages: entry i of page p; {page count, 0}
// is the end.
struct Place {
  int32_t page;
  int32_t entry;
};

Place Normalise(const IDXSORT& ix, Place at) {
  if (at.page < PageCount(ix) && at.entry >= static_cast<int32_t>(PageAt(ix, at.page).size()))
    return {at.page + 1, 0};
  return at;
}

bool Before(Place a, Place b) {
  return a.page < b.page || (a.page == b.page && a.entry < b.entry);
}

// The first entry not below the value: where an insert would put it.
Place LowerPlace(const IDXSORT& ix, const uint8_t* value) {
  int32_t p = ChoosePage(ix, value);
  return Normalise(ix, {p, ChoosePosition(ix, PageAt(ix, p), value)});
}

// The first entry above the value.
Place UpperPlace(const IDXSORT& ix, const uint8_t* value) {
  int32_t lo = 0, hi = PageCount(ix);  // first page whose last entry is above the value
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (Cmp(ix, value, LastOf(ix, mid)) < 0) hi = mid;
    else lo = mid + 1;
  }
  if (lo == PageCount(ix)) return {lo, 0};
  const Page& page = PageAt(ix, lo);
  auto it = std::upper_bound(page.begin(), page.end(), value, [&](const uint8_t* v, int32_t row) {
    return Cmp(ix, v, row) < 0;
  });
  return Normalise(ix, {lo, static_cast<int32_t>(it - page.begin())});
}

void Append(const IDXSORT& ix, Place from, Place to, RowList& out) {
  for (int32_t p = from.page; p < PageCount(ix) && p <= to.page; ++p) {
    const Page& page = PageAt(ix, p);
    int32_t first = p == from.page ? from.entry : 0;
    int32_t last = p == to.page ? to.entry : static_cast<int32_t>(page.size());
    for (int32_t i = first; i < last; ++i) out.Add(page[static_cast<size_t>(i)]);
  }
}

void SplitAndInsert(IDXSORT& ix, int32_t p, int32_t pos, int32_t row) {
  Page& full = *ix.pages[static_cast<size_t>(p)];
  std::unique_ptr<Page> fresh = PagePool_Take();
  Page* np = fresh.get();
  if (pos == 0) {
    np->push_back(row);
    InsertPage(ix, p, std::move(fresh));
  } else if (pos == IDXSORT::kPageEntries) {
    np->push_back(row);
    InsertPage(ix, p + 1, std::move(fresh));
  } else if (pos > kSplitMiddle) {
    // The new page after it takes the row and the entries from the position on.
    np->push_back(row);
    np->insert(np->end(), full.begin() + pos, full.end());
    full.resize(static_cast<size_t>(pos));
    for (size_t i = 1; i < np->size(); ++i) SetPageOfRow(ix, (*np)[i], np);
    InsertPage(ix, p + 1, std::move(fresh));
  } else {
    // The new page before it takes the entries before the position and the row.
    np->insert(np->end(), full.begin(), full.begin() + pos);
    np->push_back(row);
    full.erase(full.begin(), full.begin() + pos);
    for (size_t i = 0; i + 1 < np->size(); ++i) SetPageOfRow(ix, (*np)[i], np);
    InsertPage(ix, p, std::move(fresh));
  }
  NoteNewEntry(ix, row, np);
}

void RemovePage(IDXSORT& ix, int32_t p) {
  PagePool_Give(std::move(ix.pages[static_cast<size_t>(p)]));
  ix.pages.erase(ix.pages.begin() + p);
}

}  // namespace

void IDXSORT_Init(IDXSORT& index, Token type, int32_t offset, STORE* store) {
  IDXSORT_Empty(index);
  index.page_capacity = 5;
  index.type = type;
  index.offset = offset;
  index.store = store;
}

void IDXSORT_Insert(IDXSORT& ix, const uint8_t* value, int32_t row) {
  if (ix.pages.empty()) {
    std::unique_ptr<Page> page = PagePool_Take();
    page->push_back(row);
    NoteNewEntry(ix, row, page.get());
    InsertPage(ix, 0, std::move(page));
    return;
  }
  int32_t p = ChoosePage(ix, value);
  Page& page = *ix.pages[static_cast<size_t>(p)];
  int32_t pos = ChoosePosition(ix, page, value);
  if (static_cast<int32_t>(page.size()) < IDXSORT::kPageEntries) {
    page.insert(page.begin() + pos, row);
    NoteNewEntry(ix, row, &page);
    return;
  }
  SplitAndInsert(ix, p, pos, row);
}

void IDXSORT_Remove(IDXSORT& ix, const uint8_t* value, int32_t row) {
  if (ix.pages.empty()) return;
  // The row is looked for in the value's page and the pages after it.
  int32_t from = ChoosePage(ix, value);
  int32_t n = PageCount(ix);
  int32_t p = -1;
  Page::iterator at;
  if (!ix.repeated_rows) {
    Page* holder = PageOfRow(ix, row);
    if (!holder) return;
    for (int32_t k = from; k < n; ++k)
      if (ix.pages[static_cast<size_t>(k)].get() == holder) {
        p = k;
        break;
      }
    if (p < 0) return;
    at = std::find(holder->begin(), holder->end(), row);
    if (at == holder->end()) return;
  } else {
    for (int32_t k = from; k < n && p < 0; ++k) {
      Page& page = *ix.pages[static_cast<size_t>(k)];
      at = std::find(page.begin(), page.end(), row);
      if (at != page.end()) p = k;
    }
    if (p < 0) return;
  }
  Page& page = *ix.pages[static_cast<size_t>(p)];
  page.erase(at);
  SetPageOfRow(ix, row, nullptr);
  if (page.empty()) RemovePage(ix, p);
}

void IDXSORT_Rebuild(IDXSORT& ix, int32_t timestamp) {
  IDXSORT_Empty(ix);
  const STORE& store = *ix.store;
  int32_t scan = STORE_Rewind(store);
  for (int32_t r = STORE_NextRow(store, scan, timestamp); r != -1;
       r = STORE_NextRow(store, scan, timestamp))
    IDXSORT_Insert(ix, STORE_Data(store, r) + ix.offset, r);
}

int IDXSORT_Select(const IDXSORT& ix, Token relation, const uint8_t* value, RowList& out) {
  if (ix.pages.empty()) return 0;
  const Place begin{0, 0};
  const Place end{PageCount(ix), 0};
  switch (relation) {
    case DBTK_LT:
      Append(ix, begin, LowerPlace(ix, value), out);
      return 1;
    case DBTK_GT:
      Append(ix, UpperPlace(ix, value), end, out);
      return 1;
    case DBTK_LE:
      Append(ix, begin, UpperPlace(ix, value), out);
      return 1;
    case DBTK_GE:
      Append(ix, LowerPlace(ix, value), end, out);
      return 1;
    case DBTK_EQ: {
      Place from = LowerPlace(ix, value);
      Place to = UpperPlace(ix, value);
      if (Before(from, to)) Append(ix, from, to, out);
      return 1;
    }
    default:
      return 0;
  }
}

int IDXSORT_Between(const IDXSORT& ix, const uint8_t* low, const uint8_t* high, RowList& out) {
  if (ix.pages.empty()) return 0;
  Place from = LowerPlace(ix, low);
  Place to = UpperPlace(ix, high);
  if (Before(from, to)) Append(ix, from, to, out);
  return 1;
}

int32_t IDXSORT_Count(const IDXSORT& ix) {
  int32_t n = 0;
  for (const auto& page : ix.pages) n += static_cast<int32_t>(page->size());
  return n;
}

void IDXSORT_Empty(IDXSORT& ix) {
  for (auto& page : ix.pages) PagePool_Give(std::move(page));
  ix.pages.clear();
  ix.page_of_row.clear();
  ix.repeated_rows = false;
}

int IDXSORT_Load(IDXSORT& ix, std::span<const int32_t> rows) {
  IDXSORT_Empty(ix);
  const int32_t row_count = static_cast<int32_t>(ix.store->rows.size());
  Page* page = nullptr;
  for (int32_t row : rows) {
    if (row < 0 || row >= row_count || PageOfRow(ix, row)) {
      IDXSORT_Empty(ix);
      return 0;
    }
    if (!page || static_cast<int32_t>(page->size()) == IDXSORT::kLoadedPageEntries) {
      std::unique_ptr<Page> fresh = PagePool_Take();
      page = fresh.get();
      InsertPage(ix, PageCount(ix), std::move(fresh));
    }
    page->push_back(row);
    SetPageOfRow(ix, row, page);
  }
  return 1;
}

void ORDERED_AddRow(TABLEREC& table, int32_t row) {
  const uint8_t* data = STORE_Data(table.store, row);
  table.attributes.ForEach([&](int32_t, const std::string&, ATTRIBREC& a) {
    if (a.index_count > 0 && a.ordered_index) IDXSORT_Insert(*a.ordered_index, data + a.offset, row);
  });
}

void ORDERED_RemoveRow(TABLEREC& table, int32_t row) {
  const uint8_t* data = STORE_Data(table.store, row);
  table.attributes.ForEach([&](int32_t, const std::string&, ATTRIBREC& a) {
    if (a.index_count > 0 && a.ordered_index) IDXSORT_Remove(*a.ordered_index, data + a.offset, row);
  });
}

}  // namespace tamrin
