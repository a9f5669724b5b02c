// Row headers, the row chain, the free chain, update versions and the
// visibility of rows at a timestamp.
#include "engine/store/row_store.h"

#include <algorithm>
#include <cstring>

#include "common/error_reporter.h"
#include "common/memory.h"
#include "engine/engine.h"
#include "engine/store/catalog.h"

namespace tamrin {

namespace {

constexpr int32_t kFirstHeaders = 50;
constexpr int32_t kMoreHeaders = 10000;
// Images per block when no load has announced its rows: at least this
// many, and a quarter of the headers so far, so that a table that grows row
// by row takes few blocks.
constexpr size_t kImagesPerBlock = 512;

// A fresh block for this many images; what was left of the last one stays
// unused.
// fill_now: the images are all taken next (a load), so the pages are put in
// place at once.
void NewImageBlock(STORE& store, size_t images, bool fill_now) {
  const size_t bytes = images * static_cast<size_t>(store.row_size);
  host::LargeBlock block = host::LargeBlock::Allocate(bytes, fill_now);
  if (block.empty()) DB_OutOfMemory();
  store.image_blocks.push_back(std::move(block));
  store.images_left = images;
}

// The next free image of the last block, zero-filled (blocks come so from
// the host and each image is cut once). REQUIRES: row_size > 0.
StoredImage CutImage(STORE& store) {
  if (store.images_left == 0)
    NewImageBlock(store, std::max(kImagesPerBlock, store.rows.size() / 4), false);
  const size_t size = static_cast<size_t>(store.row_size);
  uint8_t* block = store.image_blocks.back().get();
  // Blocks are used from their end, so the count left tells the place.
  uint8_t* image = block + (--store.images_left) * size;
  return StoredImage(image, StoredImageDeleter(false));
}

// A header for a new row or version: the free head, else a new one at the
// end. Its image is zero-filled either way, so bytes that no value sets are
// zero in memory and in table files.
int32_t TakeHeader(STORE& store) {
  STORE_NoteChange(store);
  int32_t r;
  if (store.free_head != -1) {
    r = store.free_head;
    store.free_head = STORE_Row(store, r).next;
    --store.free_count;
  } else {
    if (store.rows.size() == store.rows.capacity()) {
      // At least 10,000 more at a time; a large table grows by half, so that
      // a bulk load moves its headers only a few times.
      size_t capacity = store.rows.capacity();
      store.rows.reserve(capacity == 0 ? kFirstHeaders
                                       : capacity + std::max<size_t>(kMoreHeaders, capacity / 2));
    }
    store.capacity = static_cast<int32_t>(store.rows.capacity());
    r = static_cast<int32_t>(store.rows.size());
    store.rows.emplace_back();
  }
  ROWHDR& h = STORE_Row(store, r);
  if (store.row_size > 0) {
    // A fresh image comes zero-filled from its block; a reused one is
    // cleared.
    if (!h.data)
      h.data = CutImage(store);
    else
      std::memset(h.data.get(), 0, static_cast<size_t>(store.row_size));
  }
  h.insert_ts = h.delete_ts = h.update_ts = kNoTimestamp;
  h.previous = h.next = h.before = h.after = -1;
  h.row_number = r;
  return r;
}

void Unlink(STORE& store, int32_t r) {
  ROWHDR& h = STORE_Row(store, r);
  if (h.previous != -1)
    STORE_Row(store, h.previous).next = h.next;
  else if (store.chain_head == r)
    store.chain_head = h.next;
  if (h.next != -1) STORE_Row(store, h.next).previous = h.previous;
  h.previous = h.next = -1;
}

bool Visible(const ROWHDR& h, int32_t ts) {
  return h.insert_ts <= ts && (h.delete_ts == kNoTimestamp || h.delete_ts > ts);
}

// Whether the header stands for a row of the newest state: it is a chain
// element or the update version of one, and that element's newest version
// (its update version when it has one) is not deleted. Headers on the free
// chain stand for none.
bool InNewestState(const STORE& store, int32_t r) {
  if (STORE_Row(store, r).before != -1) {
    int32_t element = STORE_Row(store, r).before;
    if (STORE_Row(store, element).after != r) return false;
    r = element;
  }
  const ROWHDR& h = STORE_Row(store, r);
  if (h.previous == -1 && store.chain_head != r) return false;
  const ROWHDR& newest = h.after != -1 ? STORE_Row(store, h.after) : h;
  return newest.delete_ts == kNoTimestamp;
}

void NoteTimestamp(STORE& store, int32_t ts) {
  store.highest_timestamp = std::max(store.highest_timestamp, ts);
}

// Keeps the newest-state count across one change of a header: the count
// before is taken at construction, the one after when done.
class NewestCount {
 public:
  NewestCount(STORE& store, int32_t r) : store_(store), before_(InNewestState(store, r)) {}
  void Done(int32_t r_after) {
    bool after = r_after != -1 && InNewestState(store_, r_after);
    store_.newest_rows += static_cast<int32_t>(after) - static_cast<int32_t>(before_);
  }

