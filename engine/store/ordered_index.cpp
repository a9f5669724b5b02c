// Ordered indexes: row numbers in pages of up to 2000 entries, sorted over
// all pages by one attribute's value. The order of entries decides the
// order in which queries return rows, so where a value goes is fixed
// exactly: the first page whose last entry is not below it, and there the
// first entry not below it.
#include <algorithm>

#include "engine/store/catalog.h"
#include "engine/store/compare.h"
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
  return CmpData(ix.type, value, STORE_Row(*ix.store, row).data.get() + ix.offset);
}

int32_t PageCount(const IDXSORT& ix) {
  return static_cast<int32_t>(ix.pages.size());
}
const Page& PageAt(const IDXSORT& ix, int32_t p) {
  return *ix.pages[static_cast<size_t>(p)];
}
int32_t FirstOf(const IDXSORT& ix, int32_t p) {
  return PageAt(ix, p).front();
}
int32_t LastOf(const IDXSORT& ix, int32_t p) {
  return PageAt(ix, p).back();
}

Page* PageOfRow(const IDXSORT& ix, int32_t row) {
  if (row < 0 || static_cast<size_t>(row) >= ix.page_of_row.size()) return nullptr;
  return ix.page_of_row[static_cast<size_t>(row)];
}

// The order of an ordered index is what the table's index file holds.
void NoteChange(IDXSORT& ix) {
  if (ix.store) STORE_NoteChange(*ix.store);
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
    if (Cmp(ix, value, FirstOf(ix, mid)) < 0)
      hi = mid - 1;
    else if (Cmp(ix, value, LastOf(ix, mid)) > 0)
      lo = mid + 1;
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
    if (c > 0)
      lo = mid;
    else if (c < 0)
      hi = mid;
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

// Texts in the order of stored values, which are padded with blanks to
// their attribute's width: both texts go on in blanks after their end, and
// bytes compare as signed values as in CmpStrg. CmpStrg itself lets only a
// text that ends early run out in blanks, so to it a stored text that goes
// on after a constant with a byte below the blank ('M\x81ller' after 'M')
// lies above the constant though it is stored below the constant's own
// entries; searching for the equal entries in this order finds them all.
int CmpPadded(const uint8_t* a, const uint8_t* b) {
  bool a_ended = false, b_ended = false;
  for (;;) {
    if (!a_ended && *a == 0) a_ended = true;
    if (!b_ended && *b == 0) b_ended = true;
    if (a_ended && b_ended) return 0;
    auto ca = static_cast<signed char>(a_ended ? ' ' : *a);
    auto cb = static_cast<signed char>(b_ended ? ' ' : *b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!a_ended) ++a;
    if (!b_ended) ++b;
  }
}

// The value against an entry in the order the entries are stored in.
int CmpStored(const IDXSORT& ix, const uint8_t* value, int32_t row) {
  const uint8_t* entry = STORE_Row(*ix.store, row).data.get() + ix.offset;
  return ix.type == DBTK_CHARACTER ? CmpPadded(value, entry) : CmpData(ix.type, value, entry);
}

// The first place from `from` on whose entry satisfies a predicate that is
// false for the entries before some place and true from there on.
template <typename Predicate>
Place FirstPlace(const IDXSORT& ix, Place from, Predicate holds) {
  int32_t n = PageCount(ix);
  if (from.page >= n) return {n, 0};
  int32_t lo = from.page, hi = n;
  if (!holds(LastOf(ix, lo))) {
    ++lo;
    while (lo < hi) {
      int32_t mid = lo + (hi - lo) / 2;
      if (holds(LastOf(ix, mid)))
        hi = mid;
      else
        lo = mid + 1;
    }
    if (lo == n) return {n, 0};
  }
  const Page& page = PageAt(ix, lo);
  auto first = page.begin() + (lo == from.page ? from.entry : 0);
  auto it = std::partition_point(first, page.end(), [&](int32_t row) { return !holds(row); });
  return Normalise(ix, {lo, static_cast<int32_t>(it - page.begin())});
}

// Where a value's entries lie: the entries before `below` are below it
// (CmpData), those from `equal` to `above` are equal to it, those from
// `above` on are above it. Between `below` and `equal` lie only the stored
// texts that go on after the value with a byte below the blank: they are
// above it too. For every other type `below` and `equal` coincide.
struct Bounds {
  Place below;
  Place equal;
  Place above;
};

// The first entry not below the value (CmpData). Unlike the insert
// position, which steps back only over equal entries, this also stays in
// front of the texts that go on after the value with a byte below the blank.
Place NotBelowPlace(const IDXSORT& ix, const uint8_t* value) {
  return FirstPlace(ix, Place{0, 0}, [&](int32_t row) { return Cmp(ix, value, row) <= 0; });
}

// `below` is found only when asked for: equality needs just the other two.
Bounds BoundsOf(const IDXSORT& ix, const uint8_t* value, bool with_below = true) {
  Bounds b{};
  if (ix.type != DBTK_CHARACTER) {
    b.below = b.equal = NotBelowPlace(ix, value);
  } else {
    b.equal =
        FirstPlace(ix, Place{0, 0}, [&](int32_t row) { return CmpStored(ix, value, row) <= 0; });
    b.below = with_below ? NotBelowPlace(ix, value) : b.equal;
  }
  b.above = FirstPlace(ix, b.equal, [&](int32_t row) { return CmpStored(ix, value, row) < 0; });
  return b;
}

struct Range {
  Place from;
  Place to;
};

void Append(const IDXSORT& ix, Range range, RowList& out) {
  if (!Before(range.from, range.to)) return;
  for (int32_t p = range.from.page; p < PageCount(ix) && p <= range.to.page; ++p) {
    const Page& page = PageAt(ix, p);
    int32_t first = p == range.from.page ? range.from.entry : 0;
    int32_t last = p == range.to.page ? range.to.entry : static_cast<int32_t>(page.size());
    for (int32_t i = first; i < last; ++i) out.Add(page[static_cast<size_t>(i)]);
  }
}

Place Later(Place a, Place b) {
  return Before(a, b) ? b : a;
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
  // A new ordered index is a new section of the table's index file.
  NoteChange(index);
}

void IDXSORT_Insert(IDXSORT& ix, const uint8_t* value, int32_t row) {
  NoteChange(ix);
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
  NoteChange(ix);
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
    case DBTK_LE:
    case DBTK_EQ:
    case DBTK_GE:
    case DBTK_GT:
      break;
    default:
      return 0;
  }
  // Each relation holds on at most two runs of entries, in index order.
  Bounds b = BoundsOf(ix, value, relation != DBTK_EQ);
  switch (relation) {
    case DBTK_LT:
      Append(ix, {begin, b.below}, out);
      break;
    case DBTK_LE:
      Append(ix, {begin, b.below}, out);
      Append(ix, {b.equal, b.above}, out);
      break;
    case DBTK_EQ:
      Append(ix, {b.equal, b.above}, out);
      break;
    case DBTK_GE:
      Append(ix, {b.below, end}, out);
      break;
    default:  // DBTK_GT
      Append(ix, {b.below, b.equal}, out);
      Append(ix, {b.above, end}, out);
      break;
  }
  return 1;
}

int IDXSORT_Between(const IDXSORT& ix, const uint8_t* low, const uint8_t* high, RowList& out) {
  if (ix.pages.empty()) return 0;
  // Not below low: from low's `below` on. Not above high: before high's
  // `below`, and high's equal entries.
  Place from = NotBelowPlace(ix, low);
  Bounds h = BoundsOf(ix, high);
  Append(ix, {from, h.below}, out);
  Append(ix, {Later(from, h.equal), h.above}, out);
  return 1;
}

int32_t IDXSORT_Count(const IDXSORT& ix) {
  int32_t n = 0;
  for (const auto& page : ix.pages) n += static_cast<int32_t>(page->size());
  return n;
}

void IDXSORT_Empty(IDXSORT& ix) {
  NoteChange(ix);
  for (auto& page : ix.pages) PagePool_Give(std::move(page));
  ix.pages.clear();
  ix.page_of_row.clear();
  ix.repeated_rows = false;
}

int IDXSORT_Load(IDXSORT& ix, std::span<const int32_t> rows) {
  NoteChange(ix);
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
    if (a.index_count > 0 && a.ordered_index)
      IDXSORT_Insert(*a.ordered_index, data + a.offset, row);
  });
}

void ORDERED_RemoveRow(TABLEREC& table, int32_t row) {
  const uint8_t* data = STORE_Data(table.store, row);
  table.attributes.ForEach([&](int32_t, const std::string&, ATTRIBREC& a) {
    if (a.index_count > 0 && a.ordered_index)
      IDXSORT_Remove(*a.ordered_index, data + a.offset, row);
  });
}

}  // namespace tamrin