 private:
  STORE& store_;
  bool before_;
};

}  // namespace

void STORE_Init(STORE& store) {
  store.rows.clear();
  store.rows.shrink_to_fit();
  // The images went with their headers.
  store.image_blocks.clear();
  store.images_left = 0;
  store.capacity = -1;
  store.row_size = -1;
  store.chain_head = -1;
  store.free_head = -1;
  store.free_count = 0;
  store.non_unique.Clear();
  store.unique.Clear();
  store.newest_rows = 0;
  store.highest_timestamp = kNoTimestamp;
  STORE_NoteChange(store);
  store.saved_changes = STORE::kNeverSaved;
}

int32_t STORE_NewRow(STORE& store, int32_t insert_ts) {
  int32_t r = TakeHeader(store);
  ROWHDR& h = STORE_Row(store, r);
  h.insert_ts = insert_ts;
  h.next = store.chain_head;
  if (store.chain_head != -1) STORE_Row(store, store.chain_head).previous = r;
  store.chain_head = r;
  ++store.newest_rows;
  NoteTimestamp(store, insert_ts);
  return r;
}

void STORE_Reserve(STORE& store, int32_t more_rows) {
  // Freed headers (with their images) are taken first.
  const size_t fresh = static_cast<size_t>(std::max(0, more_rows - store.free_count));
  if (fresh == 0) return;
  // The headers get an eighth more room: a table loaded whole and then
  // given a few rows would otherwise move every header at its first insert.
  // Room not taken costs address space only.
  if (store.rows.size() + fresh > store.rows.capacity())
    store.rows.reserve(store.rows.size() + fresh + fresh / 8);
  if (store.row_size > 0 && store.images_left < fresh) NewImageBlock(store, fresh, true);
}

void STORE_FreeRow(STORE& store, int32_t r) {
  STORE_NoteChange(store);
  ROWHDR& h = STORE_Row(store, r);
  NewestCount count(store, r);
  // What stands for the row afterwards: its update version, or the row of
  // which it is the update version; nothing when the row leaves the chain.
  int32_t survivor = h.after != -1 ? h.after : h.before;
  if (h.after != -1) {
    // The update version takes the row's place in the chain.
    int32_t v = h.after;
    ROWHDR& vh = STORE_Row(store, v);
    vh.previous = h.previous;
    vh.next = h.next;
    vh.before = -1;
    if (h.previous != -1) STORE_Row(store, h.previous).next = v;
    if (h.next != -1) STORE_Row(store, h.next).previous = v;
    if (store.chain_head == r) store.chain_head = v;
    h.previous = h.next = -1;
  } else if (h.before == -1) {
    Unlink(store, r);
  } else {
    STORE_Row(store, h.before).after = -1;
  }
  h.before = h.after = -1;
  h.previous = -1;
  h.next = store.free_head;
  store.free_head = r;
  ++store.free_count;
  count.Done(survivor);
}

int32_t STORE_Rewind(const STORE& store) {
  return store.chain_head;
}

int32_t STORE_NextRow(const STORE& store, int32_t& scan_position, int32_t ts) {
  while (scan_position != -1) {
    const ROWHDR* b = &STORE_Row(store, scan_position);
    // The chain goes on from the chain element even when it stands for
    // another row, so a scan always ends.
    scan_position = b->next;
    if (b->before != -1) b = &STORE_Row(store, b->before);
    const ROWHDR* v = b->after != -1 ? &STORE_Row(store, b->after) : nullptr;
    if (ts == kNoTimestamp) {
      const ROWHDR& answer = v ? *v : *b;
      if (answer.delete_ts == kNoTimestamp) return answer.row_number;
      continue;
    }
    if (v && b->insert_ts <= ts && b->update_ts <= ts && b->delete_ts <= ts && v->update_ts <= ts) {
      if (v->delete_ts == kNoTimestamp) return v->row_number;
      continue;
    }
    if (Visible(*b, ts)) return b->row_number;
  }
  return -1;
}

int32_t STORE_Change(STORE& store, int32_t r, int32_t ts) {
  // The caller writes into the version next: counted here.
  STORE_NoteChange(store);
  NoteTimestamp(store, ts);
  if (STORE_Row(store, r).before != -1) {
    STORE_Row(store, r).update_ts = ts;
    return r;
  }
  if (STORE_Row(store, r).after != -1) {
    DB_Error("(STORE_Change) Error\n");
    DB_EmergencyExit(1);
  }
  NewestCount count(store, r);
  int32_t v = TakeHeader(store);  // may move the headers: look r up again below
  ROWHDR& vh = STORE_Row(store, v);
  ROWHDR& rh = STORE_Row(store, r);
  if (store.row_size > 0)
    std::memcpy(vh.data.get(), rh.data.get(), static_cast<size_t>(store.row_size));
  vh.before = r;
  vh.update_ts = ts;
  rh.after = v;
  count.Done(r);
  return v;
}

void STORE_Free(STORE& store) {
  store.rows.clear();
  store.rows.shrink_to_fit();
  // The images went with their headers.
  store.image_blocks.clear();
  store.images_left = 0;
  store.capacity = -1;
  store.chain_head = -1;
  store.free_head = -1;
  store.free_count = 0;
  store.non_unique.Clear();
  store.unique.ForEach([](int32_t, const std::string&, UNIQUEIDX& index) {
    IDXHASH_Free(index.hash);
    index.by_key = KeyMap{};
    index.keys_pending = false;
  });
  store.unique.Clear();
  store.newest_rows = 0;
  store.highest_timestamp = kNoTimestamp;
  STORE_NoteChange(store);
}

void STORE_SetDeleteTimestamp(STORE& store, int32_t r, int32_t ts) {
  STORE_NoteChange(store);
  NewestCount count(store, r);
  STORE_Row(store, r).delete_ts = ts;
  NoteTimestamp(store, ts);
  count.Done(r);
}

namespace {

int32_t WalkCount(const STORE& store, int32_t ts) {
  int32_t n = 0;
  int32_t scan = STORE_Rewind(store);
  while (STORE_NextRow(store, scan, ts) != -1) ++n;
  return n;
}

}  // namespace

// A reader at or above every timestamp that a row of the store carries
// decides each comparison of the visibility rule as a reader without
// timestamp does: every insert, update and delete timestamp lies at or
// below it, so it sees each row's newest version unless that is deleted.
// Only readers below some timestamp of the store (none that a statement
// uses: they read at the open transaction's timestamp or above) walk.
int32_t STORE_CountVisible(const STORE& store, int32_t ts) {
  if (ts == kNoTimestamp || (ts >= 0 && ts >= store.highest_timestamp)) return store.newest_rows;
  return WalkCount(store, ts);
}

void STORE_RecountRows(STORE& store) {
  // Commit and rollback rework the chain as a whole before they recount.
  STORE_NoteChange(store);
  store.newest_rows = WalkCount(store, kNoTimestamp);
}

}  // namespace tamrin
